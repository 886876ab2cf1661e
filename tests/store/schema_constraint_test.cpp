/*
 * Runs single SQL statements against a seeded database and checks whether the database itself
 * accepts or refuses each one. The parent rows go in first, then one loop walks the statement
 * table in order, turns a DatabaseError into "refused" and compares that with the entry's expected
 * result. All entries share one database, so an accepted row stays and can be the parent or the
 * duplicate that a later entry depends on. A mismatch is reported with its SQL and the loop
 * carries on, so one run shows every entry that differs.
 */
#include "support/store_fixture.h"

using namespace qb;
using qb::test::StoreTest;

namespace {

// Parent rows for the statements below, written with foreign keys enforced.
const char* const kParents = R"sql(
INSERT INTO practices(id,name) VALUES(1,'Acme'),(2,'Beta');
INSERT INTO patients(practice,file,name,dob,phone) VALUES(1,1,'Ann','1980-01-01','082'),(1,2,'Ben','2010-01-01','083');
INSERT INTO practice_finance_settings(practice) VALUES(1);
INSERT INTO appointment_types(practice,name,duration_minutes) VALUES(1,'Consultation',30);
INSERT INTO branches(id,practice,name) VALUES(1,1,'Main');
INSERT INTO user_accounts(id,username,role,salt,password_hash,created_at) VALUES(1,'admin','Administrator','s','h','t');
INSERT INTO editions VALUES(5,'d','t');
INSERT INTO appointments(id,practice,file,day,start,finish,practitioner,room) VALUES(1,1,1,'2024-01-01',480,495,'A','R');
INSERT INTO encounters(id,practice,file,appointment_id,service_day,practitioner,created_at)
  VALUES(1,1,1,1,'2024-01-01','A','t');
INSERT INTO invoices(id,practice,file,encounter_id,number,issued_at) VALUES(1,1,1,1,-1,'t');
INSERT INTO claims(id,practice,file,invoice_id,encounter_id,scheme,plan,member_number,dependant_code,service_day,
  deadline,state,created_at) VALUES(1,1,1,1,1,'S','P','M','00','2024-01-01','2024-05-01','Ready','t');
INSERT INTO claim_submissions(claim_id,request_key,state,created_at) VALUES(1,'k1','Unknown','t');
INSERT INTO disclosure_authorities(id,practice,dependant_file,representative_file,authority_reference,verified_by,
  verified_at,valid_from) VALUES(1,1,2,1,'A1',1,'t','2024-01-01');
)sql";

// Pairs one statement with its expected fate. Many entries come in pairs that sit on either side
// of a limit: an appointment from 1410 to 1440 is accepted and one from 1410 to 1441 is refused,
// while a registration that ends on the day it starts is accepted and one that ends the day before
// is refused. Keep both halves when a limit moves, because the accepted half shows that the rest
// of the row is valid and that the changed value alone causes the refusal.
struct Statement {
    // Holds one statement per entry; long ones are adjacent literals that the compiler joins, so
    // the space before a closing quote matters. The follow-up entries build long text inside
    // SQLite: printf('%.501c','x') repeats x 501 times, one more than the 500 characters the next
    // entry expects to be accepted as evidence.
    const char* sql;
    // True also means that the row stays for the entries below. False means that the statement
    // must fail and leave nothing behind, so refused entries do not affect later ones.
    bool accepted;
};

// Run in this order: later statements meet the rows that earlier ones left.
const Statement kStatements[] = {
    {"INSERT INTO practices(name) VALUES('ACME')", false},
    {"INSERT INTO branches(practice,name) VALUES(1,'MAIN')", false},
    {"INSERT INTO branches(practice,name) VALUES(2,'Main')", true},
    {"INSERT INTO branch_hours VALUES(1,1,NULL,NULL)", true},
    {"INSERT INTO branch_hours VALUES(1,2,480,480)", false},
    {"INSERT INTO branch_hours VALUES(1,3,1440,NULL)", false},
    {"INSERT INTO branch_hours VALUES(1,4,NULL,600)", true},
    {"INSERT INTO branch_hours VALUES(1,8,480,600)", false},
    {"INSERT INTO practitioners(practice,branch_id,display_name,discipline,registration_number) "
     "VALUES(2,1,'Dr X','GP','MP9')",
     false},
    {"INSERT INTO practitioners(id,practice,branch_id,display_name,discipline,registration_number) "
     "VALUES(1,1,1,'Dr A','GP','MP1')",
     true},
    {"INSERT INTO practitioner_registrations(practice,practitioner_id,registration_number,valid_from,valid_to) "
     "VALUES(1,1,'MP1','2024-02-01','2024-01-31')",
     false},
    {"INSERT INTO practitioner_registrations(practice,practitioner_id,registration_number,valid_from,valid_to) "
     "VALUES(1,1,'MP1','2024-02-01','2024-02-01')",
     true},
    {"INSERT INTO practitioner_registrations(practice,practitioner_id,registration_number,valid_from) "
     "VALUES(2,1,'MP1','2024-03-01')",
     false},
    {"INSERT INTO user_accounts(username,role,salt,password_hash,created_at) VALUES('ADMIN','Billing','s','h','t')",
     false},
    {"INSERT INTO user_accounts(username,role,salt,password_hash,created_at) VALUES('nurse','Nurse','s','h','t')",
     false},
    {"INSERT INTO appointment_types(practice,name,duration_minutes) VALUES(1,'Short',4)", false},
    {"INSERT INTO appointment_types(practice,name,duration_minutes) VALUES(1,'Long',241)", false},
    {"INSERT INTO appointment_types(practice,name,duration_minutes) VALUES(1,'consultation',30)", false},
    {"INSERT INTO codes VALUES(5,'ICD10','A00','Cholera','2020-01-01',NULL)", true},
    {"INSERT INTO codes VALUES(5,'ICD10','A00','Cholera','2021-01-01',NULL)", false},
    {"INSERT INTO codes VALUES(6,'ICD10','A00','Cholera','2020-01-01',NULL)", false},
    {"INSERT INTO appointments(practice,file,day,start,finish,practitioner,room) VALUES(1,1,'2024-01-02',1410,1440,"
     "'A','R')",
     true},
    {"INSERT INTO appointments(practice,file,day,start,finish,practitioner,room) VALUES(1,1,'2024-01-02',1410,1441,"
     "'A','R')",
     false},
    {"INSERT INTO appointments(practice,file,day,start,finish,practitioner,room) VALUES(1,1,'2024-01-02',600,600,"
     "'A','R')",
     false},
    {"INSERT INTO appointments(practice,file,day,start,finish,practitioner,room,status) VALUES(1,1,'2024-01-02',600,"
     "615,'A','R','Waiting')",
     false},
    {"INSERT INTO encounters(practice,file,appointment_id,service_day,practitioner,created_at) "
     "VALUES(1,1,1,'2024-01-01','A','t')",
     false},
    {"INSERT INTO encounters(practice,file,walk_in_key,service_day,practitioner,created_at) "
     "VALUES(1,1,'1-100','2024-01-01','A','t')",
     true},
    {"INSERT INTO encounters(practice,file,walk_in_key,service_day,practitioner,created_at) "
     "VALUES(1,2,'1-100','2024-01-01','A','t')",
     false},
    // On a new database a walk-in key is unique across practices as well.
    {"INSERT INTO patients(practice,file,name,dob,phone) VALUES(2,1,'Cat','1990-01-01','084')", true},
    {"INSERT INTO encounters(practice,file,walk_in_key,service_day,practitioner,created_at) "
     "VALUES(2,1,'1-100','2024-01-01','A','t')",
     false},
    {"INSERT INTO note_versions(encounter_id,version,content,signed_at) VALUES(1,1,'Signed','t')", true},
    {"INSERT INTO note_versions(encounter_id,version,content,reason,signed_at) VALUES(1,2,'Amended','Typo','t')", true},
    {"INSERT INTO note_versions(encounter_id,version,content,signed_at) VALUES(1,2,'Again','t')", false},
    {"INSERT INTO encounter_diagnoses(encounter_id,code,description) VALUES(1,'J06.9','URTI')", true},
    {"INSERT INTO encounter_diagnoses(encounter_id,code,description) VALUES(1,'J06.9','Again')", false},
    {"INSERT INTO access_requests(practice,dependant_file,requester_file,authority_id,purpose,scope,status,"
     "requested_by,requested_at) VALUES(1,2,1,1,'p','all','Pending',1,'t')",
     false},
    {"INSERT INTO access_requests(practice,dependant_file,requester_file,authority_id,purpose,scope,status,"
     "requested_by,requested_at) VALUES(1,2,1,1,'p','clinical-notes','Pending',1,'t')",
     true},
    {"INSERT INTO disclosure_authorities(practice,dependant_file,representative_file,authority_reference,verified_by,"
     "verified_at,valid_from) VALUES(1,1,1,'A2',1,'t','2024-01-01')",
     false},
    {"INSERT INTO clinical_records(practice,file,kind,title,occurred_on,due_on,created_at) "
     "VALUES(1,1,'Result','Lab','2024-02-01','2024-01-31','t')",
     false},
    {"INSERT INTO tariffs(practice,system,code,description,amount_cents,valid_from) "
     "VALUES(1,'CPT','0190','Consultation',45000,'2024-01-01')",
     true},
    {"INSERT INTO tariffs(practice,system,code,description,amount_cents,valid_from,discipline) "
     "VALUES(1,'CPT','0190','Consultation',50000,'2024-01-01','Physio')",
     true},
    {"INSERT INTO tariffs(practice,system,code,description,amount_cents,valid_from) "
     "VALUES(1,'CPT','0190','Consultation',47000,'2024-01-01')",
     false},
    {"UPDATE practice_finance_settings SET payment_terms_days=366 WHERE practice=1", false},
    {"UPDATE practice_finance_settings SET tax_rate_basis_points=10001 WHERE practice=1", false},
    {"UPDATE practice_finance_settings SET next_invoice_number=0 WHERE practice=1", false},
    {"INSERT INTO cashups(practice,day,method,expected_cents,counted_cents,variance_cents,explanation,closed_at) "
     "VALUES(1,'2024-01-01','Cash',100,100,0,'','t')",
     true},
    {"INSERT INTO cashups(practice,day,method,expected_cents,counted_cents,variance_cents,explanation,closed_at) "
     "VALUES(1,'2024-01-01','Cash',100,90,-10,'short','t')",
     false},
    {"INSERT INTO accounting_period_locks(practice,period,evidence,closed_by,closed_at) VALUES(1,'2024-1','e','w','t')",
     false},
    {"INSERT INTO debtor_payment_arrangements(practice,invoice_id,total_cents,installment_count,first_due_day,"
     "cadence_days,agreement_evidence,created_by,created_at) VALUES(1,1,100,37,'2024-01-01',30,'e','w','t')",
     false},
    {"INSERT INTO debtor_payment_arrangements(practice,invoice_id,total_cents,installment_count,first_due_day,"
     "cadence_days,agreement_evidence,created_by,created_at) VALUES(1,1,100,36,'2024-01-01',91,'e','w','t')",
     false},
    {"INSERT INTO claim_followups(practice,claim_id,owner_id,due_on,reason,created_at) "
     "VALUES(1,1,1,'2024-01-01','','t')",
     false},
    {"INSERT INTO claim_followups(practice,claim_id,owner_id,due_on,reason,evidence,created_at) "
     "VALUES(1,1,1,'2024-01-01','Chase',printf('%.501c','x'),'t')",
     false},
    {"INSERT INTO claim_followups(practice,claim_id,owner_id,due_on,reason,evidence,created_at) "
     "VALUES(1,1,1,'2024-01-01','Chase',printf('%.500c','x'),'t')",
     true},
    {"INSERT INTO claim_followups(practice,claim_id,owner_id,due_on,reason,created_at) "
     "VALUES(1,1,1,'2024-01-01',printf('%.501c','x'),'t')",
     false},
    {"INSERT INTO claim_adjustments(claim_id,amount_cents,operation_key,scheme_reference,evidence,recorded_by,"
     "recorded_at) VALUES(1,100,'adj-1','S1','e','w','t')",
     true},
    {"INSERT INTO claim_adjustments(claim_id,amount_cents,operation_key,scheme_reference,evidence,recorded_by,"
     "recorded_at) VALUES(1,200,'adj-1','S2','e','w','t')",
     false},
    {"INSERT INTO claim_submissions(claim_id,request_key,state,created_at,version) VALUES(1,'k2','Unknown','t',1)",
     false},
    {"INSERT INTO claim_submissions(claim_id,request_key,state,created_at,version) VALUES(1,'k2','Unknown','t',2)",
     true},
    {"INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,received_day,received_at) "
     "VALUES(1,1,0,'Cash','','r1','2024-01-01','t')",
     false},
    {"INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,valid_from) "
     "VALUES(1,1,'S','P','M','00','2024-01-01')",
     true},
    {"INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,valid_from) "
     "VALUES(1,1,'S','Other','M','00','2024-01-01')",
     false},
    {"INSERT INTO family_roles(practice,account_id,file,role,valid_from) VALUES(1,1,1,'Account holder','2024-01-01')",
     false},
};

// Adds nothing to StoreTest; it gives these checks their own suite name and the inherited store.
class SchemaConstraintTest : public StoreTest {};

// Moving an entry can change its result. Practitioner 1 must be accepted before the registrations
// that name it, and the walk-in key '1-100' must be stored once before its second use can be
// refused. Patient 1 of practice 2 is added just before that key is tried there, so the refusal
// comes from the key and not from an absent patient. In the same way, claim 1 starts with one
// submission, which makes an explicit version 1 a duplicate while version 2 goes through.
TEST_F(SchemaConstraintTest, RulesTheDatabaseHoldsRefuseBadRowsAndAcceptGoodOnes) {
    // Loads the whole script before the loop, outside the try block, so a parent row that fails
    // ends the test with an exception instead of passing for a refusal. Foreign keys are on, so
    // inside the script practices come before patients, and the invoice and encounter come before
    // the claim that names them.
    store->database.exec(QString::fromLatin1(kParents));
    // Array order is execution order, and nothing is rolled back between entries.
    for (const Statement& statement : kStatements) {
        // Starts as true for each entry, because success has no signal other than the absence of
        // an exception.
        bool accepted = true;
        // The try block covers one statement, so a refusal ends that entry only and the loop
        // reaches the next one.
        try {
            // The return value is not used: an entry is about whether the statement runs, not how
            // many rows it touches.
            store->database.run(QString::fromLatin1(statement.sql));
        } catch (const DatabaseError&) {
            // Any DatabaseError counts as a refusal, whichever rule raised it, since the message
            // is not compared here. Another exception type is not caught and ends the test.
            accepted = false;
        }
        // EXPECT lets the remaining entries run after a mismatch. The SQL is added to the output
        // because every entry reports from this same line.
        EXPECT_EQ(accepted, statement.accepted) << statement.sql;
    }
}

}  // namespace
