#include "store/schema/schema_steps.h"

#include <QSet>

namespace qb::schema {

namespace {

struct ForeignKey {
    std::int64_t id;
    QStringList columns;
};

}  // namespace

void ensureLookupIndexes(Database& database) {
    createIndex(database, "ix_auth_attempts_recent");
    const Rows tables =
        database.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
    for (const Row& tableRow : tables) {
        const QString table = tableRow.text(QStringLiteral("name"));
        QSet<QString> covered;
        for (const Row& index : database.rows(QStringLiteral("PRAGMA index_list(%1)").arg(quote(table)))) {
            Rows columns =
                database.rows(QStringLiteral("PRAGMA index_info(%1)").arg(quote(index.text(QStringLiteral("name")))));
            if (!columns.empty()) covered.insert(columns.front().text(QStringLiteral("name")));
        }
        for (const Row& column : database.rows(QStringLiteral("PRAGMA table_info(%1)").arg(quote(table))))
            if (column.integer(QStringLiteral("pk")) == 1) covered.insert(column.text(QStringLiteral("name")));

        std::vector<ForeignKey> keys;
        for (const Row& row : database.rows(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quote(table)))) {
            const std::int64_t id = row.integer(QStringLiteral("id"));
            if (keys.empty() || keys.back().id != id) keys.push_back({id, {}});
            keys.back().columns << row.text(QStringLiteral("from"));
        }
        for (const ForeignKey& key : keys) {
            if (covered.contains(key.columns.front())) continue;
            QStringList quotedColumns;
            for (const QString& column : key.columns) quotedColumns << quote(column);
            const QString name = QStringLiteral("ix_fk_%1_%2").arg(table, key.columns.join(QLatin1Char('_')));
            database.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                              .arg(quote(name), quote(table), quotedColumns.join(QLatin1Char(','))));
            covered.insert(key.columns.front());
        }
    }
}

}  // namespace qb::schema
