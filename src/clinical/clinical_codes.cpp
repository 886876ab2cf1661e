/*
 * Checks codes against the stored clinical code reference, records a visit's primary diagnosis
 * from it, and fills it from a code list file. Both imports run the same three steps: open and
 * load the file, parse it some rows at a time, then write everything in one transaction. The steps
 * share a CodeImport, which carries the reader from one to the next and holds the row count at the
 * end. One import runs the steps to completion in place, the other hands them to SteppedWork.
 */
#include "clinical/clinical_code_list.h"
#include "clinical/clinical_store.h"

#include "store/permissions.h"

#include <QFile>
#include <limits>

namespace qb {

namespace {
// A published list is a few megabytes; far more is no code list.
constexpr qint64 kLargestCodeList = 64 * 1024 * 1024;
// A few milliseconds of reading between two paints of the window.
constexpr int kRowsPerStep = 2000;
}  // namespace

// Throws for a bad request and for a code not valid on the day, so a returned row can be used
// without further checks.
Row ClinicalStore::validateClinicalCode(const QString& system, const QString& code, const QString& day,
                                        bool requirePrimary) {
    if (!_store.can(permission::codes) && !_store.can(permission::clinical))
        throw UserError(QStringLiteral("Your local account does not have access to this action."));
    const QString s = system.trimmed().toUpper(), c = code.trimmed().toUpper();
    if ((s != QLatin1String("ICD10") && s != QLatin1String("NAPPI")) || !validDate(day))
        throw UserError(QStringLiteral("Check the code system and service date."));
    // Both ends of a period are inclusive and an open end matches any later day. Where periods
    // overlap the latest start wins: with open periods from 2020-01-01 and 2023-01-01, a day in
    // 2024 gets the second and a day in 2022 the first.
    const auto row = _store.database.one(
        QStringLiteral("SELECT * FROM clinical_codes WHERE system=?1 AND code=?2 AND valid_from<=?3 "
                       "AND (valid_to IS NULL OR valid_to>=?3) ORDER BY valid_from DESC LIMIT 1"),
        {s, c, day});
    if (!row) throw UserError(QStringLiteral("%1 code %2 is not valid on %3.").arg(s, c, day));
    if (requirePrimary && row->integer(QStringLiteral("primary_suitable")) != 1)
        throw UserError(QStringLiteral("%1 is not suitable as a primary diagnosis.").arg(c));
    return *row;
}

Id ClinicalStore::addEncounterDiagnosis(Id encounter, const QString& code) {
    return _store.transaction([&] {
        // Comes first because _encounter below dereferences its row without checking that there is
        // one.
        _requireEncounter(encounter);
        const Row reference = validateClinicalCode(QStringLiteral("ICD10"), code,
                                                   _encounter(encounter).text(QStringLiteral("service_day")), true);
        // Shares the transaction with the insert, so that the check still holds when the row is
        // written.
        if (_store.database.one(
                QStringLiteral("SELECT 1 FROM encounter_diagnoses WHERE encounter_id=? AND is_primary=1"), {encounter}))
            throw UserError(QStringLiteral("This visit already has a primary diagnosis."));
        // Code and description are copied from the reference, so a later import that rewords the
        // code leaves this diagnosis as it was recorded.
        _store.database.run(QStringLiteral("INSERT INTO encounter_diagnoses(encounter_id,code,description,is_primary,"
                                           "approved,approved_by,approved_at) VALUES(?,?,?,1,1,?,?)"),
                            {encounter, reference.value(QStringLiteral("code")),
                             reference.value(QStringLiteral("description")), _store.actor(), utcNow()});
        return _store.database.lastInsertRowId();
    });
}

// None means either that there is no such encounter or that it has no primary diagnosis yet.
std::optional<Row> ClinicalStore::primaryDiagnosis(Id encounter) {
    const auto practice = _encounterPractice(encounter);
    if (!practice) return std::nullopt;
    // A billing account reads the diagnosis it invoices.
    _store.requirePermission(_store.can(permission::clinical) ? permission::clinical : permission::finance, *practice);
    return _store.database.one(
        QStringLiteral("SELECT * FROM encounter_diagnoses WHERE encounter_id=? AND is_primary=1 ORDER BY id LIMIT 1"),
        {encounter});
}

// What the steps of one import share: the first step fills reader, the last empties it and sets
// rows.
struct ClinicalStore::CodeImport {
    std::optional<ClinicalCodeListReader> reader;
    std::int64_t rows = 0;
};

std::vector<SteppedWork::Step> ClinicalStore::_importSteps(const QString& path, const std::shared_ptr<CodeImport>& work,
                                                           int rowsPerStep, std::function<void(int, int)> progress) {
    // The steps outlive this value: they hold the Store itself.
    Store& store = _store;
    // Each step is called until it gives true, then the next begins. They hold the path and the
    // shared work by value, but the Store by reference, so it must outlive them.
    return {
        [&store, path, work] {
            store.requirePermission(permission::practiceManage);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw UserError(QStringLiteral("The code list file could not be opened."));
            // Checked before readAll, so that an oversized file is never loaded into memory.
            if (file.size() > kLargestCodeList)
                throw UserError(QStringLiteral("The file is too large for a code list."));
            work->reader.emplace(file.readAll());
            return true;
        },
        [work, rowsPerStep, progress = std::move(progress)] {
            const bool read = work->reader->read(rowsPerStep);
            // The casts fit: the file has at most 67,108,864 bytes, and decoding gives no more
            // than one UTF-16 unit per byte.
            if (progress) progress(static_cast<int>(work->reader->position()), static_cast<int>(work->reader->size()));
            return read;
        },
        [&store, work] {
            // Reached only when the whole list has parsed, so a bad row anywhere leaves the
            // reference untouched.
            const ClinicalCodeList list = work->reader->take();
            work->reader.reset();
            work->rows = store.transaction([&] {
                // Checked again because the event loop may have run since the first step, and the
                // account's rights may have changed meanwhile.
                store.requirePermission(permission::practiceManage);
                // A period already held is brought up to date: a newer list may close it or correct its text.
                Statement save = store.database.prepare(QStringLiteral(
                    "INSERT INTO clinical_codes(system,code,description,valid_from,valid_to,primary_suitable) "
                    "VALUES(?1,?2,?3,?4,?5,?6) ON CONFLICT(system,code,valid_from) DO UPDATE SET "
                    "description=?3,valid_to=?5,primary_suitable=?6"));
                // Periods in the reference that this list does not name stay as they are; nothing
                // is deleted.
                for (const ClinicalCodePeriod& period : list.periods)
                    save.run({list.system, period.code, period.description, period.validFrom, period.validTo,
                              period.primarySuitable});
                // Counts the periods in the list, updated ones as well as new ones.
                const auto count = static_cast<std::int64_t>(list.periods.size());
                // Written in the same transaction, so the audit entry and the rows stand or fall
                // together. The detail reads like "ICD10:1500".
                store._audit(std::nullopt, QStringLiteral("imported"), QStringLiteral("clinical-codes"),
                             QStringLiteral("%1:%2").arg(list.system).arg(count));
                return count;
            });
            return true;
        },
    };
}

// Blocks until the import is done. With the largest int as step size the parsing step normally
// needs one call, and a failure in any step reaches the caller as an exception.
std::int64_t ClinicalStore::importClinicalCodes(const QString& path) {
    auto work = std::make_shared<CodeImport>();
    for (const SteppedWork::Step& step : _importSteps(path, work, std::numeric_limits<int>::max(), {}))
        while (!step()) {
        }
    return work->rows;
}

void ClinicalStore::importClinicalCodes(const QString& path, QObject& owner,
                                        std::function<void(std::exception_ptr, std::int64_t)> done,
                                        std::function<void(int, int)> progress) {
    auto work = std::make_shared<CodeImport>();
    // The completion callback holds work too, so the row count is still there after the steps are
    // gone. After a failure it reports 0 rows.
    SteppedWork::start(
        owner, _importSteps(path, work, kRowsPerStep, std::move(progress)),
        [work, done = std::move(done)](std::exception_ptr failure) { done(failure, failure ? 0 : work->rows); });
}

}  // namespace qb
