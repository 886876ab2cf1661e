#include "support/schema_fixture.h"

#include "store/key_vault.h"
#include "support/store_fixture.h"

namespace qb::test {

Database openKeyedDatabase(const QString& path) { return KeyVault::openEncrypted(path, testKey()); }

void OlderDatabaseTest::SetUp() { ASSERT_TRUE(folder.isValid()); }

void OlderDatabaseTest::prepare(const QString& sql) { openKeyedDatabase(databasePath()).exec(sql); }

void OlderDatabaseTest::open() {
    store.reset();
    store = openTestStore(databasePath());
}

}  // namespace qb::test
