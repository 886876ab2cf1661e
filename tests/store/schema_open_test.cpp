#include "support/store_fixture.h"

#include <map>

using namespace qb;
using qb::test::StoreTest;

namespace {

using SchemaRows = std::map<QString, QString>;

class SchemaOpenTest : public StoreTest {
protected:
    // name → stored SQL of every object in sqlite_master.
    SchemaRows schemaRows() {
        SchemaRows rows;
        for (const Row& row : store->database.rows(QStringLiteral("SELECT type,name,sql FROM sqlite_master")))
            rows[row.text(QStringLiteral("type")) + QLatin1Char(':') + row.text(QStringLiteral("name"))] =
                row.text(QStringLiteral("sql"));
        return rows;
    }

    std::int64_t count(const QString& sql) { return store->database.scalar(sql).integer(); }
};

TEST_F(SchemaOpenTest, SecondOpenLeavesEverySchemaRowIdentical) {
    SchemaRows first = schemaRows();
    reopen();
    EXPECT_EQ(schemaRows(), first);
}

TEST_F(SchemaOpenTest, ConnectionSettings) {
    EXPECT_EQ(count(QStringLiteral("PRAGMA foreign_keys")), 1);
    EXPECT_EQ(count(QStringLiteral("PRAGMA busy_timeout")), 3000);
    EXPECT_EQ(store->database.scalar(QStringLiteral("PRAGMA journal_mode")).text(), QStringLiteral("wal"));
    EXPECT_EQ(count(QStringLiteral("PRAGMA cache_size")), -65536);
}

}  // namespace
