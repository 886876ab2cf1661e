/*
 * Carries out the single steps of a schema change: reading a table's present shape, running
 * catalogue SQL, filling day columns and wrapping a step in a migration transaction. Callers look
 * at the shape first and then change it. The helpers other than inMigrationTransaction open no
 * transaction themselves, so a caller that needs several of them to succeed together has to wrap
 * them.
 */
#include "store/schema/schema_steps.h"

#include "store/clock.h"
#include "store/errors.h"
#include "store/schema/schema_catalog.h"

#include <sqlite3.h>
#include <QRegularExpression>
#include <algorithm>

namespace qb::schema {

QString quote(const QString& identifier) {
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// A missing table yields an empty list, not an error, so hasColumn is false for it.
QStringList columnNames(Database& db, const QString& table) {
    QStringList names;
    for (const Row& row : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(quote(table))))
        names << row.text(QStringLiteral("name"));
    return names;
}

bool hasColumn(Database& db, const QString& table, const QString& column) {
    return columnNames(db, table).contains(column, Qt::CaseSensitive);
}

QString storedDefinition(Database& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"), {table}).text();
}

void createTables(Database& db, std::initializer_list<std::string_view> tables,
                  std::initializer_list<std::string_view> exceptGuards) {
    for (std::string_view table : tables) {
        db.exec(createTableSql(table));
        // Guards are looked up by table, so a new catalogue guard reaches existing files at the
        // next open without further code.
        for (const QString& guard : guardsOn(table)) {
            const std::string name = guard.toStdString();
            if (std::find(exceptGuards.begin(), exceptGuards.end(), name) == exceptGuards.end())
                db.exec(createGuardSql(name));
        }
    }
}

void createGuard(Database& db, std::string_view guard) { db.exec(createGuardSql(guard)); }

void dropGuard(Database& db, std::string_view guard) {
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + text(guard));
}

void createIndex(Database& db, std::string_view index) { db.exec(createIndexSql(index)); }

void fillLocalDays(Database& db, const QString& table, const QString& instantColumn, const QString& dayColumn,
                   const QString& where) {
    // All rows are read before the first update, so no open query runs over the table being
    // changed.
    const Rows rows =
        db.rows(QStringLiteral("SELECT id,%1 AS instant FROM %2 WHERE %3").arg(instantColumn, table, where));
    Statement update = db.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE id=?").arg(table, dayColumn));
    for (const Row& row : rows) {
        const QString day = localDateOf(row.text(QStringLiteral("instant")));
        // Throwing lets the surrounding transaction undo the days already written.
        if (day.isEmpty())
            throw DatabaseError(QStringLiteral("Row %1 of %2 has an unreadable %3.")
                                    .arg(row.text(QStringLiteral("id")), table, instantColumn),
                                SQLITE_MISMATCH);
        update.run({day, row.integer(QStringLiteral("id"))});
    }
}

void inMigrationTransaction(Database& db, const std::function<void()>& body) {
    // Only what the step itself breaks is refused: rows an older program left dangling must not lock the data out.
    auto dangling = [&] { return db.rows(QStringLiteral("PRAGMA foreign_key_check")).size(); };
    db.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    try {
        // Takes the write lock at once, so a busy file is met before any work is done.
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        const size_t before = dangling();
        body();
        // With 3 dangling rows before, 3 after still commits, but 4 throws and rolls back.
        if (dangling() > before)
            throw DatabaseError(QStringLiteral("A schema migration would leave rows that refer to missing rows."),
                                SQLITE_CONSTRAINT_FOREIGNKEY);
        db.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // After some errors SQLite has already rolled back by itself, and a second ROLLBACK would
        // fail and hide the first error.
        if (!db.autocommit()) db.exec(QStringLiteral("ROLLBACK"));
        db.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        throw;
    }
    db.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
}

}  // namespace qb::schema
