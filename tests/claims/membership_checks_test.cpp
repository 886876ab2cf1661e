/*
 * Checks how details returned by a scheme are compared with a patient's stored membership. A check
 * finds the cover in force on the service day, compares it with the answer and records "Matched"
 * or "Mismatch"; both are results, not refusals. A check with missing or overlong fields, or on a
 * day without cover, is refused and writes nothing. The last test covers the choice between two
 * memberships and the order of the list.
 */
#include "claims/coverage_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::refusal;

namespace {

const QString kIncomplete = QStringLiteral(
    "Enter the service date, returned scheme/member details, source, reference and evidence for a manual membership "
    "check.");

class MembershipChecksTest : public test::CoverageTest {
protected:
    // The four arguments are what the scheme answered. The service day lies in the middle of the
    // stored 2024 membership, and the remaining fields are complete, so a check built from this is
    // accepted.
    static MembershipCheckDetails returned(const char* scheme, const char* plan, const char* member,
                                           const char* dependant) {
        return {.serviceDay = QStringLiteral("2024-05-15"),
                .scheme = scheme,
                .plan = plan,
                .memberNumber = member,
                .dependantCode = dependant,
                .source = QStringLiteral("Scheme call centre"),
                .reference = QStringLiteral("CALL-77"),
                .evidence = QStringLiteral("Agent confirmed active cover")};
    }
    QString check(const MembershipCheckDetails& d, Id onFile = file) {
        return coverage().recordMembershipCheck(practice, onFile, d);
    }
};

TEST_F(MembershipChecksTest, NamesCompareWithoutCaseNumbersAndCodesExactly) {
    // File 2 gets a member number with letters, since "00123" could not show whether case matters.
    MembershipDetails letters = acme();
    letters.memberNumber = QStringLiteral("AB12");
    coverage().addMembership(practice, otherFile, letters);
    // Blanks around the answer are ignored, and so is case in the scheme and plan. Member number
    // and dependant code must agree character by character: "123" is not "00123", "1" is not "01"
    // and "ab12" is not "AB12".
    const struct {
        MembershipCheckDetails details;
        Id onFile;
        const char* expected;
    } cases[] = {
        {returned(" acme health ", "GOLD", " 00123 ", "01 "), file, "Matched"},
        {returned("Acme Health", "Gold", "123", "01"), file, "Mismatch"},
        {returned("Acme Health", "Gold", "00123", "1"), file, "Mismatch"},
        {returned("Acme Health", "Silver", "00123", "01"), file, "Mismatch"},
        {returned("Acme Health", "Gold", "ab12", "01"), otherFile, "Mismatch"},
        {returned("Acme Health", "Gold", "AB12", "01"), otherFile, "Matched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.details.memberNumber.toStdString());
        EXPECT_EQ(check(c.details, c.onFile), c.expected);
        const Row event = lastEvent();
        EXPECT_EQ(event.text("action"),
                  QString(c.expected) == "Matched" ? "membership-matched" : "membership-mismatch");
        EXPECT_EQ(event.text("entity"), "membership-check");
    }
    const Row first = *store->database.one("SELECT * FROM membership_checks ORDER BY id LIMIT 1");
    // Check ids start at 1 and no row is removed, so the id of the sixth check equals the number
    // of rows.
    EXPECT_EQ(lastEvent().integer("entity_id"), rowsIn("membership_checks"));
    EXPECT_EQ(first.integer("membership_id"), stored);
    // The answer is stored trimmed but in the case in which it was given, even though it matched
    // "Acme Health".
    EXPECT_EQ(first.text("response_scheme"), "acme health");
    EXPECT_EQ(first.text("response_member_number"), "00123");
    EXPECT_EQ(first.text("response_dependant_code"), "01");
    EXPECT_EQ(first.text("checked_by"), "admin");
    // The time comes from the fixture's clock and is independent of the service day, which is in
    // 2024.
    EXPECT_EQ(first.text("checked_at"), "2026-03-02T07:00:00.000Z");
    EXPECT_EQ(rowsIn("membership_checks"), 6);
}

TEST_F(MembershipChecksTest, RefusalsWriteNothing) {
    const auto with = [](auto change) {
        MembershipCheckDetails d = returned("Acme Health", "Gold", "00123", "01");
        change(d);
        return d;
    };
    // The first case falls one day after the membership ends and gets the same sentence as an
    // incomplete form. The lengths test both sides of the limit on evidence: 1000 characters pass
    // and 1001 do not.
    const struct {
        const char* name;
        MembershipCheckDetails details;
        QString expected;
    } cases[] = {
        {"no cover on the day", with([](auto& d) { d.serviceDay = "2025-01-01"; }), kIncomplete},
        {"empty day", with([](auto& d) { d.serviceDay = ""; }), kIncomplete},
        {"day with a trailing blank", with([](auto& d) { d.serviceDay = "2024-05-15 "; }), kIncomplete},
        {"evidence of 1001", with([](auto& d) { d.evidence = QString(1001, 'e'); }), kIncomplete},
        {"evidence of blanks", with([](auto& d) { d.evidence = "   "; }), kIncomplete},
        {"empty reference", with([](auto& d) { d.reference = ""; }), kIncomplete},
        {"dependant of 17", with([](auto& d) { d.dependantCode = QString(17, '1'); }), kIncomplete},
        {"evidence of 1000", with([](auto& d) { d.evidence = QString(1000, 'e'); }), "(accepted)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The status that check() returns is dropped here; what counts is whether it raised a
        // refusal and what it wrote.
        expectWrite(
            "membership_checks", [&] { check(c.details); }, c.expected);
    }
}

TEST_F(MembershipChecksTest, ComparesWithTheCoverInForceAndListsNewestDayFirst) {
    // The dates overlap those of the stored membership, which is allowed because the dependant
    // code differs. From 2024-05-01 the file therefore has two memberships in force.
    MembershipDetails dependant = acme();
    dependant.dependantCode = QStringLiteral("02");
    dependant.validFrom = QStringLiteral("2024-05-01");
    const Id later = coverage().addMembership(practice, file, dependant);

    // On 2024-05-15 the membership with the later start, dependant 02, is the one compared, so an
    // answer of 01 is a mismatch. On 2024-04-30 it has not begun, and the same answer matches the
    // stored one.
    EXPECT_EQ(check(returned("Acme Health", "Gold", "00123", "01")), "Mismatch");
    MembershipCheckDetails earlier = returned("Acme Health", "Gold", "00123", "01");
    earlier.serviceDay = QStringLiteral("2024-04-30");
    EXPECT_EQ(check(earlier), "Matched");
    EXPECT_EQ(check(returned("Acme Health", "Gold", "00123", "02")), "Matched");

    const Rows rows = coverage().membershipChecks(practice, file);
    ASSERT_EQ(rows.size(), 3u);
    // Within one service day the check recorded last comes first: the match for 02 precedes the
    // mismatch made before it.
    EXPECT_EQ(rows[0].text("service_day"), "2024-05-15");
    EXPECT_EQ(rows[0].text("status"), "Matched");
    EXPECT_EQ(rows[1].text("status"), "Mismatch");
    EXPECT_EQ(rows[1].integer("membership_id"), later);
    // This is the code of the membership compared, not the "01" that the scheme returned.
    EXPECT_EQ(rows[1].text("dependant_code"), "02");
    EXPECT_EQ(rows[2].integer("membership_id"), stored);
    EXPECT_EQ(rows[2].text("scheme"), "Acme Health");
    EXPECT_EQ(rows[2].text("member_number"), "00123");
}

}  // namespace
