// Invoice totals, balances now and as at a day, and the split of a balance by who is expected to pay it.
#include "billing/billing_store.h"
#include "billing/claim_lines_as_at.h"
#include "store/permissions.h"

#include <algorithm>

namespace qb {

namespace {

struct PaidBySource {
    std::int64_t scheme = 0;
    std::int64_t patient = 0;
};

// Restrictions to a day read "?2 IS NULL OR ...", so a null day counts every posting.
Value dayOrEvery(const std::optional<QString>& day) { return day ? Value(*day) : Value(); }

PaidBySource paidBySource(Database& db, Id invoice, const Value& day) {
    PaidBySource paid;
    for (const Row& row :
         db.rows(QStringLiteral("SELECT r.source, SUM(a.amount_cents) AS paid FROM receipt_allocations a "
                                "JOIN receipts r ON r.id=a.receipt_id WHERE a.invoice_id=?1 AND "
                                "(?2 IS NULL OR r.received_day<=?2) GROUP BY r.source"),
                 {invoice, day})) {
        (row.text(QStringLiteral("source")) == QLatin1String("Scheme") ? paid.scheme : paid.patient) +=
            row.integer(QStringLiteral("paid"));
    }
    return paid;
}

std::int64_t approvedWriteOffs(Database& db, Id invoice, const Value& day) {
    return db
        .scalar(QStringLiteral("SELECT COALESCE(SUM(q.amount_cents),0) FROM debtor_writeoff_requests q "
                               "JOIN debtor_writeoff_decisions d ON d.request_id=q.id WHERE q.invoice_id=?1 AND "
                               "d.status='Approved' AND (?2 IS NULL OR d.decided_on<=?2)"),
                {invoice, day})
        .integer();
}

// Each credit note is rounded by itself, never pooled with the others.
std::int64_t creditNotesTotal(Database& db, Id invoice, const Value& day) {
    std::int64_t total = 0;
    for (const Row& note : db.rows(QStringLiteral("SELECT c.tax_rate_basis_points AS rate, (SELECT "
                                                  "COALESCE(SUM(units*unit_cents),0) FROM credit_note_lines WHERE "
                                                  "credit_note_id=c.id) AS subtotal FROM credit_notes c WHERE "
                                                  "c.invoice_id=?1 AND (?2 IS NULL OR substr(c.issued_at,1,10)<=?2)"),
                                   {invoice, day})) {
        const std::int64_t subtotal = note.integer(QStringLiteral("subtotal"));
        total += subtotal + taxCents(subtotal, note.integer(QStringLiteral("rate")));
    }
    return total;
}

std::int64_t claimAdjustments(Database& db, Id invoice, const Value& day) {
    return db
        .scalar(
            QStringLiteral("SELECT COALESCE(SUM(j.amount_cents),0) FROM claim_adjustments j JOIN claims c ON "
                           "c.id=j.claim_id WHERE c.invoice_id=?1 AND (?2 IS NULL OR substr(j.recorded_at,1,10)<=?2)"),
            {invoice, day})
        .integer();
}

// The total of an invoice or credit note row: its lines plus tax at its own rate.
std::int64_t documentTotal(Database& db, const QString& linesSql, Id document, std::int64_t rateBasisPoints) {
    const std::int64_t subtotal = db.scalar(linesSql, {document}).integer();
    return subtotal + taxCents(subtotal, rateBasisPoints);
}

}  // namespace

Rows claimLinesAsAt(Database& db, Id claim, const QString& day) {
    return db.rows(
        QStringLiteral(R"(SELECT l.*, r.decision AS response_decision, r.approved_cents AS as_at_approved_cents,
       COALESCE(r.decision, l.decision) AS as_at_decision, a.patient_due_cents AS as_at_patient_due_cents
FROM claim_lines l
LEFT JOIN (SELECT x.claim_line_id, x.decision, x.approved_cents,
                  ROW_NUMBER() OVER (PARTITION BY x.claim_line_id ORDER BY x.recorded_at DESC, x.id DESC) AS latest
           FROM claim_submission_responses x JOIN claim_submissions s ON s.id=x.submission_id
           WHERE s.claim_id=?1 AND substr(x.recorded_at,1,10)<=?2) r ON r.claim_line_id=l.id AND r.latest=1
LEFT JOIN (SELECT y.claim_line_id, y.patient_due_cents,
                  ROW_NUMBER() OVER (PARTITION BY y.claim_line_id ORDER BY y.recorded_at DESC, y.id DESC) AS latest
           FROM claim_line_assessments y JOIN claim_lines z ON z.id=y.claim_line_id
           WHERE z.claim_id=?1 AND substr(y.recorded_at,1,10)<=?2) a ON a.claim_line_id=l.id AND a.latest=1
WHERE l.claim_id=?1 ORDER BY l.id)"),
        {claim, day});
}

// The balance reads check it before anything is read, so also before the permission check.
void BillingStore::requireAgeingDay(const QString& day) {
    if (!validDate(day)) throw UserError(QStringLiteral("Enter a valid ageing report date."));
}

std::int64_t taxCents(std::int64_t subtotalCents, std::int64_t rateBasisPoints) {
    return (subtotalCents * rateBasisPoints + 5000) / 10000;
}

std::int64_t BillingStore::invoiceTotal(Id invoice) {
    Database& db = _store.database;
    const auto row =
        db.one(QStringLiteral("SELECT practice, tax_rate_basis_points FROM invoices WHERE id=?"), {invoice});
    if (row) _store.requirePermission(permission::finance, row->integer(QStringLiteral("practice")));
    return documentTotal(
        db, QStringLiteral("SELECT COALESCE(SUM(units*unit_cents),0) FROM invoice_lines WHERE invoice_id=?"), invoice,
        row ? row->integer(QStringLiteral("tax_rate_basis_points")) : 0);
}

std::int64_t BillingStore::creditNoteTotal(Id creditNote) {
    Database& db = _store.database;
    const auto row =
        db.one(QStringLiteral("SELECT practice, tax_rate_basis_points FROM credit_notes WHERE id=?"), {creditNote});
    if (!row) return 0;
    _store.requirePermission(permission::finance, row->integer(QStringLiteral("practice")));
    return documentTotal(
        db, QStringLiteral("SELECT COALESCE(SUM(units*unit_cents),0) FROM credit_note_lines WHERE credit_note_id=?"),
        creditNote, row->integer(QStringLiteral("tax_rate_basis_points")));
}

std::int64_t BillingStore::invoiceBalance(Id invoice) { return _balance(invoice, std::nullopt); }

std::int64_t BillingStore::invoiceBalanceAsAt(Id invoice, const QString& day) {
    requireAgeingDay(day);
    return _balance(invoice, day);
}

std::int64_t BillingStore::_balance(Id invoice, const std::optional<QString>& day) {
    // The total first: it carries the permission check, and its lines count whatever the day is.
    const std::int64_t total = invoiceTotal(invoice);
    Database& db = _store.database;
    const Value restriction = dayOrEvery(day);
    const PaidBySource paid = paidBySource(db, invoice, restriction);
    return total - paid.scheme - paid.patient - creditNotesTotal(db, invoice, restriction) -
           claimAdjustments(db, invoice, restriction) - approvedWriteOffs(db, invoice, restriction);
}

InvoiceResponsibility BillingStore::invoiceResponsibilityAsAt(Id invoice, const QString& day) {
    requireAgeingDay(day);
    const std::int64_t balance = std::max<std::int64_t>(0, invoiceBalanceAsAt(invoice, day));
    Database& db = _store.database;

    const auto claim = db.one(QStringLiteral("SELECT id, created_at FROM claims WHERE invoice_id=?"), {invoice});
    if (claim && claim->text(QStringLiteral("created_at")).left(10) > day)
        return {.schemeCents = 0, .patientCents = 0, .reviewCents = balance, .disputedCents = std::nullopt};

    // The dates alone decide whether a dispute is open on the day; its status is not read.
    const std::int64_t openDisputes =
        db.scalar(
              QStringLiteral("SELECT COALESCE(SUM(amount_cents),0) FROM debtor_disputes WHERE invoice_id=?1 AND "
                             "substr(created_at,1,10)<=?2 AND (resolved_at IS NULL OR substr(resolved_at,1,10)>?2)"),
              {invoice, day})
            .integer();
    if (!claim) {
        const std::int64_t disputed = std::clamp<std::int64_t>(openDisputes, 0, balance);
        return {
            .schemeCents = 0, .patientCents = balance - disputed, .reviewCents = disputed, .disputedCents = disputed};
    }

    // Per claim line, the latest response and the latest assessment recorded on or before the day.
    std::int64_t expectedFromScheme = 0;
    std::int64_t patientDue = 0;
    for (const Row& line : claimLinesAsAt(db, claim->integer(QStringLiteral("id")), day)) {
        const Value& decision = line.value(QStringLiteral("response_decision"));
        if (decision.isNull())
            expectedFromScheme += line.integer(QStringLiteral("charged_cents"));
        else if (decision.text() == QLatin1String("Approved"))
            expectedFromScheme += line.integer(QStringLiteral("as_at_approved_cents"));
        patientDue += line.integer(QStringLiteral("as_at_patient_due_cents"));
    }

    // The scheme's share first, then the patient's from what it leaves; the dispute only takes from the patient's.
    const PaidBySource paid = paidBySource(db, invoice, day);
    const std::int64_t scheme = std::clamp<std::int64_t>(expectedFromScheme - paid.scheme, 0, balance);
    const std::int64_t patientOpen =
        std::clamp<std::int64_t>(patientDue - paid.patient - approvedWriteOffs(db, invoice, day), 0, balance - scheme);
    const std::int64_t disputed = std::clamp<std::int64_t>(openDisputes, 0, patientOpen);
    return {.schemeCents = scheme,
            .patientCents = patientOpen - disputed,
            .reviewCents = balance - scheme - patientOpen + disputed,
            .disputedCents = disputed};
}

}  // namespace qb
