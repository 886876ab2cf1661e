#pragma once

#include "store/store.h"

#include <QString>
#include <optional>

namespace qb {

// The regulatory clocks of one claim: the days its scheme events start and the whole days left to each.
struct ClaimClocks {
    QString serviceFourthMonth{};
    std::optional<QString> schemeReceivedOn{};
    std::optional<QString> noticeDue{};
    std::optional<QString> returnedOn{};
    std::optional<QString> correctionDue60Days{};
    std::optional<QString> returnFourthMonth{};
    std::optional<QString> resubmittedOn{};
    std::optional<QString> settledOn{};
    int fourthMonthAlert = 0;
    std::optional<int> noticeAlert{};
    std::optional<int> correctionAlert{};
};

// How many open claims are due by seven days after a day, and the earliest of their deadlines.
struct ClaimDeadlineSummary {
    int count = 0;
    QString earliest{};
};

// Reminders worked out from the days recorded on claims; reads only.
class ClaimDeadlines {
public:
    explicit ClaimDeadlines(Store& store) : _store(store) {}

    // From the latest event of each kind by day, the one recorded last among a day's.
    ClaimClocks claimRegulatoryClocks(Id claim);
    // Open claims due by seven days after the day, overdue ones included, with the patient's name; by deadline.
    Rows claimDeadlines(Id practice, const QString& day);
    // The same claims counted, without reading them.
    ClaimDeadlineSummary claimDeadlineSummary(Id practice, const QString& day);

    // The same day of the month four calendar months later, or that month's last day.
    static QString _addCalendarMonths(const QString& day);
    // Whole calendar days from today to the day; negative once it has passed.
    static int _daysRemaining(const QString& day);

private:
    // The permission and the day checked, then the last day a deadline may fall on.
    QString _dueBy(Id practice, const QString& day);

    Store& _store;
};

}  // namespace qb
