#pragma once

#include "store/database.h"
#include "store/store.h"

#include <QDateTime>
#include <QIcon>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace qb {

// The administrator's page of local indicators for one practice: the claim dispatch queue, clinical results
// waiting to be matched, and the verified backups in the data folder. Read only; no patient data.
class OperationsStatus : public QWidget {
    Q_OBJECT
public:
    OperationsStatus(Store& store, Id practice, QString backupsFolder, QWidget* parent = nullptr);

    // Whole days from the newest backup to now, truncated toward zero, as the card says it.
    static QString backupAge(const QDateTime& newest, const QDateTime& now);

private:
    void _build();
    std::int64_t _count(const QString& sql);
    QWidget* _metric(const QString& title, const QString& value, const QString& detail, const QIcon& icon);
    // Counts the .sqlite3 files of the Backups folder and keeps the newest modification time, after the page has
    // been shown; a failure keeps "Checking…".
    void _loadBackups();
    void _refresh();

    Store& _store;
    const Id _practice;
    const QString _backupsFolder;
    QWidget* _content = nullptr;
    int _backupCount = 0;
    std::optional<QDateTime> _newestBackup;
    bool _loading = true;
};

}  // namespace qb
