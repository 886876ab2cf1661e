/*
 * Opens keyed databases without a Store and asks SQLite's planner which foreign keys it cannot
 * look up through an index. In OlderDatabaseTest, prepare shapes the file over a connection that
 * lasts for one statement, then open builds the Store; rows and scalar use that Store, so they
 * need open first.
 */
#include "support/schema_fixture.h"

#include "store/key_vault.h"
#include "support/store_fixture.h"

#include <QRegularExpression>
#include <QSet>
#include <map>

namespace qb::test {

Database openKeyedDatabase(const QString& path) { return KeyVault::openEncrypted(path, testKey()); }

QStringList foreignKeysWithoutLookupIndex(Database& db) {
    // Table and column names cannot be bound as parameters, so they go into the SQL text in double
    // quotes.
    auto quote = [](const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); };
    // The constrained columns of a search step, as in "SEARCH t USING INDEX i (a=? AND b=?)".
    static const QRegularExpression searched(QStringLiteral(R"(^SEARCH \S+ USING .*\((.*)\)$)"));
    QStringList missing;
    for (const Row& table :
         db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"))) {
        const QString name = table.text(QStringLiteral("name"));
        // SQLite's plan calls an INTEGER primary key "rowid", so its declared name is kept to
        // translate the plan back below.
        QString rowIdColumn;
        for (const Row& column : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(quote(name))))
            if (column.integer(QStringLiteral("pk")) == 1 &&
                column.text(QStringLiteral("type")).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                rowIdColumn = column.text(QStringLiteral("name"));
        // A foreign key over several columns comes as one row per column with a shared id, so the
        // rows are grouped by id.
        std::map<std::int64_t, QStringList> keys;
        for (const Row& row : db.rows(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quote(name))))
            keys[row.integer(QStringLiteral("id"))] << row.text(QStringLiteral("from"));
        for (const auto& [id, columns] : keys) {
            QStringList terms;
            for (const QString& column : columns) terms << quote(column) + QStringLiteral("=?");
            QSet<QString> constrained;
            // The query is planned, not run; the value 1 merely fills each placeholder.
            for (const Row& step : db.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT 1 FROM %1 WHERE %2")
                                               .arg(quote(name), terms.join(QLatin1String(" AND "))),
                                           Params(columns.size(), Value(std::int64_t{1})))) {
                const auto match = searched.match(step.text(QStringLiteral("detail")));
                // A full scan does not match, so it adds no column and its key ends up reported.
                if (!match.hasMatch()) continue;
                for (QString term : match.captured(1).split(QStringLiteral(" AND "))) {
                    term.remove(QStringLiteral("=?"));
                    constrained << (term == QLatin1String("rowid") ? rowIdColumn : term);
                }
            }
            // With an index on a alone, a key (a,b) in table t plans as "(a=?)"; b is not
            // constrained, so "t(a,b)" is reported.
            if (!constrained.contains(QSet<QString>(columns.begin(), columns.end())))
                missing << QStringLiteral("%1(%2)").arg(name, columns.join(QLatin1Char(',')));
        }
    }
    return missing;
}

void OlderDatabaseTest::SetUp() { ASSERT_TRUE(folder.isValid()); }

void OlderDatabaseTest::prepare(const QString& sql) { openKeyedDatabase(databasePath()).exec(sql); }

void OlderDatabaseTest::open() {
    // The old Store goes first; the assignment alone would build the new one while the old still
    // had the file open.
    store.reset();
    store = openTestStore(databasePath());
}

}  // namespace qb::test
