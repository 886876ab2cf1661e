#pragma once

#include "store/store.h"

#include <optional>

class QVBoxLayout;

namespace qb {

class Claims;
class FlowLayout;

// The claim card's part for what follows a payer's answer: the latest correction version, the pending reversal and
// the open recovery case, read afresh at each rebuild, with the actions they and the claim's state allow.
class CorrectionEntries {
public:
    CorrectionEntries(Claims& screen, const Row& claim);

    // The latest correction with its lines, the pending reversal and the open recovery case, each with its action.
    void addEntries(QVBoxLayout& card) const;
    // "Mark corrected version submitted" while no submission is open, and "Prepare correction".
    void addCorrectionActions(FlowLayout& row, bool openSubmission) const;
    // "Request reversal" while no reversal is pending.
    void addReversalAction(FlowLayout& row) const;

private:
    void addCorrection(QVBoxLayout& card) const;

    Claims& _screen;
    const Id _claim;
    const QString _state;
    const QString _payerReference;
    std::optional<Row> _correction;
    std::optional<Row> _pendingReversal;
    std::optional<Row> _recoveryCase;
};

}  // namespace qb
