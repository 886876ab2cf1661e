/*
 * Follows a claim after the scheme has answered it, along two paths: preparing a corrected version
 * of rejected lines, and asking for a reversal that may open a recovery case for money already
 * remitted. The tests drive both through corrections() and then read the tables directly to see
 * what was stored or left alone. The paths meet in the claim's state and its pending reversal,
 * which decide what may be corrected, reversed or sent again. Refusals are compared by their full
 * sentence, so a change of wording in the store must be matched here.
 */
#include "billing/billing_store.h"
#include "claims/claim_money.h"
#include "claims/corrections_fixture.h"

#include <functional>

using namespace qb;
using qb::test::kAccepted;
using qb::test::refusal;

namespace {

// One sentence answers two different failures, a claim in the wrong state and a reason that is
// blank or longer than 500 characters.
const QString kOnlyRejected = QStringLiteral("Only rejected claim lines can be corrected; enter a correction reason.");
const QString kEveryRejected =
    QStringLiteral("Provide one corrected code for every rejected line and leave approved lines unchanged.");
// Stands for a wrong claim state, a reference that does not match, a bad reason and a reversal
// already pending alike; a test that expects it must make sure only one of these applies.
const QString kReversal =
    QStringLiteral("Use the original payer reference and a reason; resolve any pending reversal first.");
const QString kAnswer = QStringLiteral("Record the scheme confirmation or rejection evidence and reference.");
const QString kRecovery = QStringLiteral("Check the confirmed reversal, recovery amount, reference and evidence.");

class ClaimCorrectionsTest : public test::CorrectionsTest {
protected:
    // The base set-up has to run first, as it prepares what addCatalogueCode writes to. Without
    // code 0191 in the catalogue, the default recoding below would be refused as an invalid code.
    void SetUp() override {
        test::CorrectionsTest::SetUp();
        addCatalogueCode(QStringLiteral("TARIFF"), QStringLiteral("0191"));
    }
    // The rejected second line recoded as TARIFF 0191.
    std::map<Id, LineCode> recoded(Id claim, const QString& system = QStringLiteral("TARIFF"),
                                   const QString& code = QStringLiteral("0191")) {
        // Expects a claim of at least two lines whose second one was rejected, as
        // partlyApprovedClaim gives. The map is keyed by the id of the claim line, not by its
        // position.
        return {{lines(claim)[1].integer("id"), LineCode{.system = system, .code = code}}};
    }
    Id correct(Id claim, const QString& reason = QStringLiteral("Recoded")) {
        const auto codes = recoded(claim);
        return corrections().createClaimCorrection(claim, codes, reason);
    }
    // The default reference has to equal the one the scheme gave when it answered the fixture's
    // claims, or the request is refused.
    Id request(Id claim, const QString& reference = QStringLiteral("PAY-1")) {
        return corrections().requestClaimReversal(claim, reference, QStringLiteral("Billed in error"));
    }
    Row caseOf(Id reversal) {
        // Dereferences the result without a check, so call it only for a reversal that has a
        // recovery case; one confirmed with nothing remitted has none.
        return *store->database.one("SELECT * FROM claim_recovery_cases WHERE reversal_id=?", {reversal});
    }
    void recover(Id reversal, std::int64_t cents, const QString& reference) {
        // The blanks around the evidence are deliberate input: the settlement test expects the
        // stored text without them.
        corrections().recordClaimRecovery(reversal, cents, reference, QStringLiteral(" Bank statement "));
    }
};

TEST_F(ClaimCorrectionsTest, AVersionCarriesApprovedLinesAndRecodesRejectedOnes) {
    const Id claim = partlyApprovedClaim();
    // System, code and reason are passed with blanks around them, and the checks below expect them
    // stored trimmed.
    const Id version = corrections().createClaimCorrection(claim, recoded(claim, " TARIFF ", " 0191 "), "  Recoded  ");
    const Row row = *store->database.one("SELECT * FROM claim_correction_versions WHERE id=?", {version});
    EXPECT_EQ(row.integer("version"), 1);
    // The claim has been submitted once so far, so this query can find only the submission that
    // the version corrects.
    EXPECT_EQ(row.integer("previous_submission_id"),
              store->database.scalar("SELECT id FROM claim_submissions WHERE claim_id=?", {claim}).integer());
    EXPECT_EQ(row.text("reason"), "Recoded");
    EXPECT_EQ(row.text("created_by"), "admin");
    EXPECT_EQ(row.text("created_at"), "2026-03-02T07:00:00.000Z");

    const Rows payload = corrections().correctionLines(version);
    const Rows original = lines(claim);
    // Only the rejected line was passed in, yet the version holds both: the approved line is
    // copied with its own code, so the payload is complete without going back to the claim.
    ASSERT_EQ(payload.size(), 2u);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        EXPECT_EQ(payload[i].integer("claim_line_id"), original[i].integer("id"));
        EXPECT_EQ(payload[i].integer("claim_id"), claim);
        EXPECT_EQ(payload[i].text("description"), original[i].text("description"));
        EXPECT_EQ(payload[i].integer("charged_cents"), 10000);
        EXPECT_EQ(payload[i].text("system"), "TARIFF");
    }
    EXPECT_EQ(payload[0].text("code"), "0190");
    EXPECT_EQ(payload[1].text("code"), "0191");
    // The claim and its line snapshots stay as they were.
    EXPECT_EQ(state(claim), "PartiallyApproved");
    // The new code lives in the version alone; the claim line still shows 0190, what was first
    // sent.
    EXPECT_EQ(lines(claim)[1].text("code"), "0190");
    EXPECT_EQ(auditEvents("correction-prepared"), 1);

    // Numbered per claim; a rejected line may keep its own code when the catalogue holds it.
    EXPECT_EQ(store->database
                  .scalar("SELECT version FROM claim_correction_versions WHERE id=?",
                          {corrections().createClaimCorrection(claim, recoded(claim, "TARIFF", "0190"),
                                                               QString(500, QLatin1Char('r')))})
                  .integer(),
              2);
    // With both lines rejected, both need a code. The version number starts again at 1 because it
    // counts within a claim, although two versions of the first claim already exist.
    const Id other = answeredClaim({rejected(), rejected()});
    const Rows otherLines = lines(other);
    const Id first = corrections().createClaimCorrection(
        other, {{otherLines[0].integer("id"), test::ClaimsTest::tariff()}, {otherLines[1].integer("id"), tariff()}},
        "Resent");
    EXPECT_EQ(store->database.scalar("SELECT version FROM claim_correction_versions WHERE id=?", {first}).integer(), 1);
    // For a user with access, an unknown version gives an empty list and no refusal.
    EXPECT_TRUE(corrections().correctionLines(999).empty());
}

TEST_F(ClaimCorrectionsTest, ACorrectionIsRefusedWholeInCheckOrder) {
    const Id claim = partlyApprovedClaim();
    const Id approvedLine = lines(claim)[0].integer("id");
    // Sets the state by SQL on a claim that still has a rejected line and an answered submission,
    // so the state is the only thing that can cause the refusal.
    const auto withState = [&](const char* state) {
        const Id other = partlyApprovedClaim();
        store->database.run("UPDATE claims SET state=? WHERE id=?", {state, other});
        return other;
    };
    const Id accepted = withState("Accepted"), submitted = withState("Submitted"), reversed = withState("Reversed");
    const Id unsubmitted = readyClaim();
    // Forcing the state lets this claim pass the state check although it was never sent, so it
    // reaches the later check for an answered submission.
    store->database.run("UPDATE claims SET state='Rejected' WHERE id=?", {unsubmitted});

    struct Case {
        const char* name;
        std::function<void()> write;
        QString sentence;
    };
    // The cases also show the order of the checks: an unknown claim is reported before its empty
    // code map is. Code refusals quote the input untrimmed, so " tariff" leaves two spaces in the
    // sentence, one from the sentence and one from the value. Letter case matters, as tariff is
    // not found where TARIFF is.
    const std::vector<Case> cases = {
        {"no claim", [&] { corrections().createClaimCorrection(999, {}, "Recoded"); }, "Claim was not found."},
        {"accepted", [&] { correct(accepted); }, kOnlyRejected},
        {"submitted", [&] { correct(submitted); }, kOnlyRejected},
        {"reversed", [&] { correct(reversed); }, kOnlyRejected},
        {"reason of 501", [&] { correct(claim, QString(501, QLatin1Char('r'))); }, kOnlyRejected},
        {"reason of spaces", [&] { correct(claim, QStringLiteral("   ")); }, kOnlyRejected},
        {"no resolved attempt",
         [&] {
             corrections().createClaimCorrection(unsubmitted, {{lines(unsubmitted)[0].integer("id"), tariff()}},
                                                 "Recoded");
         },
         "Resolve the prior payer submission before correcting it."},
        {"no code", [&] { corrections().createClaimCorrection(claim, {}, "Recoded"); }, kEveryRejected},
        {"an approved line named too",
         [&] {
             auto codes = recoded(claim);
             codes[approvedLine] = tariff();
             corrections().createClaimCorrection(claim, codes, "Recoded");
         },
         kEveryRejected},
        {"the approved line instead",
         [&] {
             corrections().createClaimCorrection(claim, {{approvedLine, tariff()}}, "Recoded");
         },
         kEveryRejected},
        {"code not in the catalogue",
         [&] { corrections().createClaimCorrection(claim, recoded(claim, "TARIFF", "9"), "R"); },
         "Corrected code TARIFF:9 is invalid for the service date."},
        {"other letter case",
         [&] { corrections().createClaimCorrection(claim, recoded(claim, " tariff", "0191"), "R"); },
         "Corrected code  tariff:0191 is invalid for the service date."},
        {"empty system", [&] { corrections().createClaimCorrection(claim, recoded(claim, " ", "0191"), "R"); },
         "Corrected code  :0191 is invalid for the service date."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectWrite("claim_correction_versions", c.write, c.sentence);
        // Neither the version nor any of its lines may remain, even when the refusal comes as late
        // as the code check.
        EXPECT_EQ(rowsIn("claim_correction_lines"), 0);
    }
    // The approved line's own code is checked too: with the catalogue empty, the first line by id is named.
    store->database.run("DELETE FROM codes");
    expectWrite(
        "claim_correction_versions", [&] { correct(claim); },
        "Corrected code TARIFF:0190 is invalid for the service date.");
}

TEST_F(ClaimCorrectionsTest, ARequestIsPendingUntilTheSchemeAnswersOnce) {
    const Id claim = acceptedClaim();
    // Keeps the whole claim row, so the comparison after the request catches a change in any
    // column, not just the state.
    const auto before = *store->database.one("SELECT * FROM claims WHERE id=?", {claim});
    const Id first = corrections().requestClaimReversal(claim, " PAY-1 ", " Billed in error ");
    const Row row = *store->database.one("SELECT * FROM claim_reversals WHERE id=?", {first});
    EXPECT_EQ(row.text("original_reference"), "PAY-1");
    EXPECT_EQ(row.text("reason"), "Billed in error");
    EXPECT_EQ(row.text("requested_by"), "admin");
    EXPECT_EQ(row.text("requested_at"), "2026-03-02T07:00:00.000Z");
    EXPECT_EQ(row.text("status"), "Pending");
    EXPECT_TRUE(row.isNull("confirmed_at"));
    EXPECT_EQ(store->database.one("SELECT * FROM claims WHERE id=?", {claim})->values(), before.values());
    EXPECT_EQ(auditEvents("reversal-requested"), 1);
    // The first request is still pending, which alone blocks a second one with the same valid
    // reference and reason.
    expectWrite(
        "claim_reversals", [&] { request(claim); }, kReversal);

    // A rejection needs evidence only; the claim stays as it was and may be asked to reverse again.
    EXPECT_EQ(refusal([&] { corrections().confirmClaimReversal(first, false, "", " "); }), kAnswer);
    corrections().confirmClaimReversal(first, false, "  ", " Scheme letter ");
    const Row answered = *store->database.one("SELECT * FROM claim_reversals WHERE id=?", {first});
    EXPECT_EQ(answered.text("status"), "Rejected");
    EXPECT_EQ(answered.text("confirmation_reference"), "");
    EXPECT_EQ(answered.text("evidence"), "Scheme letter");
    EXPECT_EQ(answered.text("confirmed_at"), "2026-03-02T07:00:00.000Z");
    EXPECT_EQ(state(claim), "Accepted");
    EXPECT_EQ(auditEvents("reversal-rejected"), 1);
    // Reference and evidence are both given here, so the refusal can only come from the request
    // having been answered already.
    EXPECT_EQ(refusal([&] { corrections().confirmClaimReversal(first, true, "REV-1", "Letter"); }), kAnswer);

    // A confirmation needs its reference; with nothing remitted no recovery case opens.
    const Id second = request(claim);
    EXPECT_EQ(refusal([&] { corrections().confirmClaimReversal(second, true, " ", "Letter"); }), kAnswer);
    EXPECT_EQ(refusal([&] { corrections().confirmClaimReversal(999, true, "REV-1", "Letter"); }),
              "Reversal request was not found.");
    corrections().confirmClaimReversal(second, true, " REV-1 ", "Letter");
    EXPECT_EQ(state(claim), "Reversed");
    EXPECT_EQ(auditEvents("reversal-confirmed"), 1);
    EXPECT_EQ(rowsIn("claim_recovery_cases"), 0);
    EXPECT_EQ(refusal([&] { corrections().confirmClaimReversal(second, false, "", "Again"); }), kAnswer);
    // Nothing is pending any more; the request fails because the claim is now Reversed.
    EXPECT_EQ(refusal([&] { request(claim); }), kReversal);
}

TEST_F(ClaimCorrectionsTest, OnlyAnAcceptedClaimUnderItsOwnReferenceIsAskedToReverse) {
    const Id ready = readyClaim();
    const Id submitted = readyClaim();
    claims().beginClaimSubmission(submitted, "sent", {});
    const Id rejectedClaim = answeredClaim({rejected(), rejected()});
    const Id accepted = acceptedClaim();
    struct Case {
        const char* name;
        Id claim;
        QString reference;
        QString reason;
        QString sentence;
    };
    // The case with a reason of 500 characters leaves a pending reversal on the accepted claim, so
    // it must stay after the others that use that claim. Placed earlier, it would have them
    // refused for the pending request and hide the rule they test. The last case uses a claim of
    // its own for the same reason.
    const std::vector<Case> cases = {
        {"no claim", 999, "PAY-1", "Billed in error", "Claim was not found."},
        {"ready", ready, "", "Billed in error", kReversal},
        {"submitted", submitted, "", "Billed in error", kReversal},
        {"rejected", rejectedClaim, "PAY-1", "Billed in error", kReversal},
        {"another reference", accepted, "PAY-2", "Billed in error", kReversal},
        {"no reference", accepted, " ", "Billed in error", kReversal},
        {"no reason", accepted, "PAY-1", " ", kReversal},
        {"reason of 501", accepted, "PAY-1", QString(501, QLatin1Char('r')), kReversal},
        {"reason of 500", accepted, "PAY-1", QString(500, QLatin1Char('r')), kAccepted},
        {"partly approved", partlyApprovedClaim(), "PAY-1", "Billed in error", kAccepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectWrite(
            "claim_reversals", [&] { corrections().requestClaimReversal(c.claim, c.reference, c.reason); }, c.sentence);
    }
}

TEST_F(ClaimCorrectionsTest, AConfirmationOpensARecoveryCaseForWhatWasRemitted) {
    // Two remittances, 12000 and 345 cents, must be added up to the 12345 expected back.
    const Id reversal = confirmedReversal({12000, 345});
    const Row opened = caseOf(reversal);
    EXPECT_EQ(opened.integer("expected_cents"), 12345);
    EXPECT_EQ(opened.text("state"), "Open");
    EXPECT_EQ(opened.text("created_at"),
              store->database.scalar("SELECT confirmed_at FROM claim_reversals WHERE id=?", {reversal}).text());
}

TEST_F(ClaimCorrectionsTest, AConfirmedReversalEndsTheSchemesShareFromItsDayEverywhere) {
    // R 80.00 approved on the first line, the second rejected; nothing paid.
    const Id claim = partlyApprovedClaim();
    const Id invoice = store->database.scalar("SELECT invoice_id FROM claims WHERE id=?", {claim}).integer();
    const Id reversal = request(claim);
    // Puts the confirmation on 2026-03-03, a day after the request, so the balances can be asked
    // for on the day before it and on the day itself.
    clock.advanceDays(1);
    corrections().confirmClaimReversal(reversal, true, "REV-9", "Scheme letter");
    BillingStore billing(*store);
    // Scheme, patient and review as the split, the ageing row and the claim card show them.
    const auto split = [&](const QString& day) {
        const InvoiceResponsibility r = billing.invoiceResponsibilityAsAt(invoice, day);
        return std::vector<std::int64_t>{r.schemeCents, r.patientCents, r.reviewCents};
    };
    const auto aged = [&](const QString& day) {
        const AgeingRow row = *billing.invoiceAgingRow(practice, invoice, day);
        return std::vector<std::int64_t>{row.schemeBalanceCents, row.patientBalanceCents, row.reviewBalanceCents};
    };
    const auto card = [&] {
        // Takes no day, unlike the other two, so it is compared only with their figures from the
        // day of the confirmation on.
        const ClaimReceivableSummary s = ClaimMoney(*store).claimReceivableSummary(claim);
        return std::vector<std::int64_t>{s.schemePendingCents, s.patientDueCents, s.underReviewCents};
    };
    using Split = std::vector<std::int64_t>;
    // The two lines of 10000 make 20000 cents. The scheme owes the approved 8000; the 2000 it did
    // not approve and the rejected 10000 are under review, which gives 12000.
    EXPECT_EQ(split("2026-03-02"), (Split{8000, 0, 12000}));
    EXPECT_EQ(aged("2026-03-02"), (Split{8000, 0, 12000}));
    // From this day the scheme's 8000 moves to review, not to the patient, and the total stays
    // 20000.
    EXPECT_EQ(split("2026-03-03"), (Split{0, 0, 20000}));
    EXPECT_EQ(aged("2026-03-03"), (Split{0, 0, 20000}));
    EXPECT_EQ(card(), (Split{0, 0, 20000}));

    // An assessment then decides the rejected line's part.
    ClaimMoney(*store).assessClaimLineResponsibility(lines(claim)[1].integer("id"), 10000, 0, "Scheme letter");
    // Only the second line was assessed, with its full 10000 put on the patient. The first line,
    // whose approval was reversed, stays under review with the other 10000.
    EXPECT_EQ(split("2026-03-03"), (Split{0, 10000, 10000}));
    EXPECT_EQ(aged("2026-03-03"), (Split{0, 10000, 10000}));
    EXPECT_EQ(card(), (Split{0, 10000, 10000}));
}

TEST_F(ClaimCorrectionsTest, APendingReversalHoldsBackTheCorrectedResubmission) {
    const Id claim = partlyApprovedClaim();
    const Id reversal = request(claim);
    // A pending reversal does not stop a correction from being prepared; it only stops the version
    // from being sent.
    const Id version = correct(claim);
    EXPECT_EQ(refusal([&] { claims().beginClaimSubmission(claim, "Switch · resent", version); }),
              "Claim is not ready for submission.");
    // The one row is the original submission, so the refused attempt left none behind.
    EXPECT_EQ(rowsIn("claim_submissions"), 1);
    // Once the scheme declines the reversal, the same version can be sent without being prepared
    // again.
    corrections().confirmClaimReversal(reversal, false, "", "Scheme declined the reversal");
    claims().beginClaimSubmission(claim, "Switch · resent", version);
    EXPECT_EQ(state(claim), "Submitted");
}

TEST_F(ClaimCorrectionsTest, ARecoveryCaseIsSettledInPartsUpToWhatIsExpected) {
    const Id reversal = confirmedReversal({10000});
    recover(reversal, 4000, QStringLiteral(" EFT-1 "));
    EXPECT_EQ(caseOf(reversal).text("state"), "Partial");
    const Row row = *store->database.one("SELECT * FROM claim_recoveries WHERE reversal_id=?", {reversal});
    EXPECT_EQ(row.integer("amount_cents"), 4000);
    EXPECT_EQ(row.text("reference"), "EFT-1");
    EXPECT_EQ(row.text("evidence"), "Bank statement");
    EXPECT_EQ(row.text("received_at"), "2026-03-02T07:00:00.000Z");
    // The event is filed under the reversal's id, not the id of the new recovery row, so a search
    // by recovery id would miss it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_events WHERE action='recovery-recorded' AND entity='claim-reversal' "
                    "AND entity_id=?",
                    {reversal}),
              1);

    // After 4000 of 10000 there are 6000 outstanding, so 6001 is one cent too many. The last two
    // cases use 6000, an amount that would pass, so that only the blank text can refuse them.
    const std::vector<std::tuple<const char*, std::int64_t, QString, QString>> refusals = {
        {"nothing", 0, "EFT-2", "Statement"},
        {"more than outstanding", 6001, "EFT-2", "Statement"},
        {"no reference", 6000, " ", "Statement"},
        {"no evidence", 6000, "EFT-2", " "},
    };
    for (const auto& [name, cents, reference, evidence] : refusals) {
        SCOPED_TRACE(name);
        expectWrite(
            "claim_recoveries", [&] { corrections().recordClaimRecovery(reversal, cents, reference, evidence); },
            kRecovery);
        EXPECT_EQ(caseOf(reversal).text("state"), "Partial");
    }
    recover(reversal, 6000, QStringLiteral("EFT-2"));
    EXPECT_EQ(caseOf(reversal).text("state"), "Recovered");
    // The case still exists but nothing is outstanding, so even one cent gets the amount sentence
    // and not the one for a missing case.
    expectWrite(
        "claim_recoveries", [&] { recover(reversal, 1, QStringLiteral("EFT-3")); }, kRecovery);
}

TEST_F(ClaimCorrectionsTest, ARecoveryNeedsAnOpenCaseAndAReferenceOfItsOwn) {
    const Id unpaid = confirmedReversal({});
    // A confirmed reversal without remittances and an id that does not exist get the same answer,
    // because neither has a recovery case.
    for (const Id reversal : {unpaid, Id{999}})
        EXPECT_EQ(refusal([&] { recover(reversal, 1, QStringLiteral("EFT-1")); }),
                  "No settled-claim recovery is open.");
    const Id first = confirmedReversal({5000});
    const Id second = confirmedReversal({5000});
    recover(first, 1000, QStringLiteral("EFT-1"));
    // A reference used for one case cannot be used for another. This duplicate surfaces as a
    // DatabaseError instead of a refusal sentence, so callers have to expect both kinds of
    // failure.
    EXPECT_THROW(recover(second, 1000, QStringLiteral("EFT-1")), DatabaseError);
    EXPECT_EQ(rowsIn("claim_recoveries"), 1);
    // The failed write must not have moved the second case to Partial.
    EXPECT_EQ(caseOf(second).text("state"), "Open");
}

TEST_F(ClaimCorrectionsTest, WritesNeedClaimsAndRollBackTheirDeniedEvent) {
    const Id claim = partlyApprovedClaim();
    // Version, reversal, settled case and codes are prepared before the clinician signs in,
    // because that account is refused the writes. The arguments used later are valid, which leaves
    // access as the only ground for refusal.
    const Id version = correct(claim);
    const Id reversal = request(claim);
    const Id settled = confirmedReversal({5000});
    const auto codes = recoded(claim);
    signInAsClinician();
    const QString noAccess = QStringLiteral("Your local account does not have access to this action.");
    const std::vector<std::pair<const char*, std::function<void()>>> writes{
        {"createClaimCorrection", [&] { corrections().createClaimCorrection(claim, codes, "Recoded"); }},
        {"requestClaimReversal", [&] { request(claim); }},
        {"confirmClaimReversal", [&] { corrections().confirmClaimReversal(reversal, false, "", "Letter"); }},
        {"recordClaimRecovery", [&] { recover(settled, 1, "EFT-1"); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        // Counted anew for each write, so an event left behind is blamed on the call that wrote
        // it.
        const auto events = rowsIn("audit_events");
        EXPECT_EQ(refusal(write), noAccess);
        EXPECT_EQ(rowsIn("audit_events"), events);
    }
    EXPECT_EQ(rowsIn("claim_correction_versions"), 1);
    EXPECT_EQ(rowsIn("claim_recoveries"), 0);
    EXPECT_EQ(store->database.scalar("SELECT status FROM claim_reversals WHERE id=?", {reversal}).text(), "Pending");
    // The reader keeps its refusal on record; an unknown version is tested without a practice to record.
    EXPECT_EQ(refusal([&] { corrections().correctionLines(version); }), noAccess);
    // The four refused writes left no denied event, so the single one found here belongs to the
    // refused read above.
    EXPECT_EQ(auditEvents("denied"), 1);
    EXPECT_EQ(refusal([&] { corrections().correctionLines(999); }), noAccess);
}

}  // namespace
