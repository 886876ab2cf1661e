/*
 * Pins down the Store's access gate, its audit trail and its transactions, then the date and
 * instant helpers. Most Store tests insert practices directly, sign in an account of a chosen
 * role, call the gate and compare the refusal sentence and the audit_events rows with what is
 * expected. The gate asks two questions in order: does the role hold the key, and is the practice
 * assigned to the account. Refusals are themselves audit events, so whether a transaction
 * surrounds the call decides whether they last.
 */
#include "support/accounts_fixture.h"

#include <QRegularExpression>

using namespace qb;
using qb::test::addPracticeRow;
using qb::test::refusal;
using qb::test::StoreTest;

namespace {

const QString kNoAccess = QStringLiteral("Your local account does not have access to this action.");
const QString kNotAssigned = QStringLiteral("This practice is not assigned to your local account.");

class StoreCoreTest : public StoreTest {
protected:
    // A new account with the role and practices, signed in through the Store.
    Id signInAs(const QString& name, const QString& role, std::vector<Id> assigned) {
        // The account itself is inserted directly, so nobody needs to be signed in between this
        // line and signIn.
        store->signOut();
        const Id id = test::addAccount(*store, name, role, assigned);
        EXPECT_TRUE(store->signIn(name, test::testPassphrase()));
        return id;
    }

    std::int64_t deniedCount() {
        return count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='denied'"));
    }
};

// With no account in the database the gate is open to any key, even one that no role knows, and to
// practice 999, which has no row.
TEST_F(StoreCoreTest, BeforeAnyAccountEverythingPassesAndNothingIsRecorded) {
    Id practice = addPracticeRow(*store, "Acme");
    for (const char* key : {"finance", "practice.manage", "users.manage", "no.such.key"}) {
        EXPECT_TRUE(store->can(key)) << key;
        EXPECT_NO_THROW(store->requirePermission(key, practice)) << key;
        EXPECT_NO_THROW(store->requirePermission(key, 999)) << key;
    }
    EXPECT_EQ(deniedCount(), 0);
    // With nobody signed in there are no assignments to filter by, so the second practice is
    // listed as well.
    addPracticeRow(*store, "Second");
    EXPECT_EQ(store->practices().size(), 2u);
}

TEST_F(StoreCoreTest, RoleMapHoldsExactlyItsKeys) {
    Id practice = addPracticeRow(*store, "Acme");
    const std::vector<std::pair<QString, std::vector<QString>>> roles{
        {"Reception",
         {"patients.read", "patients.write", "appointments", "coverage.read", "coverage.write", "disclosure.request"}},
        {"Clinician",
         {"patients.read", "appointments", "clinical", "disclosure.request", "disclosure.review", "disclosure.read"}},
        {"Billing", {"patients.read", "finance", "coverage.read", "coverage.write", "claims", "codes", "audit"}},
    };
    // Holds the union of the role lists plus keys that none of the three roles has; "other.key"
    // belongs to no list at all.
    const QStringList all{"patients.read",
                          "patients.write",
                          "appointments",
                          "coverage.read",
                          "coverage.write",
                          "disclosure.request",
                          "disclosure.review",
                          "disclosure.read",
                          "clinical",
                          "finance",
                          "claims",
                          "codes",
                          "audit",
                          "practice.manage",
                          "users.manage",
                          "other.key"};
    for (const auto& [role, keys] : roles) {
        signInAs(role.toLower(), role, {practice});
        for (const QString& key : all) {
            // The expectation comes from the role's own list, so a key missing from the role and a
            // key it holds in excess both fail here.
            bool expected = std::find(keys.begin(), keys.end(), key) != keys.end();
            EXPECT_EQ(store->can(key), expected) << role.toStdString() << " " << key.toStdString();
        }
    }
    // An administrator passes even "other.key", so this role is not checked against a fixed list
    // of keys.
    signInAs("ada", "Administrator", {practice});
    for (const QString& key : all) EXPECT_TRUE(store->can(key)) << key.toStdString();
}

// With no transaction around the call the denied event stays after the exception. It names the
// refused key in entity, after "access:", and leaves entity_id empty.
TEST_F(StoreCoreTest, RefusalOutsideATransactionKeepsOneDeniedEvent) {
    Id practice = addPracticeRow(*store, "Acme");
    signInAs("rita", "Reception", {practice});
    EXPECT_EQ(refusal([&] { store->requirePermission("finance", practice); }), kNoAccess);
    auto rows = store->database.rows(QStringLiteral("SELECT * FROM audit_events WHERE action='denied'"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].integer("practice"), practice);
    EXPECT_EQ(rows[0].text("actor"), "rita");
    EXPECT_EQ(rows[0].text("entity"), "access:finance");
    EXPECT_EQ(rows[0].text("entity_id"), "");
}

TEST_F(StoreCoreTest, RefusalInsideAFailedWriteLeavesNothing) {
    Id practice = addPracticeRow(*store, "Acme");
    signInAs("rita", "Reception", {practice});
    // Taken after the sign-in, so events written by setting up the account do not disturb the
    // comparison.
    const auto before = rowCount(QStringLiteral("audit_events"));
    EXPECT_EQ(refusal([&] {
                  store->transaction([&] {
                      // This event and the denied one that follows belong to the same transaction,
                      // so the refusal that escapes the body rolls back both.
                      store->_audit(practice, "edited", "practice", practice);
                      store->requirePermission("finance", practice);
                  });
              }),
              kNoAccess);
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), before);
}

// Holding every key does not replace an assignment: the administrator is refused at the other
// practice, with the sentence about assignment rather than the one about access.
TEST_F(StoreCoreTest, PracticeAssignmentBindsEveryRole) {
    Id mine = addPracticeRow(*store, "Acme");
    Id other = addPracticeRow(*store, "Other");
    signInAs("ada", "Administrator", {mine});
    EXPECT_NO_THROW(store->requirePermission("practice.manage", mine));
    // Without a practice argument only the role's key counts.
    EXPECT_NO_THROW(store->requirePermission("users.manage"));
    EXPECT_EQ(refusal([&] { store->requirePermission("practice.manage", other); }), kNotAssigned);
    EXPECT_EQ(deniedCount(), 1);
    // Both lists are narrowed to the assigned practice once somebody is signed in.
    ASSERT_EQ(store->practices().size(), 1u);
    EXPECT_EQ(store->practices()[0].integer("id"), mine);
    EXPECT_EQ(store->activePractices(), std::vector<Id>{mine});
}

// Signing out does not bring back the open gate of an empty installation: accounts exist now, so a
// missing user is refused and recorded as "anonymous".
TEST_F(StoreCoreTest, NobodySignedInIsRefusedAsAnonymous) {
    Id practice = addPracticeRow(*store, "Acme");
    signInAs("ada", "Administrator", {practice});
    store->signOut();
    EXPECT_FALSE(store->can("patients.read"));
    EXPECT_EQ(refusal([&] { store->requirePermission("patients.read", practice); }), kNoAccess);
    EXPECT_EQ(store->database.scalar(QStringLiteral("SELECT actor FROM audit_events WHERE action='denied'")).text(),
              "anonymous");
    // The two lists differ here: activePractices is empty without a user, while practices still
    // returns the one row.
    EXPECT_TRUE(store->activePractices().empty());
    EXPECT_EQ(store->practices().size(), 1u);
}

// The role is checked before the assignment: "finance" at practice 4242 gives the access sentence,
// while "patients.read", which Reception holds, gets as far as the assignment sentence. No event
// is kept in these cases, as there is no existing practice to record it under.
TEST_F(StoreCoreTest, RefusalForAnUnknownPracticeOrNoneRecordsNothing) {
    Id practice = addPracticeRow(*store, "Acme");
    signInAs("rita", "Reception", {practice});
    EXPECT_EQ(refusal([&] { store->requirePermission("finance", 4242); }), kNoAccess);
    EXPECT_EQ(refusal([&] { store->requirePermission("finance"); }), kNoAccess);
    EXPECT_EQ(refusal([&] { store->requirePermission("patients.read", 4242); }), kNotAssigned);
    EXPECT_EQ(deniedCount(), 0);
}

// A nested call must not commit on its own. If it did, the "inner" event would outlive the
// exception thrown later by the outer body.
TEST_F(StoreCoreTest, NestedTransactionJoinsTheOuterOne) {
    Id practice = addPracticeRow(*store, "Acme");
    EXPECT_THROW(store->transaction([&] {
        store->transaction([&] { store->_audit(practice, "inner", "practice", practice); });
        // Still false after the inner call has returned, which shows that the outer transaction is
        // open.
        EXPECT_FALSE(store->database.autocommit());
        store->_audit(practice, "outer", "practice", practice);
        throw UserError("stop");
    }),
                 UserError);
    EXPECT_TRUE(store->database.autocommit());
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), 0);

    // The body's return value is handed through transaction, and a body that ends normally
    // commits.
    int result = store->transaction([&] {
        store->_audit(practice, "kept", "practice", 7);
        return 42;
    });
    EXPECT_EQ(result, 42);
    auto row = store->database.one(QStringLiteral("SELECT * FROM audit_events"));
    ASSERT_TRUE(row);
    // No account exists in this test, so the actor is "workstation" and not "anonymous".
    EXPECT_EQ(row->text("actor"), "workstation");
    EXPECT_EQ(row->text("entity_id"), "7");
}

// An audit event for a practice without a row surfaces as DatabaseError, not as the UserError that
// refusals raise.
TEST_F(StoreCoreTest, AuditOfAMissingPracticeFailsAsADatabaseError) {
    EXPECT_THROW(store->transaction([&] { store->_audit(999, "edited", "practice", {}); }), DatabaseError);
}

TEST_F(StoreCoreTest, AuditTrailShowsThePracticesNewest200) {
    Id practice = addPracticeRow(*store, "Acme");
    Id other = addPracticeRow(*store, "Other");
    store->transaction([&] {
        // Writes entity ids 0 to 204, five more than the trail returns. Newest first, the 200 kept
        // run from 204 down to 5.
        for (int i = 0; i < 205; ++i) store->_audit(practice, "edited", "practice", i);
        // This event and the one without a practice are newer than all the others, so they would
        // take the first places if the trail did not filter by practice.
        store->_audit(other, "edited", "practice", {});
        store->_audit(std::nullopt, "signed-in", "user", {});
    });
    Rows trail = store->auditTrail(practice);
    ASSERT_EQ(trail.size(), 200u);
    EXPECT_EQ(trail.front().text("entity_id"), "204");
    EXPECT_EQ(trail.back().text("entity_id"), "5");
    for (const Row& row : trail) EXPECT_EQ(row.integer("practice"), practice);
}

// Both the calendar and the shape count: 2023 has no 29 February, and "2024-2-5" is refused for
// lacking its zeros. The full-width digits are decimal digits in Unicode, yet are refused too.
TEST(ValidDate, AcceptsOnlyRealDatesInTheExactShape) {
    const std::vector<std::pair<QString, bool>> cases{
        {"2024-02-29", true},
        {"2023-02-29", false},
        {"2024-13-01", false},
        {"2024-04-31", false},
        {"", false},
        {"2024-2-5", false},
        {"20240205", false},
        {"2024-02-05 ", false},
        {"2024-02-05T00:00", false},
        {"２０２４-02-05", false},
        {"2024-12-31", true},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(validDate(text), expected) << text.toStdString();
}

// Input is in microseconds since the Unix epoch. A remainder of 123456 prints six digits, 120000
// prints ".120" because nothing is left below the millisecond, and 0 still prints ".000".
TEST(Instants, MillisecondsAlwaysMicrosecondsOnlyWhenNotZero) {
    EXPECT_EQ(utcInstant(1741071909123456), "2025-03-04T07:05:09.123456Z");
    EXPECT_EQ(utcInstant(1741071909120000), "2025-03-04T07:05:09.120Z");
    EXPECT_EQ(utcInstant(1741071909000000), "2025-03-04T07:05:09.000Z");
    // Allows a fraction of three or six digits and no other width.
    static const QRegularExpression format(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}(\\d{3})?Z$"));
    // The width depends on the moment the clock is read, so several readings are checked.
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(format.match(utcNow()).hasMatch());
}

}  // namespace
