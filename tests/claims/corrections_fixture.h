#pragma once

#include "claims/claim_corrections.h"
#include "claims/claims_fixture.h"

#include <vector>

namespace qb::test {

// Claims of two R 100.00 lines that the payer has answered under the reference "PAY-1", to correct, reverse and
// recover; over the claims fixture or a fixture built on it, such as the claims screen's.
template <class Base>
class ClaimOutcomes : public Base {
protected:
    ClaimCorrections corrections() { return ClaimCorrections(*this->store); }
    static PayerLineDecision approved(std::int64_t cents = 10000) {
        return {.decision = QStringLiteral("Approved"), .approvedCents = cents};
    }
    static PayerLineDecision rejected() {
        return {.decision = QStringLiteral("Rejected"), .response = QStringLiteral("Code not covered")};
    }
    // Submitted once and answered line by line.
    Id answeredClaim(const std::vector<PayerLineDecision>& decisions) {
        const Id claim = this->readyClaim();
        const QString key = QStringLiteral("first-%1").arg(claim);
        this->claims().beginClaimSubmission(claim, key, {});
        this->claims().resolveClaimSubmission(claim, key, QStringLiteral("PAY-1"), decisions);
        return claim;
    }
    // Approved on the first line and rejected on the second.
    Id partlyApprovedClaim() { return answeredClaim({approved(8000), rejected()}); }
    Id acceptedClaim() { return answeredClaim({approved(), approved()}); }
    // A remittance advice posted on the claim.
    void remit(Id claim, std::int64_t cents) {
        this->store->database.run(
            QStringLiteral("INSERT INTO remittance_imports(claim_id,external_reference,"
                           "received_at,total_cents) VALUES(?,?,?,?)"),
            {claim, QStringLiteral("ERA-%1").arg(this->rowsIn("remittance_imports") + 1), utcNow(), cents});
    }
    // A reversal of an accepted claim that the scheme confirmed, after the given payments.
    Id confirmedReversal(const std::vector<std::int64_t>& remitted) {
        const Id claim = acceptedClaim();
        for (const std::int64_t cents : remitted) remit(claim, cents);
        const Id reversal =
            corrections().requestClaimReversal(claim, QStringLiteral("PAY-1"), QStringLiteral("Billed in error"));
        corrections().confirmClaimReversal(reversal, true, QStringLiteral("REV-9"), QStringLiteral("Scheme letter"));
        return reversal;
    }
    QString state(Id claim) {
        return this->store->database.scalar(QStringLiteral("SELECT state FROM claims WHERE id=?"), {claim}).text();
    }
    Rows lines(Id claim) { return this->claims().claimLines(claim); }
};

using CorrectionsTest = ClaimOutcomes<ClaimsTest>;

}  // namespace qb::test
