/*
 * Checks which changes the database refuses on recorded history, and with which message. The
 * fixture turns foreign keys off and seeds the guarded tables; three tests then take their
 * statements from the expectation arrays, and the last one runs its own. Statements mostly go
 * through refusal, which turns a DatabaseError into its message and success into an empty string,
 * so one comparison covers both outcomes. Allowed changes really alter the seeded rows, so checks
 * that need a row's first state must run before the change that ends it.
 */
#include "support/store_fixture.h"

using namespace qb;
using qb::test::StoreTest;

namespace {

// One row (rowid 1) in every guarded table; references are not enforced while seeding, guards are what is tested.
const char* const kSeed = R"sql(
INSERT INTO audit_events(id,practice,action,entity,occurred_at) VALUES(1,NULL,'a','e','t');
INSERT INTO patient_revisions VALUES(1,1,1,'{}','w','t');
INSERT INTO practitioner_registrations(id,practice,practitioner_id,registration_number,valid_from)
  VALUES(1,1,1,'MP1','2024-01-01');
INSERT INTO appointment_events(id,practice,appointment_id,action,actor,occurred_at) VALUES(1,1,1,'booked','w','t');
INSERT INTO note_versions(encounter_id,version,content,signed_at) VALUES(1,1,'n','t');
INSERT INTO clinical_records(id,practice,file,kind,title,occurred_on,due_on,created_at)
  VALUES(1,1,1,'Result','Lab','2024-01-01','2024-02-01','t');
INSERT INTO document_versions VALUES(1,1,1,'s','','w','t');
INSERT INTO prescriptions(id,practice,file,encounter_id,medicine,strength,directions,quantity,prescriber_name,
  prescribed_at) VALUES(1,1,1,1,'m','s','d','q','Dr','t');
INSERT INTO prescription_print_events VALUES(1,1,'Original','w','p','t');
INSERT INTO prescription_lifecycle_events VALUES(1,1,'Cancelled',NULL,'r','w','t');
INSERT INTO invoices(id,practice,file,encounter_id,number,state,issued_at)
  VALUES(1,1,1,1,-1,'Draft','t'),(2,1,1,2,-2,'Draft','t'),(3,1,1,3,-3,'Draft','t');
INSERT INTO invoice_lines(id,invoice_id,description,units,unit_cents) VALUES(1,1,'x',1,100),(2,2,'y',1,100);
UPDATE invoices SET state='Issued',number=1 WHERE id=1;
INSERT INTO credit_notes(id,practice,file,invoice_id,number,reason,issued_at) VALUES(1,1,1,1,1,'r','t');
INSERT INTO credit_note_lines VALUES(1,1,1,'x',1,100);
INSERT INTO receipts(id,practice,file,amount_cents,method,reference,operation_key,received_day,received_at)
  VALUES(1,1,1,100,'Cash','','k','2024-01-01','t');
INSERT INTO receipt_allocations VALUES(1,1,100);
INSERT INTO accounting_period_locks VALUES(1,1,'2024-01','e','w','t');
INSERT INTO debtor_payment_arrangements VALUES(1,1,1,100,2,'2024-01-01',30,'e','w','t');
INSERT INTO debtor_payment_arrangement_decisions VALUES(1,1,'Cancelled','e','w','t');
INSERT INTO debtor_writeoff_requests VALUES(1,1,1,100,'r','e','w','t','2024-01-01');
INSERT INTO debtor_writeoff_decisions VALUES(1,1,'Approved','e','w','t','2024-01-01');
INSERT INTO debtor_collection_reminders VALUES(1,1,1,'2024-01-01',100,'w','t');
INSERT INTO statement_recipient_authorities VALUES(1,1,1,2,'A','e','2024-01-01',NULL,'w','t');
INSERT INTO statement_recipient_decisions VALUES(1,1,'Revoked','e','w','t');
INSERT INTO membership_checks VALUES(1,1,1,1,'2024-01-01','S','P','M','00','src','ref','e','Matched','t','w');
INSERT INTO service_authorisations(id,practice,file,membership_id,reference,system,code,approved_cents,approved_units,
  valid_from,valid_to,source,evidence,recorded_at)
  VALUES(1,1,1,1,'AUTH','CPT','0190',100,1,'2024-01-01','2024-12-31','s','e','t');
INSERT INTO authorisation_decisions VALUES(1,1,'Cancelled','e','t','w');
INSERT INTO coverage_exclusions VALUES(1,1,1,1,'CPT','0190','d','2024-01-01',NULL,'s','r','e','w','t');
INSERT INTO coverage_exclusion_decisions VALUES(1,1,'Withdrawn','e','w','t');
INSERT INTO claim_payer_rules VALUES(1,1,'S','P','CPT','0190','2024-01-01',NULL,1,0,'s','r','e','w','t');
INSERT INTO claims(id,practice,file,invoice_id,encounter_id,scheme,plan,member_number,dependant_code,service_day,
  deadline,practitioner,state,created_at) VALUES(1,1,1,1,1,'S','P','M','00','2024-01-01','2024-05-01','Dr A',
  'Submitted','t');
INSERT INTO claim_lines(id,claim_id,invoice_line_id,system,code,description,charged_cents)
  VALUES(1,1,1,'CPT','0190','x',100);
INSERT INTO claim_submissions(id,claim_id,request_key,state,created_at) VALUES(1,1,'k','Submitted','t');
INSERT INTO claim_submissions(id,claim_id,request_key,state,created_at,version,resolved_at,payer_reference)
  VALUES(2,1,'k2','Submitted','t',2,'t',''),(3,1,'k3','Submitted','t',3,NULL,'P0'),(4,1,'k4','Resolved','t',4,NULL,'');
INSERT INTO claim_submission_responses VALUES(1,1,1,'Approved',100,'ok','t');
INSERT INTO claim_line_assessments VALUES(1,1,0,0,'e','w','t');
INSERT INTO claim_member_followups VALUES(1,1,1,'T','member',100,'t');
INSERT INTO claim_adjustments VALUES(1,1,100,'k','r','e','w','t');
INSERT INTO claim_followups(id,practice,claim_id,owner_id,due_on,reason,created_at)
  VALUES(1,1,1,1,'2024-01-01','r','t');
INSERT INTO claim_timeline_events(id,practice,claim_id,kind,event_day,evidence,recorded_by,recorded_at)
  VALUES(1,1,1,'Received','2024-01-01','e','w','t');
INSERT INTO claim_reversals(id,claim_id,original_reference,reason,requested_at,requested_by)
  VALUES(1,1,'R','r','t','w');
INSERT INTO claim_recoveries VALUES(1,1,100,'R1','t','e');
INSERT INTO claim_correction_versions VALUES(1,1,1,1,'r','w','t');
INSERT INTO claim_correction_lines VALUES(1,1,1,'CPT','0190','x',100);
)sql";

// Pairs a refused change with its message. The entries for submission 1 each spoil one part of a
// valid resolution, which sets state, resolved_at and payer_reference together: one omits the
// reference, one omits the time and one leaves the state at Unknown. Submissions 2, 3 and 4 get
// all three values, but each was seeded with one of them already filled in (resolved_at 't',
// reference 'P0', state 'Resolved'), so they must be refused as well.
struct Refusal {
    // A complete statement in kConditional and kOnlyOnce, but a bare table name in kAppendOnly,
    // where the test builds an UPDATE and a DELETE around it.
    const char* sql;
    // Compared as a whole, so rewording a guard in the schema means changing the text here too.
    const char* message;
};

// Guards that refuse every update and every delete.
const Refusal kAppendOnly[] = {
    {"audit_events", "Audit events are append-only"},
    {"patient_revisions", "Patient revisions are append-only"},
    {"appointment_events", "Appointment history is immutable"},
    {"note_versions", "Signed note versions are immutable"},
    {"document_versions", "Document versions are immutable"},
    {"prescriptions", "Signed prescriptions are immutable"},
    {"prescription_print_events", "Prescription print history is immutable"},
    {"prescription_lifecycle_events", "Prescription lifecycle events are immutable"},
    {"credit_notes", "Credit notes are immutable"},
    {"credit_note_lines", "Credit note lines are immutable"},
    {"receipts", "Receipts are immutable"},
    {"receipt_allocations", "Receipt allocations are immutable"},
    {"accounting_period_locks", "Closed accounting periods are immutable"},
    {"debtor_payment_arrangements", "Payment arrangements are immutable"},
    {"debtor_payment_arrangement_decisions", "Payment arrangement decisions are immutable"},
    {"debtor_writeoff_requests", "Write-off requests are immutable"},
    {"debtor_writeoff_decisions", "Write-off decisions are immutable"},
    {"debtor_collection_reminders", "Collection reminder history is immutable"},
    {"statement_recipient_authorities", "Statement recipient authority is immutable"},
    {"statement_recipient_decisions", "Statement recipient decisions are immutable"},
    {"membership_checks", "Membership verification checks are immutable"},
    {"authorisation_decisions", "Authorisation decisions are append-only"},
    {"coverage_exclusions", "Coverage exclusions are immutable"},
    {"coverage_exclusion_decisions", "Coverage exclusion decisions are append-only"},
    {"claim_payer_rules", "Payer claim rules are immutable"},
    {"claim_submission_responses", "Claim response versions are immutable"},
    {"claim_line_assessments", "Claim line assessments are append-only"},
    {"claim_member_followups", "Member-payment follow-ups are append-only"},
    {"claim_adjustments", "Claim adjustments are append-only"},
    {"claim_followups", "Claim follow-ups are append-only"},
    {"claim_timeline_events", "Claim timeline events are append-only"},
    {"claim_recoveries", "Claim recovery receipts are immutable"},
    {"claim_correction_versions", "Corrected claim versions are immutable"},
    {"claim_correction_lines", "Corrected claim payloads are immutable"},
};

// Guards that allow some changes: one refused change of each kind.
const Refusal kConditional[] = {
    {"UPDATE practitioner_registrations SET registration_number='MP2' WHERE id=1",
     "Practitioner registration history is immutable"},
    {"DELETE FROM practitioner_registrations WHERE id=1", "Practitioner registration history is immutable"},
    {"UPDATE clinical_records SET title='Other' WHERE id=1", "Clinical record content is immutable"},
    {"UPDATE clinical_records SET due_on=NULL WHERE id=1", "Clinical record content is immutable"},
    {"UPDATE invoices SET issued_at='u' WHERE id=1", "Issued invoices are immutable"},
    {"DELETE FROM invoices WHERE id=1", "Issued invoices are immutable"},
    {"INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) VALUES(1,'z',1,1)",
     "Cannot add lines to an issued invoice"},
    {"UPDATE invoice_lines SET units=2 WHERE id=1", "Issued invoice lines are immutable"},
    {"UPDATE invoice_lines SET invoice_id=1 WHERE id=2", "Issued invoice lines are immutable"},
    {"DELETE FROM invoice_lines WHERE id=1", "Issued invoice lines are immutable"},
    {"UPDATE service_authorisations SET approved_units=2 WHERE id=1", "Authorisation evidence is immutable"},
    {"UPDATE service_authorisations SET status='Active' WHERE id=1", "Authorisation evidence is immutable"},
    {"DELETE FROM service_authorisations WHERE id=1", "Service authorisations are immutable"},
    {"UPDATE claims SET scheme='Other' WHERE id=1", "Claim snapshots are immutable"},
    {"UPDATE claims SET practitioner='Dr B' WHERE id=1", "Claim provider snapshots are immutable"},
    {"UPDATE claim_lines SET charged_cents=5 WHERE id=1", "Claim line snapshots are immutable"},
    {"UPDATE claim_submissions SET request_key='other' WHERE id=1", "Claim submission attempt identity is immutable"},
    {"UPDATE claim_submissions SET state='Resolved',resolved_at='t' WHERE id=1",
     "Claim submission attempt identity is immutable"},
    {"UPDATE claim_submissions SET state='Resolved',payer_reference='P1' WHERE id=1",
     "Claim submission attempt identity is immutable"},
    {"UPDATE claim_submissions SET state='Unknown',resolved_at='t',payer_reference='P1' WHERE id=1",
     "Claim submission attempt identity is immutable"},
    {"UPDATE claim_submissions SET state='Resolved',resolved_at='u',payer_reference='P2' WHERE id=2",
     "Claim submission attempt identity is immutable"},
    {"UPDATE claim_submissions SET state='Resolved',resolved_at='u',payer_reference='P3' WHERE id=3",
     "Claim submission attempt identity is immutable"},
    {"UPDATE claim_submissions SET state='Resolved',resolved_at='u',payer_reference='P4' WHERE id=4",
     "Claim submission attempt identity is immutable"},
    {"UPDATE claim_reversals SET status='Confirmed',confirmed_at='t' WHERE id=1",
     "Claim reversal evidence is immutable"},
    {"UPDATE claim_reversals SET status='Confirmed',evidence='letter' WHERE id=1",
     "Claim reversal evidence is immutable"},
    {"UPDATE claim_reversals SET confirmed_at='t',evidence='letter' WHERE id=1",
     "Claim reversal evidence is immutable"},
    {"DELETE FROM claim_reversals WHERE id=1", "Claim reversal history is immutable"},
};

// The changes the guards allow, in this order.
const char* const kAllowed[] = {
    "UPDATE practitioner_registrations SET valid_to='2030-01-01' WHERE id=1",
    "UPDATE clinical_records SET status='Reviewed',owner='Dr A',next_action='Call',opened_at='t',escalated=1 "
    "WHERE id=1",
    "UPDATE invoices SET issued_at='u' WHERE id=2",
    "INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) VALUES(2,'z',1,1)",
    "UPDATE invoice_lines SET units=3,code='0190' WHERE id=2",
    "DELETE FROM invoice_lines WHERE invoice_id=2",
    "DELETE FROM invoices WHERE id=2",
    "UPDATE invoices SET state='Issued',number=3 WHERE id=3",
    "UPDATE service_authorisations SET status='Cancelled' WHERE id=1",
    "UPDATE claims SET state='Accepted',external_reference='X1' WHERE id=1",
    "UPDATE claim_lines SET decision='Approved',approved_cents=100,response='ok' WHERE id=1",
    "UPDATE claim_submissions SET state='Resolved',resolved_at='t',payer_reference='P1' WHERE id=1",
    "UPDATE claim_reversals SET status='Confirmed',confirmed_at='t',evidence='letter',confirmation_reference='C1' "
    "WHERE id=1",
};

// Changes allowed once are refused the second time.
const Refusal kOnlyOnce[] = {
    {"UPDATE invoices SET issued_at='v' WHERE id=3", "Issued invoices are immutable"},
    {"UPDATE service_authorisations SET status='Reversed' WHERE id=1", "Authorisation evidence is immutable"},
    {"UPDATE claim_submissions SET state='Resolved',resolved_at='u',payer_reference='P2' WHERE id=1",
     "Claim submission attempt identity is immutable"},
    {"UPDATE claim_reversals SET status='Rejected',confirmed_at='u',evidence='again' WHERE id=1",
     "Claim reversal evidence is immutable"},
};

// Guards that let only some columns change: each column they watch is refused even beside a change they allow.
struct WatchedColumns {
    // Needs an id column and a seeded row with id 1, which the built statements select. A table
    // may appear more than once: claims has two entries because two groups of its columns are
    // refused with different messages.
    const char* table;
    // The inside of a SET clause, without the keyword or a trailing comma, as the test adds both.
    // It must be acceptable on its own for the row as seeded.
    const char* allowedChange;
    // Column names separated by commas without spaces, because the text is split on the comma and
    // each piece goes into the SQL unchanged. A column left out of this list is not tried.
    const char* columns;
    // One message for the whole list, so columns refused with another text need an entry of their
    // own.
    const char* message;
};

// Combining the two kinds of change catches a guard that accepts a row as soon as it sees a valid
// transition. For submission 1 the resolution alone is allowed, but the same resolution with
// request_key going from 'k' to 'k-changed' must be refused.
const WatchedColumns kWatched[] = {
    {"practitioner_registrations", "valid_to='2031-01-01'",
     "practice,practitioner_id,registration_number,pcns_number,group_number,valid_from",
     "Practitioner registration history is immutable"},
    {"clinical_records", "status='Reviewed',owner='Dr A',next_action='Call',opened_at='t',escalated=1",
     "practice,file,encounter_id,kind,title,details,occurred_on,due_on,created_by,created_at",
     "Clinical record content is immutable"},
    {"service_authorisations", "status='Cancelled'",
     "practice,file,membership_id,reference,system,code,provider_registration,approved_cents,approved_units,valid_from,"
     "valid_to,source,evidence,recorded_at",
     "Authorisation evidence is immutable"},
    {"claims", "state='Accepted',external_reference='X1'",
     "practice,file,invoice_id,encounter_id,scheme,plan,member_number,dependant_code,service_day,deadline,created_at",
     "Claim snapshots are immutable"},
    {"claims", "state='Accepted',external_reference='X1'",
     "branch_name,practitioner,practitioner_registration,practitioner_pcns,practitioner_group",
     "Claim provider snapshots are immutable"},
    {"claim_lines", "decision='Approved',approved_cents=100,response='ok'",
     "claim_id,invoice_line_id,system,code,description,charged_cents", "Claim line snapshots are immutable"},
    {"claim_submissions", "state='Resolved',resolved_at='t',payer_reference='P1'",
     "claim_id,request_key,version,created_at,transmitted_at,correction_version_id",
     "Claim submission attempt identity is immutable"},
    {"claim_reversals", "status='Confirmed',confirmed_at='t',evidence='letter',confirmation_reference='C1'",
     "claim_id,original_reference,reason,requested_at,requested_by", "Claim reversal evidence is immutable"},
};

// Holds the seeding and the two helpers that the tests share. Foreign keys stay off for the whole
// test, not just while seeding, so a changed or deleted reference cannot fail with a foreign key
// error in place of the guard's message.
class SchemaGuardTest : public StoreTest {
protected:
    // Seeding uses fixed ids, and the expectation arrays refer to rows by those ids, so
    // renumbering a seed row means changing the statements that name it.
    void SetUp() override {
        // This override replaces the base method, so the base must be called by name, and first,
        // because the next lines already use the store.
        StoreTest::SetUp();
        store->database.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // The script has to respect the guards as it goes. Invoice 1 starts as a Draft, receives
        // its line and only then becomes Issued, because adding a line to an issued invoice is
        // refused. Invoices 2 and 3 stay drafts for the allowed changes.
        store->database.exec(QString::fromLatin1(kSeed));
    }
    // Restores enforcement on the connection; GoogleTest also calls this after a test body with
    // failed expectations.
    void TearDown() override { store->database.exec(QStringLiteral("PRAGMA foreign_keys=ON")); }

    // The guard's message, or empty when the statement went through.
    QString refusal(const QString& sql) {
        // Only DatabaseError is turned into a result; another exception type passes through and
        // fails the test.
        try {
            store->database.run(sql);
        } catch (const DatabaseError& e) {
            // Hands back the text unchanged, so callers can tell one guard from another.
            return e.message();
        }
        // A null QString, which Qt treats as equal to an empty one, so callers can compare with
        // QString().
        return {};
    }

    // Fails in two cases: the statement went through, which gives an empty string, or it was
    // stopped with a different message.
    void expectRefused(const QString& sql, const char* message) {
        // The SQL goes into the output because every failure is reported from this line, whichever
        // array the statement came from.
        EXPECT_EQ(refusal(sql), QString::fromUtf8(message)) << sql.toStdString();
    }
};

// Relies on the seed having rowid 1 in every listed table. An UPDATE or DELETE that matches no row
// succeeds without touching anything, so a table added to the array without a seed row would fail
// here with an empty message.
TEST_F(SchemaGuardTest, AppendOnlyHistoryRefusesEveryUpdateAndDelete) {
    for (const Refusal& guard : kAppendOnly) {
        const QString table = QString::fromLatin1(guard.sql);
        // Setting rowid to itself is an update that works without knowing the table's columns and
        // would change no value if it went through. For audit_events it becomes UPDATE
        // audit_events SET rowid=rowid WHERE rowid=1.
        expectRefused(QStringLiteral("UPDATE %1 SET rowid=rowid WHERE rowid=1").arg(table), guard.message);
        // The refused UPDATE left the row in place, so the DELETE still has something to be
        // refused for.
        expectRefused(QStringLiteral("DELETE FROM %1 WHERE rowid=1").arg(table), guard.message);
    }
}

// The three arrays run in a fixed order: refusals against the seeded state, then the allowed
// changes, then refusals that hold only because those changes happened.
TEST_F(SchemaGuardTest, GuardsAllowOnlyTheChangesTheirRowsMayUndergo) {
    // Runs first because later steps use up the starting state: once submission 1 is resolved, an
    // incomplete resolution would be refused for being a second one, and would no longer show that
    // all three values are needed.
    for (const Refusal& refused : kConditional) expectRefused(QString::fromLatin1(refused.sql), refused.message);
    for (const char* sql : kAllowed) {
        const QString statement = QString::fromLatin1(sql);
        // An empty result means that no error was raised; it does not show that a row was changed,
        // which is why two effects are read back below.
        EXPECT_EQ(refusal(statement), QString()) << sql;
    }
    // Shows that the draft was really deleted, since a DELETE that matched nothing would also have
    // passed the loop.
    EXPECT_EQ(store->database.scalar(QStringLiteral("SELECT COUNT(*) FROM invoices WHERE id=2")).integer(), 0);
    // Needs no WHERE because the seed adds a single registration. The date is the one set by the
    // first allowed change.
    EXPECT_EQ(store->database.scalar(QStringLiteral("SELECT valid_to FROM practitioner_registrations")).text(),
              QStringLiteral("2030-01-01"));
    // Invoice 3 shows the effect: its issued_at could be changed while it was a draft, as invoice
    // 2's was, but after the loop issued it the same kind of update is refused.
    for (const Refusal& refused : kOnlyOnce) expectRefused(QString::fromLatin1(refused.sql), refused.message);
}

// For each entry the refusals come first and the allowed change by itself comes last. That final
// step proves that the watched column caused the refusals, not the change beside it.
TEST_F(SchemaGuardTest, WatchedColumnsStayFixedBesideTheChangesTheGuardsAllow) {
    for (const WatchedColumns& guard : kWatched) {
        const QString table = QString::fromLatin1(guard.table);
        const QString allowed = QString::fromLatin1(guard.allowedChange);
        // Tries one column per statement, so a column missing from a guard shows up by name in the
        // failing SQL.
        for (const QString& column : QString::fromLatin1(guard.columns).split(QLatin1Char(','))) {
            // A different value whatever the column holds, null included.
            expectRefused(
                QStringLiteral("UPDATE %1 SET %2,%3=coalesce(%3||'-changed',1) WHERE id=1").arg(table, allowed, column),
                guard.message);
        }
        // The allowed change must not outlast its check. The two claims entries share row 1, and
        // each entry expects to find its row as it was seeded.
        store->database.exec(QStringLiteral("SAVEPOINT allowed"));
        // Runs the same SET text as above without the extra column, so the only difference from a
        // refused statement is the watched column.
        EXPECT_EQ(refusal(QStringLiteral("UPDATE %1 SET %2 WHERE id=1").arg(table, allowed)), QString()) << guard.table;
        // ROLLBACK TO undoes the change but keeps the savepoint open, so RELEASE is needed to
        // close it before the next entry opens one with the same name.
        store->database.exec(QStringLiteral("ROLLBACK TO allowed; RELEASE allowed"));
    }
}

// The seed already holds a reversal for claim 1 with no status given. The same insert is tried
// before and after that reversal is confirmed, so the change of status is what decides the result.
TEST_F(SchemaGuardTest, OnePendingReversalPerClaim) {
    // Gives no id or status, so the database assigns both and the text can be run twice without
    // clashing on the key.
    const QString pending = QStringLiteral(
        "INSERT INTO claim_reversals(claim_id,original_reference,reason,requested_at,requested_by) "
        "VALUES(1,'R','r','t','w')");
    // Checks only that a DatabaseError is raised, not its text, unlike the guard tests above.
    EXPECT_THROW(store->database.run(pending), DatabaseError);
    // Sets status, confirmed_at and evidence together, because kConditional expects a confirmation
    // that lacks one of them to be refused. It runs outside an expectation, so an error here ends
    // the test.
    store->database.run(
        QStringLiteral("UPDATE claim_reversals SET status='Confirmed',confirmed_at='t',evidence='e' "
                       "WHERE id=1"));
    // The statement refused above now goes through, and the result of 1 matches the single row it
    // adds.
    EXPECT_EQ(store->database.run(pending), 1);
}

}  // namespace
