#pragma once

#include "billing/day_end_store.h"

namespace qb {

// The unmatched remittance figures of a day that the day-end cash-up shows beside its own. Remittances and card
// terminal batches are the claims area's records, so day-end reads them only through this interface. None of these
// is called inside a transaction.
class RemittanceDayEnd {
public:
    virtual ~RemittanceDayEnd() = default;
    virtual UnmatchedRemittanceSummary dayEndUnmatchedRemittances(Id practice, const QString& day) = 0;
    // kind "Bank" or "ERA".
    virtual std::vector<DayEndRecord> dayEndRemittanceRecords(Id practice, const QString& day, const QString& kind) = 0;
    virtual UnmatchedTerminalSummary dayEndTerminalBatchSummary(Id practice, const QString& day) = 0;
    virtual std::vector<DayEndRecord> dayEndTerminalBatchRecords(Id practice, const QString& day) = 0;
};

}  // namespace qb
