#pragma once

#include <QWidget>

namespace qb {

// The bare page shown when the practice data cannot be opened for any reason but a wrong key: its one sentence
// says that another window holds the data, or that it cannot be opened.
class FailureScreen : public QWidget {
    Q_OBJECT
public:
    enum class Reason { CannotOpen, AlreadyOpen };
    explicit FailureScreen(Reason reason = Reason::CannotOpen, QWidget* parent = nullptr);

    static QString sentence(Reason reason);
};

}  // namespace qb
