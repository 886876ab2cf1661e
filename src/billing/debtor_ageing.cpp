// Debtors ageing: which issued invoices still had money owing at the end of a day, how long past due, and who owes it.
#include "billing/ageing_run.h"
#include "billing/ageing_store.h"
#include "billing/balance_parts.h"
#include "store/clock.h"
#include "store/permissions.h"

#include <QDate>
#include <algorithm>
#include <iterator>
#include <tuple>

namespace qb {

namespace {

// Upper limit of the clamp in ageDaysBetween, so no due date, however old, yields a greater age.
constexpr std::int64_t kMaxAgeDays = 365000;

// Each upper bound belongs to its own bucket: 30 days is still "1–30 days", 31 falls into the
// next. An invoice due on the day itself has age 0 and counts as "Current".
QString bucketFor(std::int64_t ageDays) {
    if (ageDays <= 0) return QStringLiteral("Current");
    if (ageDays <= 30) return QStringLiteral("1–30 days");
    if (ageDays <= 60) return QStringLiteral("31–60 days");
    if (ageDays <= 90) return QStringLiteral("61–90 days");
    if (ageDays <= 120) return QStringLiteral("91–120 days");
    return QStringLiteral("121+ days");
}

// Calendar days, not periods of 24 hours, so a span over a change of clock loses no day.
std::int64_t ageDaysBetween(const QString& dueDay, const QDate& asAt) {
    // Due 2024-03-01 and as at 2024-03-31 gives 30. A due date still ahead gives a negative span,
    // raised to 0 below; text that is not an ISO date gives an invalid QDate, for which daysTo
    // returns 0.
    const std::int64_t days = QDate::fromString(dueDay, Qt::ISODate).daysTo(asAt);
    return std::clamp<std::int64_t>(days, 0, kMaxAgeDays);
}

// Where a statement of balance parts holds the invoice columns an ageing row takes.
struct InvoiceColumns {
    // Looks each name up once per statement, so the row loop can read by position.
    explicit InvoiceColumns(const QStringList& names)
        : id(columnIndex(names, QStringLiteral("id"))),
          file(columnIndex(names, QStringLiteral("file"))),
          patient(columnIndex(names, QStringLiteral("patient_name"))),
          number(columnIndex(names, QStringLiteral("number"))),
          prefixSnapshot(columnIndex(names, QStringLiteral("prefix_snapshot"))),
          issuedAt(columnIndex(names, QStringLiteral("issued_at"))),
          issuedOn(columnIndex(names, QStringLiteral("issued_on"))),
          dueOn(columnIndex(names, QStringLiteral("due_on"))) {}

    int id, file, patient, number, prefixSnapshot, issuedAt, issuedOn, dueOn;
};

}  // namespace

QString invoiceIssueDay(const Row& invoice) {
    return invoiceIssueDay(invoice.text(QStringLiteral("issued_on")), invoice.text(QStringLiteral("issued_at")));
}

// A stored issue date wins; only when it is empty is the day derived from the timestamp, as a
// local date.
QString invoiceIssueDay(const QString& issuedOn, const QString& issuedAt) {
    return issuedOn.isEmpty() ? localDateOf(issuedAt) : issuedOn;
}

// Runs every step in one go. The day and permission checks happen in the AgeingRun constructor,
// before any invoice is read.
std::vector<AgeingRow> BillingStore::invoiceAging(Id practice, const QString& day) {
    AgeingRun run(_store, practice, day);
    while (!run.step()) {
    }
    return run.rows();
}

// Reads the one-id span from invoice up to but excluding invoice + 1. The result is nullopt also
// when the invoice belongs to another practice, is not in state Issued or was issued after the
// day.
std::optional<AgeingRow> BillingStore::invoiceAgingRow(Id practice, Id invoice, const QString& day) {
    requireAgeingDay(day);
    _store.requirePermission(permission::finance, practice);
    std::vector<AgeingRow> rows = AgeingRun::rowsBetween(_store.database, practice, day, invoice, invoice + 1);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// At least one id per step, because a step of 0 would leave _next in place and the loop in
// invoiceAging would never end.
AgeingRun::AgeingRun(Store& store, Id practice, const QString& day, std::int64_t idsPerStep)
    : _store(store), _practice(practice), _day(day), _idsPerStep(std::max<std::int64_t>(idsPerStep, 1)) {
    BillingStore::requireAgeingDay(day);
    _store.requirePermission(permission::finance, practice);
    // Apart, each is one step down the id tree; together they would read every invoice.
    const Row span = *_store.database.one(
        QStringLiteral("SELECT (SELECT MIN(id) FROM invoices) AS first, (SELECT MAX(id) FROM invoices) AS last"));
    // The span is half-open and fixed here: ids 5 to 12 give _next 5 and _past 13. On an empty
    // table both MIN and MAX are null, so both ends become 0 and the first step reports completion
    // without reading.
    _first = _next = span.optInteger(QStringLiteral("first")).value_or(0);
    _past = span.optInteger(QStringLiteral("last")).value_or(-1) + 1;
}

// Returns true once the whole span is read. With ids 5 to 12 and four per step, the first call
// reads 5–8 and returns false, the second reads 9–12 and returns true.
bool AgeingRun::step() {
    if (_next < _past) {
        const Id past = std::min(_past, _next + _idsPerStep);
        _read(_store.database, _practice, _day, _next, past, _found);
        // Advanced only after the read has succeeded, so a step that throws can be repeated
        // without skipping or doubling invoices.
        _next = past;
    }
    return _next >= _past;
}

// Sorts pointers rather than the rows, leaving _found as it was read. Called before the last step,
// it gives only the rows found so far.
std::vector<AgeingRow> AgeingRun::rows() const {
    std::vector<const Found*> order;
    order.reserve(_found.size());
    for (const Found& found : _found) order.push_back(&found);
    std::sort(order.begin(), order.end(), [](const Found* a, const Found* b) {
        // Invoices with the same issue timestamp are ordered by number.
        return std::tie(a->issuedAt, a->row.number) < std::tie(b->issuedAt, b->row.number);
    });
    std::vector<AgeingRow> rows;
    rows.reserve(order.size());
    for (const Found* found : order) rows.push_back(found->row);
    return rows;
}

// Checks neither permission nor day, so the caller must do both first, as invoiceAgingRow does.
// Rows keep the order in which the statement returned them.
std::vector<AgeingRow> AgeingRun::rowsBetween(Database& db, Id practice, const QString& day, Id first, Id past) {
    std::vector<Found> found;
    _read(db, practice, day, first, past, found);
    std::vector<AgeingRow> rows;
    for (Found& one : found) rows.push_back(std::move(one.row));
    return rows;
}

void AgeingRun::_read(Database& db, Id practice, const QString& day, Id first, Id past, std::vector<Found>& found) {
    // By the same rules as one invoice's balance and split; only what still owes is read further. Many rows, so
    // each is read in place from the statement rather than copied into a Row first.
    Statement owing = balancePartStatement(
        db, BalanceScope::IdSpan, QStringLiteral("i.practice=?1 AND i.state='Issued' AND p.file IS NOT NULL"), true);
    // The order matters: practice must come first to match ?1 in the condition above.
    owing.bind({practice, day, first, past});
    const BalancePartColumns partsAt(owing.columns());
    const InvoiceColumns at(owing.columns());
    const QDate asAt = QDate::fromString(day, Qt::ISODate);
    // The split waits for the claims of the whole span, read at once; a failed read adds none of the span's rows.
    std::vector<Found> span;
    std::vector<BalanceParts> parts;
    std::vector<Id> claims;
    while (owing.step()) {
        const QString issuedAt = owing.value(at.issuedAt).text();
        const QString issuedDay = invoiceIssueDay(owing.value(at.issuedOn).text(), issuedAt);
        // ISO dates sort as text in calendar order. Skipping before anything is added keeps parts
        // and span in step, so index n means the same invoice in both.
        if (issuedDay > day) continue;
        // This reference holds only until the next emplace_back, which may move the vector's
        // contents.
        const BalanceParts& invoiceParts = parts.emplace_back(partsAt.of(owing));
        if (invoiceParts.claim) claims.push_back(*invoiceParts.claim);
        const QString dueOn = owing.value(at.dueOn).text();
        // An invoice with a blank due date counts as due on the day it was issued.
        const QString dueDay = dueOn.trimmed().isEmpty() ? issuedDay : dueOn;
        const std::int64_t ageDays = ageDaysBetween(dueDay, asAt);
        span.push_back({.issuedAt = issuedAt,
                        .row = {.invoiceId = owing.value(at.id).integer(),
                                .file = owing.value(at.file).integer(),
                                .patient = owing.value(at.patient).text(),
                                .number = owing.value(at.number).integer(),
                                .prefixSnapshot = owing.value(at.prefixSnapshot).text(),
                                .issuedDay = issuedDay,
                                .dueDay = dueDay,
                                .ageBasis = QStringLiteral("due date"),
                                .ageDays = ageDays,
                                .bucket = bucketFor(ageDays),
                                .balanceCents = invoiceParts.balance()}});
    }
    const auto shares = claimSharesOfClaims(db, claims, day);
    for (std::size_t n = 0; n < parts.size(); ++n) {
        // An invoice without a claim, or whose claim has no entry in shares, is split with empty
        // ClaimShares.
        const auto share = parts[n].claim ? shares.find(*parts[n].claim) : shares.end();
        const InvoiceResponsibility split =
            splitBalance(parts[n], day, share == shares.end() ? ClaimShares{} : share->second);
        AgeingRow& row = span[n].row;
        row.schemeBalanceCents = split.schemeCents;
        row.patientBalanceCents = split.patientCents;
        row.reviewBalanceCents = split.reviewCents;
        // A missing disputed amount is reported as 0, so the row does not tell the two apart.
        row.disputedCents = split.disputedCents.value_or(0);
    }
    // Reached only when the claims and splits of the whole span have succeeded; until then the
    // caller's vector is untouched.
    std::move(span.begin(), span.end(), std::back_inserter(found));
}

// Goes through invoiceAging, so a refused permission or day stops the export before a file is
// written.
QString BillingStore::exportInvoiceAgingCsv(Id practice, const QString& day) {
    std::vector<CsvRow> table{{QStringLiteral("As at"), QStringLiteral("Invoice"), QStringLiteral("Patient"),
                               QStringLiteral("Patient file"), QStringLiteral("Issued"), QStringLiteral("Due"),
                               QStringLiteral("Age basis"), QStringLiteral("Days overdue"),
                               QStringLiteral("Age bucket"), QStringLiteral("Total balance cents"),
                               QStringLiteral("Scheme balance cents"), QStringLiteral("Patient balance cents"),
                               QStringLiteral("Under review cents"), QStringLiteral("Disputed cents")}};
    // The cells must follow the order of the headings above. Amounts stay whole cents, and prefix
    // and number are joined into one cell.
    for (const AgeingRow& row : invoiceAging(practice, day))
        table.push_back({day, row.prefixSnapshot + QString::number(row.number), row.patient, row.file, row.issuedDay,
                         row.dueDay, row.ageBasis, row.ageDays, row.bucket, row.balanceCents, row.schemeBalanceCents,
                         row.patientBalanceCents, row.reviewBalanceCents, row.disputedCents});
    // Practice 3 on 2024-05-31 gives debtors-ageing-3-2024-05-31.csv, so a repeated export of that
    // day asks for the same name.
    const QString path = _saveCsv(QStringLiteral("debtors-ageing-%1-%2.csv").arg(practice).arg(day), table);
    // Recorded only once the file is written; the only write, so it needs no transaction.
    _store._audit(practice, QStringLiteral("exported-as-at-ageing"), QStringLiteral("finance-report"), day);
    return path;
}

}  // namespace qb
