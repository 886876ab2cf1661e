#include "store/schema/schema_steps.h"

#include "store/errors.h"
#include "store/schema/schema_catalog.h"

#include <sqlite3.h>

namespace qb::schema {

namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString quoted(const QString& identifier) {
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

}  // namespace

QStringList columnNames(Database& db, const QString& table) {
    QStringList names;
    for (const Row& row : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        names << row.text(QStringLiteral("name"));
    return names;
}

bool hasColumn(Database& db, const QString& table, const QString& column) {
    return columnNames(db, table).contains(column, Qt::CaseSensitive);
}

QString storedDefinition(Database& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"), {table}).text();
}

void createTables(Database& db, std::initializer_list<std::string_view> tables) {
    for (std::string_view table : tables) {
        db.exec(createTableSql(table));
        for (const QString& guard : guardsOn(table)) db.exec(createGuardSql(guard.toStdString()));
    }
}

void createGuard(Database& db, std::string_view guard) { db.exec(createGuardSql(guard)); }

void dropGuard(Database& db, std::string_view guard) {
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + text(guard));
}

void createIndex(Database& db, std::string_view index) { db.exec(createIndexSql(index)); }

void inMigrationTransaction(Database& db, const std::function<void()>& body) {
    db.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    try {
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        body();
        if (!db.rows(QStringLiteral("PRAGMA foreign_key_check")).empty())
            throw DatabaseError(QStringLiteral("A schema migration would leave rows that refer to missing rows."),
                                SQLITE_CONSTRAINT_FOREIGNKEY);
        db.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        if (!db.autocommit()) db.exec(QStringLiteral("ROLLBACK"));
        db.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        throw;
    }
    db.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
}

}  // namespace qb::schema
