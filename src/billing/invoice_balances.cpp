// Invoice totals, balances now and as at a day, and the split of a balance by who is expected to pay it.
#include "billing/balance_parts.h"
#include "billing/billing_store.h"
#include "store/errors.h"
#include "store/money_text.h"
#include "store/permissions.h"

#include <algorithm>

namespace qb {

namespace {

// Restrictions to a day read "?2 IS NULL OR ...", so a null day counts every posting.
Value dayOrEvery(const std::optional<QString>& day) { return day ? Value(*day) : Value(); }

// The parts of every invoice of the patient's file, bound and ready to step.
Statement patientParts(Database& db, Id practice, Id file, const std::optional<QString>& day) {
    // The filter is empty and the statement has no state condition of its own, so drafts are among
    // the rows.
    Statement parts = balancePartStatement(db, BalanceScope::PatientFile, QString());
    // The order must match the numbered parameters: ?1 is a null placeholder, ?2 the day, ?3 the
    // practice and ?4 the file.
    parts.bind({Value(), dayOrEvery(day), practice, file});
    return parts;
}

// The total of an invoice or credit note row: its lines plus tax at its own rate.
std::int64_t documentTotal(Database& db, const QString& linesSql, Id document, std::int64_t rateBasisPoints) {
    // Tax is taken once on the summed lines, not line by line, since rounding would differ. Three
    // lines of 103 cents at 15% give 46 cents of tax on 309, but 15 each, or 45, when taxed apart.
    const std::int64_t subtotal = db.scalar(linesSql, {document}).integer();
    return withTax(subtotal, rateBasisPoints);
}

}  // namespace

// The caller binds ?1 to ?4 as the scope demands. The statement itself leaves ?1 unused, but its
// slot still has to be filled to keep the day at ?2.
Rows balancePartRows(Database& db, BalanceScope scope, const QString& filter, const Params& params, bool owingOnly) {
    Statement parts = balancePartStatement(db, scope, filter, owingOnly);
    parts.bind(params);
    return parts.all();
}

// The day in ?2 cuts off each kind of posting by its own date: receipts by day received, credit
// notes by issue, adjustments by recording, write-offs by decision. ?3 and ?4 change meaning with
// the scope: a first id and the id after the last, or a practice and a file.
Statement balancePartStatement(Database& db, BalanceScope scope, const QString& filter, bool owingOnly) {
    // The tax rule has its home in withTax; SQL applies it through this function.
    db.defineFunction("with_tax", withTax);
    // Patients and claims are looked up only for the invoices the balance keeps.
    QStringList conditions;
    // Disputed money is not subtracted here: a dispute moves part of the balance to review but
    // leaves it owing.
    if (owingOnly) conditions << QStringLiteral("total-paid_by_scheme-paid_by_patient-credited-adjusted-written_off>0");
    // The filter is joined to the other condition with a bare AND, so one that contains OR must
    // bring its own parentheses. It can name columns of i, p and c.
    if (!filter.isEmpty()) conditions << filter;
    // Each posting table is read once for the scope's invoices, through its invoice index; the seldom-used ones are
    // gathered into one set, so an invoice is looked up in two sets rather than five.
    const auto within = [scope](const QString& column) {
        // The upper bound is exclusive, so a single invoice 7 is read as the span from 7 to 8.
        return scope == BalanceScope::IdSpan
                   ? QStringLiteral("%1>=?3 AND %1<?4").arg(column)
                   : QStringLiteral("%1 IN (SELECT id FROM invoices WHERE practice=?3 AND file=?4)").arg(column);
    };
    const QString invoicesWithin = scope == BalanceScope::IdSpan ? QStringLiteral("i.id>=?3 AND i.id<?4")
                                                                 : QStringLiteral("i.practice=?3 AND i.file=?4");
    // Each posting table is summed per invoice before it is joined. Joined raw, two lines and
    // three allocations would make six rows and multiply the amounts. A write-off counts only once
    // approved. A dispute counts if opened by the day and still unresolved at its end, so one
    // resolved on that very day is out. With a null day the dispute comparison is never true, and
    // disputed comes out as 0.
    return db.prepare(
        QStringLiteral(R"(WITH
lines AS (SELECT invoice_id, SUM(units*unit_cents) AS subtotal FROM invoice_lines
  WHERE %2 GROUP BY invoice_id),
paid AS (SELECT a.invoice_id, SUM(CASE WHEN r.source='Scheme' THEN a.amount_cents ELSE 0 END) AS by_scheme,
    SUM(CASE WHEN r.source='Scheme' THEN 0 ELSE a.amount_cents END) AS by_patient
  FROM receipt_allocations a JOIN receipts r ON r.id=a.receipt_id
  WHERE %3 AND (?2 IS NULL OR r.received_day<=?2) GROUP BY a.invoice_id),
others AS (SELECT invoice_id, SUM(credited) AS credited, SUM(adjusted) AS adjusted, SUM(written_off) AS written_off,
    SUM(disputed) AS disputed
  FROM (SELECT c.invoice_id, with_tax((SELECT COALESCE(SUM(units*unit_cents),0) FROM credit_note_lines
        WHERE credit_note_id=c.id), c.tax_rate_basis_points) AS credited, 0 AS adjusted, 0 AS written_off,
        0 AS disputed FROM credit_notes c
      WHERE %4 AND (?2 IS NULL OR substr(c.issued_at,1,10)<=?2)
    UNION ALL SELECT c.invoice_id, 0, j.amount_cents, 0, 0 FROM claim_adjustments j JOIN claims c ON c.id=j.claim_id
      WHERE %4 AND (?2 IS NULL OR substr(j.recorded_at,1,10)<=?2)
    UNION ALL SELECT q.invoice_id, 0, 0, q.amount_cents, 0 FROM debtor_writeoff_requests q
        JOIN debtor_writeoff_decisions d ON d.request_id=q.id
      WHERE %5 AND d.status='Approved' AND (?2 IS NULL OR d.decided_on<=?2)
    UNION ALL SELECT u.invoice_id, 0, 0, 0, u.amount_cents FROM debtor_disputes u
      WHERE %6 AND substr(u.created_at,1,10)<=?2
        AND (u.resolved_at IS NULL OR substr(u.resolved_at,1,10)>?2))
  GROUP BY invoice_id),
parts AS (SELECT i.id, i.practice, i.file, i.state, i.number, i.prefix_snapshot, i.issued_at, i.issued_on, i.due_on,
    i.tax_rate_basis_points, with_tax(COALESCE(l.subtotal,0), i.tax_rate_basis_points) AS total,
    COALESCE(pa.by_scheme,0) AS paid_by_scheme, COALESCE(pa.by_patient,0) AS paid_by_patient,
    COALESCE(o.credited,0) AS credited, COALESCE(o.adjusted,0) AS adjusted, COALESCE(o.written_off,0) AS written_off,
    COALESCE(o.disputed,0) AS disputed
  FROM %1
  LEFT JOIN paid pa ON pa.invoice_id=i.id LEFT JOIN others o ON o.invoice_id=i.id
  WHERE %7)
SELECT i.*, p.name AS patient_name, c.id AS claim_id, c.created_at AS claim_created_at FROM parts i
LEFT JOIN patients p ON p.practice=i.practice AND p.file=i.file LEFT JOIN claims c ON c.invoice_id=i.id)")
            // An invoice without lines owes nothing, so a read of what owes starts from the lines.
            .arg(owingOnly ? QStringLiteral("lines l CROSS JOIN invoices i ON i.id=l.invoice_id")
                           : QStringLiteral("invoices i LEFT JOIN lines l ON l.invoice_id=i.id"),
                 within(QStringLiteral("invoice_id")), within(QStringLiteral("a.invoice_id")),
                 within(QStringLiteral("c.invoice_id")), within(QStringLiteral("q.invoice_id")),
                 within(QStringLiteral("u.invoice_id")), invoicesWithin) +
        (conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))) +
        QStringLiteral(" ORDER BY i.id"));
}

// Looks the column names up once, so that reading many rows costs only indexed access.
BalancePartColumns::BalancePartColumns(const QStringList& columns) {
    // In the order _of reads them.
    static const std::array<QString, 9> parts = {
        QStringLiteral("total"),    QStringLiteral("paid_by_scheme"), QStringLiteral("paid_by_patient"),
        QStringLiteral("credited"), QStringLiteral("adjusted"),       QStringLiteral("written_off"),
        QStringLiteral("disputed"), QStringLiteral("claim_id"),       QStringLiteral("claim_created_at")};
    // The position in the list above is the contract with _of: entry 0 must stay the total and
    // entry 7 the claim. Reordering one without the other would swap amounts without any error.
    for (std::size_t n = 0; n < parts.size(); ++n) _at[n] = columnIndex(columns, parts[n]);
}

// Shared by both readers below; valueAt hides whether the values come from a copied row or from
// the statement's current one.
template <class ValueAt>
BalanceParts BalancePartColumns::_of(const ValueAt& valueAt) const {
    // The claim is read as optional because the left join gives null for an invoice that has none.
    return {.total = valueAt(_at[0]).integer(),
            .paidByScheme = valueAt(_at[1]).integer(),
            .paidByPatient = valueAt(_at[2]).integer(),
            .credited = valueAt(_at[3]).integer(),
            .adjusted = valueAt(_at[4]).integer(),
            .writtenOff = valueAt(_at[5]).integer(),
            .disputed = valueAt(_at[6]).integer(),
            .claim = valueAt(_at[7]).optInteger(),
            .claimCreatedAt = valueAt(_at[8]).text()};
}

// The explicit reference return type keeps the lambda from copying each value.
BalanceParts BalancePartColumns::of(const Row& row) const {
    return _of([&](int at) -> const Value& { return row.values()[static_cast<std::size_t>(at)]; });
}

// Reads the row the statement currently stands on, so step() must have returned true first.
BalanceParts BalancePartColumns::of(const Statement& stmt) const {
    return _of([&](int at) { return stmt.value(at); });
}

// Looks up the column names anew on each call. Loops over many rows can build one
// BalancePartColumns and reuse it, as patientInvoiceBalances does.
BalanceParts balancePartsOf(const Row& row) { return BalancePartColumns(row.columns()).of(row); }

// claimFilter is pasted in after claim_id four times, so it must be a complete comparison such as
// "=?1", and ?2 must hold the day. For each line the latest answer and the latest assessment up to
// that day win, with the higher id breaking a tie. A reversal confirmed on the 5th cancels an
// answer of the 3rd; a new answer on the 8th counts again, but only for days from the 8th on.
Rows claimLinesAsAt(Database& db, const QString& claimFilter, const Params& params) {
    return db.rows(
        QStringLiteral(R"(SELECT l.*, r.decision AS response_decision, r.approved_cents AS as_at_approved_cents,
       COALESCE(r.decision, l.decision) AS as_at_decision, a.patient_due_cents AS as_at_patient_due_cents,
       v.reversed_at IS NOT NULL AND (r.recorded_at IS NULL OR r.recorded_at<=v.reversed_at) AS scheme_share_reversed
FROM claim_lines l
LEFT JOIN (SELECT x.claim_line_id, s.claim_id, x.decision, x.approved_cents, x.recorded_at,
                  ROW_NUMBER() OVER (PARTITION BY x.claim_line_id, s.claim_id
                                     ORDER BY x.recorded_at DESC, x.id DESC) AS latest
           FROM claim_submission_responses x JOIN claim_submissions s ON s.id=x.submission_id
           WHERE s.claim_id %1 AND substr(x.recorded_at,1,10)<=?2) r
  ON r.claim_line_id=l.id AND r.claim_id=l.claim_id AND r.latest=1
LEFT JOIN (SELECT y.claim_line_id, y.patient_due_cents,
                  ROW_NUMBER() OVER (PARTITION BY y.claim_line_id ORDER BY y.recorded_at DESC, y.id DESC) AS latest
           FROM claim_line_assessments y JOIN claim_lines z ON z.id=y.claim_line_id
           WHERE z.claim_id %1 AND substr(y.recorded_at,1,10)<=?2) a ON a.claim_line_id=l.id AND a.latest=1
LEFT JOIN (SELECT claim_id, MAX(confirmed_at) AS reversed_at FROM claim_reversals
           WHERE claim_id %1 AND status='Confirmed' AND substr(confirmed_at,1,10)<=?2 GROUP BY claim_id) v
  ON v.claim_id=l.claim_id
WHERE l.claim_id %1 ORDER BY l.id)")
            .arg(claimFilter),
        params);
}

// Adds the line shares up per claim. A claim without lines gets no entry, so callers must handle a
// missing key.
std::unordered_map<Id, ClaimShares> claimSharesOf(const Rows& lines) {
    std::unordered_map<Id, ClaimShares> shares;
    for (const Row& line : lines) {
        // The first line of a claim creates its entry, with both sums starting at zero.
        ClaimShares& share = shares[line.integer(QStringLiteral("claim_id"))];
        // Without a response the scheme is expected to pay the charge; a rejection expects nothing of it, and
        // neither does a confirmed reversal until a later answer decides the line again.
        const Value& decision = line.value(QStringLiteral("response_decision"));
        // The reversal is tested before the decision, since a reversed line may still carry an
        // earlier approval. Take a claim with one line charged 500 and approved for 400, and
        // another charged 300 and not answered: the scheme is expected to pay 400 + 300 = 700.
        const std::int64_t fromScheme = line.integer(QStringLiteral("scheme_share_reversed")) != 0 ? 0
                                        : decision.isNull() ? line.integer(QStringLiteral("charged_cents"))
                                        : decision.text() == QLatin1String("Approved")
                                            ? line.integer(QStringLiteral("as_at_approved_cents"))
                                            : 0;
        share.fromScheme = checkedSum(share.fromScheme, fromScheme);
        share.patientDue = checkedSum(share.patientDue, line.integer(QStringLiteral("as_at_patient_due_cents")));
    }
    return shares;
}

// Invoices without a claim are passed over, so they have no entry in the result.
std::unordered_map<Id, ClaimShares> claimSharesOfInvoices(Database& db, const Rows& invoices, const QString& day) {
    std::vector<Id> claims;
    for (const Row& invoice : invoices)
        if (const auto claim = invoice.optInteger(QStringLiteral("claim_id"))) claims.push_back(*claim);
    return claimSharesOfClaims(db, claims, day);
}

std::unordered_map<Id, ClaimShares> claimSharesOfClaims(Database& db, const std::vector<Id>& claims,
                                                        const QString& day) {
    // Needed for more than speed: with no ids, the closing bracket below would overwrite the
    // opening one and leave invalid JSON.
    if (claims.empty()) return {};
    // The claims as the JSON array json_each reads.
    QString list(QLatin1Char('['));
    // Each id brings a trailing comma, and the last comma then becomes the bracket: "[12,15,"
    // turns into "[12,15]".
    for (const Id claim : claims) list += QString::number(claim) + QLatin1Char(',');
    list.back() = QLatin1Char(']');
    return claimSharesOf(
        claimLinesAsAt(db, QStringLiteral("IN (SELECT value FROM json_each(?3))"), {Value(), day, list}));
}

// Divides the balance into scheme, patient and review amounts that add up to it again.
// disputedCents is a part of reviewCents, not a fourth share.
InvoiceResponsibility splitBalance(const BalanceParts& parts, const QString& day, const ClaimShares& shares) {
    // An overpaid invoice has nothing to split. The floor of zero also keeps the upper limits of
    // the clamps below from falling under their lower ones.
    const std::int64_t balance = std::max<std::int64_t>(0, parts.balance());
    // On a day before the claim existed its shares say nothing, so the whole balance goes to
    // review and the disputed amount is left unknown rather than zero. A claim made on the day
    // itself counts.
    if (parts.claim && parts.claimCreatedAt.left(10) > day)
        return {.schemeCents = 0, .patientCents = 0, .reviewCents = balance, .disputedCents = std::nullopt};
    // Without a claim the patient is expected to pay everything except what is in dispute. A
    // dispute larger than the balance is cut down to it.
    if (!parts.claim) {
        const std::int64_t disputed = std::clamp<std::int64_t>(parts.disputed, 0, balance);
        return {
            .schemeCents = 0, .patientCents = balance - disputed, .reviewCents = disputed, .disputedCents = disputed};
    }
    // The scheme's share first, then the patient's from what it leaves; the dispute only takes from the patient's.
    const std::int64_t scheme = std::clamp<std::int64_t>(shares.fromScheme - parts.paidByScheme, 0, balance);
    // Take a balance of 700, 600 expected from the scheme with 300 of it paid, 350 due from the
    // patient with nothing paid or written off, and 100 disputed. The scheme keeps 300, and the
    // patient's 350 fits in the remaining 400.
    const std::int64_t patientOpen =
        std::clamp<std::int64_t>(shares.patientDue - parts.paidByPatient - parts.writtenOff, 0, balance - scheme);
    const std::int64_t disputed = std::clamp<std::int64_t>(parts.disputed, 0, patientOpen);
    // In the same example the patient is left with 250 and review gets 700 - 300 - 350 + 100 =
    // 150, of which 100 is disputed. The other 50 is balance that neither side is expected to pay.
    return {.schemeCents = scheme,
            .patientCents = patientOpen - disputed,
            .reviewCents = balance - scheme - patientOpen + disputed,
            .disputedCents = disputed};
}

// The balance reads check it before anything is read, so also before the permission check.
void BillingStore::requireAgeingDay(const QString& day) {
    // The balance queries compare days as text, so a malformed day would quietly shift the cut-off
    // instead of failing.
    if (!validDate(day)) throw UserError(QStringLiteral("Enter a valid ageing report date."));
}

// Adding 5000 before dividing by 10000 rounds half a cent up for amounts of zero or more: 1999
// cents at 1500 basis points is 299.85, which becomes 300.
std::int64_t taxCents(std::int64_t subtotalCents, std::int64_t rateBasisPoints) {
    return checkedSum(checkedProduct(subtotalCents, rateBasisPoints), 5000) / 10000;
}

// Also registered as with_tax for the balance statement, so totals computed here and in SQL round
// alike. A change to the rounding reaches both.
std::int64_t withTax(std::int64_t subtotalCents, std::int64_t rateBasisPoints) {
    return checkedSum(subtotalCents, taxCents(subtotalCents, rateBasisPoints));
}

std::int64_t BillingStore::invoiceTotal(Id invoice) {
    Database& db = _store.database;
    const auto row =
        db.one(QStringLiteral("SELECT practice, tax_rate_basis_points FROM invoices WHERE id=?"), {invoice});
    // The practice to check is known only from the row, so the row is read first. An unknown
    // invoice skips the check and is totalled at a rate of 0.
    if (row) _store.requirePermission(permission::finance, row->integer(QStringLiteral("practice")));
    return documentTotal(
        db, QStringLiteral("SELECT COALESCE(SUM(units*unit_cents),0) FROM invoice_lines WHERE invoice_id=?"), invoice,
        row ? row->integer(QStringLiteral("tax_rate_basis_points")) : 0);
}

// Uses the rate stored on the credit note itself, not that of the invoice it credits. An unknown
// note totals 0.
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

// With no day given, postings count whatever their date.
std::int64_t BillingStore::invoiceBalance(Id invoice) { return _balance(invoice, std::nullopt); }

std::int64_t BillingStore::invoiceBalanceAsAt(Id invoice, const QString& day) {
    requireAgeingDay(day);
    return _balance(invoice, day);
}

std::unordered_map<Id, std::int64_t> BillingStore::patientInvoiceBalances(Id practice, Id file) {
    _store.requirePermission(permission::finance, practice);
    // Only each invoice's balance is wanted, so the parts are read in place rather than copied into rows.
    Statement parts = patientParts(_store.database, practice, file, std::nullopt);
    const BalancePartColumns columns(parts.columns());
    // The id is not among the columns BalancePartColumns tracks, so its position is looked up
    // separately, once before the loop.
    const int id = static_cast<int>(parts.columns().indexOf(QStringLiteral("id")));
    std::unordered_map<Id, std::int64_t> balances;
    while (parts.step()) balances.emplace(parts.value(id).integer(), columns.of(parts).balance());
    return balances;
}

// The claim shares of all the invoices are read in one query and matched in memory, rather than
// queried per invoice.
std::unordered_map<Id, InvoiceBalance> BillingStore::patientInvoiceBalancesAsAt(Id practice, Id file,
                                                                                const QString& day) {
    requireAgeingDay(day);
    const Rows rows = _patientPartRows(practice, file, day);
    const auto shares = claimSharesOfInvoices(_store.database, rows, day);
    std::unordered_map<Id, InvoiceBalance> balances;
    for (const Row& row : rows) {
        const BalanceParts parts = balancePartsOf(row);
        // A claim without lines has no entry and falls back to empty shares; splitBalance then
        // puts its whole balance under review.
        const auto share = parts.claim ? shares.find(*parts.claim) : shares.end();
        // balanceCents is passed on as it is, even when negative, whereas the split works from a
        // floor of zero. For an overpaid invoice the two therefore differ.
        balances.emplace(
            row.integer(QStringLiteral("id")),
            InvoiceBalance{.balanceCents = parts.balance(),
                           .split = splitBalance(parts, day, share == shares.end() ? ClaimShares{} : share->second)});
    }
    return balances;
}

// Practice and file come from the caller, so permission can be checked before anything is read.
Rows BillingStore::_patientPartRows(Id practice, Id file, const std::optional<QString>& day) {
    _store.requirePermission(permission::finance, practice);
    return patientParts(_store.database, practice, file, day).all();
}

std::int64_t BillingStore::_balance(Id invoice, const std::optional<QString>& day) {
    return _balanceParts(invoice, day).balance();
}

// Reads a single invoice as a span of one id. The permission check has to follow the read, because
// the practice is found in the row.
BalanceParts BillingStore::_balanceParts(Id invoice, const std::optional<QString>& day) {
    const Rows rows = balancePartRows(_store.database, BalanceScope::IdSpan, QString(),
                                      {Value(), dayOrEvery(day), invoice, invoice + 1});
    // An unknown invoice has nothing posted, and no practice to check.
    if (rows.empty()) return {};
    _store.requirePermission(permission::finance, rows[0].integer(QStringLiteral("practice")));
    return balancePartsOf(rows[0]);
}

InvoiceResponsibility BillingStore::invoiceResponsibilityAsAt(Id invoice, const QString& day) {
    requireAgeingDay(day);
    const BalanceParts parts = _balanceParts(invoice, day);
    // A single claim is matched directly through ?1, so no JSON list is needed here. _balanceParts
    // has checked the permission by this point.
    const auto shares = parts.claim
                            ? claimSharesOf(claimLinesAsAt(_store.database, QStringLiteral("=?1"), {*parts.claim, day}))
                            : std::unordered_map<Id, ClaimShares>{};
    return splitBalance(parts, day,
                        parts.claim && shares.contains(*parts.claim) ? shares.at(*parts.claim) : ClaimShares{});
}

}  // namespace qb
