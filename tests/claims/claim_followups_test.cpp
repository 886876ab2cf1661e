/*
 * Checks who may own a claim follow-up, what a follow-up must contain, how follow-ups are listed
 * and who may assign them. All tests but the one for owners work on a single submitted claim, made
 * in SetUp, and go through the assign helper. Input cases run through the fixture's expectWrite,
 * which takes the table concerned, the write to try and the expected outcome.
 */
#include "claims/claim_followups.h"
#include "claims/claims_fixture.h"
#include "store/permissions.h"

using namespace qb;
using qb::test::kAccepted;
using qb::test::refusal;

namespace {

class ClaimFollowupsTest : public test::ClaimsTest {
protected:
    // The base SetUp has to run first, because claimRow writes into the store and practice it
    // prepares.
    void SetUp() override {
        ClaimsTest::SetUp();
        claim = claimRow(QStringLiteral("Submitted"));
    }
    ClaimFollowups followups() { return ClaimFollowups(*store); }
    QStringList owners() {
        QStringList names;
        for (const Row& r : followups().claimOwners(practice)) names << r.text("username") + "/" + r.text("role");
        return names;
    }
    Id assign(Id owner, const QString& due, const QString& reason = QStringLiteral("Chase the scheme"),
              const QString& evidence = QString()) {
        return followups().recordClaimFollowup(claim, owner, due, reason, evidence);
    }
    Id claim = 0;
};

TEST_F(ClaimFollowupsTest, OwnersAreTheActiveUsersOfThePracticeByNameIgnoringCase) {
    test::addAccount(*store, QStringLiteral("Bob"), role::billing, {practice});
    test::addAccount(*store, QStringLiteral("carol"), role::billing, {test::addPracticeRow(*store, "Other")});
    const Id dave = test::addAccount(*store, QStringLiteral("dave"), role::clinician, {practice});
    store->setLocalUserActive(dave, false);
    // Carol belongs only to another practice and dave has been deactivated, so both are missing.
    // With case respected, "Bob" would sort before "admin".
    EXPECT_EQ(owners(), QStringList({"admin/Administrator", "alice/Reception", "Bob/Billing"}));
}

TEST_F(ClaimFollowupsTest, AFollowUpNeedsAnOwnerADayAndAReason) {
    // One message covers every invalid input, so it does not tell which field was wrong.
    const QString rule =
        QStringLiteral("Choose an active practice claim owner and enter a valid follow-up date and reason.");
    const Id dave = test::addAccount(*store, QStringLiteral("dave"), role::billing, {practice});
    store->setLocalUserActive(dave, false);
    struct Case {
        Id owner;
        QString due, reason, evidence, expected;
    };
    // Reason and evidence may each hold 500 characters but not 501. A reason of spaces counts as
    // empty, while evidence may be left out. The accepted due day in 2020 shows that a past day is
    // allowed; only a missing or impossible one is refused.
    for (const Case& c : std::vector<Case>{{alice, "2024-02-30", "Chase", "", rule},
                                           {alice, "", "Chase", "", rule},
                                           {alice, "2026-03-09", "   ", "", rule},
                                           {alice, "2026-03-09", QString(501, 'r'), "", rule},
                                           {alice, "2026-03-09", "Chase", QString(501, 'e'), rule},
                                           {dave, "2026-03-09", "Chase", "", rule},
                                           {999, "2026-03-09", "Chase", "", rule},
                                           {alice, "2020-01-01", QString(500, 'r'), "", kAccepted},
                                           {alice, "2026-03-09", " Chase ", QString(500, 'e'), kAccepted}})
        expectWrite(
            "claim_followups", [&] { assign(c.owner, c.due, c.reason, c.evidence); }, c.expected);
    EXPECT_EQ(lastEvent().text("action"), "follow-up-scheduled");
    // Owner, day and reason are all valid here, so only the unknown claim can cause the refusal.
    EXPECT_EQ(refusal([&] { followups().recordClaimFollowup(999, alice, "2026-03-09", "Chase", ""); }),
              "Claim was not found.");
}

TEST_F(ClaimFollowupsTest, FollowUpsListTheLatestDueDayFirstThenTheNewest) {
    // The later day is recorded between the two equal ones, so neither insertion order nor its
    // reverse gives the expected list. On equal days the newer follow-up comes first.
    const Id first = assign(alice, QStringLiteral("2026-03-09"));
    const Id later = assign(alice, QStringLiteral("2026-04-01"));
    const Id second = assign(alice, QStringLiteral("2026-03-09"), QStringLiteral("Again"));
    const Rows rows = followups().claimFollowups(claim);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].integer("id"), later);
    EXPECT_EQ(rows[1].integer("id"), second);
    EXPECT_EQ(rows[2].integer("id"), first);
    EXPECT_EQ(rows[0].text("owner"), "alice");
    EXPECT_EQ(rows[0].text("created_by_name"), "admin");
    EXPECT_EQ(rows[0].integer("created_by"), admin);
    // Reading an unknown claim gives no rows, whereas recording on one is refused.
    EXPECT_TRUE(followups().claimFollowups(999).empty());
}

// Alice can be chosen as an owner, as the cases above show, but her Reception role may not assign
// a follow-up, not even to herself.
TEST_F(ClaimFollowupsTest, ReceptionMayNotAssignAndLeavesNoTrace) {
    signInAs(QStringLiteral("alice"), test::testPassphrase());
    expectWrite(
        "claim_followups", [&] { assign(alice, QStringLiteral("2026-03-09")); },
        "Your local account does not have access to this action.");
}

}  // namespace
