/*
 * Stages the batches of a terminal settlement CSV for one practice. The text is parsed and its
 * header checked, then its digest is looked up so that a file already staged returns early. Next,
 * each row is validated and compared with the stored batches, and the new ones are collected in
 * memory. The inserts start only after the last row has passed, so one bad row refuses the whole
 * file.
 */
#include "claims/local_remittance_workflow.h"
#include "store/permissions.h"

#include <QSet>

namespace qb {

namespace {

const QStringList kTerminalColumns = {"batch_reference", "merchant_id", "deposit_reference", "net_amount_cents",
                                      "transaction_day"};
// Inclusive upper limit for one batch: 100,000,000,000 cents, or 1,000,000,000.00 in whole
// currency units.
constexpr std::int64_t kMaxNetCents = 100'000'000'000;

}  // namespace

StagingResult LocalRemittanceWorkflow::stageTerminalBatchCsv(Id practice, const QString& sourceName,
                                                             const QString& csvText) {
    return _gatedStep(permission::finance, practice, [&] {
        Database& db = _store.database;
        if (sourceName.trimmed().isEmpty()) throw UserError(QStringLiteral("Choose a terminal settlement CSV file."));
        const CsvRows rows = _parseCsv(csvText);
        // The first row is the header, so a file with data has at least two.
        if (rows.size() < 2) throw UserError(QStringLiteral("The terminal CSV has no data rows."));
        const CsvColumns columns(rows.front());
        columns.require(QStringLiteral("Terminal"), kTerminalColumns);

        // The digest covers the text alone, so the same content under another file name is still
        // recognised, while a single changed character makes it a new file.
        const QString digest = sha256Hex(csvText);
        if (auto known = db.scalar(QStringLiteral("SELECT id FROM terminal_batch_files WHERE practice=? AND sha256=?"),
                                   {practice, digest});
            !known.isNull())
            return StagingResult{.fileId = known.integer(), .duplicates = true};

        Statement knownBatch = db.prepare(
            QStringLiteral("SELECT merchant_id,deposit_reference,net_cents,transaction_day FROM card_terminal_batches "
                           "WHERE practice=? AND batch_reference=?"));
        std::vector<TerminalBatchRow> kept;
        // References met so far in this file. The table lookup can't find a repeat within the
        // file, because kept rows are inserted only after the loop.
        QSet<QString> seen;
        for (size_t i = 1; i < rows.size(); ++i) {
            const QStringList& row = rows[i];
            // An amount that can't be read becomes 0, which the check for positive cents below
            // then refuses.
            const TerminalBatchRow batch{
                .cents = readWholeCents(columns.cell(row, QStringLiteral("net_amount_cents"))).value_or(0),
                .day = columns.cell(row, QStringLiteral("transaction_day")),
                .deposit = columns.cell(row, QStringLiteral("deposit_reference")),
                .merchant = columns.cell(row, QStringLiteral("merchant_id")),
                .ref = columns.cell(row, QStringLiteral("batch_reference"))};
            if (batch.ref.isEmpty() || batch.merchant.isEmpty() || batch.deposit.isEmpty() || batch.cents <= 0 ||
                batch.cents > kMaxNetCents || !validDate(batch.day) || seen.contains(batch.ref))
                throw UserError(
                    QStringLiteral("Every terminal batch needs a unique reference, merchant, deposit "
                                   "reference, positive net cents and valid date."));
            seen.insert(batch.ref);
            knownBatch.bind({practice, batch.ref});
            // The row is taken out before the reset, which readies the statement for the next
            // reference.
            const std::optional<Row> known = knownBatch.step() ? std::optional<Row>(knownBatch.row()) : std::nullopt;
            knownBatch.reset();
            if (!known) {
                kept.push_back(batch);
                continue;
            }
            // A stored batch with the same four details is skipped without an error, so files that
            // overlap can be staged. Any difference refuses the file.
            if (known->text(QStringLiteral("merchant_id")) != batch.merchant ||
                known->text(QStringLiteral("deposit_reference")) != batch.deposit ||
                known->integer(QStringLiteral("net_cents")) != batch.cents ||
                known->text(QStringLiteral("transaction_day")) != batch.day)
                throw UserError(QStringLiteral("A terminal batch reference already exists with different details."));
        }

        db.run(QStringLiteral("INSERT INTO terminal_batch_files(practice,source_name,sha256,imported_at) "
                              "VALUES(?,?,?,?)"),
               {practice, sourceName, digest, utcNow()});
        // The id is read before the batch inserts, which would replace it as the last one. With
        // three rows in the file and one already stored, two are inserted and the transactions
        // count rises by two.
        StagingResult result{.fileId = db.lastInsertRowId()};
        Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO card_terminal_batches(practice,file_id,batch_reference,merchant_id,deposit_reference,"
            "net_cents,transaction_day) VALUES(?,?,?,?,?,?,?)"));
        for (const TerminalBatchRow& batch : kept) {
            insert.run({practice, result.fileId, batch.ref, batch.merchant, batch.deposit, batch.cents, batch.day});
            ++result.transactions;
        }
        _recordRemittanceAudit(practice, QStringLiteral("staged"), QStringLiteral("terminal-batch-file"),
                               result.fileId);
        return result;
    });
}

}  // namespace qb
