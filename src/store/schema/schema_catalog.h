#pragma once

#include <QString>
#include <QStringList>
#include <span>
#include <string_view>

namespace qb::schema {

// One table as the open sequence creates it: its name and the text that follows the name in CREATE TABLE.
struct TableDefinition {
    std::string_view name;
    std::string_view body;
};

// A trigger that aborts a statement with a message, keeping history append-only.
struct GuardDefinition {
    std::string_view name;
    std::string_view table;
    // What the trigger runs before: "UPDATE", "DELETE", "INSERT" or "UPDATE OF a,b".
    std::string_view event;
    // The WHEN condition, or empty for every row.
    std::string_view when;
    std::string_view message;
};

// A named index with its whole CREATE statement.
struct IndexDefinition {
    std::string_view name;
    std::string_view sql;
};

struct SchemaArea {
    std::span<const TableDefinition> tables;
    std::span<const GuardDefinition> guards;
    std::span<const IndexDefinition> indexes;
};

// A catalogue name or text as a QString.
QString text(std::string_view s);

SchemaArea practiceArea();
SchemaArea clinicalArea();
SchemaArea billingArea();
SchemaArea claimArea();
// Created by the remittance workflow on first use, not by the open sequence.
SchemaArea remittanceArea();

// CREATE TABLE IF NOT EXISTS for a table of the catalogue.
QString createTableSql(std::string_view table);
// CREATE TABLE in the given shape under a name that must not exist yet, the new table of a rebuild.
QString newTableSql(std::string_view shape, std::string_view name);
QString createGuardSql(std::string_view guard);
QString createIndexSql(std::string_view index);
// The guards of a table in catalogue order.
QStringList guardsOn(std::string_view table);

}  // namespace qb::schema
