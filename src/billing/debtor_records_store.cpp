// Debtor write-offs, payment arrangements and disputes of issued invoices.
#include "billing/debtor_records_store.h"
#include "billing/billing_store.h"
#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

namespace {

// Keeps follow-up records against issued invoices, with the writes and their audit entry inside
// one transaction. Write-offs and payment arrangements are append-only: a decision or cancellation
// goes into a second row that points at the original, and the listings join the two. Disputes
// differ, since resolving one updates its own row. The writing methods check permission first,
// then the input and the current database state, and write last, so a refused call has written
// nothing. Amount limits are read from the billing store at the time of the call, not from totals
// kept here.
const QString kWriteoffEntity = QStringLiteral("debtor-writeoff");
const QString kArrangementEntity = QStringLiteral("debtor-payment-arrangement");
const QString kDisputeEntity = QStringLiteral("debtor-dispute");

}  // namespace

// An unknown id, another practice's invoice and an invoice in a state other than Issued all give
// nullopt, so callers answer the three with one message.
std::optional<Row> DebtorRecordsStore::_issuedInvoice(Id practice, Id invoice) {
    auto row = _store.database.one(QStringLiteral("SELECT practice, state FROM invoices WHERE id=?"), {invoice});
    // The null test must stay first, because the other two conditions dereference the row.
    if (!row || row->integer(QStringLiteral("practice")) != practice ||
        row->text(QStringLiteral("state")) != QLatin1String("Issued"))
        return std::nullopt;
    return row;
}

// Reads the share anew on each call and keeps only the patient's part of the split. The request
// and the approval of a write-off both call it, so each tests the figure of its own moment.
std::int64_t DebtorRecordsStore::_patientShareToday(Id invoice) {
    return BillingStore(_store).invoiceResponsibilityAsAt(invoice, localToday()).patientCents;
}

// The left join keeps requests that have no decision row, and COALESCE turns their null columns
// into empty strings, so an empty decision_status marks a pending request. An unknown invoice
// gives an empty list here, whereas debtorDisputes throws.
Rows DebtorRecordsStore::debtorWriteoffRequests(Id practice, Id invoice) {
    _store.requirePermission(permission::finance, practice);
    return _store.database.rows(
        QStringLiteral("SELECT q.*, COALESCE(d.status,'') AS decision_status, COALESCE(d.evidence,'') AS "
                       "decision_evidence, COALESCE(d.decided_by,'') AS decided_by, COALESCE(d.decided_at,'') AS "
                       "decided_at, COALESCE(d.decided_on,'') AS decided_on FROM debtor_writeoff_requests q LEFT JOIN "
                       "debtor_writeoff_decisions d ON d.request_id=q.id WHERE q.practice=? AND q.invoice_id=? "
                       "ORDER BY q.id DESC"),
        {practice, invoice});
}

// Returns the id of the new request, which is what decideDebtorWriteoff takes.
Id DebtorRecordsStore::requestDebtorWriteoff(Id practice, Id invoice, std::int64_t amountCents, const QString& reason,
                                             const QString& evidence) {
    return _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        // Trimming comes before the length test, so text made only of blanks has length 0 and
        // fails the minimum of 1.
        const QString why = reason.trimmed();
        const QString proof = evidence.trimmed();
        // Other pending requests are not counted here; the share is tested again at approval.
        if (!_issuedInvoice(practice, invoice) || amountCents <= 0 || !lengthWithin(why, 1, 500) ||
            !lengthWithin(proof, 1, 1000) || amountCents > _patientShareToday(invoice))
            throw UserError(QStringLiteral("Check the invoice, amount, reason and write-off evidence."));
        // The clock is read once and the local day is derived from that instant, so requested_at
        // and requested_on cannot fall on different sides of midnight.
        const QString at = utcNow();
        _store.database.run(QStringLiteral("INSERT INTO debtor_writeoff_requests(practice,invoice_id,amount_cents,"
                                           "reason,evidence,requested_by,requested_at,requested_on) "
                                           "VALUES(?,?,?,?,?,?,?,?)"),
                            {practice, invoice, amountCents, why, proof, _store.actor(), at, localDateOf(at)});
        // Read the id before calling _audit: an insert made on this connection in between would
        // replace it.
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("requested"), kWriteoffEntity, id);
        return id;
    });
}

// Writes one decision row per request and leaves the request row as it was. Declining skips the
// tests on who asked and how much is left, so an administrator can decline their own request or
// one that no longer fits the balance. The invoice must still be Issued in both cases.
void DebtorRecordsStore::decideDebtorWriteoff(Id practice, Id request, bool approve, const QString& evidence) {
    _store.transaction([&] {
        // Only an administrator decides (anyone before the first local account exists).
        _store.requirePermission(permission::usersManage, practice);
        const QString proof = evidence.trimmed();
        // The invoice is joined in again because its state may have changed since the request was
        // made.
        const auto row = _store.database.one(
            QStringLiteral("SELECT q.invoice_id, q.amount_cents, q.requested_by, i.practice AS invoice_practice, "
                           "i.state FROM debtor_writeoff_requests q JOIN invoices i ON i.id=q.invoice_id WHERE q.id=? "
                           "AND q.practice=?"),
            {request, practice});
        if (!row || row->integer(QStringLiteral("invoice_practice")) != practice ||
            row->text(QStringLiteral("state")) != QLatin1String("Issued") || !lengthWithin(proof, 1, 1000))
            throw UserError(QStringLiteral("Select a pending write-off and enter decision evidence."));
        // requested_by was filled from actor() when the request was made, and is compared here
        // with the current user name. The rule applies to approvals only, and only when a user
        // name is present.
        const auto user = _store.username();
        if (approve && user && row->text(QStringLiteral("requested_by")) == *user)
            throw UserError(QStringLiteral("A different administrator must approve the requested write-off."));
        // A declined request counts as decided too, so it cannot be approved later; a new request
        // is needed.
        if (_store.database.one(QStringLiteral("SELECT 1 FROM debtor_writeoff_decisions WHERE request_id=?"),
                                {request}))
            throw UserError(QStringLiteral("This write-off request was already decided."));
        // Several pending requests may together exceed the share. With a share of 10000 cents, two
        // requests of 8000 are both accepted; once one is approved and the share falls to 2000,
        // approving the other fails because 2000 is less than 8000.
        if (approve && _patientShareToday(row->integer(QStringLiteral("invoice_id"))) <
                           row->integer(QStringLiteral("amount_cents")))
            throw UserError(QStringLiteral("The remaining invoice balance is lower than the requested write-off."));
        const QString at = utcNow();
        const QString today = localDateOf(at);
        // The period tested is that of the local day stored in decided_on, and it must be open for
        // a decline as well as an approval. The test has to precede the insert.
        BillingStore(_store).requireAccountingPeriodOpen(practice, today);
        _store.database.run(
            QStringLiteral("INSERT INTO debtor_writeoff_decisions(request_id,status,evidence,decided_by,"
                           "decided_at,decided_on) VALUES(?,?,?,?,?,?)"),
            {request, approve ? QStringLiteral("Approved") : QStringLiteral("Declined"), proof, _store.actor(), at,
             today});
        _store._audit(practice, approve ? QStringLiteral("approved") : QStringLiteral("declined"), kWriteoffEntity,
                      request);
    });
}

// The only status cancelDebtorPaymentArrangement writes is Cancelled, so an empty decision_status
// means the arrangement still stands.
Rows DebtorRecordsStore::debtorPaymentArrangements(Id practice, Id invoice) {
    _store.requirePermission(permission::finance, practice);
    return _store.database.rows(
        QStringLiteral("SELECT a.*, COALESCE(d.status,'') AS decision_status, COALESCE(d.evidence,'') AS "
                       "decision_evidence, COALESCE(d.decided_at,'') AS decided_at FROM debtor_payment_arrangements a "
                       "LEFT JOIN debtor_payment_arrangement_decisions d ON d.arrangement_id=a.id WHERE a.practice=? "
                       "AND a.invoice_id=? ORDER BY a.id DESC"),
        {practice, invoice});
}

// Stores the agreed terms as one row: total, count, first due day and cadence. No row is written
// per instalment.
Id DebtorRecordsStore::recordDebtorPaymentArrangement(Id practice, Id invoice,
                                                      const PaymentArrangementDetails& arrangement) {
    return _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        // The tests below accept 1 to 36 instalments, 1 to 90 days apart. They stop at the first
        // failure, so the balance is read only after the invoice is known to be an issued one of
        // this practice.
        const QString evidence = arrangement.agreementEvidence.trimmed();
        // The balance counts the scheme's part as well: an invoice awaiting its claim may be arranged in full.
        if (!_issuedInvoice(practice, invoice) || arrangement.totalCents <= 0 || arrangement.installmentCount < 1 ||
            arrangement.installmentCount > 36 || arrangement.cadenceDays < 1 || arrangement.cadenceDays > 90 ||
            !validDate(arrangement.firstDueDay) || !lengthWithin(evidence, 1, 1000) ||
            arrangement.totalCents > BillingStore(_store).invoiceBalance(invoice))
            throw UserError(
                QStringLiteral("Check the invoice, agreed amount, installment count, first due date, "
                               "cadence and agreement evidence."));
        _store.database.run(
            QStringLiteral("INSERT INTO debtor_payment_arrangements(practice,invoice_id,total_cents,installment_count,"
                           "first_due_day,cadence_days,agreement_evidence,created_by,created_at) "
                           "VALUES(?,?,?,?,?,?,?,?,?)"),
            {practice, invoice, arrangement.totalCents, arrangement.installmentCount, arrangement.firstDueDay,
             arrangement.cadenceDays, evidence, _store.actor(), utcNow()});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("recorded"), kArrangementEntity, id);
        return id;
    });
}

// Cancels by adding a decision row, so the arrangement stays in the listing with its terms intact.
// The invoice's state is not tested, which lets an arrangement be cancelled after its invoice has
// left Issued.
void DebtorRecordsStore::cancelDebtorPaymentArrangement(Id practice, Id arrangement, const QString& evidence) {
    _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        const QString proof = evidence.trimmed();
        // The decision row carries no practice of its own, so this lookup is what ties the
        // arrangement to the practice before anything is written.
        if (!_store.database.one(QStringLiteral("SELECT 1 FROM debtor_payment_arrangements WHERE id=? AND practice=?"),
                                 {arrangement, practice}) ||
            !lengthWithin(proof, 1, 1000))
            throw UserError(QStringLiteral("Select an arrangement and enter cancellation evidence."));
        if (_store.database.one(
                QStringLiteral("SELECT 1 FROM debtor_payment_arrangement_decisions WHERE arrangement_id=?"),
                {arrangement}))
            throw UserError(QStringLiteral("This arrangement is already cancelled."));
        _store.database.run(QStringLiteral("INSERT INTO debtor_payment_arrangement_decisions(arrangement_id,status,"
                                           "evidence,decided_by,decided_at) VALUES(?,'Cancelled',?,?,?)"),
                            {arrangement, proof, _store.actor(), utcNow()});
        _store._audit(practice, QStringLiteral("cancelled"), kArrangementEntity, arrangement);
    });
}

// The invoice is looked up first so that an empty list means no disputes, not a wrong invoice. Its
// state does not matter for reading.
Rows DebtorRecordsStore::debtorDisputes(Id practice, Id invoice) {
    _store.requirePermission(permission::finance, practice);
    if (!_store.database.one(QStringLiteral("SELECT 1 FROM invoices WHERE id=? AND practice=?"), {invoice, practice}))
        throw UserError(QStringLiteral("Invoice not found in this practice."));
    return _store.database.rows(
        QStringLiteral("SELECT * FROM debtor_disputes WHERE practice=? AND invoice_id=? ORDER BY id DESC"),
        {practice, invoice});
}

// With a patient share of 10000 cents and no disputes, a dispute of 6000 is accepted and leaves
// 4000, which is then the most a second one may claim.
Id DebtorRecordsStore::recordDebtorDispute(Id practice, const DebtorDisputeDetails& dispute) {
    return _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        if (!_issuedInvoice(practice, dispute.invoice))
            throw UserError(QStringLiteral("Choose an issued invoice in this practice."));
        const QString reason = dispute.reason.trimmed();
        const QString owner = dispute.owner.trimmed();
        const QString nextAction = dispute.nextAction.trimmed();
        // True when both halves of the promise are given or both are absent. A day without an
        // amount compares true with false and is refused below.
        const bool promiseWhole = dispute.promiseDay.has_value() == dispute.promiseAmountCents.has_value();
        if (dispute.amountCents <= 0 || reason.isEmpty() || owner.isEmpty() || nextAction.isEmpty() ||
            !validDate(dispute.nextActionOn) || !promiseWhole ||
            (dispute.promiseDay && !validDate(*dispute.promiseDay)) ||
            (dispute.promiseAmountCents && *dispute.promiseAmountCents <= 0))
            throw UserError(
                QStringLiteral("Enter a positive disputed amount, reason, owner, next action and valid dates."));
        // Open disputes are already out of the patient's share, so this is the part not yet disputed.
        if (dispute.amountCents > _patientShareToday(dispute.invoice))
            throw UserError(QStringLiteral("The disputed amount exceeds the open patient balance."));
        // The insert names no status, so the table supplies it, and resolveDebtorDispute accepts
        // only rows that read Open. The time stamp is local here, while write-offs and
        // arrangements store UTC, so the two kinds should not be compared directly.
        _store.database.run(
            QStringLiteral("INSERT INTO debtor_disputes(practice,invoice_id,amount_cents,reason,owner,next_action,"
                           "next_action_on,promise_day,promise_amount_cents,created_by,created_at) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
            {practice, dispute.invoice, dispute.amountCents, reason, owner, nextAction, dispute.nextActionOn,
             dispute.promiseDay, dispute.promiseAmountCents, _store.actor(), localNowText()});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("recorded"), kDisputeEntity, id);
        return id;
    });
}

// Since only an open dispute is held out of the patient's share, resolving one puts its amount
// back into what the patient owes.
void DebtorRecordsStore::resolveDebtorDispute(Id practice, Id dispute, const QString& evidence) {
    _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        const QString proof = evidence.trimmed();
        if (proof.isEmpty()) throw UserError(QStringLiteral("Enter resolution evidence."));
        // An unknown id, another practice's dispute and one already resolved get the same refusal.
        // Resolving twice therefore fails, and the first resolution evidence is not overwritten.
        const auto status = _store.database.one(
            QStringLiteral("SELECT status FROM debtor_disputes WHERE id=? AND practice=?"), {dispute, practice});
        if (!status || status->text(QStringLiteral("status")) != QLatin1String("Open"))
            throw UserError(QStringLiteral("Open dispute not found."));
        _store.database.run(
            QStringLiteral("UPDATE debtor_disputes SET status='Resolved', resolved_by=?, resolved_at=?, "
                           "resolution_evidence=? WHERE id=? AND practice=?"),
            {_store.actor(), localNowText(), proof, dispute, practice});
        _store._audit(practice, QStringLiteral("resolved"), kDisputeEntity, dispute);
    });
}

}  // namespace qb
