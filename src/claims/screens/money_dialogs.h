#pragma once

#include "claims/screens/claim_dialog.h"
#include "store/store.h"

namespace qb {

class Claims;

// "Assess claim line balance": the patient's part and the part in dispute of a decided line's unapproved amount.
class AssessmentDialog : public ClaimDialog {
    Q_OBJECT
public:
    // Reads the line's latest assessment first; a failed read opens nothing and is raised.
    static void open(Claims& screen, const Row& line);

private:
    AssessmentDialog(Claims& screen, const Row& line, const std::optional<Row>& latest);
};

// "Record authorised scheme adjustment": an amount under review that the scheme authorised, once per reference.
class AdjustmentDialog : public ClaimDialog {
    Q_OBJECT
public:
    AdjustmentDialog(Claims& screen, Id claim);
};

// "Record scheme timeline event": a dated scheme event of the claim with its reference and proof.
class TimelineDialog : public ClaimDialog {
    Q_OBJECT
public:
    TimelineDialog(Claims& screen, Id claim);
};

}  // namespace qb
