#pragma once

#include "store/store.h"

#include <QLatin1String>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace qb {

// The claim states and every write of `claims.state`:
//   (none)                           createClaim                          -> Ready
//   Ready                            beginClaimSubmission                 -> Submitted
//   Rejected, PartiallyApproved      beginClaimSubmission with a correction -> Submitted
//   an open attempt (Submitted)      resolveClaimSubmission               -> Accepted, PartiallyApproved or Rejected
//   Accepted, PartiallyApproved      confirmClaimReversal                 -> Reversed
// Unknown is accepted by the database and read like Submitted, but nothing sets it. Claims are never deleted.
namespace claim_state {
inline constexpr QLatin1String ready{"Ready"};
inline constexpr QLatin1String unknown{"Unknown"};
inline constexpr QLatin1String submitted{"Submitted"};
inline constexpr QLatin1String accepted{"Accepted"};
inline constexpr QLatin1String partiallyApproved{"PartiallyApproved"};
inline constexpr QLatin1String rejected{"Rejected"};
inline constexpr QLatin1String reversed{"Reversed"};
}  // namespace claim_state

// The claim queue's filters beside the states themselves: "Awaiting response" takes Unknown and Submitted claims,
// "Returned lines" the claims ever returned for correction, whatever their state now.
namespace claim_queue {
inline constexpr QLatin1String awaiting{"Awaiting response"};
inline constexpr QLatin1String returned{"Returned lines"};
}  // namespace claim_queue

// One medical code for one invoice line, typed as SYSTEM:CODE.
struct LineCode {
    QString system{};
    QString code{};
};

// One problem claim validation found; line is the 1-based position of the code, none for the whole claim.
struct ClaimDataIssue {
    QString field{};
    QString message{};
    std::optional<int> line{};
    bool operator==(const ClaimDataIssue&) const = default;
};

// The payer's decision on one claim line: "Approved" with an amount, or "Rejected" without one.
struct PayerLineDecision {
    QString decision{};
    std::optional<std::int64_t> approvedCents{};
    QString response{};
};

// A scheme's published rule that claims of a plan for a code need a referral, an authorisation, or both.
struct ClaimPayerRuleDetails {
    Id practice = 0;
    QString scheme{};
    QString plan{};
    QString system{};
    QString code{};
    QString validFrom{};
    std::optional<QString> validTo{};  // none: no end
    bool referral = false;
    bool authorisation = false;
    QString source{};
    QString reference{};
    QString evidence{};
};

// Medical-scheme claims of issued invoices: payer rules, validation, creation, submission attempts and
// payer responses.
class ClaimsStore {
public:
    explicit ClaimsStore(Store& store) : _store(store) {}

    // --- payer rules ---
    Id addClaimPayerRule(const ClaimPayerRuleDetails& rule);
    // By scheme, plan, system, code, then the newest start first.
    Rows claimPayerRules(Id practice);

    // --- validation and creation ---
    // Every problem in check order; opens no transaction of its own.
    std::vector<ClaimDataIssue> validateClaim(Id invoice, const std::vector<LineCode>& codes);
    // The new claim, or the invoice's existing one with nothing written.
    Id createClaim(Id invoice, const std::vector<LineCode>& codes);
    // With the patient's name, invoice_number and invoice_prefix; newest first.
    Rows claims(Id practice);
    // The claims a queue filter (none: every claim; a state; or a claim_queue key) matches, in the order of
    // claims(practice), from the offset on, at most limit of them.
    Rows claimQueue(Id practice, const std::optional<QString>& filter, int offset, int limit);
    // How many of the practice's claims each queue filter matches: by state, by claim_queue key, and all of them
    // under the empty key.
    std::map<QString, std::int64_t> claimQueueCounts(Id practice);
    // That claim of the practice as claims(practice) reads it, while the filter matches it.
    std::optional<Row> queuedClaim(Id practice, Id claim, const std::optional<QString>& filter);
    // By id; empty for a claim that does not exist.
    Rows claimLines(Id claim);

    // --- submission and payer response ---
    // The new attempt, or the one already recorded under the key.
    Id beginClaimSubmission(Id claim, const QString& requestKey, std::optional<Id> correctionVersion);
    // Decisions in claim-line order; a resolved attempt is left as it is.
    void resolveClaimSubmission(Id claim, const QString& requestKey, const QString& payerReference,
                                const std::vector<PayerLineDecision>& decisions);

private:
    // The claim's practice, requiring "claims" for it; none when the claim does not exist.
    std::optional<Id> _claimPractice(Id claim);

    Store& _store;
};

}  // namespace qb
