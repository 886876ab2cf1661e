#pragma once

#include <QWidget>
#include <functional>

namespace qb {

class Store;
class UpdateController;

// Stands where the workspace opens after sign-in: who is signed in, and the way back to the sign-in gate.
class WorkspacePlaceholder : public QWidget {
    Q_OBJECT

public:
    // The placeholder signs the user out itself and then runs signedOut.
    WorkspacePlaceholder(Store& store, std::function<void()> signedOut, UpdateController& updates,
                         QWidget* parent = nullptr);

private:
    void signOut();

    Store& _store;
    std::function<void()> _signedOut;
};

}  // namespace qb
