// Debtors ageing: which issued invoices still had money owing at the end of a day, how long past due, and who owes it.
#include "billing/ageing_store.h"
#include "billing/balance_parts.h"
#include "store/clock.h"
#include "store/permissions.h"

#include <QDate>
#include <algorithm>

namespace qb {

namespace {

constexpr std::int64_t kMaxAgeDays = 365000;

QString bucketFor(std::int64_t ageDays) {
    if (ageDays <= 0) return QStringLiteral("Current");
    if (ageDays <= 30) return QStringLiteral("1–30 days");
    if (ageDays <= 60) return QStringLiteral("31–60 days");
    if (ageDays <= 90) return QStringLiteral("61–90 days");
    if (ageDays <= 120) return QStringLiteral("91–120 days");
    return QStringLiteral("121+ days");
}

// Calendar days, not periods of 24 hours, so a span over a change of clock loses no day.
std::int64_t ageDaysBetween(const QString& dueDay, const QString& asAtDay) {
    const std::int64_t days = QDate::fromString(dueDay, Qt::ISODate).daysTo(QDate::fromString(asAtDay, Qt::ISODate));
    return std::clamp<std::int64_t>(days, 0, kMaxAgeDays);
}

}  // namespace

QString invoiceIssueDay(const Row& invoice) {
    const QString issuedOn = invoice.text(QStringLiteral("issued_on"));
    return issuedOn.isEmpty() ? localDateOf(invoice.text(QStringLiteral("issued_at"))) : issuedOn;
}

std::vector<AgeingRow> BillingStore::invoiceAging(Id practice, const QString& day) {
    return _agingRows(practice, day, std::nullopt);
}

std::optional<AgeingRow> BillingStore::invoiceAgingRow(Id practice, Id invoice, const QString& day) {
    std::vector<AgeingRow> rows = _agingRows(practice, day, invoice);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::vector<AgeingRow> BillingStore::_agingRows(Id practice, const QString& day, std::optional<Id> only) {
    _store.requirePermission(permission::finance, practice);
    requireAgeingDay(day);
    // The whole practice (or the one invoice) in three reads, by the same rules as one invoice's balance and split.
    Database& db = _store.database;
    Params params{practice, day};
    if (only) params.push_back(*only);
    const auto restrictTo = [&](const char* column) {
        return only ? QStringLiteral(" AND %1=?3").arg(QLatin1String(column)) : QString();
    };
    const auto credited = creditedByInvoice(db, QStringLiteral("c.practice=?1") + restrictTo("c.invoice_id"), params);
    const auto shares = claimSharesOf(claimLinesAsAt(
        db, QStringLiteral("IN (SELECT id FROM claims WHERE practice=?1%1)").arg(restrictTo("invoice_id")), params));
    std::vector<AgeingRow> rows;
    for (const Row& invoice : balancePartRows(db,
                                              QStringLiteral("i.practice=?1 AND i.state='Issued' AND p.file IS NOT "
                                                             "NULL") +
                                                  restrictTo("i.id"),
                                              QStringLiteral("i.issued_at, i.number"), params)) {
        const QString issuedDay = invoiceIssueDay(invoice);
        if (issuedDay > day) continue;
        const Id id = invoice.integer(QStringLiteral("id"));
        const auto credit = credited.find(id);
        const BalanceParts parts = balancePartsOf(invoice, credit == credited.end() ? 0 : credit->second);
        const std::int64_t balance = parts.balance();
        if (balance <= 0) continue;
        const QString dueOn = invoice.text(QStringLiteral("due_on"));
        const QString dueDay = dueOn.trimmed().isEmpty() ? issuedDay : dueOn;
        const std::int64_t ageDays = ageDaysBetween(dueDay, day);
        const auto share = parts.claim ? shares.find(*parts.claim) : shares.end();
        const InvoiceResponsibility split =
            splitBalance(parts, day, share == shares.end() ? ClaimShares{} : share->second);
        rows.push_back({.invoiceId = id,
                        .file = invoice.integer(QStringLiteral("file")),
                        .patient = invoice.text(QStringLiteral("patient_name")),
                        .number = invoice.integer(QStringLiteral("number")),
                        .prefixSnapshot = invoice.text(QStringLiteral("prefix_snapshot")),
                        .issuedDay = issuedDay,
                        .dueDay = dueDay,
                        .ageBasis = QStringLiteral("due date"),
                        .ageDays = ageDays,
                        .bucket = bucketFor(ageDays),
                        .balanceCents = balance,
                        .schemeBalanceCents = split.schemeCents,
                        .patientBalanceCents = split.patientCents,
                        .reviewBalanceCents = split.reviewCents,
                        .disputedCents = split.disputedCents.value_or(0)});
    }
    return rows;
}

QString BillingStore::exportInvoiceAgingCsv(Id practice, const QString& day) {
    std::vector<CsvRow> table{{QStringLiteral("As at"), QStringLiteral("Invoice"), QStringLiteral("Patient"),
                               QStringLiteral("Patient file"), QStringLiteral("Issued"), QStringLiteral("Due"),
                               QStringLiteral("Age basis"), QStringLiteral("Days overdue"),
                               QStringLiteral("Age bucket"), QStringLiteral("Total balance cents"),
                               QStringLiteral("Scheme balance cents"), QStringLiteral("Patient balance cents"),
                               QStringLiteral("Under review cents"), QStringLiteral("Disputed cents")}};
    for (const AgeingRow& row : invoiceAging(practice, day))
        table.push_back({day, row.prefixSnapshot + QString::number(row.number), row.patient, row.file, row.issuedDay,
                         row.dueDay, row.ageBasis, row.ageDays, row.bucket, row.balanceCents, row.schemeBalanceCents,
                         row.patientBalanceCents, row.reviewBalanceCents, row.disputedCents});
    const QString path = _saveCsv(QStringLiteral("debtors-ageing-%1-%2.csv").arg(practice).arg(day), table);
    // Recorded only once the file is written; the only write, so it needs no transaction.
    _store._audit(practice, QStringLiteral("exported-as-at-ageing"), QStringLiteral("finance-report"), day);
    return path;
}

}  // namespace qb
