// Accounting-period locks: a closed month of a practice takes no new money postings.
#include "billing/billing_store.h"
#include "store/permissions.h"
#include "store/text_length.h"

#include <QRegularExpression>

namespace qb {

// The lookup key is the first seven characters of the date, so 2024-03-15 asks for the period
// 2024-03. The lock is the mere presence of a row, and a date that fails validDate throws instead
// of reading as open.
bool BillingStore::accountingPeriodIsClosed(Id practice, const QString& day) {
    if (!validDate(day)) throw UserError(QStringLiteral("Enter a valid date."));
    return _store.database
        .one(QStringLiteral("SELECT 1 FROM accounting_period_locks WHERE practice=? AND period=?"),
             {practice, day.left(7)})
        .has_value();
}

// recordPayment and refundUnallocatedReceipt call this with today's date before they insert
// anything, so a closed month stops them by exception.
void BillingStore::requireAccountingPeriodOpen(Id practice, const QString& day) {
    if (accountingPeriodIsClosed(practice, day))
        throw UserError(
            QStringLiteral("This date belongs to a closed accounting period. Record new activity in an open period and "
                           "preserve its original reference."));
}

Rows BillingStore::accountingPeriodLocks(Id practice) {
    _store.requirePermission(permission::usersManage, practice);
    return _store.database.rows(
        QStringLiteral("SELECT * FROM accounting_period_locks WHERE practice=? ORDER BY period DESC"), {practice});
}

Id BillingStore::closeAccountingPeriod(Id practice, const QString& period, const QString& evidence) {
    return _store.transaction([&] {
        _store.requirePermission(permission::usersManage, practice);
        const QString trimmedEvidence = evidence.trimmed();
        // The whole text, untrimmed; ASCII digits only.
        static const QRegularExpression calendarMonth(
            QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{4})-(0[1-9]|1[0-2])")));
        const QRegularExpressionMatch month = calendarMonth.match(period);
        // Evidence is measured after trimming, so blanks alone are refused.
        if (!month.hasMatch() || !lengthWithin(trimmedEvidence, 1, 1000))
            throw UserError(QStringLiteral("Select a calendar month and enter close evidence."));
        const QDate today = localNow().date();
        // Months are compared as year * 12 + month. In January 2025 the limit is 24301: December
        // 2024 gives 24300 and passes, while January itself gives 24301 and is refused.
        if (month.captured(1).toInt() * 12 + month.captured(2).toInt() >= today.year() * 12 + today.month())
            throw UserError(QStringLiteral("Only a fully elapsed accounting month can be closed."));
        // The lookup wants a full date, and the first exists in every month.
        if (accountingPeriodIsClosed(practice, period + QStringLiteral("-01")))
            throw UserError(QStringLiteral("This accounting month is already closed."));
        _store.database.run(QStringLiteral("INSERT INTO accounting_period_locks(practice,period,evidence,closed_by,"
                                           "closed_at) VALUES(?,?,?,?,?)"),
                            {practice, period, trimmedEvidence, _store.actor(), utcNow()});
        // Read straight after the insert, before the audit call, because a further insert would
        // change the last row id.
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("closed"), QStringLiteral("accounting-period"), id);
        return id;
    });
}

}  // namespace qb
