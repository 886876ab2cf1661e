#include "billing/billing_store.h"
#include "claims/local_remittance_workflow.h"
#include "store/permissions.h"
#include "store/schema/schema_steps.h"

#include <QHash>

namespace qb {

namespace {

std::int64_t reconciledSum(Database& db, const QString& side, Id transaction) {
    return db
        .scalar(
            QStringLiteral("SELECT coalesce(sum(amount_cents),0) FROM remittance_reconciliations WHERE %1=?").arg(side),
            {transaction})
        .integer();
}

// What an advice pays, per claim in the order claims first occur and per claim line.
struct AdvicePayments {
    std::vector<Id> claims{};
    QHash<Id, std::int64_t> perClaim{};
    std::vector<Id> claimLines{};
    QHash<Id, std::int64_t> perClaimLine{};

    void add(Id claim, Id claimLine, std::int64_t paid) {
        if (!perClaim.contains(claim)) claims.push_back(claim);
        perClaim[claim] += paid;
        if (!perClaimLine.contains(claimLine)) claimLines.push_back(claimLine);
        perClaimLine[claimLine] += paid;
    }
};

const QString kMissingMapping = QStringLiteral("An ERA line names a claim or claim line this practice does not have.");

}  // namespace

Id LocalRemittanceWorkflow::reconcileRemittance(Id practice, Id bankTransaction, Id adviceTransaction,
                                                std::int64_t amountCents) {
    return _gatedStep(permission::claims, practice, [&] {
        Database& db = _store.database;
        const QString read =
            QStringLiteral("SELECT * FROM remittance_transactions WHERE id=? AND practice=? AND kind=?");
        const std::optional<Row> bank = db.one(read, {bankTransaction, practice, "Bank"});
        const std::optional<Row> advice = db.one(read, {adviceTransaction, practice, "ERA"});
        if (!bank || !advice || amountCents <= 0 || bank->integer(QStringLiteral("amount_cents")) <= 0)
            throw UserError(QStringLiteral("Select a positive bank credit and ERA advice for this practice."));
        for (const char* party : {"payer", "payee"})
            if (bank->text(QLatin1String(party)).toLower() != advice->text(QLatin1String(party)).toLower())
                throw UserError(QStringLiteral("Payer and payee must match before reconciliation."));
        const QString adviceState = advice->text(QStringLiteral("state"));
        if (adviceState == remittance_state::held || adviceState == remittance_state::memberFollowUp ||
            bank->text(QStringLiteral("state")) == remittance_state::held)
            throw UserError(
                QStringLiteral("Held transactions and member payments cannot be reconciled as practice receipts."));

        const std::int64_t bankAmount = bank->integer(QStringLiteral("amount_cents"));
        const std::int64_t adviceAmount = advice->integer(QStringLiteral("amount_cents"));
        const std::int64_t bankReconciled = reconciledSum(db, QStringLiteral("bank_transaction_id"), bankTransaction);
        const std::int64_t adviceReconciled =
            reconciledSum(db, QStringLiteral("advice_transaction_id"), adviceTransaction);
        // A deposit explains no more than it holds: its terminal matches count against it too.
        const std::int64_t terminalMatched =
            db.scalar(QStringLiteral("SELECT coalesce(sum(amount_cents),0) FROM terminal_deposit_matches WHERE "
                                     "bank_transaction_id=?"),
                      {bankTransaction})
                .integer();
        if (amountCents > bankAmount - bankReconciled - terminalMatched ||
            amountCents > adviceAmount - adviceReconciled)
            throw UserError(QStringLiteral("Match amount exceeds the unreconciled bank or ERA balance."));

        db.run(QStringLiteral("INSERT INTO remittance_reconciliations(practice,bank_transaction_id,"
                              "advice_transaction_id,amount_cents,created_at) VALUES(?,?,?,?,?)"),
               {practice, bankTransaction, adviceTransaction, amountCents, utcNow()});
        const Id reconciliation = db.lastInsertRowId();
        db.run(QStringLiteral("UPDATE remittance_transactions SET state=? WHERE id=?"),
               {bankReconciled + amountCents == bankAmount ? QString(remittance_state::matched)
                                                           : QString(remittance_state::partial),
                bankTransaction});
        if (adviceReconciled + amountCents == adviceAmount)
            _postReconciledAdvice(practice, *advice);
        else
            db.run(QStringLiteral("UPDATE remittance_transactions SET state='Partial' WHERE id=?"),
                   {adviceTransaction});
        _recordRemittanceAudit(practice, QStringLiteral("remittance-reconciled"), QStringLiteral("remittance-match"),
                               reconciliation);
        return reconciliation;
    });
}

void LocalRemittanceWorkflow::_postReconciledAdvice(Id practice, const Row& advice) {
    if (!advice.isNull(QStringLiteral("receipt_id"))) return;
    Database& db = _store.database;
    const Id adviceId = advice.integer(QStringLiteral("id"));
    const Rows lines =
        db.rows(QStringLiteral("SELECT claim_id,claim_line_id,paid_cents FROM remittance_advice_lines WHERE "
                               "transaction_id=? AND state='Unmatched'"),
                {adviceId});
    if (lines.empty() ||
        db.one(QStringLiteral("SELECT 1 FROM remittance_advice_lines WHERE transaction_id=? AND state='Held'"),
               {adviceId}))
        throw UserError(QStringLiteral("Resolve held or unmatched ERA lines before posting the receipt."));
    for (const auto& [table, column] : {std::pair{"remittance_advice_lines", "review_evidence"},
                                        {"remittance_exceptions", "line_id"},
                                        {"remittance_exceptions", "resolution_evidence"}})
        if (!schema::hasColumn(db, QLatin1String(table), QLatin1String(column)))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(QLatin1String(table), QLatin1String(column),
                             QLatin1String(column) == QLatin1String("line_id") ? schema::kNullableInteger
                                                                               : schema::kEmptyText));
    AdvicePayments payments;
    for (const Row& line : lines) {
        if (line.isNull(QStringLiteral("claim_id")) || line.isNull(QStringLiteral("claim_line_id")))
            throw UserError(QStringLiteral("ERA claim lines need review before reconciliation."));
        payments.add(line.integer(QStringLiteral("claim_id")), line.integer(QStringLiteral("claim_line_id")),
                     line.integer(QStringLiteral("paid_cents")));
    }
    if (_holdLinesOfUnpayableClaims(practice, advice)) return;

    const QString day = advice.text(QStringLiteral("transaction_day"));
    BillingStore(_store).requireAccountingPeriodOpen(practice, day);
    const QString reference = advice.text(QStringLiteral("reference"));
    const QString now = utcNow();
    db.run(QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,received_day,"
                          "received_at,source,payer_name) VALUES(?,NULL,?,'EFT',?,?,?,?,'Scheme',?)"),
           {practice, advice.integer(QStringLiteral("amount_cents")), reference,
            QStringLiteral("era:%1:%2").arg(practice).arg(adviceId), day, now, advice.text(QStringLiteral("payer"))});
    const Id receipt = db.lastInsertRowId();

    QHash<Id, Id> claimOfLine;
    for (Id claimLine : payments.claimLines) {
        const Value owner = db.scalar(QStringLiteral("SELECT claim_id FROM claim_lines WHERE id=?"), {claimLine});
        if (owner.isNull()) throw UserError(kMissingMapping);
        claimOfLine.insert(claimLine, owner.integer());
    }
    for (Id claim : payments.claims) {
        const Value invoice =
            db.scalar(QStringLiteral("SELECT invoice_id FROM claims WHERE id=? AND practice=?"), {claim, practice});
        if (invoice.isNull()) throw UserError(kMissingMapping);
        const std::int64_t total = payments.perClaim.value(claim);
        if (total > 0)
            db.run(QStringLiteral("INSERT INTO receipt_allocations(receipt_id,invoice_id,amount_cents) VALUES(?,?,?)"),
                   {receipt, invoice, total});
        const QString importReference = QStringLiteral("%1:claim:%2").arg(reference).arg(claim);
        db.run(QStringLiteral("INSERT OR IGNORE INTO remittance_imports(claim_id,external_reference,received_at,"
                              "total_cents) VALUES(?,?,?,?)"),
               {claim, importReference, now, total});
        const Value import = db.scalar(QStringLiteral("SELECT id FROM remittance_imports WHERE external_reference=?"),
                                       {importReference});
        for (Id claimLine : payments.claimLines) {
            if (claimOfLine.value(claimLine) != claim) continue;
            db.run(QStringLiteral("INSERT OR IGNORE INTO remittance_lines(import_id,claim_line_id,paid_cents) "
                                  "VALUES(?,?,?)"),
                   {import, claimLine, payments.perClaimLine.value(claimLine)});
        }
    }
    db.run(QStringLiteral("UPDATE remittance_transactions SET state='Matched',receipt_id=? WHERE id=?"),
           {receipt, adviceId});
    db.run(QStringLiteral("UPDATE remittance_advice_lines SET state='Matched' WHERE transaction_id=? AND "
                          "state='Unmatched'"),
           {adviceId});
}

bool LocalRemittanceWorkflow::_holdLinesOfUnpayableClaims(Id practice, const Row& advice) {
    Database& db = _store.database;
    const Id adviceId = advice.integer(QStringLiteral("id"));
    // As staging holds a line whose claim is not accepted, for a claim that left that state after staging.
    const Rows unpayable = db.rows(
        QStringLiteral("SELECT l.id, c.state FROM remittance_advice_lines l JOIN claims c ON c.id=l.claim_id WHERE "
                       "l.transaction_id=? AND l.state='Unmatched' AND c.state NOT IN('Accepted','PartiallyApproved') "
                       "ORDER BY l.id"),
        {adviceId});
    if (unpayable.empty()) return false;
    const QString now = utcNow();
    for (const Row& line : unpayable) {
        const QString details = line.text(QStringLiteral("state")) == QLatin1String("Reversed")
                                    ? QStringLiteral("The claim was reversed after this ERA line was staged.")
                                    : QStringLiteral("Claim or approved claim line could not be matched uniquely.");
        db.run(QStringLiteral("UPDATE remittance_advice_lines SET state='Held',details=? WHERE id=?"),
               {details, line.integer(QStringLiteral("id"))});
        db.run(QStringLiteral("INSERT INTO remittance_exceptions(practice,transaction_id,line_id,kind,reference,"
                              "details,created_at) VALUES(?,?,?,'ERA',?,?,?)"),
               {practice, adviceId, line.integer(QStringLiteral("id")), advice.text(QStringLiteral("reference")),
                details, now});
    }
    db.run(QStringLiteral("UPDATE remittance_transactions SET state='Held' WHERE id=?"), {adviceId});
    return true;
}

}  // namespace qb
