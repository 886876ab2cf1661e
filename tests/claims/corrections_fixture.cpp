/*
 * Brings claims to the stages where corrections and reversals begin: answered by the payer, paid,
 * or reversed with confirmation. Submissions and reversals go through their stores, while
 * remittances are inserted directly.
 */
#include "claims/corrections_fixture.h"

namespace qb::test {

PayerLineDecision CorrectionsTest::approved(std::int64_t cents) {
    return {.decision = QStringLiteral("Approved"), .approvedCents = cents};
}

PayerLineDecision CorrectionsTest::rejected() {
    return {.decision = QStringLiteral("Rejected"), .response = QStringLiteral("Code not covered")};
}

// Pass one decision for each of the claim's two lines; they determine the state it ends in.
Id CorrectionsTest::answeredClaim(const std::vector<PayerLineDecision>& decisions) {
    const Id claim = readyClaim();
    // Keys may not repeat across claims, so the claim's id is part of it.
    const QString key = QStringLiteral("first-%1").arg(claim);
    claims().beginClaimSubmission(claim, key, {});
    claims().resolveClaimSubmission(claim, key, QStringLiteral("PAY-1"), decisions);
    return claim;
}

void CorrectionsTest::remit(Id claim, std::int64_t cents) {
    // The reference counts the imports already stored, so the first is ERA-1 and the next ERA-2.
    store->database.run(QStringLiteral("INSERT INTO remittance_imports(claim_id,external_reference,received_at,"
                                       "total_cents) VALUES(?,?,?,?)"),
                        {claim, QStringLiteral("ERA-%1").arg(rowsIn("remittance_imports") + 1), utcNow(), cents});
}

Id CorrectionsTest::confirmedReversal(const std::vector<std::int64_t>& remitted) {
    const Id claim = acceptedClaim();
    // Payments are recorded before the reversal is requested; an empty list means nothing was
    // paid.
    for (const std::int64_t cents : remitted) remit(claim, cents);
    const Id reversal =
        corrections().requestClaimReversal(claim, QStringLiteral("PAY-1"), QStringLiteral("Billed in error"));
    corrections().confirmClaimReversal(reversal, true, QStringLiteral("REV-9"), QStringLiteral("Scheme letter"));
    return reversal;
}

QString CorrectionsTest::state(Id claim) {
    return store->database.scalar(QStringLiteral("SELECT state FROM claims WHERE id=?"), {claim}).text();
}

}  // namespace qb::test
