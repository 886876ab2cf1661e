#pragma once

#include "shell/legacy/dbf_table.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace qb {

// Counts and account-link checks of a legacy practice system's tables; nothing is imported or changed.
struct LegacyInventory {
    QString folder;
    std::int64_t activeAccounts = 0;
    std::int64_t patientRows = 0;
    std::int64_t distinctPatientKeys = 0;
    std::int64_t sharedPatientRows = 0;
    std::int64_t patientKeysWithoutAccount = 0;
    std::int64_t accountKeysWithoutPatient = 0;
    std::int64_t activeTransactions = 0;
    std::int64_t linkedTransactions = 0;
    std::int64_t unlinkedTransactions = 0;
    std::int64_t ediBatchRows = 0;
    std::int64_t ediItemRows = 0;
    std::int64_t ediWorkRows = 0;

    static const QStringList& safeguards();
    // The folder's last path component, across both kinds of separator.
    QString folderName() const;

    // The whole inspection at once; the screen uses LegacyInspection, which yields between steps.
    static LegacyInventory inspect(const QString& folder);
};

// One inspection of a folder in bounded steps on the user-interface thread: one table at a time, a bounded number
// of records per step, each file closed before the next opens. Any failure ends it with no inventory.
class LegacyInspection : public QObject {
    Q_OBJECT
public:
    explicit LegacyInspection(QString folder, QObject* parent = nullptr);
    void start();
    // Runs the next step; true once the inspection has finished, with an inventory or a failure.
    bool step();

    const std::optional<LegacyInventory>& inventory() const { return _inventory; }
    // The failure that ended the inspection: FileSystemError for file access, DbfFormatError for a malformed table.
    std::exception_ptr failure() const { return _failure; }

signals:
    void finished();

private:
    void _plan();
    QString _table(const QString& name) const;

    std::deque<std::function<bool()>> _stages;
    LegacyInventory _counts;
    LegacyDbfTable _accounts, _patients, _transactions;
    QSet<QString> _accountKeys;
    std::unique_ptr<DbfKeyScanner> _scanner;
    std::unique_ptr<DbfRecordReader> _linkReader;
    std::optional<LegacyInventory> _inventory;
    std::exception_ptr _failure;
    bool _done = false;
};

}  // namespace qb
