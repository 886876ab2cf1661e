#pragma once

#include "shell/workspace_status.h"
#include "store/store.h"
#include "ui/material_dialog.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace qb {

class TextField;

// What the passphrase prompt gives back: the current passphrase (empty when it was not asked) and the new one.
struct PassphraseChange {
    QString current;
    QString replacement;
};

// The passphrase prompt: the current passphrase when asked for, then the new one twice. done runs after it closed,
// with the two passphrases, or with nothing when it was cancelled. It checks only that the new ones match.
void askPassphrase(QWidget& parent, const QString& title, bool askCurrent,
                   std::function<void(std::optional<PassphraseChange>)> done);

// An account action's outcome: the success sentence, or the failure's text.
struct AccountOutcome {
    QString text;
    bool succeeded = false;
};

// Runs an account action and writes its outcome into the workspace status text.
AccountOutcome runAccountAction(const std::function<void()>& action, const QString& success,
                                const WorkspaceStatus& status);

// "Change your passphrase" for the signed-in account. The prompt has closed when the change runs, so its outcome
// also shows in a snack bar over the workspace.
void changeOwnPassphrase(QWidget& workspace, Store& store, WorkspaceStatus status);

// The administrator's "Local user accounts": lists the accounts with their enable, disable and reset actions and
// creates an account with a role and practices. Each outcome shows in the dialog as well as in the status text.
class LocalUsersDialog : public MaterialDialog {
    Q_OBJECT
public:
    LocalUsersDialog(QWidget& parent, Store& store, WorkspaceStatus status);

private:
    void createAccount();
    void setActive(Id account, bool active);
    void resetPassphrase(Id account, const QString& username);
    void showOutcome(const AccountOutcome& outcome);
    // The account lines are read again at every redraw.
    void redraw();
    QWidget* accountLine(const Row& account);

    Store& _store;
    WorkspaceStatus _status;
    QVBoxLayout* _accounts;
    TextField* _username;
    TextField* _passphrase;
    QComboBox* _role;
    std::vector<std::pair<Id, QCheckBox*>> _practices;
    QLabel* _outcome;
};

}  // namespace qb
