#pragma once

#include "store/store.h"

#include <QString>
#include <cstdint>

namespace qb {

// A claim's open invoice balance split into what the scheme still owes, what the patient is confirmed to owe and
// what is under review, beside the charge, the scheme's payments to the member and the authorised adjustments.
struct ClaimReceivableSummary {
    std::int64_t chargedCents = 0;
    std::int64_t outstandingCents = 0;
    std::int64_t schemePendingCents = 0;
    std::int64_t patientDueCents = 0;
    std::int64_t underReviewCents = 0;
    std::int64_t memberFollowupCents = 0;
    std::int64_t adjustedCents = 0;
};

// Money on a claim: the receivable figures, where a decided line's unapproved amount lies, and the adjustments a
// scheme authorises of what is under review.
class ClaimMoney {
public:
    explicit ClaimMoney(Store& store) : _store(store) {}

    // Computed afresh from the claim, its lines, remittances, assessments and billing's records; writes nothing.
    ClaimReceivableSummary claimReceivableSummary(Id claim);
    // A new assessment of a decided line; the latest one is in force.
    Id assessClaimLineResponsibility(Id claimLine, std::int64_t patientDueCents, std::int64_t disputedCents,
                                     const QString& evidence);
    // The new adjustment, or the one already recorded under the key with the same details.
    Id recordClaimAdjustment(Id claim, std::int64_t amountCents, const QString& evidence, const QString& operationKey,
                             const QString& schemeReference);

private:
    Store& _store;
};

}  // namespace qb
