/*
 * Opens an encrypted database and builds a Store on it, for StoreTest and for tests with a path of
 * their own. The protection folder is redirected during static initialization, ahead of any test
 * that opens a Store.
 */
#include "support/store_fixture.h"

#include "store/key_vault.h"

namespace qb::test {

namespace {
// Every test process protects data under a folder of its own, never under the real user's one.
struct ProcessProtectionFolder {
    // Members are built before the constructor body, so folder exists here; being static, it lasts
    // until the process ends.
    ProcessProtectionFolder() { qputenv("QUILLBROOK_PROTECTION_DIR", folder.filePath("protection").toUtf8()); }
    QTemporaryDir folder;
};
const ProcessProtectionFolder processProtectionFolder;
}  // namespace

QString testKey() { return QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"); }

std::unique_ptr<Store> openTestStore(const QString& path, const QString& key) {
    StoreOptions options;
    // Keeps passphrase work short in tests; the overload below takes its options as given.
    options.passphraseIterations = 1000;
    return openTestStore(path, key, options);
}

std::unique_ptr<Store> openTestStore(const QString& path, const QString& key, StoreOptions options) {
    return std::make_unique<Store>(KeyVault::openEncrypted(path, key), key, options);
}

void StoreTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    store = openTestStore(databasePath());
}

void StoreTest::reopen() {
    // Closes the file before it is opened again; the assignment alone would have two Stores on it
    // for a moment.
    store.reset();
    store = openTestStore(databasePath());
}

std::int64_t StoreTest::count(const QString& sql, const Params& params) {
    return store->database.scalar(sql, params).integer();
}

}  // namespace qb::test
