#include "store/schema/schema_steps.h"
#include "store/store.h"

namespace qb {

using namespace schema;

void Store::_runSchemaSequence() {
    database.exec(QStringLiteral("PRAGMA foreign_keys=ON; PRAGMA busy_timeout=3000;"));
    // Decrypting pages is the main cost of a read: keep the working set in the page cache.
    database.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    _enableWriteAheadLog();

    createTables(database,
                 {"practices", "practice_finance_settings", "branches", "branch_hours", "practitioners",
                  "practitioner_registrations", "rooms", "user_accounts", "user_practices", "auth_attempts", "patients",
                  "family_accounts", "family_roles", "memberships", "audit_events", "editions", "codes"});
    _ensurePatientFamilySchema();
    _ensureColumn(QStringLiteral("memberships"), QStringLiteral("verification_source"),
                  QStringLiteral("TEXT NOT NULL DEFAULT 'Manual entry'"));
    _ensureColumn(QStringLiteral("memberships"), QStringLiteral("verified_at"),
                  QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    _ensureColumn(QStringLiteral("user_accounts"), QStringLiteral("password_changed_at"), QStringLiteral("TEXT"));
    _ensureColumn(QStringLiteral("user_accounts"), QStringLiteral("password_iterations"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 100000"));
    _ensureColumn(QStringLiteral("user_accounts"), QStringLiteral("must_change_password"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    createTables(database, {"remembered_devices"});
    database.exec(QStringLiteral(
        "INSERT INTO practitioner_registrations(practice,practitioner_id,registration_number,pcns_number,group_number,"
        "valid_from,valid_to) SELECT p.practice,p.id,p.registration_number,p.pcns_number,p.group_number,'1900-01-01',"
        "NULL FROM practitioners p WHERE NOT EXISTS(SELECT 1 FROM practitioner_registrations r "
        "WHERE r.practitioner_id=p.id)"));
    createGuard(database, "practitioner_registration_identity_immutable");
    createGuard(database, "practitioner_registration_no_delete");
    _ensureDiarySchema();
    _ensureInvoiceDraftSchema();
    createTables(database, {"patient_revisions"});
    _ensureLookupIndexes();
}

void Store::_enableWriteAheadLog() {
    try {
        database.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    } catch (const DatabaseError&) {
        // A file that cannot hold a write-ahead log keeps its journal mode.
    }
}

void Store::_ensureColumn(const QString& table, const QString& column, const QString& definition) {
    if (hasColumn(database, table, column)) return;
    database.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, definition));
}

void Store::_ensurePatientFamilySchema() {
    const QString text = QStringLiteral("TEXT NOT NULL DEFAULT ''");
    for (const char* column : {"identity_number", "identity_type", "address", "emergency_contact", "preferred_language",
                               "communication_choices"})
        _ensureColumn(QStringLiteral("patients"), QString::fromLatin1(column), text);
    _ensureColumn(QStringLiteral("patients"), QStringLiteral("provisional"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    createTables(database, {"family_accounts", "family_roles"});
    database.exec(
        QStringLiteral("INSERT INTO practice_finance_settings(practice) SELECT id FROM practices p "
                       "WHERE NOT EXISTS(SELECT 1 FROM practice_finance_settings s WHERE s.practice=p.id)"));
}

void Store::_ensureCoverageDecisionSchema() {}

void Store::_ensureDiarySchema() {
    createTables(database, {"appointment_types"});
    database.exec(QStringLiteral(
        "INSERT INTO appointment_types(practice,name,duration_minutes) "
        "SELECT p.id,t.name,t.minutes FROM practices p "
        "JOIN (SELECT 'Consultation' AS name,30 AS minutes UNION ALL SELECT 'Follow-up',15 "
        "UNION ALL SELECT 'Procedure',45) t "
        "WHERE NOT EXISTS(SELECT 1 FROM appointment_types a WHERE a.practice=p.id AND lower(a.name)=lower(t.name))"));
}

void Store::_ensureClinicalChartSchema() {}
void Store::_ensureClinicalInboxSchema() {}
void Store::_ensurePricingSchema() {}

void Store::_ensureInvoiceDraftSchema() {
    _ensureColumn(QStringLiteral("practice_finance_settings"), QStringLiteral("next_receipt_number"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
}

void Store::_ensureDayEndSchema() {}

}  // namespace qb
