// The day-end review: every figure of one local day read from the posting tables, the rows behind each figure,
// the patient-free CSV and the cash-up that closes the day.
#include "billing/day_end_store.h"
#include "billing/billing_store.h"
#include "store/formatters.h"
#include "store/money_text.h"
#include "store/permissions.h"
#include "store/text_length.h"

#include <algorithm>

namespace qb {

namespace {

// Computes a day's figures afresh on each call: dayEndSummary gives the totals and dayEndRecords
// lists the rows behind one of them, with shared SQL fragments keeping several figures and their
// lists on the same conditions. The fragments use numbered parameters, ?1 for the practice and ?2
// for the day, so callers can append clauses and further parameters. Tables with a local day
// column are matched on that text, while credit notes and audit entries go through instantDay. The
// CSV export flattens the summary, and closeCashup builds on cashupExpected to store one row per
// payment method. Money stays in whole cents throughout.
const QString kUnassigned = QStringLiteral("Unassigned");
const QString kDot = QStringLiteral(" \u00b7 ");

// Credit notes and audit entries keep UTC instants; their day is the instant's first ten characters. As a range
// on the text (every text with that prefix and no other) an index on the instant serves it.
struct InstantDay {
    // Inclusive bound: the bare day sorts before any longer text that begins with it.
    QString from;
    // Exclusive bound, compared with a plain less-than.
    QString before;
};

// Raises the last character by one instead of doing calendar arithmetic. A day ending in 15 gets a
// bound ending in 16, one ending in 31 gets 32, and one ending in 09 gets "0:", because the colon
// follows 9 in character order; that still sorts before 10. The day must not be empty, which
// _requireReportDay ensures for the callers here.
InstantDay instantDay(const QString& day) {
    QString before = day;
    before[before.size() - 1] = QChar(before.back().unicode() + 1);
    return {day, before};
}

// Must give the same label as the CASE in the summary's encounter queries, since dayEndRecords
// compares its result with the label of the chosen group. Only an empty name is replaced; a name
// made of spaces stays as it is.
QString labelOf(const QString& name) { return name.isEmpty() ? kUnassigned : name; }

// Grouped by label, in byte order of the label's text as the database orders it.
std::vector<DayEndGroup> ordered(std::map<QByteArray, DayEndGroup> groups) {
    std::vector<DayEndGroup> rows;
    rows.reserve(groups.size());
    // The key served only for the order and is dropped; the group carries its own label text.
    for (auto& [key, group] : groups) rows.push_back(std::move(group));
    return rows;
}

// The first document with a label creates its group and later ones add to it: totals of 11500 and
// 23000 under one branch give a count of 2 and 34500 cents. The UTF-8 key makes the map sort by
// bytes rather than by QString's own comparison.
void addTo(std::map<QByteArray, DayEndGroup>& groups, const QString& label, std::int64_t cents) {
    DayEndGroup& group = groups[label.toUtf8()];
    group.label = label;
    ++group.count;
    group.cents = checkedSum(group.cents, cents);
}

// A document's total from its subtotal and its own tax rate.
std::int64_t documentTotal(const Row& row) {
    // Tax is rounded once per document, so day totals must add up finished documents rather than
    // tax a combined subtotal. At 1500 basis points a subtotal of 10 becomes 12, so two such
    // documents make 24, while taxing 20 at once would give 23.
    return withTax(row.integer(QStringLiteral("subtotal")), row.integer(QStringLiteral("tax_rate_basis_points")));
}

// The query must return columns named label and n, and its ORDER BY decides the order of the
// groups. The cents are left at their default because these groups carry no money.
std::vector<DayEndGroup> countsBy(Database& database, const QString& sql, const Params& params) {
    std::vector<DayEndGroup> rows;
    for (const Row& row : database.rows(sql, params))
        rows.push_back({.label = row.text(QStringLiteral("label")), .count = row.integer(QStringLiteral("n"))});
    return rows;
}

// The query must group by method: a second row for the same method would replace the first amount,
// not add to it. A method without postings has no entry, so readers must handle a missing key.
CashupAmounts amountsBy(Database& database, const QString& sql, const Params& params) {
    CashupAmounts amounts;
    for (const Row& row : database.rows(sql, params))
        amounts[row.text(QStringLiteral("method"))] = row.integer(QStringLiteral("cents"));
    return amounts;
}

// The issued invoices of the day with their visit's branch and practitioner and their subtotal.
const QString kDayInvoices = QStringLiteral(
    "SELECT i.id, i.prefix_snapshot, i.number, i.tax_rate_basis_points, e.branch_name, e.practitioner, p.name, "
    "(SELECT COALESCE(SUM(l.units*l.unit_cents),0) FROM invoice_lines l WHERE l.invoice_id=i.id) AS subtotal "
    "FROM invoices i JOIN encounters e ON e.id=i.encounter_id "
    "JOIN patients p ON p.practice=i.practice AND p.file=i.file "
    "WHERE i.practice=?1 AND i.state='Issued' AND i.issued_on=?2");

// Ends inside the WHERE clause so that a further condition or an ORDER BY can be appended
// directly.
const QString kDayEncounters = QStringLiteral(
    "SELECT e.id, e.branch_name, e.practitioner, p.name FROM encounters e "
    "JOIN patients p ON p.practice=e.practice AND p.file=e.file WHERE e.practice=?1 AND e.service_day=?2");

// Relies on the alias e for encounters and on following an existing WHERE condition. Only an
// issued invoice counts as billing, so a visit whose invoice is still a draft stays in the
// unbilled figure.
const QString kUnbilled =
    QStringLiteral(" AND NOT EXISTS(SELECT 1 FROM invoices i WHERE i.encounter_id=e.id AND i.state='Issued')");

// Claims whose approval is overdue as at the day: served, past their deadline, and still awaiting the scheme.
const QString kOverdueClaims = QStringLiteral(
    "c.practice=?1 AND c.state IN ('Ready','Unknown','Submitted','PartiallyApproved') AND c.deadline<?2 AND "
    "c.service_day<=?2");

// A refund takes its practice and payment method from the receipt it pays back, but counts on its
// own refund day, whatever day the receipt was taken. Receipts carry the alias c, which the method
// filter in dayEndRecords relies on.
const QString kDayRefunds =
    QStringLiteral("FROM refunds r JOIN receipts c ON c.id=r.receipt_id WHERE r.refunded_on=?2 AND c.practice=?1");

}  // namespace

// The order here is the order of the receipt and refund rows in the CSV and of the rows written at
// close. closeCashup also uses the list to refuse counts for other methods.
const QStringList& cashupMethods() {
    static const QStringList methods{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("EFT")};
    return methods;
}

// Shared gate of the summary and the record lists. The day must be valid before anything else
// runs, because instantDay derives its upper bound from the day's last character.
void DayEndStore::_requireReportDay(Id practice, const QString& day) {
    _store.requirePermission(permission::finance, practice);
    if (!validDate(day)) throw UserError(QStringLiteral("Enter a valid day-end report date."));
}

// Counts and sums per method are left to the database, while invoice and credit totals are added
// up in code because tax is rounded per document. Two parameter lists run side by side: one with
// the local day, the other with the pair of instant bounds.
DayEndSummary DayEndStore::dayEndSummary(Id practice, const QString& day) {
    _requireReportDay(practice, day);
    Database& db = _store.database;
    const Params params{practice, day};
    const InstantDay instants = instantDay(day);
    const Params instantParams{practice, instants.from, instants.before};
    DayEndSummary summary{.day = day};

    summary.encounters =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM encounters WHERE practice=?1 AND service_day=?2"), params)
            .integer();
    // Both groupings are filled in the loop that builds the overall value, so the branches and the
    // practitioners each add up to the same invoiceValueCents.
    std::map<QByteArray, DayEndGroup> byBranch;
    std::map<QByteArray, DayEndGroup> byPractitioner;
    for (const Row& invoice : db.rows(kDayInvoices, params)) {
        const std::int64_t total = documentTotal(invoice);
        ++summary.invoicesIssued;
        summary.invoiceValueCents = checkedSum(summary.invoiceValueCents, total);
        addTo(byBranch, labelOf(invoice.text(QStringLiteral("branch_name"))), total);
        addTo(byPractitioner, labelOf(invoice.text(QStringLiteral("practitioner"))), total);
    }
    summary.invoicesByBranch = ordered(std::move(byBranch));
    summary.invoicesByPractitioner = ordered(std::move(byPractitioner));
    // Grouping by note gives one subtotal per document for its own rate to apply to. The inner
    // join passes over a note without lines, which would add 0 anyway. The sum is kept positive
    // here; the export and the record list put the minus sign on.
    for (const Row& note : db.rows(QStringLiteral("SELECT c.tax_rate_basis_points, SUM(l.units*l.unit_cents) AS "
                                                  "subtotal FROM credit_notes c JOIN credit_note_lines l ON "
                                                  "l.credit_note_id=c.id WHERE c.practice=?1 AND c.issued_at>=?2 AND "
                                                  "c.issued_at<?3 GROUP BY c.id"),
                                   instantParams))
        summary.creditValueCents = checkedSum(summary.creditValueCents, documentTotal(note));
    summary.noShows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE practice=?1 AND day=?2 AND "
                                               "status='NoShow'"),
                                params)
                          .integer();
    // Uses the same condition as the "Unbilled encounters" list, so the count and the rows behind
    // it agree.
    summary.unbilledEncounters =
        db.scalar(
              QStringLiteral("SELECT COUNT(*) FROM encounters e WHERE e.practice=?1 AND e.service_day=?2") + kUnbilled,
              params)
            .integer();
    // Counts by service day and by the state the claim has now, not by when the scheme rejected
    // it. The figure for a past day can therefore grow when a rejection arrives later.
    summary.rejectedClaims = db.scalar(QStringLiteral("SELECT COUNT(*) FROM claims WHERE practice=?1 AND "
                                                      "service_day=?2 AND state='Rejected'"),
                                       params)
                                 .integer();
    // SQLite refuses to prepare a statement whose INDEXED BY index is missing or cannot serve the
    // query, so a change to the overdue condition must keep fitting that index. A deadline on the
    // report day itself is not overdue yet; one a day earlier is.
    summary.overdueClaimApprovals =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM claims c INDEXED BY ix_day_end_claims_overdue WHERE ") +
                      kOverdueClaims,
                  params)
            .integer();
    summary.receiptsByMethod = amountsBy(db,
                                         QStringLiteral("SELECT method, SUM(amount_cents) AS cents FROM receipts "
                                                        "WHERE practice=?1 AND received_day=?2 GROUP BY method"),
                                         params);
    // Refund amounts stay positive in the summary, under the method of the original receipt.
    summary.refundsByMethod = amountsBy(db,
                                        QStringLiteral("SELECT c.method, SUM(r.amount_cents) AS cents ") + kDayRefunds +
                                            QStringLiteral(" GROUP BY c.method"),
                                        params);
    // Empty until the day's cash-up has been closed. Ordering by the method's text gives Card,
    // Cash, EFT, which differs from the order of cashupMethods.
    for (const Row& row :
         db.rows(QStringLiteral("SELECT * FROM cashups WHERE practice=?1 AND day=?2 ORDER BY method"), params))
        summary.cashup.push_back({.method = row.text(QStringLiteral("method")),
                                  .expectedCents = row.integer(QStringLiteral("expected_cents")),
                                  .countedCents = row.integer(QStringLiteral("counted_cents")),
                                  .varianceCents = row.integer(QStringLiteral("variance_cents")),
                                  .explanation = row.text(QStringLiteral("explanation")),
                                  .openingFloatCents = row.integer(QStringLiteral("opening_float_cents")),
                                  .cashWithdrawalsCents = row.integer(QStringLiteral("cash_withdrawals_cents"))});
    // The %1 marker stands for a column name, which SQL cannot take as a bound parameter; it is
    // filled from the two literals below, not from input. arg replaces all occurrences of the
    // marker and leaves the ?1 and ?2 parameters alone.
    const QString encounterGroups = QStringLiteral(
        "SELECT CASE WHEN %1='' THEN 'Unassigned' ELSE %1 END AS label, COUNT(*) AS n FROM encounters "
        "WHERE practice=?1 AND service_day=?2 GROUP BY label ORDER BY label");
    summary.encountersByBranch = countsBy(db, encounterGroups.arg(QStringLiteral("branch_name")), params);
    summary.encountersByPractitioner = countsBy(db, encounterGroups.arg(QStringLiteral("practitioner")), params);
    // Audit entries carry instants, so this query needs the bounds instead of the plain day. Users
    // are labelled with the actor text as stored, without the "Unassigned" replacement.
    summary.activityByUser = countsBy(db,
                                      QStringLiteral("SELECT actor AS label, COUNT(*) AS n FROM audit_events WHERE "
                                                     "practice=?1 AND occurred_at>=?2 AND occurred_at<?3 GROUP BY "
                                                     "actor ORDER BY actor"),
                                      instantParams);
    return summary;
}

// Checks the grouping first, then picks one query by the section's exact name. Parameters for
// optional filters are appended to the list as the matching SQL clause is built, so the numbering
// of the two must stay in step. Sections that list claims ask for the claims permission on top of
// finance.
std::vector<DayEndRecord> DayEndStore::dayEndRecords(Id practice, const QString& day,
                                                     const DayEndSelection& selection) {
    _requireReportDay(practice, day);
    const QString& section = selection.section;
    if (selection.groupBy) {
        const QString& kind = *selection.groupBy;
        // The kind "user" goes only with Activity, and branch or practitioner only with Encounters
        // or Invoices. An unknown kind falls into the second arm and fails there, so the code
        // below can rely on a known kind.
        const bool fits = kind == QLatin1String("user")
                              ? section == QLatin1String("Activity")
                              : (kind == QLatin1String("branch") || kind == QLatin1String("practitioner")) &&
                                    (section == QLatin1String("Encounters") || section == QLatin1String("Invoices"));
        if (!fits) throw UserError(QStringLiteral("This report cannot use that grouping."));
    }
    // A grouping without a label compares against an empty text. Since labelOf turns an empty name
    // into "Unassigned", a branch or practitioner grouping then matches no row.
    const QString groupLabel = selection.groupLabel.value_or(QString());
    // Whether a row's branch or practitioner name matches the grouping, as the summary labels it.
    const auto inGroup = [&](const Row& row) {
        // Without a grouping every row belongs.
        if (!selection.groupBy) return true;
        const QString column = *selection.groupBy == QLatin1String("branch") ? QStringLiteral("branch_name")
                                                                             : QStringLiteral("practitioner");
        // Compares labels rather than raw names, so choosing the "Unassigned" group finds the rows
        // whose stored name is empty.
        return labelOf(row.text(column)) == groupLabel;
    };
    // Returns the clause and appends its value in one step, so it must run once and while params
    // holds just the practice and the day; otherwise the value would not land at ?3. Without a
    // method it leaves both the SQL and the parameters unchanged.
    const auto methodClause = [&](Params& params) {
        if (!selection.method) return QString();
        params.push_back(*selection.method);
        return QStringLiteral(" AND c.method=?3");
    };
    Database& db = _store.database;
    Params params{practice, day};
    std::vector<DayEndRecord> records;

    // The condition is appended to kDayEncounters, so it must be empty or begin with AND. Rows
    // outside the chosen group are dropped after the read.
    const auto encounterRecords = [&](const QString& condition) {
        for (const Row& row : db.rows(kDayEncounters + condition + QStringLiteral(" ORDER BY e.id"), params))
            if (inGroup(row))
                records.push_back({.title = QStringLiteral("Encounter #") + row.text(QStringLiteral("id")),
                                   .detail = row.text(QStringLiteral("name")) + kDot +
                                             row.text(QStringLiteral("practitioner")) + kDot +
                                             QStringLiteral("branch ") + row.text(QStringLiteral("branch_name"))});
    };
    // The summary shows claim counts under finance alone, but these rows name patients and
    // schemes, so they need the claims permission too. The amount is what was charged over the
    // claim's lines, 0 for a claim without lines, not what was approved. The byDeadline flag
    // decides whether the detail ends with the deadline or with the external reference.
    const auto claimRecords = [&](const QString& condition, const QString& order, bool byDeadline) {
        _store.requirePermission(permission::claims, practice);
        for (const Row& row : db.rows(
                 QStringLiteral("SELECT c.id, c.scheme, c.external_reference, c.deadline, p.name, "
                                "(SELECT COALESCE(SUM(l.charged_cents),0) FROM claim_lines l WHERE l.claim_id=c.id) "
                                "AS cents FROM claims c JOIN patients p ON p.practice=c.practice AND p.file=c.file "
                                "WHERE ") +
                     condition + QStringLiteral(" ORDER BY ") + order,
                 params))
            records.push_back(
                {.title = QStringLiteral("Claim #") + row.text(QStringLiteral("id")),
                 .detail = row.text(QStringLiteral("name")) + kDot + row.text(QStringLiteral("scheme")) + kDot +
                           (byDeadline ? QStringLiteral("deadline ") + row.text(QStringLiteral("deadline"))
                                       : row.text(QStringLiteral("external_reference"))),
                 .amountCents = row.integer(QStringLiteral("cents"))});
    };

    if (section == QLatin1String("Encounters")) {
        encounterRecords({});
    } else if (section == QLatin1String("Unbilled encounters")) {
        // The unbilled list takes no grouping, because the check at the top accepts only the plain
        // "Encounters" section for one.
        encounterRecords(kUnbilled);
    } else if (section == QLatin1String("Invoices")) {
        // Uses the summary's own query and total, so the listed amounts add up to the invoice
        // value shown there.
        for (const Row& row : db.rows(kDayInvoices + QStringLiteral(" ORDER BY i.number"), params))
            if (inGroup(row))
                records.push_back(
                    {.title = row.text(QStringLiteral("prefix_snapshot")) + row.text(QStringLiteral("number")),
                     .detail = row.text(QStringLiteral("name")) + kDot + row.text(QStringLiteral("practitioner")) +
                               kDot + QStringLiteral("branch ") + row.text(QStringLiteral("branch_name")),
                     .amountCents = documentTotal(row)});
    } else if (section == QLatin1String("Credit notes")) {
        // params holds the local day, which does not fit instants, so this section builds its own
        // list of three values.
        const InstantDay instants = instantDay(day);
        // The note and its invoice both have a number, so the invoice's is renamed to keep the two
        // apart when the row is read. Amounts are negated, as a credit takes away from the day's
        // value.
        for (const Row& row : db.rows(
                 QStringLiteral("SELECT c.number, c.reason, c.tax_rate_basis_points, p.name, i.prefix_snapshot, "
                                "i.number AS invoice_number, (SELECT COALESCE(SUM(l.units*l.unit_cents),0) FROM "
                                "credit_note_lines l WHERE l.credit_note_id=c.id) AS subtotal FROM credit_notes c "
                                "JOIN invoices i ON i.id=c.invoice_id AND i.practice=c.practice AND i.file=c.file "
                                "JOIN patients p ON p.practice=c.practice AND p.file=c.file WHERE c.practice=?1 AND "
                                "c.issued_at>=?2 AND c.issued_at<?3 ORDER BY c.number"),
                 {practice, instants.from, instants.before}))
            records.push_back({.title = QStringLiteral("Credit note CN-") + row.text(QStringLiteral("number")),
                               .detail = row.text(QStringLiteral("name")) + kDot + QStringLiteral("Original invoice ") +
                                         row.text(QStringLiteral("prefix_snapshot")) +
                                         row.text(QStringLiteral("invoice_number")) + kDot +
                                         row.text(QStringLiteral("reason")),
                               .amountCents = -documentTotal(row)});
    } else if (section == QLatin1String("Receipts")) {
        // A separate step because it also appends the method's value to params, which must be
        // there before the query runs.
        const QString method = methodClause(params);
        for (const Row& row :
             db.rows(QStringLiteral("SELECT c.id, c.method, c.source, c.payer_name, c.reference, c.amount_cents FROM "
                                    "receipts c WHERE c.practice=?1 AND c.received_day=?2") +
                         method + QStringLiteral(" ORDER BY c.id"),
                     params))
            records.push_back(
                {.title = QStringLiteral("Receipt #") + row.text(QStringLiteral("id")),
                 .detail = row.text(QStringLiteral("method")) + kDot + row.text(QStringLiteral("source")) + kDot +
                           row.text(QStringLiteral("payer_name")) + kDot + row.text(QStringLiteral("reference")),
                 .amountCents = row.integer(QStringLiteral("amount_cents"))});
    } else if (section == QLatin1String("Refunds")) {
        // Filters on the receipt's method through the alias c, so a refund of a card payment is
        // listed under Card.
        const QString method = methodClause(params);
        // Listed as negative amounts, although refunds are stored and summed as positive ones.
        for (const Row& row : db.rows(QStringLiteral("SELECT r.id, r.amount_cents, r.reason, c.method, c.payer_name ") +
                                          kDayRefunds + method + QStringLiteral(" ORDER BY r.id"),
                                      params))
            records.push_back({.title = QStringLiteral("Refund #") + row.text(QStringLiteral("id")),
                               .detail = row.text(QStringLiteral("method")) + kDot +
                                         row.text(QStringLiteral("payer_name")) + kDot +
                                         row.text(QStringLiteral("reason")),
                               .amountCents = -row.integer(QStringLiteral("amount_cents"))});
    } else if (section == QLatin1String("No-shows")) {
        // Appointments at the same start time are ordered by id, so the list comes out the same
        // each time.
        for (const Row& row : db.rows(QStringLiteral("SELECT a.id, a.start, a.practitioner, a.branch_name, p.name FROM "
                                                     "appointments a JOIN patients p ON p.practice=a.practice AND "
                                                     "p.file=a.file WHERE a.practice=?1 AND a.day=?2 AND "
                                                     "a.status='NoShow' ORDER BY a.start, a.id"),
                                      params))
            records.push_back({.title = QStringLiteral("Appointment #") + row.text(QStringLiteral("id")),
                               .detail = row.text(QStringLiteral("name")) + kDot +
                                         clockTime(static_cast<int>(row.integer(QStringLiteral("start")))) + kDot +
                                         row.text(QStringLiteral("practitioner")) + kDot +
                                         row.text(QStringLiteral("branch_name"))});
    } else if (section == QLatin1String("Rejected claims")) {
        // Repeats the summary's condition for rejected claims; the two must change together or the
        // count and the list will differ.
        claimRecords(QStringLiteral("c.practice=?1 AND c.service_day=?2 AND c.state='Rejected'"),
                     QStringLiteral("c.id"), false);
    } else if (section == QLatin1String("Overdue approvals")) {
        // The longest overdue claims come first, with the claim id deciding between equal
        // deadlines.
        claimRecords(kOverdueClaims, QStringLiteral("c.deadline, c.id"), true);
    } else if (section == QLatin1String("Activity")) {
        const InstantDay instants = instantDay(day);
        Params activity{practice, instants.from, instants.before};
        QString byUser;
        // Only "user" can get this far as a grouping, so the label is an actor. It takes ?4
        // because the two instant bounds already occupy ?2 and ?3.
        if (selection.groupBy) {
            activity.push_back(groupLabel);
            byUser = QStringLiteral(" AND actor=?4");
        }
        for (const Row& row : db.rows(QStringLiteral("SELECT action, entity, entity_id, actor FROM audit_events WHERE "
                                                     "practice=?1 AND occurred_at>=?2 AND occurred_at<?3") +
                                          byUser + QStringLiteral(" ORDER BY id"),
                                      activity))
            records.push_back({.title = row.text(QStringLiteral("action")) + QLatin1Char(' ') +
                                        row.text(QStringLiteral("entity")) + QLatin1Char(' ') +
                                        row.text(QStringLiteral("entity_id")),
                               .detail = row.text(QStringLiteral("actor"))});
    } else {
        // Thrown rather than returning an empty list, so a misspelt section cannot pass for a day
        // without records.
        throw UserError(QStringLiteral("Unknown day-end report section."));
    }
    return records;
}

// The permission and day checks happen inside dayEndSummary, before any row is built. Each row has
// the five columns of the header, with an empty text where a count or amount does not apply, and
// amounts are written as whole cents.
QString DayEndStore::exportDayEndCsv(Id practice, const QString& day) {
    const DayEndSummary summary = dayEndSummary(practice, day);
    const QString none;
    std::vector<CsvRow> table{
        {QStringLiteral("Metric"), QStringLiteral("Dimension"), QStringLiteral("Count"), QStringLiteral("Amount cents"),
         QStringLiteral("Evidence")},
        {QStringLiteral("Encounters"), QStringLiteral("All"), summary.encounters, none,
         QStringLiteral("Service date ") + day},
        {QStringLiteral("Invoices issued"), QStringLiteral("All"), summary.invoicesIssued, summary.invoiceValueCents,
         QStringLiteral("Issued date %1; includes captured tax").arg(day)},
        // Credits and refunds are written as a minus sign and the positive amount, so a day without any reads -0.
        {QStringLiteral("Credit notes"), QStringLiteral("All"), none,
         QStringLiteral("-%1").arg(summary.creditValueCents),
         QStringLiteral("Issue date %1; includes captured tax").arg(day)},
        {QStringLiteral("No-shows"), QStringLiteral("All"), summary.noShows, none,
         QStringLiteral("Appointment date ") + day},
        {QStringLiteral("Unbilled encounters"), QStringLiteral("All"), summary.unbilledEncounters, none,
         QStringLiteral("Service date ") + day},
        {QStringLiteral("Rejected claims"), QStringLiteral("All"), summary.rejectedClaims, none,
         QStringLiteral("Service date ") + day},
        {QStringLiteral("Overdue claim approvals"), QStringLiteral("All"), summary.overdueClaimApprovals, none,
         QStringLiteral("As at ") + day},
    };
    // The summary's maps leave out methods without postings; this turns a missing one into 0.
    const auto amountOf = [](const CashupAmounts& amounts, const QString& method) {
        const auto found = amounts.find(method);
        return found == amounts.end() ? std::int64_t{0} : found->second;
    };
    // Writes both rows for each method even when the amounts are 0, so this part of the report has
    // the same shape on every day.
    for (const QString& method : cashupMethods()) {
        table.push_back({QStringLiteral("Receipts"), method, none, amountOf(summary.receiptsByMethod, method),
                         QStringLiteral("Received date ") + day});
        table.push_back({QStringLiteral("Refunds"), method, none,
                         QStringLiteral("-%1").arg(amountOf(summary.refundsByMethod, method)),
                         QStringLiteral("Refund date ") + day});
    }
    const QString groupEvidence = QStringLiteral("Local report date ") + day;
    // Groups that carry no money get an empty amount cell instead of a 0 that could be read as a
    // real total.
    const auto groupRows = [&](const QString& name, const std::vector<DayEndGroup>& groups, bool withCents) {
        for (const DayEndGroup& group : groups)
            table.push_back(
                {name, group.label, group.count, withCents ? Value(group.cents) : Value(none), groupEvidence});
    };
    groupRows(QStringLiteral("Encounters by branch"), summary.encountersByBranch, false);
    groupRows(QStringLiteral("Encounters by practitioner"), summary.encountersByPractitioner, false);
    groupRows(QStringLiteral("Invoices by branch"), summary.invoicesByBranch, true);
    groupRows(QStringLiteral("Invoices by practitioner"), summary.invoicesByPractitioner, true);
    groupRows(QStringLiteral("Activity by local user"), summary.activityByUser, false);
    // The amount column holds what was counted, and the expected amount and the variance go into
    // the evidence text. The explanation is filled in last because arg would otherwise treat a
    // marker such as %1 typed inside it as a place to fill. A day not yet cashed up adds no rows
    // here.
    for (const CashupRow& row : summary.cashup)
        table.push_back({QStringLiteral("Cash-up"), row.method, none, row.countedCents,
                         QStringLiteral("Expected %1; variance %2; %3")
                             .arg(row.expectedCents)
                             .arg(row.varianceCents)
                             .arg(row.explanation)});
    const QString path = BillingStore::_saveCsv(QStringLiteral("day-end-%1-%2.csv").arg(practice).arg(day), table);
    // Recorded only once the file is written; the only write, so it needs no transaction of its own.
    _store._audit(practice, QStringLiteral("exported"), QStringLiteral("day-end-report"), day);
    return path;
}

// Receipts less refunds for each method, with the float less withdrawals added for Cash once a
// cash-up has been stored. With cash receipts of 100000 and refunds of 5000 the result is 95000
// before closing; after a close with a float of 20000 and withdrawals of 30000 it is 85000.
CashupAmounts DayEndStore::cashupExpected(Id practice, const QString& day) {
    _store.requirePermission(permission::finance, practice);
    Database& db = _store.database;
    const Params params{practice, day};
    const CashupAmounts receipts = amountsBy(db,
                                             QStringLiteral("SELECT method, SUM(amount_cents) AS cents FROM receipts "
                                                            "WHERE practice=?1 AND received_day=?2 GROUP BY method"),
                                             params);
    const CashupAmounts refunds = amountsBy(db,
                                            QStringLiteral("SELECT c.method, SUM(r.amount_cents) AS cents ") +
                                                kDayRefunds + QStringLiteral(" GROUP BY c.method"),
                                            params);
    CashupAmounts expected;
    // Each of the three methods gets an entry, at 0 when nothing was posted, so callers can look
    // them up directly. A method with more refunds than receipts comes out negative.
    for (const QString& method : cashupMethods()) {
        const auto received = receipts.find(method);
        const auto refunded = refunds.find(method);
        expected[method] =
            (received == receipts.end() ? 0 : received->second) - (refunded == refunds.end() ? 0 : refunded->second);
    }
    std::int64_t& cash = expected[QStringLiteral("Cash")];
    // Before the day is closed there is no Cash row to sum, and COALESCE turns that null into 0.
    cash = checkedSum(
        cash, db.scalar(QStringLiteral("SELECT COALESCE(SUM(opening_float_cents-cash_withdrawals_cents),0) FROM "
                                       "cashups WHERE practice=?1 AND day=?2 AND method='Cash'"),
                        params)
                  .integer());
    return expected;
}

// Everything runs in one transaction, from the checks to the audit entry, so a day is stored with
// a row for each of the three methods or not at all. The expected amounts are worked out again
// from the postings here rather than taken from the caller.
void DayEndStore::closeCashup(Id practice, const QString& day, const CashupClose& close) {
    _store.transaction([&] {
        _store.requirePermission(permission::finance, practice);
        const QString explanation = close.explanation.trimmed();
        // Card and EFT counts are the terminal's and the bank's net, which refunds can take below zero.
        const bool countsValid = std::all_of(close.counted.begin(), close.counted.end(), [](const auto& entry) {
            // A count for a method outside the list is refused, and so is a negative amount of
            // cash. A method left out of the counts passes here and is treated as 0 further down.
            return cashupMethods().contains(entry.first) && (entry.second >= 0 || entry.first != QLatin1String("Cash"));
        });
        // An empty explanation is accepted at this point, because whether one is needed depends on
        // the variances worked out below.
        if (!validDate(day) || !countsValid || close.cashWithdrawalsCents < 0 || close.openingFloatCents < 0 ||
            !lengthWithin(explanation, 0, 1000))
            throw UserError(QStringLiteral("Check cash-up totals and variance explanation."));
        // Tests the period of the day being cashed up, not today's, so an earlier day can be
        // closed only while its own period is open.
        BillingStore(_store).requireAccountingPeriodOpen(practice, day);
        CashupAmounts expected = cashupExpected(practice, day);
        std::int64_t& cash = expected[QStringLiteral("Cash")];
        // The float and withdrawals come from the caller because cashupExpected can see only those
        // already stored. From 95000, a float of 20000 and withdrawals of 30000 leave 85000
        // expected in the drawer.
        cash = checkedSum(checkedSum(cash, close.openingFloatCents), -close.cashWithdrawalsCents);
        if (cash < 0) throw UserError(QStringLiteral("Cash withdrawals cannot exceed the cash float and receipts."));
        // Taken once, so all three rows carry the same closing instant.
        const QString closedAt = utcNow();
        for (const QString& method : cashupMethods()) {
            const auto found = close.counted.find(method);
            // An uncounted method becomes a variance if anything was expected of it: 4000 expected
            // by card with no count gives -4000 and needs an explanation.
            const std::int64_t counted = found == close.counted.end() ? 0 : found->second;
            // One explanation covers all the methods. This can throw after an earlier method's row
            // has been inserted; the surrounding transaction takes that row back.
            if (counted != expected[method] && explanation.isEmpty())
                throw UserError(QStringLiteral("Explain each cash-up variance."));
            // The float and withdrawals are stored on the Cash row alone, which is the row
            // cashupExpected reads them back from; the other methods store 0.
            const bool isCash = method == QLatin1String("Cash");
            // The variance is counted less expected, so a shortage is negative and a surplus
            // positive. The explanation goes on every row, also on those without a variance.
            _store.database.run(
                QStringLiteral("INSERT INTO cashups(practice,day,method,expected_cents,counted_cents,variance_cents,"
                               "explanation,closed_at,opening_float_cents,cash_withdrawals_cents) "
                               "VALUES(?,?,?,?,?,?,?,?,?,?)"),
                {practice, day, method, expected[method], counted, checkedSum(counted, -expected[method]), explanation,
                 closedAt, isCash ? close.openingFloatCents : 0, isCash ? close.cashWithdrawalsCents : 0});
        }
        _store._audit(practice, QStringLiteral("closed"), QStringLiteral("cash-up"), day);
    });
}

}  // namespace qb
