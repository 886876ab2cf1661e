#pragma once

#include "claims/claim_corrections.h"
#include "claims/claims_fixture.h"

#include <vector>

namespace qb::test {

// Claims of two R 100.00 lines that the payer has answered under the reference "PAY-1", to correct, reverse and
// recover.
class CorrectionsTest : public ClaimsTest {
protected:
    ClaimCorrections corrections() { return ClaimCorrections(*store); }
    static PayerLineDecision approved(std::int64_t cents = 10000);
    static PayerLineDecision rejected();
    // Submitted once and answered line by line.
    Id answeredClaim(const std::vector<PayerLineDecision>& decisions);
    // Approved on the first line and rejected on the second.
    Id partlyApprovedClaim() { return answeredClaim({approved(8000), rejected()}); }
    Id acceptedClaim() { return answeredClaim({approved(), approved()}); }
    // A remittance advice posted on the claim.
    void remit(Id claim, std::int64_t cents);
    // A reversal of an accepted claim that the scheme confirmed, after the given payments.
    Id confirmedReversal(const std::vector<std::int64_t>& remitted);
    QString state(Id claim);
    Rows lines(Id claim) { return claims().claimLines(claim); }
};

}  // namespace qb::test
