/*
 * Puts accounts and practices straight into the database, so tests can build a staff without first
 * holding the permissions for it. StaffTest builds on these helpers: SetUp makes the practice, and
 * setUpStaff must run before a test uses admin or alice, which are 0 until then.
 */
#include "support/accounts_fixture.h"

#include "store/permissions.h"
#include "store/secrets.h"

namespace qb::test {

QString testPassphrase() { return QStringLiteral("correct horse battery staple"); }

QString adminPassphrase() { return QStringLiteral("admin passphrase 2024"); }

Id addAccount(Store& store, const QString& username, const QString& role, const std::vector<Id>& practices,
              const QString& passphrase) {
    // Written directly, past the permission gate, whoever is signed in; sign-in then goes through the Store.
    const SecretHash secret = hashSecret(passphrase, store.options.passphraseIterations);
    // The row stores the same iteration count that the hash was made with; with another count the
    // passphrase would not reproduce the hash at sign-in.
    store.database.run(QStringLiteral("INSERT INTO user_accounts(username,role,salt,password_hash,password_iterations,"
                                      "created_at) VALUES(?,?,?,?,?,?)"),
                       {username, role, secret.salt, secret.hash, store.options.passphraseIterations, utcNow()});
    // Read before the assignments are inserted, since those inserts can change the last row id.
    const Id id = store.database.lastInsertRowId();
    for (Id practice : practices)
        store.database.run(QStringLiteral("INSERT INTO user_practices(user_id,practice_id) VALUES(?,?)"),
                           {id, practice});
    return id;
}

Id addPracticeRow(Store& store, const QString& name) {
    store.database.run(QStringLiteral("INSERT INTO practices(name) VALUES(?)"), {name});
    return store.database.lastInsertRowId();
}

void StaffTest::SetUp() {
    StoreTest::SetUp();
    practice = addPracticeRow(*store, QStringLiteral("Main practice"));
}

void StaffTest::setUpStaff() {
    store->setupFirstAdministrator(QStringLiteral("admin"), adminPassphrase());
    // Relies on setupFirstAdministrator leaving the new administrator signed in.
    admin = *store->userId();
    alice = addAccount(*store, QStringLiteral("alice"), role::reception, {practice});
}

void StaffTest::signInAs(const QString& name, const QString& passphrase) {
    store->signOut();
    // A failed ASSERT_TRUE leaves only this function, so the calling test carries on.
    ASSERT_TRUE(store->signIn(name, passphrase));
}

// Needs at least one audit event, because the result is dereferenced directly.
Row StaffTest::lastEvent() {
    return *store->database.one(QStringLiteral("SELECT * FROM audit_events ORDER BY id DESC LIMIT 1"));
}

}  // namespace qb::test
