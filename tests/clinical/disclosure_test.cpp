/*
 * Follows the disclosure of a dependant's notes from a verified authority through the request and
 * its decision to the reading of the notes and the revocation. The stages depend on each other: a
 * request binds itself to one authority, its decision needs an independent reviewer, and an
 * approval cannot outlast the authority. Tests change people with as(), so the signed-in account
 * is shared state that has to be right before each store call. The clock stands at kMonday until a
 * test moves it, which is why stored times can be compared exactly with utcNow().
 */
#include "clinical/clinical_fixture.h"
#include "clinical/disclosure_store.h"
#include "store/permissions.h"
#include "support/accounts_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::kMonday;
using qb::test::refusal;

namespace {

// What refusal() returns when the call goes through, so accepted and refused cases can share one
// table.
const QString kAccepted = QStringLiteral("(accepted)");
const QString kCheckAuthority = QStringLiteral("Check both patient files, authority reference and validity dates.");
const QString kNotIndependent =
    QStringLiteral("This request needs a current authority and an independent reviewer with a recorded reason.");
const QString kLimit =
    QStringLiteral("Disclosure access must expire within 30 days and within the verified authority period.");
const QString kLapsed = QStringLiteral("This disclosure approval is no longer active.");
const QString kNoAuthority = QStringLiteral("No current, independently verified disclosure authority exists.");

// Ann is the dependant with one signed note, Ben her account holder. Carol (Clinician) verifies authorities,
// Alice (Reception) records requests, Dave and Erin (Clinicians) decide them.
class DisclosureTest : public test::ClinicalTest {
protected:
    // The note is signed before the first administrator is set up, while work without a signed-in
    // user still passes. Carol is left signed in, so a test can verify an authority at once.
    void SetUp() override {
        ClinicalTest::SetUp();
        clinical().signNote(openVisit(ann), QStringLiteral("Seen for asthma."), 0);
        store->setupFirstAdministrator(QStringLiteral("admin"), test::adminPassphrase());
        const std::vector<std::pair<const char*, QLatin1String>> staff{{"carol", role::clinician},
                                                                       {"alice", role::reception},
                                                                       {"dave", role::clinician},
                                                                       {"erin", role::clinician}};
        for (const auto& [name, role] : staff) test::addAccount(*store, QLatin1String(name), role, {practice});
        as("carol");
    }
    DisclosureStore disclosure() { return DisclosureStore(*store); }
    // The administrator has a passphrase of its own, the staff share testPassphrase(). The return
    // type is void because ASSERT_TRUE can only be used in such a function.
    void as(const char* name) {
        store->signOut();
        const QString user = QLatin1String(name);
        ASSERT_TRUE(store->signIn(user, user == "admin" ? test::adminPassphrase() : test::testPassphrase()));
    }
    // An empty validTo becomes nullopt, an authority without an end. A second call for the same
    // pair in one test needs another reference, because the table refuses the same evidence twice.
    Id authority(const QString& validTo = {}, const QString& reference = QStringLiteral("Court order 12")) {
        return disclosure().verifyDisclosureAuthority(practice, ann, ben, reference, kMonday,
                                                      validTo.isEmpty() ? std::nullopt : std::optional(validTo));
    }
    // Verified by Carol, recorded by Alice; Dave is signed in afterwards.
    Id pendingRequest(const QString& validTo = {}) {
        as("carol");
        // The reference is numbered from the rows already there, Order 1 on an empty table, so
        // repeated calls do not collide. The request then binds to this authority, because the
        // newest current one is taken.
        authority(validTo, QStringLiteral("Order %1").arg(rowCount(QStringLiteral("disclosure_authorities")) + 1));
        as("alice");
        const Id id = disclosure().requestDependentNotes(practice, ann, ben, QStringLiteral("School forms"));
        as("dave");
        return id;
    }
    Row request(Id id) {
        return *store->database.one(QStringLiteral("SELECT * FROM access_requests WHERE id=?"), {id});
    }
    QString approve(Id id, const QString& expiry) {
        return refusal([&] { disclosure().decideDisclosureRequest(id, true, expiry, QStringLiteral("Mother")); });
    }
    std::int64_t events(const QString& action, const QString& entity) {
        return count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action=? AND entity=?"), {action, entity});
    }
};

// The cases share one database, so accepted rows stay. Today is 2026-03-02: an authority that
// ended on 1 March is refused, one ending today passes, and one starting in April may be verified
// in advance. The reference is trimmed before its length is checked, so 200 letters between two
// spaces pass; dates are not trimmed.
TEST_F(DisclosureTest, AuthoritiesAreCheckedBeforeTheyAreRecorded) {
    struct Case {
        const char* what;
        Id dependant, representative;
        QString reference, from;
        std::optional<QString> to;
        QString expected;
    };
    const QString ref = QStringLiteral("Court order");
    const std::vector<Case> cases{
        {"same file twice", ann, ann, ref, kMonday, {}, kCheckAuthority},
        {"reference of 200", ann, ben, QStringLiteral(" ") + QString(200, 'r') + " ", kMonday, {}, kAccepted},
        {"reference of 201", ann, ben, QString(201, 'r'), kMonday, {}, kCheckAuthority},
        {"blank reference", ann, ben, QStringLiteral("  "), kMonday, {}, kCheckAuthority},
        {"from with a space", ann, ben, ref, kMonday + " ", {}, kCheckAuthority},
        {"to before from", ann, ben, ref, kMonday, QStringLiteral("2026-03-01"), kCheckAuthority},
        {"to no real day", ann, ben, ref, kMonday, QStringLiteral("2026-02-30"), kCheckAuthority},
        {"unknown holder", ann, 999, ref, kMonday, {}, kCheckAuthority},
        {"ended yesterday", ann, ben, ref, QStringLiteral("2026-02-01"), QStringLiteral("2026-03-01"),
         QStringLiteral("The authority has already expired.")},
        {"starts next month", ann, ben, QStringLiteral("Later"), QStringLiteral("2026-04-01"), {}, kAccepted},
        {"ends today", ann, ben, ref, QStringLiteral("2026-01-01"), kMonday, kAccepted},
    };
    // The last case records ref from 2026-01-01. The repeat after the loop starts on kMonday and
    // has no end, yet it is still refused, so other dates do not make the same reference new
    // evidence.
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] {
                      disclosure().verifyDisclosureAuthority(practice, c.dependant, c.representative, c.reference,
                                                             c.from, c.to);
                  }),
                  c.expected)
            << c.what;
    // The same evidence twice is refused by the table itself.
    EXPECT_THROW(disclosure().verifyDisclosureAuthority(practice, ann, ben, ref, kMonday, std::nullopt), DatabaseError);

    // Newest first: index 0 is the case that ends today, index 1 the one that starts in April
    // without an end. The failed repeat has left neither a row nor an audit event.
    const Rows authorities = disclosure().disclosureAuthorities(practice);
    ASSERT_EQ(authorities.size(), 3u);
    const Row& newest = authorities[0];
    EXPECT_EQ(newest.text(QStringLiteral("authority_reference")), ref);
    EXPECT_EQ(newest.text(QStringLiteral("valid_to")), kMonday);
    EXPECT_EQ(newest.text(QStringLiteral("dependant_name")), "Ann Smith");
    EXPECT_EQ(newest.text(QStringLiteral("representative_name")), "Ben Brown");
    EXPECT_EQ(newest.optInteger(QStringLiteral("verified_by")), store->userId());
    EXPECT_TRUE(authorities[1].isNull(QStringLiteral("valid_to")));
    EXPECT_EQ(events(QStringLiteral("authority-verified"), QStringLiteral("disclosure-authority")), 3);

    as("alice");
    EXPECT_EQ(refusal([&] { disclosure().disclosureAuthorities(practice); }),
              QStringLiteral("Your local account does not have access to this action."));
    EXPECT_EQ(refusal([&] { authority(); }), QStringLiteral("Your local account does not have access to this action."));
}

// An authority dated tomorrow exists but is not current, so the first request finds none. Later
// two current ones stand side by side, and the request must take the one recorded last.
TEST_F(DisclosureTest, ARequestTakesTheNewestCurrentAuthority) {
    disclosure().verifyDisclosureAuthority(practice, ann, ben, QStringLiteral("Starts tomorrow"),
                                           QStringLiteral("2026-03-03"), std::nullopt);
    as("alice");
    EXPECT_EQ(refusal([&] { disclosure().requestDependentNotes(practice, ann, ben, QStringLiteral("Forms")); }),
              kNoAuthority);
    as("carol");
    authority();
    const Id newest = authority({}, QStringLiteral("Birth certificate"));
    as("alice");
    struct Case {
        Id holder;
        QString purpose, expected;
    };
    const QString entry = QStringLiteral("Enter the dependant, account holder and a specific purpose.");
    // The holder may not be the dependant, and the purpose is measured after trimming: 500 letters
    // behind a space pass, 501 do not.
    for (const Case& c : std::vector<Case>{{ann, QStringLiteral("Forms"), entry},
                                           {ben, QStringLiteral("   "), entry},
                                           {ben, QString(501, 'p'), entry},
                                           {ben, QStringLiteral(" ") + QString(500, 'p'), kAccepted}})
        EXPECT_EQ(refusal([&] { disclosure().requestDependentNotes(practice, ann, c.holder, c.purpose); }), c.expected);

    const Row recorded =
        request(store->database.scalar(QStringLiteral("SELECT MAX(id) FROM access_requests")).integer());
    EXPECT_EQ(recorded.integer(QStringLiteral("authority_id")), newest);
    EXPECT_EQ(recorded.text(QStringLiteral("status")), "Pending");
    EXPECT_EQ(recorded.text(QStringLiteral("scope")), "clinical-notes");
    EXPECT_EQ(recorded.text(QStringLiteral("purpose")), QString(500, 'p'));
    EXPECT_EQ(recorded.optInteger(QStringLiteral("requested_by")), store->userId());
    EXPECT_EQ(events(QStringLiteral("requested"), QStringLiteral("dependent-note-access")), 1);
    // Reception lists the requests it records.
    EXPECT_EQ(disclosure().disclosureRequests(practice).at(0).text(QStringLiteral("requester_name")), "Ben Brown");
}

TEST_F(DisclosureTest, OnlyAnIndependentReviewerDecidesOnce) {
    // Carol verified the authority and also records the request: she may do both, but not decide.
    authority();
    const Id id = disclosure().requestDependentNotes(practice, ann, ben, QStringLiteral("School forms"));
    EXPECT_EQ(approve(id, kMonday), kNotIndependent);
    const Id byAlice = pendingRequest();
    as("alice");
    // Alice fails on access before her own part in the request is looked at, so she gets the
    // access text and not kNotIndependent.
    EXPECT_EQ(refusal([&] { disclosure().decideDisclosureRequest(byAlice, false, {}, QStringLiteral("No")); }),
              QStringLiteral("Your local account does not have access to this action."));
    as("dave");
    // A blank or overlong reason gets the same text as a reviewer who is not independent, and
    // leaves the request open for the decision below.
    for (const QString& reason : {QStringLiteral("  "), QString(501, 'r')})
        EXPECT_EQ(refusal([&] { disclosure().decideDisclosureRequest(id, true, kMonday, reason); }), kNotIndependent);
    disclosure().decideDisclosureRequest(id, true, kMonday, QStringLiteral(" ") + QString(500, 'r'));
    EXPECT_EQ(approve(id, kMonday), kNotIndependent);
    const Row approved = request(id);
    EXPECT_EQ(approved.text(QStringLiteral("status")), "Approved");
    EXPECT_EQ(approved.text(QStringLiteral("expires_at")), kMonday);
    EXPECT_EQ(approved.text(QStringLiteral("decision_reason")), QString(500, 'r'));
    EXPECT_EQ(approved.optInteger(QStringLiteral("reviewed_by")), store->userId());
    EXPECT_EQ(approved.text(QStringLiteral("decided_at")), utcNow());

    // Alice recorded this one under Carol's authority, so Dave decides it; nobody decides it again.
    disclosure().decideDisclosureRequest(byAlice, false, QStringLiteral("not a date"), QStringLiteral("Not needed"));
    // A denial does not use its expiry: the text that is no date was accepted, and expires_at
    // stays null.
    EXPECT_EQ(request(byAlice).text(QStringLiteral("status")), "Denied");
    EXPECT_TRUE(request(byAlice).isNull(QStringLiteral("expires_at")));
    // Erin has taken no part in this request, so what stops her is that it is already decided.
    as("erin");
    EXPECT_EQ(refusal([&] { disclosure().decideDisclosureRequest(byAlice, true, kMonday, QStringLiteral("Yes")); }),
              kNotIndependent);
    EXPECT_EQ(refusal([&] { disclosure().decideDisclosureRequest(999, true, kMonday, QStringLiteral("Yes")); }),
              QStringLiteral("Disclosure request was not found."));
    EXPECT_EQ(events(QStringLiteral("approved"), QStringLiteral("dependent-note-access")), 1);
    EXPECT_EQ(events(QStringLiteral("denied"), QStringLiteral("dependent-note-access")), 1);
}

TEST_F(DisclosureTest, ApprovalsEndWithinThirtyDaysAndTheAuthority) {
    // Thirty days from 2026-03-02: 2 + 30 is 32, one more than March has, hence 1 April.
    EXPECT_EQ(disclosureLimitDay(), "2026-04-01");
    const Id open = pendingRequest();
    // The accepted expiry comes last because a decided request cannot be tried again. 2 April is
    // refused as 31 days away, while the limit day itself is still allowed.
    for (const auto& [expiry, expected] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("2026-03-01"), QStringLiteral("Choose a valid disclosure expiry date.")},
             {QStringLiteral("2026-4-01"), QStringLiteral("Choose a valid disclosure expiry date.")},
             {QStringLiteral("2026-04-02"), kLimit},
             {QStringLiteral("2026-04-01"), kAccepted}})
        EXPECT_EQ(approve(open, expiry), expected) << expiry.toStdString();

    // The authority ends on 12 March, so the shorter limit counts: the 13th is well within thirty
    // days and still refused, the 12th itself is allowed.
    const Id tenDays = pendingRequest(QStringLiteral("2026-03-12"));
    EXPECT_EQ(approve(tenDays, QStringLiteral("2026-03-13")), kLimit);
    EXPECT_EQ(approve(tenDays, QStringLiteral("2026-03-12")), kAccepted);
}

TEST_F(DisclosureTest, NotesAreReadOnlyWhileTheApprovalLasts) {
    const Id id = pendingRequest();
    as("erin");
    // Reading a Pending request gives the same text as a lapsed one and records a denied event,
    // the first of those counted below.
    EXPECT_EQ(refusal([&] { disclosure().disclosedNoteVersions(id); }), kLapsed);
    as("dave");
    ASSERT_EQ(approve(id, kMonday), kAccepted);
    // The approval holds to the end of its expiry day: one minute before midnight the notes can be
    // read, at midnight they cannot.
    clock.setLocal(QStringLiteral("2026-03-02T23:59"));
    const Rows notes = disclosure().disclosedNoteVersions(id);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text(QStringLiteral("content")), "Seen for asthma.");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='disclosed' AND entity_id=?"),
                    {QString::number(id)}),
              1);

    clock.setLocal(QStringLiteral("2026-03-03T00:00"));
    EXPECT_EQ(refusal([&] { disclosure().disclosedNoteVersions(id); }), kLapsed);
    // Expiry is worked out from expires_at at reading time and the row is not rewritten, so code
    // that looks at status alone would take a lapsed approval for a live one.
    EXPECT_EQ(request(id).text(QStringLiteral("status")), "Approved");
    EXPECT_EQ(events(QStringLiteral("denied"), QStringLiteral("access:disclosure.read")), 2);
    as("alice");
    EXPECT_EQ(refusal([&] { disclosure().disclosedNoteVersions(id); }),
              QStringLiteral("Your local account does not have access to this action."));
    EXPECT_EQ(events(QStringLiteral("denied"), QStringLiteral("access:disclosure.read")), 3);
    // Alice is still signed in and has no right to read, yet she is told that the request was not
    // found, so the lookup comes before the access check.
    EXPECT_EQ(refusal([&] { disclosure().disclosedNoteVersions(999); }),
              QStringLiteral("Disclosure request was not found."));
}

TEST_F(DisclosureTest, ADependantWithoutSignedNotesReadsNothingAndIsAudited) {
    as("admin");
    const Id cara = addPatient(QStringLiteral("Cara Brown"));
    as("carol");
    disclosure().verifyDisclosureAuthority(practice, cara, ben, QStringLiteral("Birth certificate"), kMonday,
                                           std::nullopt);
    as("alice");
    const Id id = disclosure().requestDependentNotes(practice, cara, ben, QStringLiteral("Forms"));
    as("dave");
    ASSERT_EQ(approve(id, kMonday), kAccepted);
    // Cara has no signed note, and her request still went through all its steps. An empty result
    // is a disclosure too and must leave its audit event.
    EXPECT_TRUE(disclosure().disclosedNoteVersions(id).empty());
    EXPECT_EQ(events(QStringLiteral("disclosed"), QStringLiteral("dependent-note-access")), 1);
}

TEST_F(DisclosureTest, RevocationClosesPendingAndApprovedRequests) {
    const Id approved = pendingRequest();
    ASSERT_EQ(approve(approved, kMonday), kAccepted);
    as("alice");
    const Id pending = disclosure().requestDependentNotes(practice, ann, ben, QStringLiteral("Second form"));
    const Id authorityId = request(pending).integer(QStringLiteral("authority_id"));
    as("dave");
    EXPECT_EQ(refusal([&] { disclosure().revokeDisclosureAuthority(authorityId, QString(501, 'r')); }),
              QStringLiteral("Enter a reason for revoking authority."));
    EXPECT_EQ(refusal([&] { disclosure().revokeDisclosureAuthority(999, QStringLiteral("Order lapsed")); }),
              QStringLiteral("Disclosure authority was not found."));
    disclosure().revokeDisclosureAuthority(authorityId, QStringLiteral(" Order lapsed "));
    const QString revokedAt = utcNow();
    for (const Id id : {approved, pending}) {
        EXPECT_EQ(request(id).text(QStringLiteral("status")), "Revoked");
        EXPECT_EQ(request(id).text(QStringLiteral("decision_reason")), "Order lapsed");
        EXPECT_EQ(request(id).text(QStringLiteral("decided_at")), revokedAt);
    }
    // The expiry stays as approved; the changed status is what shuts the reading, even though
    // kMonday is still today.
    EXPECT_EQ(request(approved).text(QStringLiteral("expires_at")), kMonday);
    EXPECT_EQ(refusal([&] { disclosure().disclosedNoteVersions(approved); }), kLapsed);
    as("alice");
    EXPECT_EQ(refusal([&] { disclosure().requestDependentNotes(practice, ann, ben, QStringLiteral("Again")); }),
              kNoAuthority);

    as("erin");
    // Without this minute, a second revocation that overwrote the first would store the same time
    // and go unnoticed.
    clock.advanceSeconds(60);
    disclosure().revokeDisclosureAuthority(authorityId, QStringLiteral("Again"));
    const Row revoked =
        *store->database.one(QStringLiteral("SELECT * FROM disclosure_authorities WHERE id=?"), {authorityId});
    EXPECT_EQ(revoked.text(QStringLiteral("revoked_at")), revokedAt);
    EXPECT_EQ(revoked.text(QStringLiteral("revocation_reason")), "Order lapsed");
    // Revoking again is accepted and keeps the first time and reason, but each of the two calls
    // writes its own audit event.
    EXPECT_EQ(events(QStringLiteral("revoked"), QStringLiteral("disclosure-authority")), 2);
}

TEST_F(DisclosureTest, TheRequestListNeedsOneOfTheDisclosureKeys) {
    pendingRequest();
    test::addAccount(*store, QStringLiteral("bill"), role::billing, {practice});
    as("bill");
    EXPECT_EQ(refusal([&] { disclosure().disclosureRequests(practice); }),
              QStringLiteral("Your local account does not have access to this action."));
    as("dave");
    const Rows requests = disclosure().disclosureRequests(practice);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text(QStringLiteral("dependant_name")), "Ann Smith");
    // The row has no requested_by column at all, so the list does not tell which account recorded
    // the request; requester_name is the account holder.
    EXPECT_FALSE(requests[0].has(QStringLiteral("requested_by")));
}

}  // namespace
