#pragma once

#include "claims/claims_store.h"
#include "store/store.h"

#include <QString>
#include <cstdint>
#include <map>

namespace qb {

// What follows a payer's answer: numbered correction versions of rejected lines for resubmission, reversals of an
// accepted claim with the scheme's evidence, and the recovery, in parts, of money the scheme had already paid.
class ClaimCorrections {
public:
    explicit ClaimCorrections(Store& store) : _store(store) {}

    // --- corrections ---
    // The next version of a "Rejected" or "PartiallyApproved" claim: approved lines keep their code, each rejected
    // line takes the code the map gives for its claim line id. The claim itself is left as it is.
    Id createClaimCorrection(Id claim, const std::map<Id, LineCode>& codes, const QString& reason);
    // The version's lines with its claim_id, by line id; empty for an id that names no version.
    Rows correctionLines(Id version);

    // --- reversals ---
    // A pending request under the claim's own payer reference; the claim row is not touched.
    Id requestClaimReversal(Id claim, const QString& payerReference, const QString& reason);
    // The scheme's answer; a confirmation reverses the claim and opens a recovery case for what was remitted on it.
    void confirmClaimReversal(Id reversal, bool confirmed, const QString& confirmationReference,
                              const QString& evidence);

    // --- recoveries ---
    // One amount recovered against the reversal's case, apart from the patient account.
    void recordClaimRecovery(Id reversal, std::int64_t amountCents, const QString& reference, const QString& evidence);

private:
    Store& _store;
};

}  // namespace qb
