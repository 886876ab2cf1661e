// The schema steps of the open sequence that bring one group of tables to its current shape.
#include "store/default_appointment_types.h"
#include "store/schema/schema_catalog.h"
#include "store/schema/schema_steps.h"
#include "store/store.h"

namespace qb {

using namespace schema;

namespace {

// Both rebuilds copy the rows into a new table of the current shape and put it in the old one's place in one
// transaction, so an interruption leaves the old table as it was. Row ids stay the same.
void rebuildAppointmentsWhenNeeded(Database& db) {
    // The check works on the CREATE text SQLite stores for the table. The main creation script has
    // already run by now, so appointments exists and the text is not empty.
    const QString stored = storedDefinition(db, QStringLiteral("appointments"));
    // Both status words, quotes included, must appear in the table's text for it to count as
    // current. The appointments_diary body therefore has to contain both, or the table would be
    // rebuilt at every open.
    if (stored.contains(QLatin1String("'NoShow'")) && stored.contains(QLatin1String("'Completed'"))) return;
    const QStringList existing = columnNames(db, QStringLiteral("appointments"));
    inMigrationTransaction(db, [&] {
        db.exec(newTableSql("appointments", "appointments_diary"));
        // Every column both shapes have keeps its values, those added by later steps among them.
        QStringList copied;
        // Walks the new shape's columns in its own order. A column the old table lacks is left out
        // of the list, so the copied rows take its default.
        for (const QString& column : columnNames(db, QStringLiteral("appointments_diary")))
            if (existing.contains(column)) copied << quote(column);
        // QString::arg replaces both occurrences of %1 with the same list, so the INSERT and the
        // SELECT name the columns in the same order and no value can land in a neighbouring
        // column.
        db.exec(QStringLiteral("INSERT INTO appointments_diary(%1) SELECT %1 FROM appointments")
                    .arg(copied.join(QLatin1Char(','))));
        // With foreign keys enforced, SQLite would first delete the table's rows and act on the
        // references to them. inMigrationTransaction has switched enforcement off, so the drop
        // leaves referring rows alone.
        db.exec(QStringLiteral("DROP TABLE appointments"));
        // Foreign keys elsewhere refer to the table by name, so they find the new table once it is
        // called appointments. Renaming the old table out of the way first could make SQLite
        // rewrite those references to follow it.
        db.exec(QStringLiteral("ALTER TABLE appointments_diary RENAME TO appointments"));
        // Dropping the old table also dropped its indexes, this one among them.
        createIndex(db, "diary");
    });
}

// Needs the discipline, practitioner, payer, plan, modifier, percent_adjust and rounding_cents
// columns in the old table, because the copy selects them by name. _ensurePricingSchema adds them
// before it calls this.
void rebuildTariffsWhenNeeded(Database& db) {
    // An exact text match on the stored constraint. If the tariffs_v2 body spelled it with other
    // spacing or another column order, the test would fail after each rebuild and every open would
    // rebuild the table again.
    if (storedDefinition(db, QStringLiteral("tariffs"))
            .contains(
                QLatin1String("UNIQUE(practice,system,code,valid_from,discipline,practitioner,payer,plan,modifier)")))
        return;
    inMigrationTransaction(db, [&] {
        db.exec(newTableSql("tariffs_v2", "tariffs_v2"));
        // SQLite treats NULLs as distinct in a UNIQUE constraint, so two tariffs with a NULL payer
        // would not count as duplicates. Turning NULL into '' makes such rows comparable. If two
        // old rows then share all nine key values, the insert fails and the transaction is rolled
        // back with the old table intact.
        db.exec(QStringLiteral(
            "INSERT INTO tariffs_v2(id,practice,system,code,description,amount_cents,valid_from,valid_to,discipline,"
            "practitioner,payer,plan,modifier,percent_adjust,rounding_cents) "
            "SELECT id,practice,system,code,description,amount_cents,valid_from,valid_to,coalesce(discipline,''),"
            "coalesce(practitioner,''),coalesce(payer,''),coalesce(plan,''),coalesce(modifier,''),"
            "coalesce(percent_adjust,0),coalesce(rounding_cents,1) FROM tariffs"));
        db.exec(QStringLiteral("DROP TABLE tariffs"));
        db.exec(QStringLiteral("ALTER TABLE tariffs_v2 RENAME TO tariffs"));
    });
}

}  // namespace

void Store::_ensurePatientFamilySchema() {
    for (const char* column : {"identity_number", "identity_type", "address", "emergency_contact", "preferred_language",
                               "communication_choices"})
        _ensureColumn(QStringLiteral("patients"), QLatin1String(column), kEmptyText);
    // Patients stored before this column existed count as not provisional.
    _ensureColumn(QStringLiteral("patients"), QStringLiteral("provisional"), kZero);
    createTables(database, {"family_accounts", "family_roles"});
    // Gives a settings row to each practice that has none, with every other column at its default.
    // NOT EXISTS makes the statement add nothing on later opens.
    database.exec(
        QStringLiteral("INSERT INTO practice_finance_settings(practice) SELECT id FROM practices p "
                       "WHERE NOT EXISTS(SELECT 1 FROM practice_finance_settings s WHERE s.practice=p.id)"));
}

void Store::_ensureCoverageDecisionSchema() {
    // Comes before the columns below because correction_version_id refers to
    // claim_correction_versions.
    createTables(database, {"benefit_estimates", "membership_checks", "service_authorisations", "coverage_exclusions",
                            "coverage_exclusion_decisions", "claim_payer_rules", "authorisation_reservations",
                            "authorisation_decisions", "claim_followups", "claim_timeline_events", "claim_reversals",
                            "claim_recoveries", "claim_recovery_cases", "claim_correction_versions",
                            "claim_correction_lines", "claim_submission_responses"});
    createIndex(database, "one_pending_claim_reversal");

    const QString submissions = QStringLiteral("claim_submissions");
    // The version column doubles as the mark that the numbering is done. Column and numbers are
    // committed together, so an interrupted run leaves no column behind and the next open starts
    // the step again.
    if (!hasColumn(database, submissions, QStringLiteral("version"))) {
        // Older attempts of one claim are numbered 1..n in the order they were made.
        inMigrationTransaction(database, [&] {
            // The guard could abort the numbering update. It is not made again in this transaction
            // because more columns follow; the last transaction of this method creates it.
            dropGuard(database, "claim_submission_identity_immutable");
            _ensureColumn(submissions, QStringLiteral("version"), QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
            // ROW_NUMBER starts again for each claim. Submissions 3, 8 and 12 of one claim become
            // versions 1, 2 and 3, while submission 5 of another claim becomes version 1.
            database.exec(
                QStringLiteral("UPDATE claim_submissions SET version=n.version FROM (SELECT id,ROW_NUMBER() OVER "
                               "(PARTITION BY claim_id ORDER BY id) AS version FROM claim_submissions) n "
                               "WHERE n.id=claim_submissions.id"));
        });
    }
    _ensureColumn(submissions, QStringLiteral("transmitted_at"), kEmptyText);
    // Existing submissions get NULL here but '' for transmitted_at and payer_reference, so a query
    // for missing values has to test the columns differently.
    _ensureColumn(submissions, QStringLiteral("resolved_at"), kNullableText);
    _ensureColumn(submissions, QStringLiteral("payer_reference"), kEmptyText);
    // The column has no default, so existing rows hold NULL. SQLite accepts an added REFERENCES
    // column under enforced foreign keys only when its default is NULL.
    _ensureColumn(submissions, QStringLiteral("correction_version_id"),
                  QStringLiteral("INTEGER REFERENCES claim_correction_versions(id)"));
    // The guard is made again at every open so that it always carries its current condition.
    transaction([this] {
        // The drop is needed because the guard's CREATE statement says IF NOT EXISTS and would
        // leave an older definition in place.
        dropGuard(database, "claim_submission_identity_immutable");
        createIndex(database, "claim_submission_version");
        createGuard(database, "claim_submission_identity_immutable");
    });
}

void Store::_ensureDiarySchema() {
    // Goes first so that the columns below are checked on the table that remains, whether or not
    // it was rebuilt.
    rebuildAppointmentsWhenNeeded(database);
    _ensureColumn(QStringLiteral("appointments"), QStringLiteral("appointment_type"), kEmptyText);
    // NULL marks an existing appointment as belonging to no series.
    _ensureColumn(QStringLiteral("appointments"), QStringLiteral("series_id"), kNullableInteger);
    _ensureColumn(QStringLiteral("appointments"), QStringLiteral("series_conflict"), kZero);
    createTables(database, {"appointment_types", "practitioner_leave", "appointment_series",
                            "appointment_series_conflicts", "waitlist", "appointment_events", "queue_entries"});
    // A practice that already has a type of that name, in any letter case, keeps it as it is.
    for (const auto& type : kDefaultAppointmentTypes)
        database.run(QStringLiteral("INSERT INTO appointment_types(practice,name,duration_minutes) "
                                    "SELECT p.id,?1,?2 FROM practices p WHERE NOT EXISTS(SELECT 1 FROM "
                                    "appointment_types a WHERE a.practice=p.id AND lower(a.name)=lower(?1))"),
                     {type.name, type.durationMinutes});
}

void Store::_ensureClinicalChartSchema() {
    createTables(database, {"note_drafts", "allergies", "patient_medicines", "observations", "encounter_services"});
    // Note versions written before this column existed are attributed to 'workstation'.
    _ensureColumn(QStringLiteral("note_versions"), QStringLiteral("author"),
                  QStringLiteral("TEXT NOT NULL DEFAULT 'workstation'"));
}

void Store::_ensureClinicalInboxSchema() {
    const QString records = QStringLiteral("clinical_records");
    _ensureColumn(records, QStringLiteral("owner"), kEmptyText);
    // Existing records get NULL, so they carry no opening time.
    _ensureColumn(records, QStringLiteral("opened_at"), kNullableText);
    _ensureColumn(records, QStringLiteral("escalated"), kZero);
    _ensureColumn(records, QStringLiteral("next_action"), kEmptyText);
    createTables(database, {"unmatched_results", "document_versions"});
    createIndex(database, "ix_clinical_records_work_order");
    createIndex(database, "ix_clinical_records_patient");
}

void Store::_ensurePricingSchema() {
    // These columns and the two below must exist before rebuildTariffsWhenNeeded, whose copy reads
    // them all.
    for (const char* column : {"discipline", "practitioner", "payer", "plan", "modifier"})
        _ensureColumn(QStringLiteral("tariffs"), QLatin1String(column), kEmptyText);
    _ensureColumn(QStringLiteral("tariffs"), QStringLiteral("percent_adjust"), kZero);
    _ensureColumn(QStringLiteral("tariffs"), QStringLiteral("rounding_cents"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
    for (const char* column : {"system", "code", "diagnosis_code", "override_reason"})
        _ensureColumn(QStringLiteral("invoice_lines"), QLatin1String(column), kEmptyText);
    // Must stay after the column steps above. On a table that already has the nine-column key it
    // returns without touching any row.
    rebuildTariffsWhenNeeded(database);
    createTables(database, {"clinical_codes", "encounter_diagnoses", "diagnosis_change_requests", "rate_reviews",
                            "price_overrides"});
}

void Store::_ensureInvoiceDraftSchema() {
    const QString invoices = QStringLiteral("invoices");
    if (!hasColumn(database, invoices, QStringLiteral("issued_on"))) {
        inMigrationTransaction(database, [&] {
            // Filling issued_on updates invoices that are already issued, which this guard could
            // refuse. Dropping and making it again inside the transaction means a failure brings
            // back the old guard along with the old rows.
            dropGuard(database, "invoices_immutable_update");
            _ensureColumn(invoices, QStringLiteral("issued_on"), kEmptyText);
            // Only issued invoices get a day; the others keep ''. An issued_at that cannot be read
            // throws, which undoes the new column too, so the next open tries again.
            fillLocalDays(database, invoices, QStringLiteral("issued_at"), QStringLiteral("issued_on"),
                          QStringLiteral("state='Issued'"));
            createGuard(database, "invoices_immutable_update");
        });
    }
    for (const char* column : {"medicine_name", "medicine_quantity", "medicine_dosage"})
        _ensureColumn(QStringLiteral("invoice_lines"), QLatin1String(column), kEmptyText);
    _ensureColumn(QStringLiteral("invoice_lines"), QStringLiteral("member_amount_cents"), kNullableInteger);
    _ensureColumn(QStringLiteral("invoice_lines"), QStringLiteral("nappi_code"), kEmptyText);
    // Has to follow the issued_on step, whose values it copies.
    if (!hasColumn(database, invoices, QStringLiteral("due_on"))) {
        inMigrationTransaction(database, [&] {
            dropGuard(database, "invoices_immutable_update");
            _ensureColumn(invoices, QStringLiteral("due_on"), kEmptyText);
            // Invoices issued before due dates existed fall due on their day of issue. One issued
            // on the 5th is due on the 5th, not 30 days later, since the payment terms added below
            // play no part here.
            database.exec(QStringLiteral("UPDATE invoices SET due_on=issued_on WHERE state='Issued'"));
            createGuard(database, "invoices_immutable_update");
        });
    }
    _ensureColumn(QStringLiteral("practice_finance_settings"), QStringLiteral("payment_terms_days"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 30"));
    // Made again at every open so that it always carries its current condition.
    transaction([this] {
        // Dropped first for the same reason as the claim submission guard: IF NOT EXISTS alone
        // would keep an outdated condition.
        dropGuard(database, "invoices_immutable_update");
        createGuard(database, "invoices_immutable_update");
    });
    createTables(database, {"invoice_replacements", "debtor_disputes"});
    createIndex(database, "debtor_disputes_as_at");
    createTables(database,
                 {"debtor_payment_arrangements", "debtor_payment_arrangement_decisions", "debtor_writeoff_requests",
                  "debtor_writeoff_decisions", "debtor_collection_reminders", "accounting_period_locks"});
    // Each practice's counter starts at 1.
    _ensureColumn(QStringLiteral("practice_finance_settings"), QStringLiteral("next_receipt_number"),
                  QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
    // Older receipts get 0, which lies below the first number a counter hands out and so marks
    // them as unnumbered. Adding a column runs no UPDATE, so the receipts guard can stay in place.
    _ensureColumn(QStringLiteral("receipts"), QStringLiteral("receipt_number"), kZero);
    _ensureColumn(QStringLiteral("receipts"), QStringLiteral("payer_name"), kEmptyText);
}

void Store::_ensureDayEndSchema() {
    // As with issued_on, the column's presence shows that the fill was completed, because both are
    // committed together.
    if (!hasColumn(database, QStringLiteral("refunds"), QStringLiteral("refunded_on"))) {
        inMigrationTransaction(database, [this] {
            _ensureColumn(QStringLiteral("refunds"), QStringLiteral("refunded_on"), kEmptyText);
            // The condition 1 is true for every row, so all refunds get a day. A single unreadable
            // refunded_at stops the whole step.
            fillLocalDays(database, QStringLiteral("refunds"), QStringLiteral("refunded_at"),
                          QStringLiteral("refunded_on"), QStringLiteral("1"));
        });
    }
    // Cash-ups stored earlier get a float and withdrawals of 0 cents.
    _ensureColumn(QStringLiteral("cashups"), QStringLiteral("opening_float_cents"), kZero);
    _ensureColumn(QStringLiteral("cashups"), QStringLiteral("cash_withdrawals_cents"), kZero);
}

}  // namespace qb
