/*
 * Checks how service authorisations are recorded, listed and then cancelled or reversed through
 * the coverage service. A test records one, may add reservations straight into the table, decides
 * on it, and reads the outcome back from the listing, the tables and the audit trail. Refused
 * calls are compared by their exact sentence and must leave stored state as it was. Times come
 * from the fixture's clock, which a test moves forward itself.
 */
#include "claims/coverage_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::refusal;

namespace {

// One sentence covers many different recording faults, so only the case name in the trace tells
// which rule a failure belongs to.
const QString kInvalid = QStringLiteral(
    "Enter a valid service date, authorisation reference, code, approved limits, validity and evidence.");
const QString kDecision = QStringLiteral("Record a confirmed cancellation or reversal with evidence.");

class ServiceAuthorisationsTest : public test::CoverageTest {
protected:
    // The default argument is evaluated on each call, so every record starts from fresh details.
    Id record(const AuthorisationDetails& d = approval()) {
        return coverage().recordServiceAuthorisation(practice, file, d);
    }
    // Reservations that claim creation would have made; the claim lines themselves are not built here.
    void reserve(Id authorisation, Id claimLine, int units, int cents) {
        // The claim line ids used by the tests have no rows behind them, so the insert would break
        // a foreign key. Enforcement is switched back on afterwards so that the code under test
        // runs with it; SQLite does not recheck rows already stored.
        store->database.exec("PRAGMA foreign_keys=OFF");
        store->database.run(
            "INSERT INTO authorisation_reservations(authorisation_id,claim_line_id,units,amount_cents) "
            "VALUES(?,?,?,?)",
            {authorisation, claimLine, units, cents});
        store->database.exec("PRAGMA foreign_keys=ON");
    }
    // Asks the service again on every call, so the status and reserved totals are current. If the
    // id is missing, the test is marked as failed but goes on with an empty row.
    Row listed(Id authorisation) {
        for (const Row& row : coverage().serviceAuthorisations(practice, file))
            if (row.integer("id") == authorisation) return row;
        ADD_FAILURE() << "authorisation " << authorisation << " not listed";
        return {};
    }
};

TEST_F(ServiceAuthorisationsTest, RecordingRules) {
    // Applies a change to a fresh copy of the approval, so each case differs only in what it sets
    // and cannot affect the next.
    const auto with = [](auto change) {
        AuthorisationDetails d = approval();
        change(d);
        return d;
    };
    // The cases sit on both sides of each limit. Units must be above 0 while cents may be 0, and
    // both ends of the validity count as valid days. 2024-02-29 is a real day that lies just
    // outside, whereas 2024-02-30 is no date at all. Lengths count after trimming, so 122 typed
    // characters with a blank at each end make an accepted reference of 120.
    const struct {
        const char* name;
        AuthorisationDetails details;
        QString expected;
    } cases[] = {
        {"no units", with([](auto& d) { d.approvedUnits = 0; }), kInvalid},
        {"no cents", with([](auto& d) { d.approvedCents = 0; }), test::kAccepted},
        {"negative cents", with([](auto& d) { d.approvedCents = -1; }), kInvalid},
        {"service on the first valid day", with([](auto& d) { d.serviceDay = "2024-03-01"; }), test::kAccepted},
        {"service on the last valid day", with([](auto& d) { d.serviceDay = "2024-03-31"; }), test::kAccepted},
        {"service a day before", with([](auto& d) { d.serviceDay = "2024-02-29"; }), kInvalid},
        {"service a day after", with([](auto& d) { d.serviceDay = "2024-04-01"; }), kInvalid},
        {"service with a trailing blank", with([](auto& d) { d.serviceDay = "2024-03-10 "; }), kInvalid},
        {"service without cover", with([](auto& d) {
             // The validity moves along with the service day, so the dates still agree with each
             // other and the refusal has to come from the missing cover.
             d.serviceDay = d.validFrom = "2025-03-10";
             d.validTo = "2025-03-31";
         }),
         kInvalid},
        {"validity ends before it starts", with([](auto& d) { d.validTo = "2024-02-28"; }), kInvalid},
        {"validity not a date", with([](auto& d) { d.validTo = "2024-02-30"; }), kInvalid},
        {"empty code", with([](auto& d) { d.code = "  "; }), kInvalid},
        {"empty system", with([](auto& d) { d.system = ""; }), kInvalid},
        {"reference of 120 after trimming", with([](auto& d) { d.reference = " " + QString(120, 'r') + " "; }),
         test::kAccepted},
        {"reference of 121", with([](auto& d) { d.reference = QString(121, 'r'); }), kInvalid},
        {"source of 121", with([](auto& d) { d.source = QString(121, 's'); }), kInvalid},
        {"evidence of 500", with([](auto& d) { d.evidence = QString(500, 'e'); }), test::kAccepted},
        {"evidence of 501", with([](auto& d) { d.evidence = QString(501, 'e'); }), kInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectWrite(
            "service_authorisations", [&] { record(c.details); }, c.expected);
    }
    // Accepted cases stay in the table, so equal numbers show one audit event for each stored row
    // and none for the refusals.
    EXPECT_EQ(auditEvents("authorised"), rowsIn("service_authorisations"));
}

TEST_F(ServiceAuthorisationsTest, RecordedActiveForAnyProviderAndListedWithItsCover) {
    AuthorisationDetails first = approval();
    first.code = QStringLiteral(" 0190a ");
    const Id older = record(first);
    AuthorisationDetails second = approval();
    second.validFrom = QStringLiteral("2024-03-05");
    const Id newer = record(second);
    const Rows rows = coverage().serviceAuthorisations(practice, file);
    // Must stop the test on a mismatch, because rows[1] is read below.
    ASSERT_EQ(rows.size(), 2u);
    // The listing puts the newest first, so the older record is at index 1.
    EXPECT_EQ(rows[0].integer("id"), newer);
    const Row& row = rows[1];
    EXPECT_EQ(row.integer("id"), older);
    // Surrounding blanks are removed, but the lower-case letter is kept.
    EXPECT_EQ(row.text("code"), "0190a");
    EXPECT_EQ(row.text("provider_registration"), "");
    EXPECT_EQ(row.text("status"), "Active");
    EXPECT_EQ(row.integer("membership_id"), stored);
    EXPECT_EQ(row.text("scheme"), "Acme Health");
    EXPECT_EQ(row.text("plan"), "Gold");
    EXPECT_EQ(row.integer("reserved_units"), 0);
    EXPECT_EQ(row.integer("reserved_cents"), 0);
    EXPECT_EQ(row.text("recorded_at"), "2026-03-02T07:00:00.000Z");
    EXPECT_EQ(lastEvent().integer("entity_id"), newer);
    EXPECT_EQ(lastEvent().text("entity"), "service-authorisation");
}

TEST_F(ServiceAuthorisationsTest, CancellingReleasesEveryReservationAtTheDecisionsInstant) {
    // The second authorisation gets a reservation as well, to show that cancelling the first
    // leaves other authorisations alone.
    const Id cancelled = record(), untouched = record();
    reserve(cancelled, 901, 1, 10000);
    reserve(cancelled, 902, 2, 20000);
    reserve(untouched, 903, 1, 5000);
    // The totals add up the reservations: 1 + 2 units and 10000 + 20000 cents.
    EXPECT_EQ(listed(cancelled).integer("reserved_units"), 3);
    EXPECT_EQ(listed(cancelled).integer("reserved_cents"), 30000);

    // Moves the time from 07:00:00 to 07:01:30, so the decision's instant cannot be confused with
    // the recording's.
    clock.advanceSeconds(90);
    coverage().decideAuthorisation(cancelled, QStringLiteral("Cancelled"), QStringLiteral("  Scheme letter 12  "));

    const Row decision = *store->database.one("SELECT * FROM authorisation_decisions");
    EXPECT_EQ(decision.text("status"), "Cancelled");
    EXPECT_EQ(decision.text("evidence"), "Scheme letter 12");
    EXPECT_EQ(decision.text("decided_by"), "admin");
    EXPECT_EQ(decision.text("decided_at"), "2026-03-02T07:01:30.000Z");
    const Rows released = store->database.rows(
        "SELECT * FROM authorisation_reservations WHERE authorisation_id=? ORDER BY id", {cancelled});
    ASSERT_EQ(released.size(), 2u);
    for (const Row& r : released) {
        EXPECT_EQ(r.text("state"), "Released");
        EXPECT_EQ(r.text("release_reason"), "Cancelled");
        // Every release must carry the very instant of the decision, so the two records can be
        // tied together.
        EXPECT_EQ(r.text("released_at"), decision.text("decided_at"));
    }
    const Row after = listed(cancelled);
    EXPECT_EQ(after.text("status"), "Cancelled");
    // The released rows remain in the table with their reason, but no longer count towards the
    // reserved totals.
    EXPECT_EQ(after.integer("reserved_units"), 0);
    EXPECT_EQ(after.integer("reserved_cents"), 0);
    EXPECT_EQ(listed(untouched).integer("reserved_units"), 1);
    EXPECT_EQ(lastEvent().text("action"), "cancelled");
    EXPECT_EQ(lastEvent().integer("entity_id"), cancelled);
}

TEST_F(ServiceAuthorisationsTest, DecisionRefusals) {
    const Id reversed = record(), open = record();
    // Gives the refused decisions something they could wrongly release; the checks after the loop
    // expect the unit to be still reserved.
    reserve(open, 904, 1, 100);
    coverage().decideAuthorisation(reversed, QStringLiteral("Reversed"), QStringLiteral("Reversal notice"));
    EXPECT_EQ(listed(reversed).text("status"), "Reversed");
    EXPECT_EQ(lastEvent().text("action"), "reversed");

    // Each case breaks one rule. The status must match in exact case, a decided authorisation
    // cannot be decided again, and an unknown id has its own sentence.
    const struct {
        const char* name;
        Id authorisation;
        const char* status;
        QString evidence;
        QString expected;
    } cases[] = {
        {"already decided", reversed, "Cancelled", "Later letter", kDecision},
        {"status in lower case", open, "cancelled", "Letter", kDecision},
        {"another status", open, "Active", "Letter", kDecision},
        {"evidence of blanks", open, "Cancelled", "  ", kDecision},
        {"evidence of 501", open, "Cancelled", QString(501, 'e'), kDecision},
        {"unknown authorisation", 9999, "Cancelled", "Letter", QStringLiteral("Authorisation not found.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal([&] { coverage().decideAuthorisation(c.authorisation, c.status, c.evidence); }), c.expected);
    }
    // The single row is the reversal made before the loop.
    EXPECT_EQ(rowsIn("authorisation_decisions"), 1);
    EXPECT_EQ(listed(open).text("status"), "Active");
    EXPECT_EQ(listed(open).integer("reserved_units"), 1);
    // The refusals did not use up the authorisation: it can still be cancelled, with evidence of
    // exactly 500 characters, one fewer than the refused length.
    coverage().decideAuthorisation(open, QStringLiteral("Cancelled"), QString(500, 'e'));
    EXPECT_EQ(listed(open).text("status"), "Cancelled");
}

}  // namespace
