#include "support/accounts_fixture.h"

namespace qb::test {

QString testPassphrase() { return QStringLiteral("correct horse battery staple"); }

QString adminPassphrase() { return QStringLiteral("admin passphrase 2024"); }

Id addAccount(Store& store, const QString& username, const QString& role, const std::vector<Id>& practices,
              const QString& passphrase) {
    // Before the first account exists the gate passes everything and every practice may be assigned.
    const bool accountsExisted = store.accountsExist;
    store.accountsExist = false;
    try {
        store.addLocalUser(username, passphrase, role, practices);
    } catch (...) {
        store.accountsExist = accountsExisted;
        throw;
    }
    store.accountsExist = true;
    return store.database.scalar(QStringLiteral("SELECT id FROM user_accounts WHERE username=?"), {username.trimmed()})
        .integer();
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
    admin = *store->userId;
    alice = addAccount(*store, QStringLiteral("alice"), QStringLiteral("Reception"), {practice});
}

void StaffTest::signInAs(const QString& name, const QString& passphrase) {
    store->signOut();
    ASSERT_TRUE(store->signIn(name, passphrase));
}

std::int64_t StaffTest::count(const QString& sql, const Params& params) {
    return store->database.scalar(sql, params).integer();
}

Row StaffTest::lastEvent() {
    return *store->database.one(QStringLiteral("SELECT * FROM audit_events ORDER BY id DESC LIMIT 1"));
}

}  // namespace qb::test
