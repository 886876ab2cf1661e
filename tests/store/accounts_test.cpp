/*
 * Checks the account rules of the store against a real database: creating accounts, signing in and
 * out, lock-out, passphrase changes, the recovery code and the hashing work factor. The tests act
 * through the store's methods and then read the tables directly, so they see what was written and
 * not just what was returned. Two tables matter throughout: auth_attempts, which the lock-out
 * counts, and audit_events, whose last row names the action and its actor. Most operations depend
 * on who is signed in on the store, so the order of sign-ins and sign-outs within a test is part
 * of what it checks.
 */
#include "store/kdf.h"
#include "store/key_vault.h"
#include "store/secrets.h"
#include "support/accounts_fixture.h"
#include "support/store_probe.h"
#include "support/test_clock.h"

#include <gmock/gmock.h>
#include <latch>
#include <thread>

using namespace qb;
using namespace qb::test;

namespace {

class AccountsTest : public StaffTest {
protected:
    void signInAdmin() { signInAs(QStringLiteral("admin"), adminPassphrase()); }
    // Counts successful and failed attempts alike, for all names.
    std::int64_t attempts() { return count(QStringLiteral("SELECT COUNT(*) FROM auth_attempts")); }
    std::int64_t events(const QString& action) {
        return count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action=?"), {action});
    }
    // Dereferences the result unchecked, so the id must belong to an existing account.
    Row account(Id id) { return *store->database.one(QStringLiteral("SELECT * FROM user_accounts WHERE id=?"), {id}); }
    void failSignIn(const QString& name) { EXPECT_FALSE(store->signIn(name, QStringLiteral("wrong passphrase here"))); }
};

TEST(PassphraseRule, RefusesShortLongUsernameLikeAndRepeatedPassphrases) {
    const QString length = QStringLiteral("Use a passphrase of 12 to 200 characters.");
    const QString pattern =
        QStringLiteral("Choose a passphrase that is not your username and is not a repeated pattern.");
    struct Case {
        QString username;
        QString passphrase;
        QString refusal;
    };
    // The limits are tested on both sides: 11 characters are refused and 12 accepted, 197 + 4 =
    // 201 refused and 196 + 4 = 200 accepted. The refused patterns use two or three different
    // characters, while "abcdabcdabcd" passes with four although it repeats. The username
    // comparison ignores case and surrounding spaces.
    const std::vector<Case> cases{
        {"alice", "abcdefghijk", length},
        {"alice", QString(201, QLatin1Char('x')), length},
        {"alice", QString(197, QLatin1Char('x')) + "abcd", length},
        {"PASSPHRASE12", "passphrase12", pattern},
        {" Bob-the-builder ", "bob-the-builder", pattern},
        {"alice", "aaaaaaaaaaab", pattern},
        {"alice", "abcabcabcabc", pattern},
        {"alice", "abcdabcdabcd", {}},
        {"alice", "abcdefghijkl", {}},
        {"alice", QString(196, QLatin1Char('x')) + "abcd", {}},
    };
    for (const Case& c : cases) {
        // Only the first 20 characters go into the trace, which keeps the 200-character cases
        // readable.
        SCOPED_TRACE(c.username.toStdString() + " / " + c.passphrase.left(20).toStdString());
        try {
            StoreProbe::checkPassphrase(c.username, c.passphrase);
            // Reached only when nothing was thrown, so the case must be one without a refusal. An
            // unexpected refusal fails in the handler instead, where its message is compared with
            // an empty string.
            EXPECT_TRUE(c.refusal.isEmpty());
        } catch (const UserError& error) {
            EXPECT_EQ(error.message(), c.refusal);
        }
    }
}

TEST_F(AccountsTest, FirstAdministratorIsCreatedSignedInLinkedAndAudited) {
    // Added before the set-up, so that the administrator is linked to two practices, this one and
    // the fixture's own.
    addPracticeRow(*store, "Branch practice");
    store->setupFirstAdministrator(QStringLiteral("  Admin  "), adminPassphrase());

    // Surrounding spaces are dropped, but the capital letter is kept.
    EXPECT_EQ(store->username(), QStringLiteral("Admin"));
    EXPECT_EQ(store->role(), QStringLiteral("Administrator"));
    EXPECT_TRUE(store->accountsExist());
    const Row created = account(*store->userId());
    EXPECT_EQ(created.integer("active"), 1);
    EXPECT_EQ(created.integer("must_change_password"), 0);
    // The first passphrase does not count as a change, so the column stays null.
    EXPECT_TRUE(created.isNull("password_changed_at"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM user_practices WHERE user_id=?", {*store->userId()}), 2);
    const Row event = lastEvent();
    EXPECT_EQ(event.text("action"), "created");
    EXPECT_EQ(event.text("entity"), "administrator-account");
    EXPECT_EQ(event.text("actor"), "Admin");
    EXPECT_EQ(event.text("entity_id"), QString::number(*store->userId()));

    expectUserError([&] { store->setupFirstAdministrator("second", adminPassphrase()); },
                    "An administrator account already exists.");
}

TEST_F(AccountsTest, FirstAdministratorRefusalsLeaveNothing) {
    const QString size = QStringLiteral("Use a 3–60 character username and a passphrase of at least 12 characters.");
    // Length is measured after trimming: " ab " has two characters, one below the minimum, and 61
    // is one above the maximum.
    expectUserError([&] { store->setupFirstAdministrator(" ab ", adminPassphrase()); }, size);
    expectUserError([&] { store->setupFirstAdministrator(QString(61, QLatin1Char('a')), adminPassphrase()); }, size);
    expectUserError([&] { store->setupFirstAdministrator("admin", "short"); }, size);
    // Long enough to pass the size check, so the pattern rule is what refuses it.
    expectUserError([&] { store->setupFirstAdministrator("admin", "aaaaaaaaaaaaaa"); },
                    "Choose a passphrase that is not your username and is not a repeated pattern.");
    EXPECT_EQ(store->accountCount(), 0);
    EXPECT_FALSE(store->signedIn());
    EXPECT_FALSE(store->accountsExist());
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_events"), 0);
}

// Makes the audit insert fail to show that the audit row and the change it describes stand or fall
// together.
TEST_F(AccountsTest, AFailedWriteSignsNobodyInAndLeavesNothingHalfMade) {
    // A TEMP trigger in SQLite belongs to the connection that created it, so it has to be made
    // through the store's own database object.
    const QString refuseAudit = QStringLiteral(
        "CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON audit_events BEGIN SELECT RAISE(ABORT,'refused'); END");
    store->database.exec(refuseAudit);
    EXPECT_THROW(store->setupFirstAdministrator("admin", adminPassphrase()), DatabaseError);
    EXPECT_EQ(store->accountCount(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM user_practices"), 0);
    EXPECT_FALSE(store->signedIn());
    EXPECT_FALSE(store->accountsExist());

    // The set-up that follows writes audit events itself and would fail with the trigger in place.
    store->database.exec("DROP TRIGGER temp.refuse_audit");
    setUpStaff();
    signInAs("alice", testPassphrase());
    // Remembering the device takes a signed-in user; the token is kept so that the PIN path can be
    // tried after the sign-out.
    const QString token = store->rememberDevice("8901");
    store->signOut();
    const auto attemptsBefore = attempts();
    store->database.exec(refuseAudit);
    EXPECT_THROW(store->signIn("alice", testPassphrase()), DatabaseError);
    EXPECT_THROW(store->unlockWithPin(token, "8901"), DatabaseError);
    EXPECT_FALSE(store->signedIn());
    // Even the attempt row is rolled back when the sign-in cannot be audited, and so is the
    // device's time of last use, checked next.
    EXPECT_EQ(attempts(), attemptsBefore);
    EXPECT_EQ(count("SELECT COUNT(*) FROM remembered_devices WHERE last_used_at IS NOT NULL"), 0);
}

TEST_F(AccountsTest, SignInMatchesTheNameWithoutCaseAndRecordsTheAttemptAsTyped) {
    setUpStaff();
    store->signOut();

    EXPECT_TRUE(store->signIn(QStringLiteral("  Alice "), testPassphrase()));
    EXPECT_EQ(store->userId(), alice);
    EXPECT_EQ(store->username(), QStringLiteral("alice"));
    EXPECT_EQ(store->role(), QStringLiteral("Reception"));
    const Row attempt = *store->database.one("SELECT * FROM auth_attempts ORDER BY id DESC LIMIT 1");
    // The attempt keeps the typed spelling without its spaces, while the session and the audit
    // event use the account's own spelling, "alice".
    EXPECT_EQ(attempt.text("username"), "Alice");
    EXPECT_EQ(attempt.integer("succeeded"), 1);
    const Row event = lastEvent();
    EXPECT_EQ(event.text("action"), "signed-in");
    EXPECT_EQ(event.text("actor"), "alice");
    EXPECT_EQ(event.text("entity_id"), QString::number(alice));

    store->signOut();
    EXPECT_EQ(lastEvent().text("action"), "signed-out");
    EXPECT_EQ(lastEvent().text("actor"), "alice");
    EXPECT_FALSE(store->signedIn());
    EXPECT_TRUE(store->accountsExist());
    // Signing out with nobody signed in is a no-op and must not add a second event.
    const auto before = count("SELECT COUNT(*) FROM audit_events");
    store->signOut();
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_events"), before);
}

TEST_F(AccountsTest, RefusedSignInsRecordOnlyTheirAttempt) {
    setUpStaff();
    store->signOut();
    const auto eventsBefore = count("SELECT COUNT(*) FROM audit_events");

    EXPECT_FALSE(store->signIn("alice", "wrong passphrase here"));
    EXPECT_FALSE(store->signIn("alice", ""));
    // An unknown name leaves an attempt just as a wrong or empty passphrase does, which makes
    // three rows in all.
    EXPECT_FALSE(store->signIn("nobody", testPassphrase()));
    EXPECT_EQ(attempts(), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM auth_attempts WHERE succeeded=0"), 3);

    // Over-long input is refused before any row or derivation.
    EXPECT_FALSE(store->signIn(QString(61, QLatin1Char('a')), testPassphrase()));
    EXPECT_FALSE(store->signIn("alice", QString(201, QLatin1Char('x'))));
    EXPECT_EQ(attempts(), 3);

    // Written straight to the table because nobody is signed in who could disable the account. The
    // right passphrase must then fail.
    store->database.run("UPDATE user_accounts SET active=0 WHERE id=?", {alice});
    EXPECT_FALSE(store->signIn("alice", testPassphrase()));
    EXPECT_FALSE(store->signedIn());
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_events"), eventsBefore);
}

TEST_F(AccountsTest, FiveFailuresLockTheNameOutUntilAnAdministratorResetsIt) {
    setUpStaff();
    store->signOut();
    // Five spellings of one name, which must add up to a single count of five.
    const QStringList typed{"alice", "ALICE", "Alice", "alice", "aLiCe"};
    for (const QString& name : typed) EXPECT_FALSE(store->signIn(name, "wrong passphrase here"));
    EXPECT_EQ(StoreProbe::recentSignInFailures(*store, "alice"), 5);

    // Once locked, even the right passphrase is refused, and the refused try adds no row, so the
    // count stays at five.
    EXPECT_FALSE(store->signIn("alice", testPassphrase()));
    EXPECT_EQ(attempts(), 5);
    EXPECT_FALSE(store->signedIn());

    // The lock holds for one name only, so the administrator can still sign in.
    signInAdmin();
    const QString replacement = QStringLiteral("a fresh start for alice");
    store->resetLocalUserPassword(alice, replacement);
    store->signOut();
    // Works at once, without waiting for the window to pass: the reset itself lifts the lock.
    EXPECT_TRUE(store->signIn("alice", replacement));
    EXPECT_TRUE(store->mustChangePassword());
}

TEST_F(AccountsTest, LockOutWindowSlidesAndCountsOnlyAfterTheLastSuccess) {
    // Set up before the accounts and attempts, whose ages the test then controls by moving this
    // clock.
    TestClock clock;
    setUpStaff();
    store->signOut();
    failSignIn("alice");
    clock.advanceSeconds(801);
    for (int i = 0; i < 4; ++i) failSignIn("ALICE");
    // The first failure is now 801 + 100 = 901 seconds old, just outside the 15 minutes (900
    // seconds), while the other four are 100 seconds old. Four remain, one below the limit, so the
    // sign-in succeeds.
    clock.advanceSeconds(100);
    EXPECT_EQ(StoreProbe::recentSignInFailures(*store, "alice"), 4);
    EXPECT_TRUE(store->signIn("alice", testPassphrase()));
    store->signOut();

    // Failures before the last success no longer count.
    for (int i = 0; i < 4; ++i) failSignIn("alice");
    // Eight failures now lie within the window, four aged 140 seconds and four aged 40, but a
    // success stands between the groups. Only the later four count, so the account is still open.
    clock.advanceSeconds(40);
    EXPECT_TRUE(store->signIn("alice", testPassphrase()));
    store->signOut();
    EXPECT_EQ(StoreProbe::recentSignInFailures(*store, "alice"), 0);

    // A name without an account locks out the same way.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(store->signIn("ghost", "wrong passphrase here"));
    // The name has reached five failures, so the next try, in another spelling, is refused without
    // a new row.
    const auto before = attempts();
    EXPECT_FALSE(store->signIn("Ghost", "wrong passphrase here"));
    EXPECT_EQ(attempts(), before);
}

TEST_F(AccountsTest, ASignOutThatCannotBeRecordedStillLeavesNobodySignedIn) {
    setUpStaff();
    // The condition on the action limits the failure to the sign-out event; other audit rows can
    // still be written.
    store->database.exec(
        QStringLiteral("CREATE TEMP TRIGGER refuse_sign_out BEFORE INSERT ON main.audit_events "
                       "WHEN NEW.action='signed-out' BEGIN SELECT RAISE(ABORT,'disk full'); END"));
    EXPECT_THROW(store->signOut(), DatabaseError);
    // The error reaches the caller, yet the session is cleared all the same: name, role and
    // permissions must all be gone.
    EXPECT_FALSE(store->signedIn());
    EXPECT_EQ(store->username(), std::nullopt);
    EXPECT_EQ(store->role(), std::nullopt);
    EXPECT_FALSE(store->can(QStringLiteral("patients.read")));
}

TEST_F(AccountsTest, AddLocalUserValidatesAndLinksThePracticesGiven) {
    const Id second = addPracticeRow(*store, "Second practice");
    store->setupFirstAdministrator("admin", adminPassphrase());
    // Comes after the administrator's set-up, which links the practices existing at that time.
    // This one therefore exists but is not the administrator's.
    const Id unassigned = addPracticeRow(*store, "Unassigned practice");
    const QString check =
        QStringLiteral("Check the account name, 12-character passphrase, role and practice assignments.");
    const QString choose = QStringLiteral("Choose existing practices without duplicates.");
    // Each call breaks one part of the rule: a two-character name after trimming, a passphrase of
    // 11 characters, a role in the wrong case and an empty list of practices.
    expectUserError([&] { store->addLocalUser(" ab ", testPassphrase(), "Reception", {practice}); }, check);
    expectUserError([&] { store->addLocalUser("bob", "elevenchars", "Reception", {practice}); }, check);
    expectUserError([&] { store->addLocalUser("bob", testPassphrase(), "reception", {practice}); }, check);
    expectUserError([&] { store->addLocalUser("bob", testPassphrase(), "Reception", {}); }, check);
    // Equal to the username but also too short; the length is judged first, so this message
    // appears and not the one about patterns.
    expectUserError([&] { store->addLocalUser("bob", "bob", "Reception", {practice}); }, check);
    expectUserError([&] { store->addLocalUser("bobby-the-clerk", "Bobby-the-clerk", "Reception", {practice}); },
                    "Choose a passphrase that is not your username and is not a repeated pattern.");
    expectUserError([&] { store->addLocalUser("bob", testPassphrase(), "Reception", {practice, practice}); }, choose);
    // An existing practice that the administrator is not linked to is refused with the same
    // message as a duplicate.
    expectUserError([&] { store->addLocalUser("bob", testPassphrase(), "Reception", {unassigned}); }, choose);
    EXPECT_EQ(store->accountCount(), 1);

    store->addLocalUser(" bob ", testPassphrase(), "Billing", {second, practice});
    const Row bob = *store->database.one("SELECT * FROM user_accounts WHERE username='bob'");
    EXPECT_EQ(bob.text("role"), "Billing");
    EXPECT_EQ(bob.integer("must_change_password"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM user_practices WHERE user_id=?", {bob.integer("id")}), 2);
    EXPECT_EQ(lastEvent().text("action"), "created");
    EXPECT_EQ(lastEvent().text("entity"), "user-account");
    EXPECT_EQ(lastEvent().text("actor"), "admin");

    // The name differs only in case from "bob" and is stopped by the database, so callers get a
    // DatabaseError here and not a UserError.
    EXPECT_THROW(store->addLocalUser("BOB", testPassphrase(), "Reception", {practice}), DatabaseError);
    EXPECT_EQ(store->accountCount(), 2);
    // One event for the administrator and one for bob; the refused calls left none.
    EXPECT_EQ(events("created"), 2);
}

TEST_F(AccountsTest, LocalUsersNeedUsersManageAndSortWithoutCase) {
    setUpStaff();
    // The capital B would sort ahead of "admin" in a plain byte comparison, so its last place
    // shows that case is ignored.
    addAccount(*store, "Bob", "Clinician", {practice});
    const Rows users = store->localUsers();
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0].text("username"), "admin");
    EXPECT_EQ(users[1].text("username"), "alice");
    EXPECT_EQ(users[2].text("username"), "Bob");
    // The exact list of columns keeps the salt and the passphrase hash out of the result.
    EXPECT_EQ(users[0].columns(), (QStringList{"id", "username", "role", "active", "created_at"}));

    store->signOut();
    ASSERT_TRUE(store->signIn("alice", testPassphrase()));
    const QString denied = QStringLiteral("Your local account does not have access to this action.");
    expectUserError([&] { store->localUsers(); }, denied);
    expectUserError([&] { store->addLocalUser("carol", testPassphrase(), "Reception", {practice}); }, denied);
    // The permission is checked before the rule about one's own account, so alice gets this
    // refusal even for herself.
    expectUserError([&] { store->setLocalUserActive(alice, false); }, denied);
    expectUserError([&] { store->resetLocalUserPassword(alice, "another passphrase"); }, denied);
    // Her passphrase is right, but knowing it does not replace the permission.
    expectUserError([&] { store->revealRecoveryKey(testPassphrase()); }, denied);
}

TEST_F(AccountsTest, AdministratorRulesForDisablingAccounts) {
    setUpStaff();
    const Id second = addAccount(*store, "second-admin", "Administrator", {practice});
    const Id own = *store->userId();
    expectUserError([&] { store->setLocalUserActive(own, false); }, "You cannot disable your own account.");
    expectUserError([&] { store->setLocalUserActive(9999, false); }, "Choose a local account.");
    expectUserError([&] { store->resetLocalUserPassword(9999, "another passphrase"); }, "Choose a local account.");

    store->setLocalUserActive(second, false);
    EXPECT_EQ(account(second).integer("active"), 0);
    EXPECT_EQ(lastEvent().text("action"), "disabled");
    EXPECT_EQ(lastEvent().text("entity_id"), QString::number(second));
    store->setLocalUserActive(second, true);
    EXPECT_EQ(lastEvent().text("action"), "enabled");

    // Once the signed-in administrator's own account was switched off, the other one is the last.
    store->database.run("UPDATE user_accounts SET active=0 WHERE id=?", {own});
    expectUserError([&] { store->setLocalUserActive(second, false); },
                    "Keep at least one active administrator account.");
    EXPECT_EQ(account(second).integer("active"), 1);
    // The rule counts administrators only, so a receptionist can still be disabled.
    store->setLocalUserActive(alice, false);
    EXPECT_EQ(account(alice).integer("active"), 0);
}

TEST_F(AccountsTest, AnAdministratorResetIsTemporaryForOthersOnly) {
    setUpStaff();
    const Row before = account(alice);
    store->resetLocalUserPassword(alice, "temporary passphrase");
    Row after = account(alice);
    EXPECT_EQ(after.integer("must_change_password"), 1);
    EXPECT_FALSE(after.isNull("password_changed_at"));
    // A reset hashes with a new salt instead of reusing the old one.
    EXPECT_NE(after.text("salt"), before.text("salt"));
    EXPECT_EQ(lastEvent().text("action"), "reset-passphrase");
    expectUserError([&] { store->resetLocalUserPassword(alice, "alice"); },
                    "Use a passphrase of 12 to 200 characters.");

    // A passphrase the administrator sets for their own account is not temporary, so no further
    // change is demanded.
    store->resetLocalUserPassword(*store->userId(), "my own new passphrase");
    EXPECT_EQ(account(*store->userId()).integer("must_change_password"), 0);
}

TEST_F(AccountsTest, OwnPassphraseChange) {
    setUpStaff();
    store->signOut();
    expectUserError([&] { store->changeOwnPassword(testPassphrase(), "a new passphrase"); },
                    "Sign in before changing your passphrase.");
    signInAdmin();
    // The reset puts alice into the state where a change is demanded, which the test later expects
    // her own change to clear.
    store->resetLocalUserPassword(alice, "temporary passphrase");
    store->signOut();
    ASSERT_TRUE(store->signIn("alice", "temporary passphrase"));
    ASSERT_TRUE(store->mustChangePassword());
    const auto attemptsBefore = attempts();

    expectUserError([&] { store->changeOwnPassword("not my passphrase", "a new passphrase"); },
                    "Your current passphrase is incorrect.");
    // A wrong current passphrase is recorded as an attempt, so it counts towards the lock-out.
    EXPECT_EQ(attempts(), attemptsBefore + 1);
    expectUserError([&] { store->changeOwnPassword("temporary passphrase", "temporary passphrase"); },
                    "Choose a passphrase you have not just used.");
    expectUserError([&] { store->changeOwnPassword("temporary passphrase", "ALICE"); },
                    "Use a passphrase of 12 to 200 characters.");

    store->changeOwnPassword("temporary passphrase", "alice chose this one");
    // The change clears the demand and keeps the session, so alice need not sign in again.
    EXPECT_FALSE(store->mustChangePassword());
    EXPECT_EQ(store->userId(), alice);
    EXPECT_EQ(lastEvent().text("action"), "changed-passphrase");
    EXPECT_EQ(lastEvent().text("actor"), "alice");
    store->signOut();
    // The old passphrase stops working as soon as the new one is stored.
    EXPECT_FALSE(store->signIn("alice", "temporary passphrase"));
    EXPECT_TRUE(store->signIn("alice", "alice chose this one"));
}

TEST_F(AccountsTest, RecoveryCodeIsRevealedOnlyWithThePassphrase) {
    const QString code = KeyVault::recoveryCode(testKey());
    // While no account exists there is no passphrase to ask for, so an empty one is accepted. The
    // event then names "workstation" as its actor and has no entity id.
    EXPECT_EQ(store->revealRecoveryKey(QString()), code);
    EXPECT_EQ(lastEvent().text("actor"), "workstation");
    EXPECT_EQ(lastEvent().text("entity_id"), "");

    setUpStaff();
    // This is alice's passphrase while the administrator is signed in, so it is wrong for the
    // session's account and is recorded under "admin".
    expectUserError([&] { store->revealRecoveryKey(testPassphrase()); }, "Your passphrase is incorrect.");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM auth_attempts WHERE username='admin' AND succeeded=0")), 1);
    EXPECT_EQ(store->revealRecoveryKey(adminPassphrase()), code);
    const Row event = lastEvent();
    EXPECT_EQ(event.text("action"), "revealed");
    EXPECT_EQ(event.text("entity"), "recovery-key");
    EXPECT_EQ(event.text("entity_id"), QString::number(*store->userId()));
    // One reveal before the accounts existed and one after; the refused one left no event.
    EXPECT_EQ(events("revealed"), 2);
}

TEST_F(AccountsTest, RecoveryCodeResetsOnlyAnActiveAdministrator) {
    setUpStaff();
    store->signOut();
    const QString code = KeyVault::recoveryCode(testKey());
    const QString replacement = QStringLiteral("recovered passphrase");
    QString wrong = code;
    // Swaps the first character for one that surely differs: "0" becomes "1" and anything else
    // becomes "0". The length and form of the code stay the same.
    wrong[0] = wrong[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const QString mismatch = QStringLiteral("That recovery key does not match this practice database.");
    expectUserError([&] { store->resetPasswordWithRecoveryKey("admin", wrong, replacement); }, mismatch);
    // Text that is not a code at all gets the same message as a well-formed code that does not
    // match.
    expectUserError([&] { store->resetPasswordWithRecoveryKey("admin", "not a code", replacement); }, mismatch);
    expectUserError([&] { store->resetPasswordWithRecoveryKey("alice", code, replacement); },
                    "Enter the username of an active administrator account.");
    // A matching code does not suspend the passphrase rule.
    expectUserError([&] { store->resetPasswordWithRecoveryKey("admin", code, "admin"); },
                    "Use a passphrase of 12 to 200 characters.");
    EXPECT_EQ(events("reset-passphrase-recovery-key"), 0);

    // The code is accepted in lower case, without hyphens and with white space around it, and the
    // name is matched as loosely as at sign-in.
    store->resetPasswordWithRecoveryKey(" ADMIN ", "  " + code.toLower().remove('-') + "\n", replacement);
    // The reset only replaces the passphrase; the administrator still has to sign in with it.
    EXPECT_FALSE(store->signedIn());
    EXPECT_FALSE(store->username().has_value());
    const Row event = lastEvent();
    EXPECT_EQ(event.text("action"), "reset-passphrase-recovery-key");
    EXPECT_EQ(event.text("actor"), "admin");
    EXPECT_EQ(event.text("entity_id"), QString::number(admin));
    // Neither the refused resets nor the successful one count as sign-in attempts, so they cannot
    // lock the account.
    EXPECT_EQ(attempts(), 0);
    EXPECT_EQ(account(admin).integer("must_change_password"), 0);
    EXPECT_FALSE(store->signIn("admin", adminPassphrase()));
    EXPECT_TRUE(store->signIn("admin", replacement));
}

// The program's real work factor, for the stored counts and the upgrade of older hashes.
class AccountsWorkFactorTest : public AccountsTest {
protected:
    // Takes the place of the base set-up instead of extending it, so it must fill in store and
    // practice, which inherited helpers and tests rely on. The default StoreOptions bring the real
    // iteration count, which makes these tests slower.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        store = openTestStore(databasePath(), testKey(), StoreOptions{});
        practice = addPracticeRow(*store, "Main practice");
    }
};

TEST_F(AccountsWorkFactorTest, NewHashesUse600000IterationsAndBase64) {
    store->setupFirstAdministrator("admin", adminPassphrase());
    const Row admin = account(*store->userId());
    EXPECT_EQ(admin.integer("password_iterations"), 600000);
    EXPECT_EQ(admin.text("salt").size(), 24);
    // A SHA-256 result has 32 bytes, which Base64 writes as 11 groups of 4 characters, 44 in all.
    EXPECT_EQ(admin.text("password_hash").size(), 44);
    // Deriving the hash again from the stored salt and count shows that the row holds all that is
    // needed to check a passphrase.
    EXPECT_EQ(QByteArray::fromBase64(admin.text("password_hash").toLatin1()),
              pbkdf2Sha256(adminPassphrase(), QByteArray::fromBase64(admin.text("salt").toLatin1()), 600000));
}

TEST_F(AccountsWorkFactorTest, OlderHashesAreUpgradedAtSignInKeepingTheChangeTime) {
    const QByteArray salt = newSalt();
    const QString changedAt = QStringLiteral("2023-05-01T08:00:00.000Z");
    // Leaves out password_iterations, so the column's default applies. It has to equal the 100000
    // used for the hash here, or the sign-in below would fail.
    store->database.run(
        "INSERT INTO user_accounts(username,role,salt,password_hash,created_at,password_changed_at) "
        "VALUES('legacy','Administrator',?,?,?,?)",
        {QString::fromLatin1(salt.toBase64()),
         QString::fromLatin1(pbkdf2Sha256(adminPassphrase(), salt, 100000).toBase64()), changedAt, changedAt});
    const Row before = *store->database.one("SELECT * FROM user_accounts WHERE username='legacy'");
    EXPECT_EQ(before.integer("password_iterations"), 100000);

    // Signing in is the moment when the plain passphrase is at hand, so the row can be hashed
    // again with a new salt and the higher count.
    ASSERT_TRUE(store->signIn("legacy", adminPassphrase()));
    const Row after = account(before.integer("id"));
    EXPECT_EQ(after.integer("password_iterations"), 600000);
    EXPECT_NE(after.text("salt"), before.text("salt"));
    // The passphrase itself is unchanged, so the upgrade must not look like a change.
    EXPECT_EQ(after.text("password_changed_at"), changedAt);
    EXPECT_EQ(after.integer("must_change_password"), 0);
    store->signOut();
    // Checks the upgraded hash, since the first sign-in was still measured against the old one.
    EXPECT_TRUE(store->signIn("legacy", adminPassphrase()));
}

TEST_F(AccountsTest, WrongPassphrasesWhileSignedInLockTheAccountLikeSignIn) {
    setUpStaff();
    const QString locked =
        QStringLiteral("Too many wrong passphrases for this account. Wait 15 minutes and try again.");
    const auto attemptsBefore = attempts();
    // Four wrong reveals and one wrong change make five: both operations feed the same count as
    // the sign-in.
    for (int i = 0; i < 4; ++i)
        expectUserError([&] { store->revealRecoveryKey(testPassphrase()); }, "Your passphrase is incorrect.");
    expectUserError([&] { store->changeOwnPassword(testPassphrase(), "another passphrase"); },
                    "Your current passphrase is incorrect.");
    // The right passphrase no longer helps, neither here nor at the gate.
    expectUserError([&] { store->revealRecoveryKey(adminPassphrase()); }, locked);
    expectUserError([&] { store->changeOwnPassword(adminPassphrase(), "another passphrase"); }, locked);
    EXPECT_EQ(events("revealed"), 0);
    store->signOut();
    EXPECT_FALSE(store->signIn("admin", adminPassphrase()));
    // Only the five wrong entries were recorded; the two locked calls and the refused sign-in
    // added nothing.
    EXPECT_EQ(attempts(), attemptsBefore + 5);
}

// Shows that checking the count and recording a failure happen as one step across connections. If
// they were separate, several tries could read a count below five together and leave more than
// five rows.
TEST_F(AccountsTest, ParallelWrongSignInsRecordNoMoreThanTheLimit) {
    setUpStaff();
    constexpr int kTries = 10;
    // One connection per try, as ten programs on the same data would have.
    std::vector<std::unique_ptr<Store>> stores;
    // All stores are opened before the first thread starts, so the vector no longer grows while
    // the threads hold references to its elements.
    for (int i = 0; i < kTries; ++i) stores.push_back(openTestStore(databasePath()));
    std::latch ready(kTries);
    std::vector<std::thread> tries;
    for (auto& other : stores)
        tries.emplace_back([&ready, &other] {
            // Holds the threads until the tenth has arrived, so that the sign-ins start as close
            // together as possible.
            ready.arrive_and_wait();
            EXPECT_FALSE(other->signIn("alice", "wrong passphrase here"));
        });
    // The threads use the latch and the stores by reference, so they must end before these go out
    // of scope and before the rows are counted.
    for (std::thread& t : tries) t.join();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM auth_attempts WHERE username='alice'")), 5);
    // The lock comes from the shared table, so it also holds on a connection that made none of the
    // wrong tries.
    EXPECT_FALSE(store->signIn("alice", testPassphrase()));
}

}  // namespace
