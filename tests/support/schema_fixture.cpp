#include "support/schema_fixture.h"

#include "support/store_fixture.h"

namespace qb::test {

Database openKeyedDatabase(const QString& path) {
    Database db = Database::open(path);
    db.exec(QStringLiteral("PRAGMA hexkey='%1'").arg(testKey()));
    return db;
}

void OlderDatabaseTest::SetUp() { ASSERT_TRUE(folder.isValid()); }

void OlderDatabaseTest::prepare(const QString& sql) { openKeyedDatabase(databasePath()).exec(sql); }

void OlderDatabaseTest::open() {
    store.reset();
    store = openTestStore(databasePath());
}

}  // namespace qb::test
