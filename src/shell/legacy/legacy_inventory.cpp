/*
 * Counts the records of a legacy folder's tables and checks how they link through account codes.
 * _plan queues the work as stages, functions that return true when they are finished; step() runs
 * the front stage once and removes it when it is. The stages share _counts and _accountKeys and
 * rely on their order: headers, accounts, patients, then transactions. start() drives step() from
 * the event loop, while inspect() runs the same stages in a plain loop.
 */
#include "shell/legacy/legacy_inventory.h"

#include <QDir>
#include <QTimer>

namespace qb {

namespace {

// Records read per step: a few milliseconds of work, so the window keeps painting.
constexpr std::int64_t kRecordsPerStep = 20000;

// A one-way difference: {A, B, C} against {B, D} gives 2, and the reverse gives 1.
std::int64_t missingFrom(const QSet<QString>& keys, const QSet<QString>& others) {
    std::int64_t missing = 0;
    for (const QString& key : keys)
        if (!others.contains(key)) ++missing;
    return missing;
}

}  // namespace

const QStringList& LegacyInventory::safeguards() {
    static const QStringList texts{
        QStringLiteral("No records have been imported or changed."),
        QStringLiteral("Patient identity and clinical fields are never displayed by this preview."),
        QStringLiteral("Medical aid catalogue and tariff data are excluded pending a redistribution licence."),
        QStringLiteral("Legacy balances and transaction meanings need reconciliation before conversion to issued "
                       "invoices or receipts."),
        QStringLiteral("EDI records are counted only; no external claims are submitted."),
    };
    return texts;
}

// 'C:\data\old\' loses its trailing separator and gives 'old'. Without a separator cut is -1, and
// the whole name is returned.
QString LegacyInventory::folderName() const {
    QString name = folder;
    while (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) name.chop(1);
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

LegacyInventory LegacyInventory::inspect(const QString& folder) {
    LegacyInspection inspection(folder);
    while (!inspection.step()) {
    }
    // A finished inspection holds either a failure or an inventory, so the dereference below is
    // reached only with a value.
    if (inspection.failure()) std::rethrow_exception(inspection.failure());
    return *inspection.inventory();
}

LegacyInspection::LegacyInspection(QString folder, QObject* parent) : QObject(parent) {
    _counts.folder = folder.trimmed();
    _plan();
}

void LegacyInspection::start() {
    // Each step waits for its own zero-delay timer, so pending window events run in between. With
    // this object as context, destroying it cancels the pending step.
    QTimer::singleShot(0, this, [this] {
        if (!step()) return start();
        emit finished();
    });
}

QString LegacyInspection::_table(const QString& name) const {
    // The legacy system wrote its names in capitals; a copied folder may not keep their case. Only regular files
    // are listed, so a pipe or device under a table's name is never opened.
    const QDir dir(_counts.folder);
    // The spelling on disk is returned, such as transac.dbf for TRANSAC.DBF, which a
    // case-sensitive file system needs to open the file.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    throw FileSystemError(QStringLiteral("Required table is missing: %1").arg(name), dir.filePath(name));
}

void LegacyInspection::_plan() {
    auto once = [this](std::function<void()> body) {
        _stages.push_back([body = std::move(body)] {
            body();
            return true;
        });
    };
    // Scans one table's account keys in steps, then hands the result on.
    auto scan = [this](const LegacyDbfTable& table, const QString& name, std::function<void(const DbfKeyScan&)> use) {
        _stages.push_back([this, &table, name, use = std::move(use)] {
            // Made on the stage's first run and kept across steps. use() reads the scanner's own
            // result, so it precedes the reset; the reset closes the file and lets the next scan
            // stage make a scanner for its own table.
            if (!_scanner) _scanner = std::make_unique<DbfKeyScanner>(_table(name), table);
            if (!_scanner->step(kRecordsPerStep)) return false;
            use(_scanner->result());
            _scanner.reset();
            return true;
        });
    };

    once([this] {
        // QDir takes an empty path as the current directory, which exists, so a blank folder needs
        // its own test.
        if (!QDir(_counts.folder).exists() || _counts.folder.isEmpty())
            throw FileSystemError(QStringLiteral("Folder was not found"), _counts.folder);
        _accounts = LegacyDbfTable::read(_table(QStringLiteral("ACCOUNTS.DBF")));
        _patients = LegacyDbfTable::read(_table(QStringLiteral("PATIENTS.DBF")));
        _transactions = LegacyDbfTable::read(_table(QStringLiteral("TRANSAC.DBF")));
    });
    scan(_accounts, QStringLiteral("ACCOUNTS.DBF"), [this](const DbfKeyScan& accounts) {
        _counts.activeAccounts = accounts.active;
        _accountKeys = accounts.keys;
    });
    scan(_patients, QStringLiteral("PATIENTS.DBF"), [this](const DbfKeyScan& patients) {
        // This is the header's count, deleted rows included. The shared rows below are those
        // beyond the first for a key: active rows with keys A, A, B give 3 - 2 = 1.
        _counts.patientRows = _patients.recordCount;
        _counts.distinctPatientKeys = patients.keys.size();
        _counts.sharedPatientRows = patients.active - _counts.distinctPatientKeys;
        _counts.patientKeysWithoutAccount = missingFrom(patients.keys, _accountKeys);
        _counts.accountKeysWithoutPatient = missingFrom(_accountKeys, patients.keys);
    });
    scan(_transactions, QStringLiteral("TRANSAC.DBF"),
         [this](const DbfKeyScan& transactions) { _counts.activeTransactions = transactions.active; });
    _stages.push_back([this] {
        if (!_linkReader)
            _linkReader =
                std::make_unique<DbfRecordReader>(_table(QStringLiteral("TRANSAC.DBF")), _transactions, false);
        QByteArray record;
        for (std::int64_t i = 0; i < kRecordsPerStep && _linkReader->next(record); ++i) {
            if (!_transactions.isActive(record)) continue;
            const QString key = _transactions.text(record, accountCodeField());
            if (!key.isEmpty() && _accountKeys.contains(key)) ++_counts.linkedTransactions;
        }
        if (!_linkReader->done()) return false;
        _linkReader.reset();
        // Active transactions with a blank or unknown account code end up here: 10 active with 7
        // linked gives 3. The active count comes from the stage before, so that one has to run
        // first.
        _counts.unlinkedTransactions = _counts.activeTransactions - _counts.linkedTransactions;
        return true;
    });
    once([this] {
        _counts.ediBatchRows = LegacyDbfTable::read(_table(QStringLiteral("EDIBATCH.DBF"))).recordCount;
        _counts.ediItemRows = LegacyDbfTable::read(_table(QStringLiteral("EDIBITEM.DBF"))).recordCount;
        _counts.ediWorkRows = LegacyDbfTable::read(_table(QStringLiteral("EDIBWORK.DBF"))).recordCount;
    });
}

bool LegacyInspection::step() {
    if (_done) return true;
    try {
        if (_stages.front()()) _stages.pop_front();
        // The counts become visible only after the last stage, so inventory() never shows partial
        // ones.
        if (_stages.empty()) _inventory = _counts;
    } catch (...) {
        // Dropping the remaining stages makes _done true with _inventory unset, and the resets
        // close a file left open.
        _failure = std::current_exception();
        _stages.clear();
        _scanner.reset();
        _linkReader.reset();
    }
    _done = _stages.empty();
    return _done;
}

}  // namespace qb
