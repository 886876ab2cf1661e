/*
 * Turns the catalogue's table, guard and index definitions into SQL text without touching a
 * database. The definitions come in five areas, and a lookup by name searches them in turn. An
 * unknown name throws InternalError, so a misspelt one stops the open sequence instead of being
 * skipped.
 */
#include "store/schema/schema_catalog.h"

#include "store/errors.h"

#include <array>

namespace qb::schema {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

namespace {

// Built on first use and then shared. The areas hold only views, so the arrays behind them must
// live as long as the program.
const std::array<SchemaArea, 5>& areas() {
    static const std::array<SchemaArea, 5> all{practiceArea(), clinicalArea(), billingArea(), claimArea(),
                                               remittanceArea()};
    return all;
}

// The member pointer picks the list to search. The first match wins, so names must be unique
// within a kind across all areas.
template <class Definition, class Member>
const Definition& find(std::string_view name, Member member) {
    for (const SchemaArea& area : areas())
        for (const Definition& definition : area.*member)
            if (definition.name == name) return definition;
    throw InternalError(QStringLiteral("The schema has no definition named %1.").arg(text(name)));
}

// Doubles apostrophes, so can't becomes 'can''t'.
QString sqlLiteral(std::string_view message) {
    return QLatin1Char('\'') + text(message).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

}  // namespace

QString createTableSql(std::string_view table) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1%2")
        .arg(text(table), text(find<TableDefinition>(table, &SchemaArea::tables).body));
}

QString newTableSql(std::string_view shape, std::string_view name) {
    return QStringLiteral("CREATE TABLE %1%2")
        .arg(text(name), text(find<TableDefinition>(shape, &SchemaArea::tables).body));
}

QString createGuardSql(std::string_view guard) {
    const auto& g = find<GuardDefinition>(guard, &SchemaArea::guards);
    QString when = g.when.empty() ? QString() : QStringLiteral(" WHEN ") + text(g.when);
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE %2 ON %3%4 BEGIN SELECT RAISE(ABORT,%5); END")
        .arg(text(g.name), text(g.event), text(g.table), when, sqlLiteral(g.message));
}

// The text is run as it stands, at every open for most indexes, so it must tolerate an index that
// already exists.
QString createIndexSql(std::string_view index) { return text(find<IndexDefinition>(index, &SchemaArea::indexes).sql); }

QStringList guardsOn(std::string_view table) {
    QStringList names;
    for (const SchemaArea& area : areas())
        for (const GuardDefinition& g : area.guards)
            if (g.table == table) names << text(g.name);
    return names;
}

}  // namespace qb::schema
