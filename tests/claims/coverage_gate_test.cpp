/*
 * Checks who may use the coverage store, and how whole numbers are read from text. A clinician is
 * refused by five writes and five reads, and the count of "denied" audit events shows which
 * refusals leave a trace. A receptionist is then held to the assigned practice. The number test
 * stands apart and needs no fixture.
 */
#include "claims/claim_rules.h"
#include "claims/coverage_fixture.h"

#include <gmock/gmock.h>
#include <functional>

using namespace qb;
using qb::test::refusal;

namespace {

const QString kNoAccess = QStringLiteral("Your local account does not have access to this action.");

class CoverageGateTest : public test::CoverageTest {
protected:
    std::int64_t denied() { return auditEvents(QStringLiteral("denied")); }
};

TEST_F(CoverageGateTest, RefusedWritesRollBackTheirDeniedEventWhileReadersKeepIt) {
    // Recorded while the administrator is still signed in, so that decideAuthorisation gets the id
    // of a real authorisation.
    const Id authorisation = addAuthorisation();
    signInAsClinician();

    // Several of these details hold just a service day, yet the answer is about access and not
    // about the missing fields, so access is checked first.
    const std::vector<std::pair<const char*, std::function<void()>>> writes{
        {"addMembership", [&] { coverage().addMembership(practice, otherFile, acme()); }},
        {"recordMembershipCheck",
         [&] { coverage().recordMembershipCheck(practice, file, {.serviceDay = "2024-03-10"}); }},
        {"recordServiceAuthorisation",
         [&] { coverage().recordServiceAuthorisation(practice, file, {.serviceDay = "2024-03-10"}); }},
        {"decideAuthorisation", [&] { coverage().decideAuthorisation(authorisation, "Cancelled", "Letter"); }},
        {"recordBenefitEstimate",
         [&] { coverage().recordBenefitEstimate(practice, file, {.serviceDay = "2024-03-10"}); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        EXPECT_EQ(refusal(write), kNoAccess);
        EXPECT_EQ(denied(), 0);
    }
    const std::vector<std::pair<const char*, std::function<void()>>> readers{
        {"memberships", [&] { coverage().memberships(practice, file); }},
        {"coverageAt", [&] { coverage().coverageAt(practice, file, "2024-03-10"); }},
        {"membershipChecks", [&] { coverage().membershipChecks(practice, file); }},
        {"serviceAuthorisations", [&] { coverage().serviceAuthorisations(practice, file); }},
        {"benefitEstimates", [&] { coverage().benefitEstimates(practice, file); }},
    };
    // The refused writes left the count at 0, so the five refused reads must take it from 1 to 5,
    // one event each.
    std::int64_t expected = 0;
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        EXPECT_EQ(refusal(read), kNoAccess);
        EXPECT_EQ(denied(), ++expected);
    }
}

TEST_F(CoverageGateTest, ReceptionIsHeldToItsOwnPractices) {
    const Id elsewhere = test::addPracticeRow(*store, QStringLiteral("Other practice"));
    signInAs(QStringLiteral("alice"), test::testPassphrase());
    EXPECT_EQ(refusal([&] { coverage().memberships(elsewhere, file); }),
              "This practice is not assigned to your local account.");
    // The same account can read its own practice, where the set-up stored one membership.
    EXPECT_EQ(coverage().memberships(practice, file).size(), 1u);
}

TEST(WholeNumber, ReadsDigitsWithASignAndBlanksAroundThemOnly) {
    EXPECT_EQ(wholeNumber(QStringLiteral(" 12 ")), 12);
    EXPECT_EQ(wholeNumber(QStringLiteral("-1")), -1);
    EXPECT_EQ(wholeNumber(QStringLiteral("0")), 0);
    // Blanks are accepted around the digits but not between them, as in "1 000". The last text has
    // 20 digits, more than a signed 64-bit number can hold, and is refused rather than cut short.
    for (const char* text : {"2.5", "", " ", "1e3", "12a", "1 000", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(refusal([&] { wholeNumber(QString::fromLatin1(text)); }), "Enter a whole number.");
    }
}

}  // namespace
