/*
 * Checks which issues validation reports for an invoice and its medical codes, and in what order.
 * Codes belong to invoice lines by position, and an issue carries a line number counted from 1
 * when it concerns one line. The tests put exclusions, rules, referrals, authorisations or scheme
 * checks beside the invoice, then compare the whole list of issues, so an extra or misplaced one
 * fails too. Most steps build on records left by the steps before them.
 */
#include "claims/claims_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::refusal;

namespace {

class ClaimValidationTest : public test::ClaimsTest {
protected:
    // Each issue as field, " line n" when it has one.
    QStringList fields(Id invoice, const std::vector<LineCode>& codes) {
        // Issues keep the order validation gave them, so comparing these lists also fixes the
        // order of the checks.
        QStringList out;
        for (const ClaimDataIssue& i : claims().validateClaim(invoice, codes))
            out << i.field + (i.line ? QStringLiteral(" line %1").arg(*i.line) : QString());
        return out;
    }
    // The plan is the one detail that varies. Gold agrees with the stored membership, while
    // another plan makes the check a mismatch for the service day.
    QString check(const char* plan) {
        return coverage().recordMembershipCheck(practice, file,
                                                {.serviceDay = kDay,
                                                 .scheme = QStringLiteral("Acme Health"),
                                                 .plan = QString::fromLatin1(plan),
                                                 .memberNumber = QStringLiteral("00123"),
                                                 .dependantCode = QStringLiteral("01"),
                                                 .source = QStringLiteral("Scheme portal"),
                                                 .reference = QStringLiteral("CHK"),
                                                 .evidence = QStringLiteral("Screen print")});
    }
    // The row goes in by SQL with system and code exactly as given, so a test can choose their
    // case. It starts on 2024-01-01 and so covers the service day 2024-03-10.
    void addExclusion(const QString& system, const QString& code) {
        store->database.run(QStringLiteral("INSERT INTO coverage_exclusions(practice,file,membership_id,system,code,"
                                           "description,valid_from,source,reference,evidence,recorded_by,"
                                           "recorded_at) VALUES(?,?,?,?,?,'Excluded','2024-01-01','Scheme','X-1',"
                                           "'Letter','admin','2024-01-01T08:00:00.000Z')"),
                            {practice, file, stored, system, code});
    }
    // Day and status are left to the caller, since both decide whether a referral counts.
    void addReferral(const QString& on, const QString& status) {
        store->database.run(QStringLiteral("INSERT INTO clinical_records(practice,file,kind,title,status,occurred_on,"
                                           "created_at) VALUES(?,?,'Referral','Referral letter',?,?,?)"),
                            {practice, file, status, on, utcNow()});
    }
    // One code for each line of a two-line invoice.
    const std::vector<LineCode> both{tariff(), tariff()};
};

TEST_F(ClaimValidationTest, AnInvoiceNotIssuedIsTheOnlyIssueAndAsksNoPermission) {
    signInAs(QStringLiteral("alice"), test::testPassphrase());
    // The empty code list would be an issue of its own, but a draft invoice ends the validation
    // before codes are looked at.
    const auto issues = claims().validateClaim(addInvoice({{1, 10000}}, false), {});
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0], (ClaimDataIssue{.field = QStringLiteral("invoice"),
                                         .message = QStringLiteral("Issue a valid invoice before creating a claim.")}));
    // An unknown invoice is reported just like a draft one, again without a refusal.
    EXPECT_EQ(fields(999, both), QStringList{"invoice"});
    // Once the invoice is issued, the same user is refused.
    EXPECT_EQ(refusal([&] { claims().validateClaim(twoLineInvoice(), both); }),
              "Your local account does not have access to this action.");
}

TEST_F(ClaimValidationTest, CodesAreCountedAndEachMustNameACatalogueCodeExactly) {
    const Id invoice = twoLineInvoice();
    EXPECT_EQ(fields(invoice, both), QStringList{});
    // Two lines without codes give one issue for the claim, not one per line.
    const auto missing = claims().validateClaim(invoice, {});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].field, "line-codes");
    EXPECT_EQ(missing[0].message, "Assign exactly one medical code to every invoice line.");

    // The first code lacks both parts, the second only its system; both get the same message.
    const auto blank = claims().validateClaim(invoice, {{}, {QStringLiteral(" "), QStringLiteral("0190")}});
    ASSERT_EQ(blank.size(), 2u);
    for (int n : {1, 2}) {
        // Lines count from 1 but the vector from 0, hence n - 1.
        EXPECT_EQ(blank[n - 1].message, "Enter both code system and code.");
        EXPECT_EQ(blank[n - 1].line, n);
    }
    // The message shows tariff without its blanks, so the system is trimmed. Its case is kept, and
    // the catalogue lists TARIFF, so it does not match.
    const auto lower =
        claims().validateClaim(invoice, {tariff(), {QStringLiteral(" tariff "), QStringLiteral("0190")}});
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower[0].message, "Code tariff:0190 is not valid on 2024-03-10.");
    EXPECT_EQ(lower[0].line, 2);
    // More codes than lines: each is still judged.
    EXPECT_EQ(fields(invoice, {tariff(), tariff(), {QStringLiteral("TARIFF"), QStringLiteral("9999")}}),
              (QStringList{"line-codes", "code line 3"}));
}

TEST_F(ClaimValidationTest, TheLatestManualCheckOfTheDayDecides) {
    const Id invoice = twoLineInvoice();
    check("Silver");
    EXPECT_EQ(fields(invoice, both), QStringList{"coverage.mismatch-review"});
    // The earlier mismatch no longer matters once a later check of the same day agrees.
    check("Gold");
    EXPECT_EQ(fields(invoice, both), QStringList{});
    // The reverse holds as well: an earlier match does not outweigh a later mismatch.
    check("Platinum");
    const auto issues = claims().validateClaim(invoice, both);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].message,
              "The latest manual scheme check does not match this patient’s stored membership. Review it and record "
              "a matching verification before claiming.");
}

TEST_F(ClaimValidationTest, WholeClaimIssuesComeInCheckOrderWithTheDuplicateLast) {
    store->database.run("UPDATE patients SET provisional=1 WHERE practice=? AND file=?", {practice, file});
    // The registration consists of blanks, which counts as missing.
    const Id unregistered = addInvoice({{1, 10000}}, true, QStringLiteral("  "));
    EXPECT_EQ(fields(unregistered, {tariff()}), QStringList{"patient"});  // no active practitioner: not asked
    // With an active practitioner on record the same invoice gains a second issue, after the
    // patient one.
    addActivePractitioner();
    const auto issues = claims().validateClaim(unregistered, {tariff()});
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[1].message, "Practitioner registration is missing from the service snapshot.");

    // Clearing the mark keeps the patient issue out of the lists below.
    store->database.run("UPDATE patients SET provisional=0 WHERE practice=? AND file=?", {practice, file});
    const Id invoice = twoLineInvoice();
    // The claim is made while the cover is still valid; the next statement moves the cover's start
    // to 2025-01-01, after the visit of 2024-03-10.
    claims().createClaim(invoice, both);
    store->database.run("UPDATE memberships SET valid_from='2025-01-01', valid_to=NULL");
    EXPECT_EQ(fields(invoice, {{}, tariff()}), (QStringList{"coverage", "code line 1", "duplicate"}));
    // No lines and no codes agree in number, so line-codes is not reported, only the lack of
    // lines.
    EXPECT_EQ(fields(addInvoice({}), {}), (QStringList{"coverage", "invoice-lines"}));
}

TEST_F(ClaimValidationTest, ExclusionsAndPayerRulesMatchCodesWithoutRegardToCase) {
    const Id invoice = twoLineInvoice();
    // The exclusion says tariff where the invoice's codes say TARIFF.
    addExclusion(QStringLiteral("tariff"), QStringLiteral("0190"));
    addRule(true, true);
    // Issues are grouped by line, and within a line the exclusion comes first, then the referral,
    // then the authorisation.
    EXPECT_EQ(fields(invoice, both),
              (QStringList{"coverage.exclusion line 1", "referral line 1", "authorisation line 1",
                           "coverage.exclusion line 2", "referral line 2", "authorisation line 2"}));
    const auto issues = claims().validateClaim(invoice, both);
    // The message uses the spelling of the claim's code, not that of the exclusion.
    EXPECT_EQ(issues[0].message, "Code TARIFF:0190 is recorded as excluded for this cover on 2024-03-10.");
    EXPECT_EQ(issues[1].message, "Payer requires a recorded referral for TARIFF:0190.");
    EXPECT_EQ(issues[2].message, "Payer requires a valid, matching service authorisation for TARIFF:0190.");

    // The exclusion itself stays on record; a separate decision withdraws it, dated before the
    // service day.
    store->database.run(
        "INSERT INTO coverage_exclusion_decisions(exclusion_id,status,evidence,decided_by,decided_at) "
        "SELECT id,'Withdrawn','Letter','admin','2024-02-01T08:00:00.000Z' FROM coverage_exclusions");
    addReferral(QStringLiteral("2024-03-11"), QStringLiteral("Pending"));  // after the service day
    // This referral predates the visit, so its status alone rules it out.
    addReferral(QStringLiteral("2023-01-01"), QStringLiteral("Cancelled"));
    // The authorisation is written in lower case and still satisfies the rule, which leaves just
    // the referral open.
    auto lowerCase = approval();
    lowerCase.code = QStringLiteral("0190");
    lowerCase.system = QStringLiteral("tariff");
    coverage().recordServiceAuthorisation(practice, file, lowerCase);
    EXPECT_EQ(fields(invoice, both), (QStringList{"referral line 1", "referral line 2"}));
    // Four years before the visit is not too old: a completed referral has no age limit here.
    addReferral(QStringLiteral("2020-01-01"), QStringLiteral("Completed"));
    EXPECT_EQ(fields(invoice, both), QStringList{});
}

TEST_F(ClaimValidationTest, AnAuthorisationNeedsRoomForEachLineJudgedAlone) {
    addRule(false, true);
    const Id granted = coverage().recordServiceAuthorisation(practice, file, approval());  // 3 units, R 500.00
    // Each line takes 3 units and 30000 cents, which fits. Together they need 6 units and 60000
    // cents, more than was granted, but they are not added up.
    EXPECT_EQ(fields(addInvoice({{3, 10000}, {3, 10000}}), both), QStringList{});
    // Four units at 100 cents cost only 400 cents, so the units alone exceed the grant.
    EXPECT_EQ(fields(addInvoice({{4, 100}}), {tariff()}), QStringList{"authorisation line 1"});
    // One unit fits, but 50001 cents is one cent over.
    EXPECT_EQ(fields(addInvoice({{1, 50001}}), {tariff()}), QStringList{"authorisation line 1"});
    auto elsewhere = approval();
    elsewhere.providerRegistration = QStringLiteral("MP9999");
    // The first grant has to go, or it would cover the small line below and hide the effect of the
    // other registration.
    coverage().decideAuthorisation(granted, QStringLiteral("Cancelled"), QStringLiteral("Scheme letter"));
    // This grant has room for 1 unit at 100 cents, but names MP9999 while the invoice carries
    // MP0123.
    coverage().recordServiceAuthorisation(practice, file, elsewhere);
    EXPECT_EQ(fields(addInvoice({{1, 100}}), {tariff()}), QStringList{"authorisation line 1"});
}

}  // namespace
