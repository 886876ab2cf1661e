/*
 * Builds what the remittance tests stage and match: accepted claims with approved lines, earlier
 * payments, and CSV texts. The line ids from acceptedClaim() go as text into era() rows, csv()
 * joins rows under one of the headers, and the fixture's stage calls load the result.
 * transactionId() and batchId() then find the staged rows by the reference the test chose.
 */
#include "claims/remittance_fixture.h"

#include "billing/billing_store.h"

namespace qb::test {

// The columns stand in the order in which era() returns its cells, so the two must change
// together.
const QString RemittanceTest::kEraHeader = QStringLiteral(
    "transaction_ref,payer,payee,claim_reference,line_reference,paid_cents,offset_cents,received_day,"
    "payment_to_member");
const QString RemittanceTest::kBankHeader =
    QStringLiteral("transaction_ref,payer,payee,account_reference,amount_cents,transaction_day");
const QString RemittanceTest::kTerminalHeader =
    QStringLiteral("batch_reference,merchant_id,deposit_reference,net_amount_cents,transaction_day");

// approvedCents is set on each line and not shared out: 1000 on two lines approves 2000 for the
// claim. State and decisions are written by SQL, so no scheme answer has to be played through.
AcceptedClaim RemittanceTest::acceptedClaim(const QString& reference, std::int64_t approvedCents) {
    Database& db = store->database;
    AcceptedClaim made;
    made.invoice = twoLineInvoice();
    made.claim = claims().createClaim(made.invoice, {tariff(), tariff()});
    db.run(QStringLiteral("UPDATE claims SET state='Accepted', external_reference=? WHERE id=?"),
           {reference, made.claim});
    db.run(QStringLiteral("UPDATE claim_lines SET decision='Approved', approved_cents=? WHERE claim_id=?"),
           {approvedCents, made.claim});
    for (const Row& row :
         db.rows(QStringLiteral("SELECT id FROM claim_lines WHERE claim_id=? ORDER BY id"), {made.claim}))
        made.lines.push_back(row.integer(QStringLiteral("id")));
    return made;
}

void RemittanceTest::postPaid(Id claimLine, std::int64_t cents) {
    Database& db = store->database;
    db.run(QStringLiteral("INSERT INTO remittance_imports(claim_id,external_reference,received_at,total_cents) "
                          "SELECT claim_id,'posted:'||id,'2026-01-01T00:00:00Z',? FROM claim_lines WHERE id=?"),
           {cents, claimLine});
    db.run(QStringLiteral("INSERT INTO remittance_lines(import_id,claim_line_id,paid_cents) VALUES(?,?,?)"),
           {db.lastInsertRowId(), claimLine, cents});
}

// Cells are joined as they are, so one holding a comma or a quote must come already quoted.
QString RemittanceTest::csv(const QString& header, const std::vector<QStringList>& rows) {
    QStringList lines{header};
    for (const QStringList& row : rows) lines << row.join(QLatin1Char(','));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QStringList RemittanceTest::era(const QString& reference, const QString& claim, const QString& line,
                                const QString& paid, const QString& member) {
    return {reference, QStringLiteral("Acme Health"), QStringLiteral("Dr Naidoo"),  claim, line,
            paid,      QStringLiteral("0"),           QStringLiteral("2026-03-01"), member};
}

QStringList RemittanceTest::bank(const QString& reference, const QString& cents, const QString& day) {
    return {reference, QStringLiteral("Acme Health"), QStringLiteral("Dr Naidoo"), QStringLiteral("ACC-1"), cents, day};
}

// Practice and file take no part in the lookup; reference and kind must be enough to name the row.
Id RemittanceTest::transactionId(const QString& reference, const QString& kind) {
    return store->database
        .scalar(QStringLiteral("SELECT id FROM remittance_transactions WHERE reference=? AND kind=?"),
                {reference, kind})
        .integer();
}

Id RemittanceTest::batchId(const QString& reference) {
    return store->database
        .scalar(QStringLiteral("SELECT id FROM card_terminal_batches WHERE batch_reference=?"), {reference})
        .integer();
}

void RemittanceTest::closeFebruary() {
    BillingStore(*store).closeAccountingPeriod(practice, QStringLiteral("2026-02"), QStringLiteral("Month end"));
}

}  // namespace qb::test
