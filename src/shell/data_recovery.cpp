/*
 * Leads the user through backing up or restoring the practice database, and shows the recovery key
 * on request. A DataRecovery object lives for one run: start chooses the first question, each
 * answer leads to the next step, and the run finishes in end or, after a successful restore, in
 * restored, both of which delete the object. Since dialogs and store work finish later, their
 * callbacks hold a guarded pointer and do nothing once the object is gone. A restore is preceded
 * by a safety copy, and asks for another installation's key if the first try reports a wrong one.
 */
#include "shell/data_recovery.h"

#include "shell/gate_dialog.h"
#include "store/backup_files.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/key_vault.h"
#include "store/store.h"
#include "ui/action_guard.h"
#include "ui/busy_dialog.h"
#include "ui/choice_dialog.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace qb {

namespace {

// Used for a failed backup beside existing ones, a failed safety copy and a failed restore alike.
const QString kRecoveryFailed =
    QStringLiteral("Recovery action failed. Check local storage; the previous backup remains available.");
const QString kBackupCreated = QStringLiteral("Verified local backup created.");

// The names given to choices are what the dialog callbacks compare against. A name changed here
// but not there would fall through to the branch that ends the run without doing anything.
Choice showKeyChoice() {
    return {.name = QStringLiteral("showRecoveryKey"), .text = QStringLiteral("Show recovery key")};
}
Choice createChoice() { return {.name = QStringLiteral("createBackup"), .text = QStringLiteral("Create backup")}; }
Choice cancelChoice() { return {.name = QStringLiteral("cancel"), .text = QStringLiteral("Cancel")}; }

// One state of a dialog that changes in place: its text first, then what the caller adds.
QVBoxLayout* statePage(QStackedWidget& states, const QString& name, const QString& text) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(supportingText(text, QStringLiteral("dialogText")));
    states.addWidget(page);
    return layout;
}

bool isWrongKey(const std::exception_ptr& failure) {
    try {
        // An exception_ptr does not reveal its type, so it is thrown again and caught by class.
        // The pointer must not be null, which restored makes sure of before it calls this.
        std::rethrow_exception(failure);
    } catch (const WrongKey&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

QStringList DataRecovery::backupList(const QString& backupsFolder) {
    QStringList paths;
    // Hidden and system entries are listed too, so a backup with such an attribute is still found.
    // A folder that does not exist gives an empty list, which start treats as no backup yet.
    for (const QFileInfo& entry : QDir(backupsFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = entry.absoluteFilePath();
        // The system filter can also bring in things that are not regular files, such as broken
        // links, so each entry is checked again along with its name.
        if (entry.isFile() && isBackupFileName(path)) paths.append(path);
    }
    // Descending by path text, not by file time, and start takes the first as the latest. The
    // order thus rests on the time within the name, and the prefix is compared before it: a name
    // starting with "practice-" comes ahead of one starting with "before-restore-".
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) { return b < a; });
    return paths;
}

void DataRecovery::run(QWidget& workspace, Store& store, const QString& backupsFolder, WorkspaceStatus status,
                       std::function<void()> signedOut) {
    (new DataRecovery(workspace, store, backupsFolder, std::move(status), std::move(signedOut)))->start();
}

DataRecovery::DataRecovery(QWidget& workspace, Store& store, QString backupsFolder, WorkspaceStatus status,
                           std::function<void()> signedOut)
    : QObject(&workspace),
      _workspace(&workspace),
      _store(store),
      _folder(std::move(backupsFolder)),
      _status(std::move(status)),
      _signedOut(std::move(signedOut)) {}

void DataRecovery::start() {
    const QStringList backups = backupList(_folder);
    // Without a backup there is nothing to restore, so the question that offers a restore appears
    // when at least one file was found.
    if (backups.isEmpty())
        offerBackup();
    else
        offerRecovery(backups.first());
}

void DataRecovery::offerBackup() {
    ChoiceDialog::ask(
        *_workspace, QStringLiteral("CreateBackupDialog"), QStringLiteral("Create local backup?"),
        QStringLiteral(
            "A verified copy of this PC’s practice database will be saved in its Quillbrook Backups folder."),
        {showKeyChoice(),
         cancelChoice(),
         {.name = QStringLiteral("createBackup"), .text = QStringLiteral("Create backup"), .main = true}},
        [self = QPointer<DataRecovery>(this)](const QString& chosen) {
            // The workspace may have been closed while the question stood open, taking this object
            // with it.
            if (!self) return;
            if (chosen == QStringLiteral("showRecoveryKey")) return self->showKey();
            // Cancel and any other answer that is not a known choice end the run with an empty
            // status, which reports nothing.
            if (chosen != QStringLiteral("createBackup")) return self->end(QString());
            self->backup(QStringLiteral("practice-"), [self](std::exception_ptr failure) {
                if (self)
                    self->end(failure ? QStringLiteral("Backup failed. Local practice data is unchanged.")
                                      : kBackupCreated);
            });
        });
}

void DataRecovery::offerRecovery(const QString& latest) {
    ChoiceDialog::ask(
        *_workspace, QStringLiteral("DataRecoveryDialog"), QStringLiteral("Local data recovery"),
        QStringLiteral("Latest verified backup: %1. Create a fresh backup now, or replace current local practice data "
                       "with the latest backup?")
            .arg(QFileInfo(latest).fileName()),
        {showKeyChoice(),
         createChoice(),
         {.name = QStringLiteral("restoreLatest"), .text = QStringLiteral("Restore latest"), .main = true},
         cancelChoice()},
        [self = QPointer<DataRecovery>(this), latest](const QString& chosen) {
            if (!self) return;
            if (chosen == QStringLiteral("showRecoveryKey")) return self->showKey();
            // Does not restore yet. The path shown in this question is carried along, so the file
            // the user read about is the one restored, even though the safety copy adds another
            // file to the folder meanwhile.
            if (chosen == QStringLiteral("restoreLatest")) return self->confirmRestore(latest);
            if (chosen != QStringLiteral("createBackup")) return self->end(QString());
            self->backup(QStringLiteral("practice-"), [self](std::exception_ptr failure) {
                if (self) self->end(failure ? kRecoveryFailed : kBackupCreated);
            });
        });
}

void DataRecovery::confirmRestore(const QString& latest) {
    ChoiceDialog::ask(
        *_workspace, QStringLiteral("ReplaceDataDialog"), QStringLiteral("Replace local practice data?"),
        QStringLiteral(
            "Current data on this PC will be replaced by the selected backup. This cannot be undone from the "
            "app. Continue?"),
        {{.name = QStringLiteral("keepData"), .text = QStringLiteral("Keep current data")},
         {.name = QStringLiteral("replaceData"), .text = QStringLiteral("Replace and restart"), .main = true}},
        [self = QPointer<DataRecovery>(this), latest](const QString& chosen) {
            if (!self) return;
            if (chosen != QStringLiteral("replaceData")) return self->end(QString());
            // The safety copy first: without it nothing is replaced.
            self->backup(QStringLiteral("before-restore-"), [self, latest](std::exception_ptr failure) {
                if (!self) return;
                if (failure) return self->end(kRecoveryFailed);
                // The first try passes no source key. One is asked for later, if the store answers
                // that the key is wrong.
                self->restore(latest, std::nullopt);
            });
        });
}

void DataRecovery::showKey() {
    (new RecoveryKeyDialog(*_workspace, _store))->open();
    // The run can end while the key dialog is still open, because that dialog has the workspace as
    // its parent and deletes itself on closing.
    end(QString());
}

void DataRecovery::backup(const QString& prefix, std::function<void(std::exception_ptr)> next) {
    busy(QStringLiteral("Creating a verified backup"),
         QStringLiteral("Copying and checking this PC’s practice data. Keep Quillbrook open until it finishes."));
    // For example "practice-", the time and ".sqlite3". The time keeps successive backups apart,
    // and the prefix tells a requested backup from the safety copy made before a restore.
    const QString name = prefix + utcNowForFileName() + QStringLiteral(".sqlite3");
    // Progress goes to the dialog opened for this step. The pointer turns null when that dialog
    // closes, so a late report is dropped.
    const QPointer<BusyDialog> shown = _busy;
    _store.createBackup(
        QDir(_folder).filePath(name),
        [self = QPointer<DataRecovery>(this), next = std::move(next)](std::exception_ptr failure) {
            if (!self) return;
            // The busy dialog is finished before the next step, which may put up a busy dialog of
            // its own.
            self->idle();
            next(failure);
        },
        [shown](int done, int total) {
            if (shown) shown->progress(done, total);
        });
}

void DataRecovery::restore(const QString& latest, std::optional<QString> sourceKey) {
    busy(QStringLiteral("Restoring local data"),
         QStringLiteral("Replacing this PC’s practice data with %1. Keep Quillbrook open until it finishes.")
             .arg(QFileInfo(latest).fileName()));
    const QPointer<BusyDialog> shown = _busy;
    // Remembered for the answer, since the callback has no other way to tell whether a key had
    // been supplied.
    const bool firstTry = !sourceKey.has_value();
    _store.restoreBackup(
        latest,
        [self = QPointer<DataRecovery>(this), latest, firstTry](std::exception_ptr failure) {
            if (self) self->restored(latest, failure, firstTry);
        },
        sourceKey,
        [shown](int done, int total) {
            if (shown) shown->progress(done, total);
        });
}

void DataRecovery::restored(const QString& latest, std::exception_ptr failure, bool firstTry) {
    // Comes first on every path, so the busy dialog is out of the way before the gate, a status or
    // the key question appears.
    idle();
    if (!failure) {
        // The restore signed the workstation out; the gate shows, and the restored accounts apply.
        const auto signedOut = _signedOut;
        deleteLater();
        signedOut();
        return;
    }
    // The key is asked for once. A wrong key on the first try opens the question and restores
    // again with the answer; a wrong key on that second try ends with the failure text, as
    // firstTry is then false.
    if (!firstTry || !isWrongKey(failure)) return end(kRecoveryFailed);
    askRecoveryKey(*_workspace, [self = QPointer<DataRecovery>(this), latest](std::optional<QString> key) {
        if (!self) return;
        if (!key) return self->end(QString());
        self->restore(latest, key);
    });
}

void DataRecovery::end(const QString& status) {
    idle();
    // An empty status means there is nothing to tell, as after a cancelled question.
    if (!status.isEmpty() && _workspace) _status(status);
    deleteLater();
}

void DataRecovery::busy(const QString& title, const QString& text) {
    // Finishes a busy dialog that may still be open, so that two are not shown over each other.
    idle();
    _busy = new BusyDialog(*_workspace, QStringLiteral("RecoveryBusy"), title, text);
    _busy->setAttribute(Qt::WA_DeleteOnClose);
    _busy->open();
}

void DataRecovery::idle() {
    if (_busy) _busy->finish();
}

void askRecoveryKey(QWidget& parent, std::function<void(std::optional<QString> key)> done) {
    const GateDialog question = GateDialog::make(
        parent, {.name = QStringLiteral("ForeignBackupDialog"),
                 .title = QStringLiteral("Backup from another installation"),
                 .text = QStringLiteral("This backup was encrypted on another PC. Enter that installation's recovery "
                                        "key to restore it here."),
                 .extra = nullptr,
                 .fields = {{.name = QStringLiteral("recoveryKey"),
                             .label = QStringLiteral("Recovery key"),
                             .entry = GateEntry::RecoveryKey}},
                 .cancelText = QStringLiteral("Cancel"),
                 .confirmText = QStringLiteral("Restore"),
                 .closesOnClickOutside = true});
    // Filled by the confirm button and read when the dialog finishes. It is shared because both
    // handlers run after this function has returned.
    auto key = std::make_shared<std::optional<QString>>();
    QObject::connect(question.confirm, &QPushButton::clicked, question.dialog, [question, key] {
        *key = KeyVault::parseRecoveryCode(question.field(QStringLiteral("recoveryKey")).text());
        if (*key)
            question.dialog->accept();
        else
            question.showError(QStringLiteral("Enter the 64-character recovery key."));
    });
    // Runs for confirming and dismissing alike, so the caller always hears back and can end its
    // run.
    QObject::connect(question.dialog, &QDialog::finished, question.dialog, [key, done = std::move(done)](int result) {
        done(result == QDialog::Accepted ? *key : std::nullopt);
    });
    question.open();
}

RecoveryKeyDialog::RecoveryKeyDialog(QWidget& parent, Store& store)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store) {
    const Theme& t = theme();
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout* layout =
        dialogFrame(*this, QStringLiteral("RecoveryKeyDialog"), QStringLiteral("Database recovery key"));
    // The order in which the two states are added gives their index: asking is 0, the one shown
    // first, and showing is 1, which reveal switches to.
    _states = new QStackedWidget;
    layout->addWidget(_states);

    // Asking for the passphrase; Enter in it shows the key, as the main button does.
    QVBoxLayout* ask = statePage(*_states, QStringLiteral("askingState"),
                                 QStringLiteral("The recovery key unlocks this practice's data and backups on a "
                                                "replacement PC. Re-enter your passphrase to view it. Viewing is "
                                                "recorded in the audit trail."));
    _passphrase = new TextField(QStringLiteral("Your passphrase"));
    _passphrase->setObjectName(QStringLiteral("passphrase"));
    maskEntry(*_passphrase);
    ask->addWidget(_passphrase);
    auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* showKey = filledButton(QStringLiteral("Show key"), QStringLiteral("showKey"));
    connect(showKey, &QPushButton::clicked, this, &RecoveryKeyDialog::reveal);
    setDefaultButton(showKey);
    ask->addLayout(dialogButtons({cancel, showKey}));

    QVBoxLayout* shown = statePage(*_states, QStringLiteral("showingState"),
                                   QStringLiteral("Write this down or print it and store it somewhere safe away from "
                                                  "this PC, such as the practice safe. Anyone with this key and a "
                                                  "backup can read patient records."));
    _code = new QLabel;
    _code->setObjectName(QStringLiteral("recoveryCode"));
    // Rich text is needed for the line height that reveal sets, and it is why the code is escaped
    // there.
    _code->setTextFormat(Qt::RichText);
    _code->setWordWrap(true);
    _code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont codeFont = t.font(t.type.code);
    // The theme's font is tried first and the system's fixed-width font second, so characters stay
    // evenly spaced and easy to copy by hand where the first is missing.
    codeFont.setFamilies({t.monospacedFontFamily, QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    codeFont.setStyleHint(QFont::Monospace);
    _code->setFont(codeFont);
    _code->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: 14px 16px; }")
            .arg(t.ink.name(), t.background.name())
            .arg(t.radius.card));
    shown->addWidget(_code);
    auto* copyButton = textButton(QStringLiteral("Copy"), QStringLiteral("copyKey"));
    copyButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(copyButton, &QPushButton::clicked, this, &RecoveryKeyDialog::copy);
    auto* done = filledButton(QStringLiteral("Done"), QStringLiteral("done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // Kept for reveal, which makes it the default button once the key is on view.
    _done = done;
    shown->addLayout(dialogButtons({copyButton, done}));
    setFixedWidth(t.size.wideDialogWidth);
}

void RecoveryKeyDialog::reveal() {
    attempt([&] {
        // The store checks the passphrase. If it throws, the lines below are skipped, so the
        // dialog stays on the asking state with the typed text still there to correct.
        _revealed = _store.revealRecoveryKey(_passphrase->text());
        _passphrase->clear();
        _code->setText(QStringLiteral("<p style=\"line-height: 150%\">%1</p>").arg(_revealed.toHtmlEscaped()));
        _states->setCurrentIndex(1);
        // Enter would otherwise still belong to the Show key button, which is now on the hidden
        // state. With Done as the default and in focus, Enter closes the dialog.
        setDefaultButton(_done);
        _done->setFocus(Qt::OtherFocusReason);
    });
}

// Takes the plain code and not the label's text, which is wrapped in markup. The button sits on
// the showing state, so _revealed has been filled by the time it can be clicked.
void RecoveryKeyDialog::copy() { QApplication::clipboard()->setText(_revealed); }

}  // namespace qb
