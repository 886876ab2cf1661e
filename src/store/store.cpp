#include "store/store.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace qb {

namespace {

const QHash<QString, QSet<QString>>& roleMap() {
    static const QHash<QString, QSet<QString>> map{
        {QStringLiteral("Reception"),
         {QStringLiteral("patients.read"), QStringLiteral("patients.write"), QStringLiteral("appointments"),
          QStringLiteral("coverage.read"), QStringLiteral("coverage.write"), QStringLiteral("disclosure.request")}},
        {QStringLiteral("Clinician"),
         {QStringLiteral("patients.read"), QStringLiteral("appointments"), QStringLiteral("clinical"),
          QStringLiteral("disclosure.request"), QStringLiteral("disclosure.review"),
          QStringLiteral("disclosure.read")}},
        {QStringLiteral("Billing"),
         {QStringLiteral("patients.read"), QStringLiteral("finance"), QStringLiteral("coverage.read"),
          QStringLiteral("coverage.write"), QStringLiteral("claims"), QStringLiteral("codes"),
          QStringLiteral("audit")}},
    };
    return map;
}

void insertAuditEvent(Database& db, std::optional<Id> practice, const QString& actor, const QString& action,
                      const QString& entity, const QString& entityId) {
    db.run(QStringLiteral("INSERT INTO audit_events(practice,actor,action,entity,entity_id,occurred_at) "
                          "VALUES(?,?,?,?,?,?)"),
           {practice, actor, action, entity, entityId, utcNow()});
}

}  // namespace

Store::Store(Database db, QString key, StoreOptions storeOptions)
    : database(std::move(db)), databaseKey(std::move(key)), options(storeOptions) {
    _runSchemaSequence();
    accountsExist = accountCount() > 0;
}

QString Store::actor() const { return username.value_or(QStringLiteral("workstation")); }

void Store::_setSignedIn(Id id, const QString& name, const QString& accountRole) {
    userId = id;
    username = name;
    role = accountRole;
}

void Store::_clearSignedIn() {
    userId.reset();
    username.reset();
    role.reset();
}

void Store::_audit(std::optional<Id> practice, const QString& action, const QString& entity, const Value& entityId) {
    insertAuditEvent(database, practice, actor(), action, entity, entityId.text());
}

void Store::_auditAs(const QString& actorName, const QString& action, const QString& entity, const Value& entityId) {
    insertAuditEvent(database, std::nullopt, actorName, action, entity, entityId.text());
}

bool Store::_isRole(const QString& name) { return name == QLatin1String("Administrator") || roleMap().contains(name); }

bool Store::can(const QString& permission) const {
    if (!accountsExist) return true;
    if (!role) return false;
    if (*role == QLatin1String("Administrator")) return true;
    auto it = roleMap().constFind(*role);
    return it != roleMap().constEnd() && it->contains(permission);
}

void Store::requirePermission(const QString& permission, std::optional<Id> practice) {
    if (!accountsExist) return;
    if (!signedIn() || !can(permission)) {
        _recordDeniedAccess(permission, practice);
        throw UserError(QStringLiteral("Your local account does not have access to this action."));
    }
    if (!practice) return;
    auto assigned = activePractices();
    if (std::find(assigned.begin(), assigned.end(), *practice) == assigned.end()) {
        _recordDeniedAccess(permission, practice);
        throw UserError(QStringLiteral("This practice is not assigned to your local account."));
    }
}

void Store::_recordDeniedAccess(const QString& permission, std::optional<Id> practice) {
    if (!practice) return;
    if (!database.one(QStringLiteral("SELECT 1 FROM practices WHERE id=?"), {*practice})) return;
    insertAuditEvent(database, *practice, username.value_or(QStringLiteral("anonymous")), QStringLiteral("denied"),
                     QStringLiteral("access:") + permission, QString());
}

std::vector<Id> Store::activePractices() {
    std::vector<Id> ids;
    if (!userId) return ids;
    for (const Row& row : database.rows(
             QStringLiteral("SELECT practice_id FROM user_practices WHERE user_id=? ORDER BY practice_id"), {*userId}))
        ids.push_back(row.integer(QStringLiteral("practice_id")));
    return ids;
}

Rows Store::practices() {
    if (accountsExist && userId) {
        return database.rows(QStringLiteral("SELECT p.* FROM practices p JOIN user_practices up ON up.practice_id=p.id "
                                            "WHERE up.user_id=? ORDER BY p.id"),
                             {*userId});
    }
    return database.rows(QStringLiteral("SELECT * FROM practices ORDER BY id"));
}

Rows Store::auditTrail(Id practice) {
    requirePermission(QStringLiteral("audit"), practice);
    return database.rows(QStringLiteral("SELECT * FROM audit_events WHERE practice=? ORDER BY id DESC LIMIT 200"),
                         {practice});
}

bool validDate(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!shape.match(text).hasMatch()) return false;
    QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() && date.toString(Qt::ISODate) == text;
}

}  // namespace qb
