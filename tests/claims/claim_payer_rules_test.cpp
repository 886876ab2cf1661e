/*
 * Adds payer rules through the claims store and checks what is stored, refused and listed. Nearly
 * every case starts from the fixture's standard rule, changes a field or two and expects either
 * acceptance or one exact refusal sentence. Rules added earlier in a test stay in place, so the
 * order of the steps decides which periods can collide.
 */
#include "claims/claims_fixture.h"

#include <gmock/gmock.h>

#include <functional>

using namespace qb;
using qb::test::kAccepted;
using qb::test::refusal;

namespace {

// All field problems share this sentence, so a failure does not show which field was at fault; the
// case name has to tell.
const QString kFields =
    QStringLiteral("Enter a payer, code, effective dates, at least one requirement, source, reference and evidence.");
const QString kOverlap = QStringLiteral("This payer rule overlaps an existing effective period.");

using Change = std::function<void(ClaimPayerRuleDetails&)>;

class PayerRulesTest : public test::ClaimsTest {
protected:
    // Each change of the standard rule is refused with the sentence and writes nothing.
    void expectRefused(const std::vector<std::pair<const char*, Change>>& cases, const QString& sentence) {
        // Each case builds its own copy of the standard rule, so a change never carries over into
        // the next case.
        for (const auto& [name, change] : cases) {
            auto d = rule(practice);
            change(d);
            SCOPED_TRACE(name);
            expectWrite(
                "claim_payer_rules", [&] { claims().addClaimPayerRule(d); }, sentence);
        }
    }
};

TEST_F(PayerRulesTest, StoresTrimmedTextsWithWhoRecordedThem) {
    auto d = rule(practice);
    d.scheme = QStringLiteral("  Acme Health ");
    d.authorisation = true;
    expectWrite(
        "claim_payer_rules", [&] { claims().addClaimPayerRule(d); }, kAccepted);
    const Row row = *store->database.one("SELECT * FROM claim_payer_rules");
    EXPECT_EQ(row.text("scheme"), "Acme Health");
    // The standard rule names no end date, and an open end is stored as NULL.
    EXPECT_TRUE(row.isNull("valid_to"));
    // The referral requirement comes from the standard rule, the authorisation requirement from
    // the change above.
    EXPECT_EQ(row.integer("require_referral"), 1);
    EXPECT_EQ(row.integer("require_authorisation"), 1);
    EXPECT_EQ(row.text("recorded_by"), "admin");
    // An exact instant can be compared here only while the test clock stands still.
    EXPECT_EQ(row.text("recorded_at"), "2026-03-02T07:00:00.000Z");
    EXPECT_EQ(auditEvents("configured"), 1);
}

TEST_F(PayerRulesTest, RefusesEveryFieldProblemWithOneSentence) {
    // The referral is the standard rule's sole requirement, so clearing it leaves none. The end
    // 2023-12-31 lies one day before the start 2024-01-01. Unlike the scheme text above, a start
    // date with a blank around it is refused, not trimmed.
    expectRefused(
        {
            {"no requirement", [](auto& d) { d.referral = false; }},
            {"end before start", [](auto& d) { d.validTo = QStringLiteral("2023-12-31"); }},
            {"no such day", [](auto& d) { d.validFrom = QStringLiteral("2025-02-30"); }},
            {"blank around the start", [](auto& d) { d.validFrom = QStringLiteral(" 2024-01-01"); }},
            {"blank plan", [](auto& d) { d.plan = QStringLiteral("  "); }},
            {"long code", [](auto& d) { d.code = QString(81, QLatin1Char('9')); }},
            {"long evidence", [](auto& d) { d.evidence = QString(1001, QLatin1Char('e')); }},
        },
        kFields);
}

TEST_F(PayerRulesTest, EffectivePeriodsOfOnePlanAndCodeNeverOverlap) {
    addRule(true, false, QStringLiteral("2024-01-01"), QStringLiteral("2024-06-30"));
    // Both ends of a period belong to it: a rule starting on 2024-06-30 shares that one day with
    // the stored rule.
    expectRefused(
        {
            {"starts on the last day", [](auto& d) { d.validFrom = QStringLiteral("2024-06-30"); }},
            {"plan in other case",
             [](auto& d) {
                 // GOLD meets the stored Gold, so plans are compared without regard to case.
                 d.plan = QStringLiteral("GOLD");
                 d.validFrom = QStringLiteral("2024-03-01");
             }},
            {"ends on the first day",
             [](auto& d) {
                 // This period runs into the stored one on a single day, 2024-01-01.
                 d.validFrom = QStringLiteral("2023-01-01");
                 d.validTo = QStringLiteral("2024-01-01");
             }},
        },
        kOverlap);
    // The day after the stored end is the first free one.
    auto dayAfter = rule(practice);
    dayAfter.validFrom = QStringLiteral("2024-07-01");
    expectWrite(
        "claim_payer_rules", [&] { claims().addClaimPayerRule(dayAfter); }, kAccepted);
    // The open-ended rule from 2024-07-01 blocks every later start for the code, but not other codes or plans.
    auto later = rule(practice);
    later.validFrom = QStringLiteral("2030-01-01");
    expectWrite(
        "claim_payer_rules", [&] { claims().addClaimPayerRule(later); }, kOverlap);
    // The start stays at 2030-01-01, so the code alone makes the difference.
    later.code = QStringLiteral("0191");
    expectWrite(
        "claim_payer_rules", [&] { claims().addClaimPayerRule(later); }, kAccepted);
    // The code returns to the blocked 0190, which leaves the plan as the one thing that sets this
    // rule apart from the open-ended one.
    later.plan = QStringLiteral("Silver");
    later.code = QStringLiteral("0190");
    expectWrite(
        "claim_payer_rules", [&] { claims().addClaimPayerRule(later); }, kAccepted);
}

TEST_F(PayerRulesTest, ListsByPlanAndCodeNewestStartFirstAndNeedsClaims) {
    // The older period is added first, so plain insertion order would fail the comparison below.
    const Id first = addRule(true, false, QStringLiteral("2024-01-01"), QStringLiteral("2024-06-30"));
    const Id second = addRule(false, true, QStringLiteral("2024-07-01"));
    std::vector<Id> ids;
    for (const Row& row : claims().claimPayerRules(practice)) ids.push_back(row.integer("id"));
    EXPECT_EQ(ids, (std::vector<Id>{second, first}));

    signInAs(QStringLiteral("alice"), test::testPassphrase());
    const QString denied = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { claims().claimPayerRules(practice); }), denied);
    auto d = rule(practice);
    // This start would also overlap the open-ended second rule, yet the access sentence is
    // expected: permission is judged before overlap.
    d.validFrom = QStringLiteral("2026-01-01");
    expectWrite(
        "claim_payer_rules", [&] { claims().addClaimPayerRule(d); }, denied);
}

}  // namespace
