#include "shell/account_dialogs.h"

#include "shell/gate_dialog.h"
#include "store/formatters.h"
#include "store/permissions.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace qb {

namespace {

const QString kNewPassphrase = QStringLiteral("New passphrase (12 characters minimum)");

}  // namespace

void askPassphrase(QWidget& parent, const QString& title, bool askCurrent,
                   std::function<void(std::optional<PassphraseChange>)> done) {
    std::vector<GateField> fields{
        {.name = QStringLiteral("newPassphrase"), .label = kNewPassphrase, .entry = GateEntry::Secret},
        {.name = QStringLiteral("confirmPassphrase"),
         .label = QStringLiteral("Confirm new passphrase"),
         .entry = GateEntry::Secret}};
    if (askCurrent)
        fields.insert(fields.begin(), {.name = QStringLiteral("currentPassphrase"),
                                       .label = QStringLiteral("Current passphrase"),
                                       .entry = GateEntry::Secret});
    const GateDialog prompt = GateDialog::make(parent, {.name = QStringLiteral("PassphrasePrompt"),
                                                        .title = title,
                                                        .text = QString(),
                                                        .extra = nullptr,
                                                        .fields = fields,
                                                        .cancelText = QStringLiteral("Cancel"),
                                                        .confirmText = QStringLiteral("Save"),
                                                        .closesOnClickOutside = false});
    // Read while the fields still exist: they go with the dialog.
    auto typed = std::make_shared<std::optional<PassphraseChange>>();
    prompt.saveWhenRepeated(
        QStringLiteral("newPassphrase"), QStringLiteral("confirmPassphrase"),
        QStringLiteral("The new passphrases do not match."), [prompt, typed, askCurrent] {
            *typed = PassphraseChange{
                .current = askCurrent ? prompt.field(QStringLiteral("currentPassphrase")).text() : QString(),
                .replacement = prompt.field(QStringLiteral("newPassphrase")).text()};
        });
    QObject::connect(prompt.dialog, &QDialog::finished, prompt.dialog, [typed, done = std::move(done)](int result) {
        done(result == QDialog::Accepted ? *typed : std::nullopt);
    });
    prompt.open();
}

AccountOutcome runAccountAction(const std::function<void()>& action, const QString& success,
                                const WorkspaceStatus& status) {
    AccountOutcome outcome{.text = success, .succeeded = true};
    runAction(action, [&](const QString& failure) { outcome = {.text = failure, .succeeded = false}; });
    status(outcome.text);
    return outcome;
}

void changeOwnPassphrase(QWidget& workspace, Store& store, WorkspaceStatus status) {
    askPassphrase(workspace, QStringLiteral("Change your passphrase"), true,
                  [shown = QPointer<QWidget>(&workspace), &store, status](std::optional<PassphraseChange> change) {
                      if (!change || !shown) return;
                      const AccountOutcome outcome =
                          runAccountAction([&] { store.changeOwnPassword(change->current, change->replacement); },
                                           QStringLiteral("Your passphrase has been changed."), status);
                      showSnackBar(shown, outcome.text);
                  });
}

LocalUsersDialog::LocalUsersDialog(QWidget& parent, Store& store, WorkspaceStatus status)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store), _status(std::move(status)) {
    const Theme& t = theme();
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout* layout = dialogFrame(*this, QStringLiteral("LocalUsersDialog"), QStringLiteral("Local user accounts"));
    _outcome = styledText(QString(), QStringLiteral("accountOutcome"), t.type.message, t.error);
    _outcome->hide();

    auto* accounts = new QWidget;
    accounts->setObjectName(QStringLiteral("accounts"));
    _accounts = new QVBoxLayout(accounts);
    _accounts->setContentsMargins(0, 0, 0, 0);
    _accounts->setSpacing(0);
    layout->addWidget(accounts);

    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(t.hairline.name()));
    layout->addWidget(divider);

    _username = new TextField(QStringLiteral("New username"));
    _username->setObjectName(QStringLiteral("newUsername"));
    layout->addWidget(_username);
    _passphrase = new TextField(QStringLiteral("Passphrase (12 characters minimum)"));
    _passphrase->setObjectName(QStringLiteral("accountPassphrase"));
    maskEntry(*_passphrase);
    layout->addWidget(_passphrase);
    _role = new DropDown;
    _role->setObjectName(QStringLiteral("role"));
    for (const QLatin1String name : {role::administrator, role::reception, role::clinician, role::billing})
        _role->addItem(name);
    _role->setCurrentText(role::reception);
    layout->addWidget(captioned(QStringLiteral("Role"), _role));

    auto* practices = new QWidget;
    auto* practiceList = new QVBoxLayout(practices);
    practiceList->setContentsMargins(0, 0, 0, 0);
    practiceList->setSpacing(6);
    runAction(
        [&] {
            for (const Row& practice : _store.practices()) {
                auto* box = new QCheckBox(practice.text(QStringLiteral("name")));
                box->setObjectName(QStringLiteral("practice-%1").arg(practice.integer(QStringLiteral("id"))));
                box->setChecked(true);
                practiceList->addWidget(box);
                _practices.emplace_back(practice.integer(QStringLiteral("id")), box);
            }
        },
        [&](const QString& text) { showOutcome({.text = text, .succeeded = false}); });
    layout->addWidget(captioned(QStringLiteral("Practices"), practices));
    layout->addWidget(_outcome);

    auto* close = textButton(QStringLiteral("Close"), QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* create = filledButton(QStringLiteral("Create account"), QStringLiteral("createAccount"));
    connect(create, &QPushButton::clicked, this, &LocalUsersDialog::createAccount);
    setDefaultButton(create);
    layout->addLayout(dialogButtons({close, create}));
    setFixedWidth(t.size.wideDialogWidth);

    redraw();
}

void LocalUsersDialog::createAccount() {
    std::vector<Id> chosen;
    for (const auto& [id, box] : _practices)
        if (box->isChecked()) chosen.push_back(id);
    const AccountOutcome outcome = runAccountAction(
        [&] { _store.addLocalUser(_username->text(), _passphrase->text(), _role->currentText(), chosen); },
        QStringLiteral("Local account created."), _status);
    if (outcome.succeeded) {
        accept();
        return;
    }
    showOutcome(outcome);
}

void LocalUsersDialog::setActive(Id account, bool active) {
    showOutcome(runAccountAction([&] { _store.setLocalUserActive(account, active); },
                                 active ? QStringLiteral("Account enabled.") : QStringLiteral("Account disabled."),
                                 _status));
    redraw();
}

void LocalUsersDialog::resetPassphrase(Id account, const QString& username) {
    askPassphrase(
        *this, QStringLiteral("Reset passphrase for ") + username, false,
        [self = QPointer<LocalUsersDialog>(this), account, username](std::optional<PassphraseChange> change) {
            if (!change || !self) return;
            // The signed-in account's own reset is not temporary.
            const QString success =
                self->_store.userId() == account
                    ? QStringLiteral("Your passphrase has been changed; remembered PINs are cleared.")
                    : QStringLiteral(
                          "Temporary passphrase set. %1 chooses their own at next sign-in; "
                          "lockout and remembered PINs are cleared.")
                          .arg(username);
            self->showOutcome(runAccountAction(
                [&] { self->_store.resetLocalUserPassword(account, change->replacement); }, success, self->_status));
            self->redraw();
        });
}

void LocalUsersDialog::showOutcome(const AccountOutcome& outcome) {
    const Theme& t = theme();
    setTextColour(*_outcome, outcome.succeeded ? t.primary : t.error);
    _outcome->setText(outcome.text);
    _outcome->show();
}

void LocalUsersDialog::redraw() {
    clearLater(*_accounts);
    runAction(
        [&] {
            for (const Row& account : _store.localUsers()) _accounts->addWidget(accountLine(account));
        },
        [&](const QString& text) { showOutcome({.text = text, .succeeded = false}); });
}

QWidget* LocalUsersDialog::accountLine(const Row& account) {
    const Theme& t = theme();
    const Id id = account.integer(QStringLiteral("id"));
    const QString username = account.text(QStringLiteral("username"));
    const bool active = account.integer(QStringLiteral("active")) == 1;

    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("account-") + username);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(8);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(styledText(username, QStringLiteral("accountName"), t.type.strong, t.ink));
    text->addWidget(styledText(account.text(QStringLiteral("role")) + QStringLiteral(" · ") +
                                   (active ? QStringLiteral("Active") : QStringLiteral("Disabled")),
                               QStringLiteral("accountState"), t.type.body, t.muted));
    row->addLayout(text, 1);

    auto* reset = textButton(QStringLiteral("Reset passphrase"), QStringLiteral("resetPassphrase"));
    reset->setToolTip(QStringLiteral("Reset passphrase"));
    connect(reset, &QPushButton::clicked, this, [this, id, username] { resetPassphrase(id, username); });
    row->addWidget(reset);
    if (_store.userId() != id) {
        auto* toggle = textButton(active ? QStringLiteral("Disable") : QStringLiteral("Enable"),
                                  active ? QStringLiteral("disableAccount") : QStringLiteral("enableAccount"));
        toggle->setToolTip(active ? QStringLiteral("Disable account") : QStringLiteral("Enable account"));
        connect(toggle, &QPushButton::clicked, this, [this, id, active] { setActive(id, !active); });
        row->addWidget(toggle);
    }
    return line;
}

}  // namespace qb
