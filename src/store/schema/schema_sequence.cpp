/*
 * Brings a store file to the current schema each time it is opened. Connection settings come
 * first, then the main script creates missing tables, and the later steps add columns, fill them
 * from existing rows and rebuild tables whose constraints changed. Each step checks what is
 * already there, so running the sequence on a current file changes no stored rows. The order
 * matters: columns come before the guards and indexes that use them, and rebuilds before the
 * indexes they would otherwise drop.
 */
#include "store/schema/schema_catalog.h"
#include "store/schema/schema_steps.h"
#include "store/store.h"

namespace qb {

using namespace schema;

// On an existing file the main script leaves old tables in their old shape, because its statements
// say IF NOT EXISTS. A column added to a catalogue body therefore also needs an _ensureColumn step
// here or in one of the area methods, or older files will lack it.
void Store::_runSchemaSequence() {
    // Foreign-key enforcement belongs to the connection and is not stored in the file, so each
    // open sets it. SQLite ignores the setting inside a transaction, so it has to come before the
    // first one.
    database.exec(QStringLiteral("PRAGMA foreign_keys=ON; PRAGMA busy_timeout=%1;").arg(kBusyWaitMillis));
    // Decrypting pages is the main cost of a read: keep the working set in the page cache.
    database.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    // SQLite cannot switch to a write-ahead log inside a transaction, so this also comes before
    // the first migration.
    _enableWriteAheadLog();

    // The main creation script. Four guards wait for the columns they watch and are made further on.
    createTables(database,
                 {"practices",
                  "practice_finance_settings",
                  "branches",
                  "branch_hours",
                  "practitioners",
                  "practitioner_registrations",
                  "rooms",
                  "user_accounts",
                  "user_practices",
                  "auth_attempts",
                  "patients",
                  "family_accounts",
                  "family_roles",
                  "memberships",
                  "appointments",
                  "encounters",
                  "note_versions",
                  "clinical_records",
                  "prescriptions",
                  "prescription_print_events",
                  "prescription_lifecycle_events",
                  "disclosure_authorities",
                  "access_requests",
                  "statement_recipient_authorities",
                  "statement_recipient_decisions",
                  "invoices",
                  "invoice_lines",
                  "receipts",
                  "receipt_allocations",
                  "refunds",
                  "cashups",
                  "claims",
                  "claim_lines",
                  "claim_line_assessments",
                  "claim_member_followups",
                  "claim_adjustments",
                  "claim_submissions",
                  "remittance_imports",
                  "remittance_lines",
                  "tariffs",
                  "audit_events",
                  "editions",
                  "codes"},
                 {"claim_submission_identity_immutable", "practitioner_registration_identity_immutable",
                  "practitioner_registration_no_delete", "claims_provider_snapshot_immutable"});
    createIndex(database, "diary");

    // Column, values and guard change in one transaction, so a file has either no received_day or
    // a filled one. The guard is dropped because the update touches stored receipts, which it
    // could refuse.
    if (!hasColumn(database, QStringLiteral("receipts"), QStringLiteral("received_day"))) {
        inMigrationTransaction(database, [this] {
            dropGuard(database, "receipts_immutable_update");
            _ensureColumn(QStringLiteral("receipts"), QStringLiteral("received_day"), kEmptyText);
            database.exec(
                QStringLiteral("UPDATE receipts SET received_day=substr(received_at,1,10) "
                               "WHERE received_day=''"));
            createGuard(database, "receipts_immutable_update");
        });
    }
    // Receipts stored before sources were recorded count as paid by the patient.
    _ensureColumn(QStringLiteral("receipts"), QStringLiteral("source"),
                  QStringLiteral("TEXT NOT NULL DEFAULT 'Patient'"));
    _ensurePatientFamilySchema();
    createTables(database, {"credit_notes", "credit_note_lines"});
    _ensureCoverageDecisionSchema();

    // Existing memberships are recorded as entered by hand, with an empty verification time.
    _ensureColumn(QStringLiteral("memberships"), QStringLiteral("verification_source"),
                  QStringLiteral("TEXT NOT NULL DEFAULT 'Manual entry'"));
    _ensureColumn(QStringLiteral("memberships"), QStringLiteral("verified_at"), kEmptyText);
    _ensureColumn(QStringLiteral("invoices"), QStringLiteral("prefix_snapshot"), kEmptyText);
    _ensureColumn(QStringLiteral("invoices"), QStringLiteral("tax_rate_basis_points"), kZero);

    // NULL leaves an existing appointment without a branch, practitioner or room; no match is
    // attempted from its other values.
    for (const char* column : {"branch_id", "practitioner_id", "room_id"})
        _ensureColumn(QStringLiteral("appointments"), QLatin1String(column), kNullableInteger);
    _ensureColumn(QStringLiteral("appointments"), QStringLiteral("branch_name"), kEmptyText);

    _ensureColumn(QStringLiteral("encounters"), QStringLiteral("walk_in_key"), kNullableText);
    createIndex(database, "encounters_walk_in_key");

    for (const char* column : {"practitioner_registration", "practitioner_pcns", "practitioner_group"})
        _ensureColumn(QStringLiteral("appointments"), QLatin1String(column), kEmptyText);
    // Four columns on three tables make twelve checks. SQLite fires no triggers for ADD COLUMN, so
    // guards on these tables do not get in the way.
    for (const char* column : {"branch_name", "practitioner_registration", "practitioner_pcns", "practitioner_group"})
        for (const char* table : {"encounters", "invoices", "claims"})
            _ensureColumn(QLatin1String(table), QLatin1String(column), kEmptyText);

    // Accounts stored before the work factor was recorded were hashed with 100,000 iterations.
    _ensureColumn(QStringLiteral("user_accounts"), QStringLiteral("password_changed_at"), kNullableText);
    _ensureColumn(QStringLiteral("user_accounts"), QStringLiteral("password_iterations"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 100000"));
    // Existing accounts get 0 and are not asked for a new password.
    _ensureColumn(QStringLiteral("user_accounts"), QStringLiteral("must_change_password"), kZero);
    createTables(database, {"remembered_devices"});

    for (const char* column : {"route", "frequency", "duration"})
        _ensureColumn(QStringLiteral("prescriptions"), QLatin1String(column), kEmptyText);

    // Every practitioner keeps exactly one open-ended registration.
    database.exec(QStringLiteral(
        "INSERT INTO practitioner_registrations(practice,practitioner_id,registration_number,pcns_number,group_number,"
        "valid_from,valid_to) SELECT p.practice,p.id,p.registration_number,p.pcns_number,p.group_number,'1900-01-01',"
        "NULL FROM practitioners p WHERE NOT EXISTS(SELECT 1 FROM practitioner_registrations r "
        "WHERE r.practitioner_id=p.id)"));
    // The two registration guards held back from the main script. They come after the insert above
    // has given every practitioner without a registration one that starts in 1900; where they
    // already exist, nothing changes.
    createGuard(database, "practitioner_registration_identity_immutable");
    createGuard(database, "practitioner_registration_no_delete");

    // Runs after the appointment columns above, so that its rebuild can carry over those the new
    // shape shares, and before the appointment indexes below, which a rebuild would drop with the
    // old table.
    _ensureDiarySchema();
    _ensureClinicalChartSchema();
    _ensureClinicalInboxSchema();
    _ensurePricingSchema();
    // Relies on invoice_lines and practice_finance_settings from the main script and on the
    // settings rows made by _ensurePatientFamilySchema.
    _ensureInvoiceDraftSchema();
    _ensureDayEndSchema();
    // The last of the held-back guards, made once the provider columns have been added to claims.
    createGuard(database, "claims_provider_snapshot_immutable");
    createTables(database, {"patient_revisions"});
    // These come before ensureLookupIndexes, which adds an index only for foreign keys that no
    // existing index leads with. Made later, they could duplicate one of its own.
    createIndex(database, "ix_appointments_patient");
    createIndex(database, "ix_encounters_patient");
    createIndex(database, "ix_codes_code");
    ensureLookupIndexes(database);
    // Comes after the steps that fill older rows, and in one transaction so that the first count
    // and the triggers that keep it up to date take effect together.
    transaction([this] { ensureOpenWorkTallies(database); });
    // Its place is taken by ix_day_end_claims_overdue.
    database.exec(QStringLiteral("DROP INDEX IF EXISTS ix_day_end_claims_awaiting"));
    // After the lookup indexes, which would take these for the foreign keys they lead with.
    for (const char* index : {"ix_day_end_encounters", "ix_day_end_invoices", "ix_day_end_credit_notes",
                              "ix_day_end_receipts", "ix_day_end_refunds", "ix_day_end_claims",
                              "ix_day_end_claims_overdue", "ix_day_end_audit", "ix_invoices_state", "ix_claims_queue",
                              "ix_claims_queue_state", "ix_claims_due", "ix_claims_reference", "ix_claim_events_kind"})
        createIndex(database, index);
}

// Only a DatabaseError is swallowed, and the sequence then carries on in the file's present
// journal mode. Any other exception still stops the open.
void Store::_enableWriteAheadLog() {
    try {
        database.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    } catch (const DatabaseError&) {
        // A file that cannot hold a write-ahead log keeps its journal mode.
    }
}

// Names and definition go into the statement unquoted, so they must be plain identifiers and SQL
// from the code. A NOT NULL definition needs a default that is not NULL, or SQLite refuses to add
// the column. Existing rows show the default without being updated.
void Store::_ensureColumn(const QString& table, const QString& column, const QString& definition) {
    if (hasColumn(database, table, column)) return;
    database.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, definition));
}

}  // namespace qb
