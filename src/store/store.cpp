/*
 * Decides who may do what with which practice, and writes the audit rows that go with it. An
 * operation calls requirePermission first; that asks can about the role, then activePractices
 * about the assignment, and records a refusal before it throws. All of this hangs on two members,
 * the session and the flag that accounts exist: until a first account exists every permission
 * check passes. Opening a store brings the schema up to date before that flag is read.
 */
#include "store/store.h"

#include "store/permissions.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace qb {

namespace {

// The administrator has no entry here: can and _isRole test for that role before they look at the
// map. A role missing from both is refused everything once accounts exist.
const QHash<QString, QSet<QString>>& roleMap() {
    using namespace permission;
    static const QHash<QString, QSet<QString>> map{
        {role::reception, {patientsRead, patientsWrite, appointments, coverageRead, coverageWrite, disclosureRequest}},
        {role::clinician,
         {patientsRead, permission::appointments, clinical, disclosureRequest, disclosureReview, disclosureRead}},
        {role::billing, {patientsRead, finance, coverageRead, coverageWrite, claims, codes, audit}},
    };
    return map;
}

// Runs on the shared connection, so inside an open transaction the event is committed or rolled
// back together with the change it describes.
void insertAuditEvent(Database& db, std::optional<Id> practice, const QString& actor, const QString& action,
                      const QString& entity, const QString& entityId) {
    db.run(QStringLiteral("INSERT INTO audit_events(practice,actor,action,entity,entity_id,occurred_at) "
                          "VALUES(?,?,?,?,?,?)"),
           {practice, actor, action, entity, entityId, utcNow()});
}

}  // namespace

Store::Store(Database db, QString key, StoreOptions storeOptions)
    : database(std::move(db)), databaseKey(std::move(key)), options(storeOptions) {
    // Must come first, since counting accounts needs the tables this step creates in a new
    // database.
    _runSchemaSequence();
    _accountsExist = accountCount() > 0;
}

QString Store::actor() const { return username().value_or(QStringLiteral("workstation")); }

std::optional<Id> Store::userId() const { return _session ? std::optional<Id>(_session->userId) : std::nullopt; }

std::optional<QString> Store::username() const {
    return _session ? std::optional<QString>(_session->username) : std::nullopt;
}

std::optional<QString> Store::role() const { return _session ? std::optional<QString>(_session->role) : std::nullopt; }

void Store::_setSignedIn(Id id, const QString& name, const QString& accountRole) {
    _session = Session{id, name, accountRole};
    // The first account may be created after the store was opened, so the flag is raised here too.
    // _clearSignedIn leaves it set: after a sign-out can refuses everything instead of falling
    // back to the open state of a store without accounts.
    _accountsExist = true;
}

void Store::_clearSignedIn() { _session.reset(); }

void Store::_audit(std::optional<Id> practice, const QString& action, const QString& entity, const Value& entityId) {
    insertAuditEvent(database, practice, actor(), action, entity, entityId.text());
}

// For moments when the session does not name the person acting; _audit takes the name from actor()
// instead.
void Store::_auditAs(const QString& actorName, const QString& action, const QString& entity, const Value& entityId,
                     std::optional<Id> practice) {
    insertAuditEvent(database, practice, actorName, action, entity, entityId.text());
}

bool Store::_isRole(const QString& name) { return name == role::administrator || roleMap().contains(name); }

bool Store::can(const QString& permission) const {
    if (!_accountsExist) return true;
    if (!_session) return false;
    if (_session->role == role::administrator) return true;
    auto it = roleMap().constFind(_session->role);
    return it != roleMap().constEnd() && it->contains(permission);
}

// Throws UserError on refusal and returns quietly otherwise. Call it before opening a transaction:
// the throw would make transaction() roll back the denied event as well.
void Store::requirePermission(const QString& permission, std::optional<Id> practice) {
    if (!_accountsExist) return;
    if (!signedIn() || !can(permission)) {
        _recordDeniedAccess(permission, practice);
        throw UserError(QStringLiteral("Your local account does not have access to this action."));
    }
    if (!practice) return;
    // Administrators pass can for every permission but still need the assignment: with practices 1
    // and 3 assigned, a request for practice 2 is refused.
    auto assigned = activePractices();
    if (std::find(assigned.begin(), assigned.end(), *practice) == assigned.end()) {
        _recordDeniedAccess(permission, practice);
        throw UserError(QStringLiteral("This practice is not assigned to your local account."));
    }
}

void Store::_recordDeniedAccess(const QString& permission, std::optional<Id> practice) {
    if (!practice) return;
    // An id that matches no practice leaves no event behind.
    if (!database.one(QStringLiteral("SELECT 1 FROM practices WHERE id=?"), {*practice})) return;
    // A refusal without a session is logged as "anonymous", not as the "workstation" that actor()
    // would give.
    insertAuditEvent(database, *practice, username().value_or(QStringLiteral("anonymous")), QStringLiteral("denied"),
                     QStringLiteral("access:") + permission, QString());
}

std::vector<Id> Store::activePractices() {
    std::vector<Id> ids;
    if (!_session) return ids;
    for (const Row& row :
         database.rows(QStringLiteral("SELECT practice_id FROM user_practices WHERE user_id=? ORDER BY practice_id"),
                       {_session->userId}))
        ids.push_back(row.integer(QStringLiteral("practice_id")));
    return ids;
}

Rows Store::practices() {
    if (_accountsExist && _session) {
        // The join applies to administrators too, in line with the assignment check in
        // requirePermission.
        return database.rows(QStringLiteral("SELECT p.* FROM practices p JOIN user_practices up ON up.practice_id=p.id "
                                            "WHERE up.user_id=? ORDER BY p.id"),
                             {_session->userId});
    }
    return database.rows(QStringLiteral("SELECT * FROM practices ORDER BY id"));
}

Rows Store::auditTrail(Id practice) {
    requirePermission(permission::audit, practice);
    return database.rows(QStringLiteral("SELECT * FROM audit_events WHERE practice=? ORDER BY id DESC LIMIT 200"),
                         {practice});
}

bool validDate(const QString& text) {
    // The shape alone lets 2023-02-30 through, which the calendar check below refuses. It also
    // accepts a line break after the day, because $ matches before a final one; comparing with the
    // date written back catches that.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!shape.match(text).hasMatch()) return false;
    QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() && date.toString(Qt::ISODate) == text;
}

}  // namespace qb
