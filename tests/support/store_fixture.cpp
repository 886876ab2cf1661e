#include "support/store_fixture.h"

namespace qb::test {

QString testKey() { return QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"); }

std::unique_ptr<Store> openTestStore(const QString& path, const QString& key) {
    StoreOptions options;
    options.passphraseIterations = 1000;
    return openTestStore(path, key, options);
}

std::unique_ptr<Store> openTestStore(const QString& path, const QString& key, StoreOptions options) {
    Database db = Database::open(path);
    db.exec(QStringLiteral("PRAGMA hexkey='%1'").arg(key));
    db.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    return std::make_unique<Store>(std::move(db), key, options);
}

void StoreTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    store = openTestStore(databasePath());
}

void StoreTest::reopen() {
    store.reset();
    store = openTestStore(databasePath());
}

}  // namespace qb::test
