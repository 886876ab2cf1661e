/*
 * Works out two kinds of reminder from days stored as ISO text: the regulatory clocks of one
 * claim, and the open claims of a practice that fall due soon. The clocks take the latest timeline
 * event of each kind, derive due days from it, then count what is left from today's local date.
 * The list and its summary both go through _dueBy and share one condition, kDue, so the count
 * matches the rows listed. Permission is checked against the practice before any reminder is
 * computed.
 */
#include "claims/claim_deadlines.h"

#include "store/permissions.h"

#include <QDate>
#include <algorithm>
#include <map>

namespace qb {

namespace {

QDate dayOf(const QString& text) { return QDate::fromString(text, Qt::ISODate); }
QString textOf(const QDate& day) { return day.toString(Qt::ISODate); }

// Calendar days, so that a daylight-saving change never moves a clock by a day.
std::optional<QString> daysAfter(const std::optional<QString>& day, int days) {
    // An event that has not happened has no due day, so the absence is passed on. 30 days after
    // 2025-01-31 is 2025-03-02.
    if (!day) return std::nullopt;
    return textOf(dayOf(*day).addDays(days));
}

// Absent rather than 0 when there is no due day, because 0 means due today.
std::optional<int> remaining(const std::optional<QString>& day) {
    if (!day) return std::nullopt;
    return ClaimDeadlines::_daysRemaining(*day);
}

}  // namespace

QString ClaimDeadlines::_addCalendarMonths(const QString& day) {
    const QDate from = dayOf(day);
    // Months are added to the first of the month, which exists in every month, and the day is then
    // cut to the target's length. 2024-10-31 leads to 2025-02-01, and min(31, 28) gives
    // 2025-02-28.
    const QDate month = QDate(from.year(), from.month(), 1).addMonths(4);
    return textOf(QDate(month.year(), month.month(), std::min(from.day(), month.daysInMonth())));
}

int ClaimDeadlines::_daysRemaining(const QString& day) {
    return static_cast<int>(dayOf(localToday()).daysTo(dayOf(day)));
}

ClaimClocks ClaimDeadlines::claimRegulatoryClocks(Id claim) {
    Database& db = _store.database;
    const auto found = db.one(QStringLiteral("SELECT practice, service_day FROM claims WHERE id=?"), {claim});
    if (!found) throw UserError(QStringLiteral("Claim was not found."));
    _store.requirePermission(permission::claims, found->integer(QStringLiteral("practice")));
    std::map<QString, QString> latest;
    // Rows arrive oldest first and each overwrites its kind's entry, so the ORDER BY decides which
    // event counts.
    for (const Row& event : db.rows(QStringLiteral("SELECT kind, event_day FROM claim_timeline_events "
                                                   "WHERE claim_id=? ORDER BY event_day, id"),
                                    {claim}))
        latest[event.text(QStringLiteral("kind"))] = event.text(QStringLiteral("event_day"));
    const auto of = [&](const char* kind) -> std::optional<QString> {
        const auto it = latest.find(QLatin1String(kind));
        return it == latest.end() ? std::nullopt : std::optional(it->second);
    };
    ClaimClocks clocks;
    clocks.serviceFourthMonth = _addCalendarMonths(found->text(QStringLiteral("service_day")));
    clocks.schemeReceivedOn = of("Received");
    clocks.noticeDue = daysAfter(clocks.schemeReceivedOn, 30);
    clocks.returnedOn = of("ReturnedForCorrection");
    clocks.correctionDue60Days = daysAfter(clocks.returnedOn, 60);
    // A return starts two clocks of its own: one returned on 2025-01-10 gives 2025-03-11 for the
    // 60 days and 2025-05-10 for the fourth month.
    if (clocks.returnedOn) clocks.returnFourthMonth = _addCalendarMonths(*clocks.returnedOn);
    clocks.resubmittedOn = of("Resubmitted");
    clocks.settledOn = of("Settled");
    clocks.fourthMonthAlert = _daysRemaining(clocks.serviceFourthMonth);
    clocks.noticeAlert = remaining(clocks.noticeDue);
    clocks.correctionAlert = remaining(clocks.correctionDue60Days);
    return clocks;
}

namespace {

// The open claims `c` of practice ?1 due by day ?2.
const QString kDue = QStringLiteral("c.practice=?1 AND c.state IN ('Ready','Unknown','Submitted') AND c.deadline<=?2");

}  // namespace

QString ClaimDeadlines::_dueBy(Id practice, const QString& day) {
    _store.requirePermission(permission::claims, practice);
    if (!validDate(day)) throw UserError(QStringLiteral("Check claim reminder date and range."));
    // The day itself plus seven, inclusive: 2025-03-28 gives 2025-04-04. The result stays ISO
    // text, which kDue can compare as text because it sorts in date order.
    return textOf(dayOf(day).addDays(7));
}

Rows ClaimDeadlines::claimDeadlines(Id practice, const QString& day) {
    const QString dueBy = _dueBy(practice, day);
    return _store.database.rows(
        QStringLiteral("SELECT c.*, p.name FROM claims c JOIN patients p ON p.practice=c.practice AND p.file=c.file "
                       "WHERE ") +
            kDue + QStringLiteral(" ORDER BY c.deadline, c.id"),
        {practice, dueBy});
}

ClaimDeadlineSummary ClaimDeadlines::claimDeadlineSummary(Id practice, const QString& day) {
    const QString dueBy = _dueBy(practice, day);
    // An aggregate without GROUP BY returns one row even when no claim matches, so the result can
    // be dereferenced. MIN is then null, and earliest becomes an empty string.
    const Row due = *_store.database.one(
        QStringLiteral("SELECT COUNT(*) AS due, MIN(c.deadline) AS earliest FROM claims c WHERE ") + kDue,
        {practice, dueBy});
    return {.count = static_cast<int>(due.integer(QStringLiteral("due"))),
            .earliest = due.optText(QStringLiteral("earliest")).value_or(QString())};
}

}  // namespace qb
