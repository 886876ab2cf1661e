#pragma once

#include "shell/workspace_status.h"
#include "ui/material_dialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace qb {

class BusyDialog;
class Store;
class TextField;

// The workspace's data recovery: a verified backup of this PC's data, or the latest backup in place of the live
// data, asking for another installation's recovery key when the backup came from there. Backups and the restore
// run behind a busy dialog that takes no input; after each wait the flow goes on only while the workspace exists.
class DataRecovery : public QObject {
    Q_OBJECT
public:
    // Starts the flow over the workspace. It ends by writing the status text, or after a restore by running
    // signedOut, since the restore has signed the workstation out.
    static void run(QWidget& workspace, Store& store, const QString& backupsFolder, WorkspaceStatus status,
                    std::function<void()> signedOut);

    // The backups directly in the folder, greatest full path first; the first is the latest.
    static QStringList backupList(const QString& backupsFolder);

private:
    DataRecovery(QWidget& workspace, Store& store, QString backupsFolder, WorkspaceStatus status,
                 std::function<void()> signedOut);
    void start();
    void offerBackup();
    void offerRecovery(const QString& latest);
    void confirmRestore(const QString& latest);
    void showKey();
    // A backup named "<prefix><time>.sqlite3"; then runs the next step with its failure, null when verified.
    void backup(const QString& prefix, std::function<void(std::exception_ptr)> next);
    void restore(const QString& latest, std::optional<QString> sourceKey);
    void restored(const QString& latest, std::exception_ptr failure, bool firstTry);
    void end(const QString& status);
    void busy(const QString& title, const QString& text);
    void idle();

    QPointer<QWidget> _workspace;
    Store& _store;
    const QString _folder;
    WorkspaceStatus _status;
    std::function<void()> _signedOut;
    QPointer<BusyDialog> _busy;
};

// "Backup from another installation": asks for a recovery key; done runs after it closed with the key (64
// lower-case hex digits), or with nothing when it was cancelled.
void askRecoveryKey(QWidget& parent, std::function<void(std::optional<QString> key)> done);

// "Database recovery key": shows this installation's recovery key once the passphrase has been entered again, and
// copies it. The key lives only in the open dialog.
class RecoveryKeyDialog : public MaterialDialog {
    Q_OBJECT
public:
    RecoveryKeyDialog(QWidget& parent, Store& store);

private:
    void reveal();
    void copy();

    Store& _store;
    QStackedWidget* _states;
    TextField* _passphrase;
    QLabel* _code;
    QPushButton* _done;
    QString _revealed;
};

}  // namespace qb
