#pragma once

#include "billing/remittance_day_end.h"

namespace qb::test {

// A day-end without remittances, so that the billing dialogs' tests stand apart from the claims area.
class NoRemittancesYet final : public RemittanceDayEnd {
public:
    UnmatchedRemittanceSummary dayEndUnmatchedRemittances(Id, const QString&) override { return {}; }
    std::vector<DayEndRecord> dayEndRemittanceRecords(Id, const QString&, const QString&) override { return {}; }
    UnmatchedTerminalSummary dayEndTerminalBatchSummary(Id, const QString&) override { return {}; }
    std::vector<DayEndRecord> dayEndTerminalBatchRecords(Id, const QString&) override { return {}; }
};

}  // namespace qb::test
