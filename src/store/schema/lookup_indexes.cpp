#include "store/schema/schema_steps.h"

#include <QSet>
#include <map>

namespace qb::schema {

namespace {

struct ForeignKey {
    std::int64_t id;
    QStringList columns;
};

using ColumnSet = QSet<QString>;

// The named columns an index starts with, up to its first expression; a partial index covers
// only some rows, so it serves no lookup and counts for nothing.
QStringList leadingColumns(Database& database, const Row& index) {
    if (index.integer(QStringLiteral("partial")) != 0) return {};
    QStringList columns;
    for (const Row& column :
         database.rows(QStringLiteral("PRAGMA index_info(%1)").arg(quote(index.text(QStringLiteral("name")))))) {
        if (column.isNull(QStringLiteral("name"))) break;
        columns << column.text(QStringLiteral("name"));
    }
    return columns;
}

// A key is covered when some index's first columns are exactly the key's columns, in any order.
bool covers(const std::vector<QStringList>& leads, const QStringList& key) {
    const ColumnSet wanted(key.begin(), key.end());
    for (const QStringList& lead : leads)
        if (lead.size() >= key.size() && ColumnSet(lead.begin(), lead.begin() + key.size()) == wanted) return true;
    return false;
}

}  // namespace

void ensureLookupIndexes(Database& database) {
    createIndex(database, "ix_auth_attempts_recent");
    const Rows tables =
        database.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
    for (const Row& tableRow : tables) {
        const QString table = tableRow.text(QStringLiteral("name"));
        std::vector<QStringList> leads;
        for (const Row& index : database.rows(QStringLiteral("PRAGMA index_list(%1)").arg(quote(table))))
            leads.push_back(leadingColumns(database, index));
        // The primary key in its own order; an integer row-id key has no entry in the index list.
        std::map<std::int64_t, QString> primaryKey;
        for (const Row& column : database.rows(QStringLiteral("PRAGMA table_info(%1)").arg(quote(table))))
            if (const std::int64_t position = column.integer(QStringLiteral("pk")); position > 0)
                primaryKey[position] = column.text(QStringLiteral("name"));
        QStringList primaryColumns;
        for (const auto& [position, column] : primaryKey) primaryColumns << column;
        leads.push_back(primaryColumns);

        std::vector<ForeignKey> keys;
        for (const Row& row : database.rows(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quote(table)))) {
            const std::int64_t id = row.integer(QStringLiteral("id"));
            if (keys.empty() || keys.back().id != id) keys.push_back({id, {}});
            keys.back().columns << row.text(QStringLiteral("from"));
        }
        for (const ForeignKey& key : keys) {
            if (covers(leads, key.columns)) continue;
            QStringList quotedColumns;
            for (const QString& column : key.columns) quotedColumns << quote(column);
            const QString name = QStringLiteral("ix_fk_%1_%2").arg(table, key.columns.join(QLatin1Char('_')));
            database.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                              .arg(quote(name), quote(table), quotedColumns.join(QLatin1Char(','))));
            leads.push_back(key.columns);
        }
    }
}

}  // namespace qb::schema
