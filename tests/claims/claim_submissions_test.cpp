/*
 * Follows a claim from Ready through Submitted to the payer's answer. An attempt is begun under a
 * request key, then resolved under the same key with one decision per claim line, and those
 * decisions set the claim's final state. After an answer, a new attempt needs a correction
 * version. The helpers work on a shared claim that is made before each test, and refusals are
 * compared as whole sentences.
 */
#include "claims/claims_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::kAccepted;
using qb::test::refusal;

namespace {

const QString kChecks = QStringLiteral("Check each payer decision and approved amount.");
const QString kMatch = QStringLiteral("Match every submitted line and provide the payer reference.");

PayerLineDecision approved(std::int64_t cents) {
    return {.decision = QStringLiteral("Approved"), .approvedCents = cents};
}
// The amount stays unset, because a rejected line that carries one, even 0 cents, is refused.
PayerLineDecision rejectedLine() {
    return {.decision = QStringLiteral("Rejected"), .response = QStringLiteral("Not covered")};
}

class ClaimSubmissionsTest : public test::ClaimsTest {
protected:
    void SetUp() override {
        // The base must run first: it adds the catalogue code that both lines of the claim use.
        ClaimsTest::SetUp();
        claim = readyClaim();  // two lines of R 100.00
    }
    QString state(Id of) { return store->database.scalar("SELECT state FROM claims WHERE id=?", {of}).text(); }
    Id begin(const QString& key, std::optional<Id> correction = std::nullopt) {
        return claims().beginClaimSubmission(claim, key, correction);
    }
    // The blanks around the payer reference are deliberate: the outcome test expects PAY-1 back,
    // so it also covers trimming.
    void resolve(const QString& key, const std::vector<PayerLineDecision>& decisions) {
        claims().resolveClaimSubmission(claim, key, QStringLiteral(" PAY-1 "), decisions);
    }
    // A correction version as the correction operation writes it, after the claim's first attempt.
    Id addCorrection(Id of) {
        // MAX(id) picks the claim's latest attempt, so the claim needs at least one before this
        // runs. The version is always 1, which suits a single correction per claim.
        store->database.run(
            "INSERT INTO claim_correction_versions(claim_id,version,previous_submission_id,reason,"
            "created_by,created_at) SELECT claim_id,1,MAX(id),'Recoded','admin','' FROM "
            "claim_submissions WHERE claim_id=?",
            {of});
        return store->database.lastInsertRowId();
    }
    // Whatever id this holds is the one begin and resolve act on; the outcome test points it at a
    // new claim in each pass.
    Id claim = 0;
};

TEST_F(ClaimSubmissionsTest, AKeyNamesOneAttemptAndARepeatWritesNothing) {
    EXPECT_EQ(refusal([&] { begin(QString(121, QLatin1Char('k'))); }), "Enter a submission request reference.");
    EXPECT_EQ(refusal([&] { begin(QStringLiteral("   ")); }), "Enter a submission request reference.");
    // The limit applies after trimming: 122 characters come in, 120 are kept and accepted, while
    // 121 without blanks were refused above.
    const Id attempt = begin(QStringLiteral(" ") + QString(120, QLatin1Char('k')) + QStringLiteral(" "));
    const Row row = *store->database.one("SELECT * FROM claim_submissions WHERE id=?", {attempt});
    EXPECT_EQ(row.text("request_key"), QString(120, QLatin1Char('k')));
    EXPECT_EQ(row.text("state"), "Submitted");
    EXPECT_EQ(row.integer("version"), 1);
    // An attempt counts as transmitted from the moment it is created.
    EXPECT_EQ(row.text("transmitted_at"), row.text("created_at"));
    EXPECT_TRUE(row.isNull("correction_version_id"));
    EXPECT_EQ(state(claim), "Submitted");
    EXPECT_EQ(auditEvents("submitted"), 1);

    // The count is taken after the first call, so that the repeat can be shown to add no audit
    // event.
    const auto events = rowsIn("audit_events");
    // The key comes without its blanks this time and still finds the same attempt.
    EXPECT_EQ(begin(QString(120, QLatin1Char('k'))), attempt);
    EXPECT_EQ(rowsIn("audit_events"), events);
    // A new key does not get round an attempt that is still unanswered, since the payer may
    // already hold it.
    EXPECT_EQ(refusal([&] { begin(QStringLiteral("second")); }),
              "A prior submission may have reached the payer. Reconcile its reference before retrying.");
    const Id other = readyClaim();
    // The other claim is Ready, so the key is the only obstacle: keys are unique across claims,
    // not within one.
    EXPECT_EQ(refusal([&] { claims().beginClaimSubmission(other, QString(120, QLatin1Char('k')), {}); }),
              "Submission key is already used by another claim.");
    // Versions count per claim: this is the second attempt stored, but the first of its claim.
    EXPECT_EQ(store->database
                  .scalar("SELECT version FROM claim_submissions WHERE id=?",
                          {claims().beginClaimSubmission(other, QStringLiteral("first"), {})})
                  .integer(),
              1);
}

TEST_F(ClaimSubmissionsTest, OnlyAReadyClaimOrACorrectedOneIsSubmitted) {
    // An id that names no claim gets the same sentence as a claim in the wrong state.
    EXPECT_EQ(refusal([&] { claims().beginClaimSubmission(999, QStringLiteral("k"), {}); }),
              "Claim is not ready for submission.");
    begin(QStringLiteral("first"));
    resolve(QStringLiteral("first"), {approved(10000), rejectedLine()});
    EXPECT_EQ(state(claim), "PartiallyApproved");
    // The attempt is resolved by now, but an answered claim still cannot be sent again without a
    // correction.
    EXPECT_EQ(refusal([&] { begin(QStringLiteral("again")); }), "Claim is not ready for submission.");
    const Id other = readyClaim();
    // The other claim needs an attempt of its own, because addCorrection links the correction to
    // one.
    claims().beginClaimSubmission(other, QStringLiteral("other"), {});
    EXPECT_EQ(refusal([&] { begin(QStringLiteral("again"), addCorrection(other)); }),
              "Corrected payload version does not belong to this claim.");
    const Id correction = addCorrection(claim);
    // Attempts are numbered in the order first, other, again, so this id is two above the first
    // one. A further submission added in between would break the check at the end.
    const Id attempt = begin(QStringLiteral("again"), correction);
    const Row row = *store->database.one("SELECT * FROM claim_submissions WHERE id=?", {attempt});
    EXPECT_EQ(row.integer("version"), 2);
    EXPECT_EQ(row.integer("correction_version_id"), correction);
    EXPECT_EQ(state(claim), "Submitted");
    // A key of an earlier, resolved attempt still names it, whatever happened since.
    EXPECT_EQ(begin(QStringLiteral("first")), attempt - 2);
}

TEST_F(ClaimSubmissionsTest, TheOutcomeFollowsTheLineDecisions) {
    // Each line is charged 10000 cents. The amount does not affect the outcome: 0 and 9999 cents
    // both count as approved, and a claim is Accepted once no line is rejected.
    const std::vector<std::tuple<const char*, std::vector<PayerLineDecision>, const char*>> cases = {
        {"approved, for 0 cents and below the charge", {approved(0), approved(9999)}, "Accepted"},
        {"one rejected", {approved(10000), rejectedLine()}, "PartiallyApproved"},
        {"all rejected", {rejectedLine(), rejectedLine()}, "Rejected"},
    };
    // The case name doubles as the submission key, so names must differ from each other.
    for (const auto& [name, decisions, outcome] : cases) {
        SCOPED_TRACE(name);
        // An answered claim cannot take a second attempt, so each case needs a new one.
        claim = readyClaim();
        begin(QString::fromLatin1(name));
        resolve(QString::fromLatin1(name), decisions);
        EXPECT_EQ(state(claim), outcome);
        EXPECT_EQ(store->database.scalar("SELECT external_reference FROM claims WHERE id=?", {claim}).text(), "PAY-1");
        const Rows lines = claims().claimLines(claim);
        EXPECT_EQ(lines[1].text("decision"), decisions[1].decision);
        // For a rejected line both sides are empty: the stored amount must be NULL, not 0.
        EXPECT_EQ(lines[1].optInteger("approved_cents"), decisions[1].approvedCents);
        EXPECT_EQ(lines[1].text("response"), decisions[1].response);
    }
    // The claim is now that of the last case, the one with all lines rejected.
    const Row attempt = *store->database.one("SELECT * FROM claim_submissions WHERE claim_id=?", {claim});
    EXPECT_EQ(attempt.text("state"), "Resolved");
    EXPECT_EQ(attempt.text("payer_reference"), "PAY-1");
    EXPECT_EQ(attempt.text("resolved_at"), "2026-03-02T07:00:00.000Z");
    EXPECT_EQ(count("SELECT COUNT(*) FROM claim_submission_responses WHERE submission_id=?", {attempt.integer("id")}),
              2);
    // One event per answered claim, not per line: three claims with six lines give 3.
    EXPECT_EQ(auditEvents("payer-response-recorded"), 3);

    // Resolved once: another answer changes nothing and raises nothing.
    const auto responses = rowsIn("claim_submission_responses");
    // One decision for two lines would be refused on an open attempt. Here it passes silently, so
    // the resolved state is noticed before the lines are matched.
    resolve(QString::fromLatin1("all rejected"), {approved(1)});
    EXPECT_EQ(rowsIn("claim_submission_responses"), responses);
    EXPECT_EQ(state(claim), "Rejected");
}

TEST_F(ClaimSubmissionsTest, AResponseIsRecordedWholeOrNotAtAll) {
    // This one attempt serves all cases below. Each refusal must leave it open, or the next case
    // would meet a resolved attempt and raise nothing.
    begin(QStringLiteral("k"));
    // The key K does not find k, so keys are case-sensitive, and so is the decision word: approved
    // is refused where Approved is valid. An amount of 10001 is one cent over the line's charge.
    // Where the second line is the faulty one, the first is valid, so a partial write would show.
    const std::vector<std::tuple<const char*, QString, std::vector<PayerLineDecision>, QString>> cases = {
        {"unknown key", QStringLiteral("K"), {approved(1), approved(1)}, "Submission reference was not found."},
        {"one line short", QStringLiteral("k"), {approved(1)}, kMatch},
        {"over the charge", QStringLiteral("k"), {approved(1), approved(10001)}, kChecks},
        {"negative", QStringLiteral("k"), {approved(-1), approved(1)}, kChecks},
        {"approved without amount",
         QStringLiteral("k"),
         {approved(1), {.decision = QStringLiteral("Approved")}},
         kChecks},
        {"rejected with amount",
         QStringLiteral("k"),
         {approved(1), {.decision = "Rejected", .approvedCents = 0}},
         kChecks},
        {"other decision",
         QStringLiteral("k"),
         {approved(1), {.decision = QStringLiteral("approved"), .approvedCents = 1}},
         kChecks},
        {"long response",
         QStringLiteral("k"),
         {approved(1), {.decision = "Rejected", .response = QString(501, QLatin1Char('r'))}},
         kChecks},
    };
    for (const auto& [name, key, decisions, sentence] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(refusal([&] { claims().resolveClaimSubmission(claim, key, QStringLiteral("PAY-1"), decisions); }),
                  sentence);
        EXPECT_EQ(rowsIn("claim_submission_responses"), 0);
        EXPECT_EQ(claims().claimLines(claim)[0].text("decision"), "Pending");
    }
    // The decisions are valid here; a blank payer reference alone brings the same sentence as a
    // wrong number of lines.
    EXPECT_EQ(refusal([&] { claims().resolveClaimSubmission(claim, "k", " ", {approved(1), approved(1)}); }), kMatch);
    // A response of 500 characters is the longest accepted, 501 having been refused above. It also
    // proves that the attempt is still open.
    EXPECT_EQ(refusal([&] {
                  resolve(QStringLiteral("k"),
                          {approved(1), {.decision = "Rejected", .response = QString(500, QLatin1Char('r'))}});
              }),
              kAccepted);
}

TEST_F(ClaimSubmissionsTest, ACorrectionKeepsEveryApprovedLineAsItWas) {
    begin(QStringLiteral("first"));
    resolve(QStringLiteral("first"), {approved(8000), rejectedLine()});
    begin(QStringLiteral("second"), addCorrection(claim));
    // Neither a lower amount nor a rejection may replace the earlier approval, even though the
    // second line's decision is valid.
    for (const auto& changed : {approved(7000), rejectedLine()})
        EXPECT_EQ(refusal([&] {
                      resolve(QStringLiteral("second"), {changed, approved(10000)});
                  }),
                  "Previously approved claim lines must remain unchanged in a correction.");
    // Both refusals leave the second attempt open, so it can still be answered.
    EXPECT_EQ(state(claim), "Submitted");
    resolve(QStringLiteral("second"), {approved(8000), approved(10000)});
    EXPECT_EQ(state(claim), "Accepted");
}

TEST_F(ClaimSubmissionsTest, BothNeedClaimsForTheClaimsPractice) {
    signInAsClinician();
    const QString denied = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { begin(QStringLiteral("k")); }), denied);
    // No attempt has this key and the decisions are empty, yet the access sentence comes back:
    // permission is checked before either.
    EXPECT_EQ(refusal([&] { resolve(QStringLiteral("k"), {}); }), denied);
    EXPECT_EQ(rowsIn("claim_submissions"), 0);
}

}  // namespace
