#pragma once

#include "store/database.h"

#include <QStringList>
#include <functional>
#include <initializer_list>
#include <string_view>

// Building blocks of the open sequence, each acting on the catalogue's definitions.
namespace qb::schema {

// Definitions of the columns that the open sequence appends to older tables.
inline const QString kEmptyText = QStringLiteral("TEXT NOT NULL DEFAULT ''");
inline const QString kZero = QStringLiteral("INTEGER NOT NULL DEFAULT 0");
inline const QString kNullableText = QStringLiteral("TEXT");
inline const QString kNullableInteger = QStringLiteral("INTEGER");

// The identifier in double quotes, every double quote inside it doubled.
QString quote(const QString& identifier);

QStringList columnNames(Database& db, const QString& table);
bool hasColumn(Database& db, const QString& table, const QString& column);
// The table's stored CREATE text, or empty when the table does not exist.
QString storedDefinition(Database& db, const QString& table);

// Creates each table when missing, with every guard of the catalogue on it except those named.
void createTables(Database& db, std::initializer_list<std::string_view> tables,
                  std::initializer_list<std::string_view> exceptGuards = {});
void createGuard(Database& db, std::string_view guard);
void dropGuard(Database& db, std::string_view guard);
void createIndex(Database& db, std::string_view index);
// One ix_fk_ index per foreign key whose columns no index or primary key leads with.
void ensureLookupIndexes(Database& db);

// The tallies of open work (claims by state, issued invoices, signed visits without an invoice) with the triggers
// that keep them, counted once from the rows of a file that has none yet; run inside a transaction.
void ensureOpenWorkTallies(Database& db);

// Sets the day column of the chosen rows to the local calendar day of their instant column.
void fillLocalDays(Database& db, const QString& table, const QString& instantColumn, const QString& dayColumn,
                   const QString& where);

// Runs the body in one transaction with foreign-key enforcement off, and commits only when
// PRAGMA foreign_key_check reports nothing; enforcement is back on afterwards on every path.
void inMigrationTransaction(Database& db, const std::function<void()>& body);

}  // namespace qb::schema
