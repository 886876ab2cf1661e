/*
 * Checks how an issued invoice is turned into a claim, what is copied onto it, and when creation
 * is refused. Each test builds an invoice through the shared fixture, calls createClaim with one
 * code per invoice line, then reads the stored rows back with plain SQL or through the claim
 * listings. Refusal tests take a count of the affected tables first and compare it afterwards, so
 * a claim either lands whole or leaves those counts as they were. The later tests add service
 * authorisations and follow how claim lines use up their units.
 */
#include "claims/claims_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::refusal;

namespace {

class ClaimCreationTest : public test::ClaimsTest {
protected:
    // Claims, claim lines, reservations and audit events, so a refusal can show it left nothing.
    std::vector<std::int64_t> written() {
        // The order is fixed, so two snapshots compare table by table. Invoices are not counted,
        // which lets a test add one inside the refused call without upsetting the comparison.
        return {rowsIn("claims"), rowsIn("claim_lines"), rowsIn("authorisation_reservations"), rowsIn("audit_events")};
    }
    const std::vector<LineCode> both{tariff(), tariff()};
};

TEST_F(ClaimCreationTest, AnIssuedInvoiceBecomesAReadyClaimWithItsSnapshots) {
    const Id invoice = addInvoice({{3, 250}, {1, 10000}});
    // The system name is given with spaces around it and is expected back as "TARIFF", so codes
    // are trimmed before they are stored.
    const Id claim = claims().createClaim(invoice, {{QStringLiteral(" TARIFF "), QStringLiteral("0190")}, tariff()});
    const Row row = *store->database.one("SELECT * FROM claims WHERE id=?", {claim});
    EXPECT_EQ(row.text("state"), "Ready");
    EXPECT_EQ(row.text("scheme"), "Acme Health");
    EXPECT_EQ(row.text("plan"), "Gold");
    EXPECT_EQ(row.text("member_number"), "00123");
    EXPECT_EQ(row.text("dependant_code"), "01");
    EXPECT_EQ(row.text("service_day"), "2024-03-10");
    // 10 March plus 30 days: 21 days reach 31 March and the other 9 reach 9 April.
    EXPECT_EQ(row.text("deadline"), "2024-04-09");
    EXPECT_EQ(row.text("practitioner_registration"), "MP0123");
    // The timestamp comes from the test clock and is stored in UTC, so it can be compared exactly.
    EXPECT_EQ(row.text("created_at"), "2026-03-02T07:00:00.000Z");
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_events WHERE action='created' AND entity='claim' AND entity_id=?",
                    {QString::number(claim)}),
              1);

    const Rows lines = claims().claimLines(claim);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text("system"), "TARIFF");
    // 3 units at 250 cents make 750.
    EXPECT_EQ(lines[0].integer("charged_cents"), 750);
    EXPECT_EQ(lines[0].text("decision"), "Pending");
    // Null means the payer has not answered yet, which is different from an approval of zero.
    EXPECT_TRUE(lines[0].isNull("approved_cents"));
    EXPECT_EQ(lines[1].integer("charged_cents"), 10000);

    const Rows listed = claims().claims(practice);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].text("name"), "Someone");
    EXPECT_EQ(listed[0].integer("invoice_number"), row.integer("encounter_id"));
    // An unknown claim id gives an empty list, not a refusal.
    EXPECT_TRUE(claims().claimLines(claim + 1).empty());
}

TEST_F(ClaimCreationTest, TheDeadlineIsThirtyCalendarDaysAfterTheServiceDay) {
    // Cover is made open-ended because the days below run to 2025-12-15, while the fixture's cover
    // no longer holds on 2025-06-01, as the validation test shows. With the end date left in
    // place, coverage would refuse the claim before any deadline could be checked.
    store->database.run("UPDATE memberships SET valid_to=NULL");
    // The cases cross a leap February (30 January 2024 to the 29th), a short one (31 January 2025
    // is 28 days from 28 February, so two more give 2 March) and a year end. Adding one calendar
    // month would give other dates.
    for (const auto& [day, deadline] : {std::pair{"2024-01-30", "2024-02-29"}, std::pair{"2025-01-31", "2025-03-02"},
                                        std::pair{"2025-12-15", "2026-01-14"}}) {
        const Id claim = claims().createClaim(
            addInvoice({{1, 100}}, true, QStringLiteral("MP0123"), QString::fromLatin1(day)), {tariff()});
        EXPECT_EQ(store->database.scalar("SELECT deadline FROM claims WHERE id=?", {claim}).text(), deadline);
    }
}

TEST_F(ClaimCreationTest, OnlyAnIssuedInvoiceIsClaimedAndOnlyOnce) {
    const Id invoice = twoLineInvoice();
    const Id claim = claims().createClaim(invoice, both);
    auto before = written();
    // A second call returns the existing claim's id and writes nothing. The empty code list is
    // accepted here, so the existing claim is found before the codes are checked.
    EXPECT_EQ(claims().createClaim(invoice, {}), claim);
    EXPECT_EQ(written(), before);

    signInAs(QStringLiteral("alice"), test::testPassphrase());
    // The snapshot is taken again after signing in, so that whatever the sign-in records is not
    // counted against the refusals.
    before = written();
    // Alice lacks the right to create claims, yet an unissued or unknown invoice still gets the
    // invoice message: that check runs before the permission check. The permission check in turn
    // runs before an existing claim's id is returned, as the third call shows.
    EXPECT_EQ(refusal([&] {
                  claims().createClaim(addInvoice({{1, 100}}, false), {tariff()});
              }),
              "Issue an invoice before creating a claim.");
    EXPECT_EQ(refusal([&] { claims().createClaim(999, {}); }), "Issue an invoice before creating a claim.");
    EXPECT_EQ(refusal([&] { claims().createClaim(invoice, {}); }),
              "Your local account does not have access to this action.");
    // This invoice is issued, unclaimed and fully coded, so only the missing permission can stop
    // it.
    const Id unclaimed = twoLineInvoice();
    before = written();
    EXPECT_EQ(refusal([&] { claims().createClaim(unclaimed, both); }),
              "Your local account does not have access to this action.");
    EXPECT_EQ(written(), before);  // the denied events roll back with the refusals
}

TEST_F(ClaimCreationTest, ValidationIssuesRefuseAsOneSentence) {
    // Two faults are set up at once: a service day outside the cover and, below, an empty code for
    // the second line. Validation must gather both instead of stopping at the first, and number
    // the lines from 1.
    const Id uncovered = addInvoice({{1, 100}, {1, 100}}, true, QStringLiteral("MP0123"), QStringLiteral("2025-06-01"));
    const auto before = written();
    EXPECT_EQ(refusal([&] {
                  claims().createClaim(uncovered, {tariff(), {}});
              }),
              "coverage: No verified scheme cover is valid on the service date. code line 2: Enter both code system "
              "and code.");
    EXPECT_EQ(written(), before);
}

TEST_F(ClaimCreationTest, LinesReserveTheFirstMatchingAuthorisationWithRoom) {
    const Id authorisation = addAuthorisation();  // 3 units, R 500.00
    // Three units for 750 cents use up all the units but little of the money, so it is the unit
    // limit that stops the next claim.
    const Id claim = claims().createClaim(addInvoice({{3, 250}}), {tariff()});
    const Row reserved = *store->database.one("SELECT * FROM authorisation_reservations");
    EXPECT_EQ(reserved.integer("authorisation_id"), authorisation);
    // The reservation hangs on the claim line, not on the claim, so each line can draw on its own
    // authorisation.
    EXPECT_EQ(reserved.integer("claim_line_id"), claims().claimLines(claim)[0].integer("id"));
    EXPECT_EQ(reserved.integer("units"), 3);
    EXPECT_EQ(reserved.integer("amount_cents"), 750);
    EXPECT_EQ(reserved.text("state"), "Reserved");

    // Spent: the next claim of the code is refused whole.
    const auto before = written();
    EXPECT_EQ(refusal([&] {
                  claims().createClaim(addInvoice({{1, 100}}), {tariff()});
              }),
              "Authorisation limits are exhausted for TARIFF/0190 on 2024-03-10.");
    EXPECT_EQ(written(), before);
}

TEST_F(ClaimCreationTest, EarlierLinesOfTheClaimCountAgainstTheRoom) {
    addAuthorisation();
    const auto before = written();
    EXPECT_EQ(refusal([&] {
                  // Each line's 2 units would fit the 3 approved, but together they need 4. The
                  // second line must therefore see what the first has just reserved, and its
                  // refusal must undo that reservation along with the claim.
                  claims().createClaim(addInvoice({{2, 100}, {2, 100}}), both);
              }),
              "Authorisation limits are exhausted for TARIFF/0190 on 2024-03-10.");
    EXPECT_EQ(written(), before);
}

TEST_F(ClaimCreationTest, AnAuthorisationIsReservedWhateverItsLetterCaseButNotForAnotherProvider) {
    // The other provider's authorisation is recorded first, so a match that ignored the provider
    // would pick it and the id check below would fail.
    auto elsewhere = approval();
    elsewhere.providerRegistration = QStringLiteral("MP9999");
    coverage().recordServiceAuthorisation(practice, file, elsewhere);
    auto folded = approval();
    // Lower case here against "TARIFF" on the claim line: the two must still match.
    folded.system = QStringLiteral("tariff");
    folded.approvedUnits = 1;
    const Id authorisation = coverage().recordServiceAuthorisation(practice, file, folded);
    addRule(false, true);
    claims().createClaim(addInvoice({{1, 100}}), {tariff()});
    const Row reserved = *store->database.one("SELECT * FROM authorisation_reservations");
    EXPECT_EQ(reserved.integer("authorisation_id"), authorisation);
    EXPECT_EQ(rowsIn("authorisation_reservations"), 1);

    // Its one unit is spent, so the payer rule no longer passes a second claim of the code.
    const auto before = written();
    EXPECT_EQ(refusal([&] {
                  claims().createClaim(addInvoice({{1, 100}}), {tariff()});
              }),
              "authorisation line 1: Payer requires a valid, matching service authorisation for TARIFF:0190.");
    EXPECT_EQ(written(), before);
}

}  // namespace
