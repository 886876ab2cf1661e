#pragma once

#include "claims/screens/claim_dialog.h"
#include "store/store.h"

namespace qb {

class Claims;

// "Assign claim follow-up": one of the practice's claim owners, the due day, the reason and the evidence.
class FollowupDialog : public ClaimDialog {
    Q_OBJECT
public:
    FollowupDialog(Claims& screen, Id claim, const Rows& owners);
};

}  // namespace qb
