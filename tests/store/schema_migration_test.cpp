/*
 * Builds small databases in table shapes that lack newer columns, constraints or indexes, opens
 * them and checks what the upgrade made of them. In most tests prepare() lays down a fixture
 * script, open() runs the upgrade, and the assertions then read through store or the fixture's
 * rows() and scalar(). Tests in which open() has to fail look at the file through
 * openKeyedDatabase() instead, so that no second upgrade runs first. The last group leaves the
 * store out and drives schema::inMigrationTransaction directly over two tiny tables. Fixture ids
 * have gaps and values differ from column defaults, so a copy that renumbers or refills rows shows
 * up.
 */
#include "store/schema/schema_steps.h"
#include "support/schema_fixture.h"

#include <sqlite3.h>
#include <QFile>
#include <ctime>
#include <map>

using namespace qb;
using qb::test::OlderDatabaseTest;

namespace {

// Goes in front of the other fixture scripts, whose rows refer to this one patient through the
// pair practice 1, file 1. The key has two columns, so file numbers may repeat between practices.
const QString kPracticeAndPatient = QStringLiteral(R"sql(
CREATE TABLE practices(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE);
CREATE TABLE patients(practice INTEGER NOT NULL REFERENCES practices(id), file INTEGER NOT NULL, name TEXT NOT NULL,
  dob TEXT NOT NULL, phone TEXT NOT NULL, PRIMARY KEY(practice,file));
INSERT INTO practices VALUES(1,'Acme');
INSERT INTO patients VALUES(1,1,'Ann','1980-01-01','082');
)sql");

// The diary before missed visits existed: no 'NoShow', no branch or practitioner snapshots.
const QString kDiaryWithoutNoShow = QStringLiteral(R"sql(
CREATE TABLE appointments(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, file INTEGER NOT NULL, day TEXT NOT NULL,
  start INTEGER NOT NULL, finish INTEGER NOT NULL, practitioner TEXT NOT NULL, room TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'Booked' CHECK(status IN ('Booked','Arrived','Cancelled','Completed')),
  CHECK(start>=0 AND finish>start AND finish<=1440), FOREIGN KEY(practice,file) REFERENCES patients(practice,file));
CREATE INDEX diary ON appointments(practice,day,start);
CREATE TABLE encounters(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, file INTEGER NOT NULL,
  appointment_id INTEGER UNIQUE REFERENCES appointments(id), service_day TEXT NOT NULL, practitioner TEXT NOT NULL,
  created_at TEXT NOT NULL, FOREIGN KEY(practice,file) REFERENCES patients(practice,file));
INSERT INTO appointments VALUES(5,1,1,'2024-02-01',480,510,'Dr A','Room 1','Completed'),
                               (9,1,1,'2024-02-02',540,555,'Dr A','Room 2','Cancelled');
INSERT INTO encounters VALUES(3,1,1,5,'2024-02-01','Dr A','2024-02-01T08:00:00.000Z');
)sql");

// SQLite cannot alter a CHECK in place, so admitting a new status means building a new
// appointments table, copying the rows, dropping the old table and renaming. The test goes through
// what such a swap can lose: ids, references from encounters, indexes and defaults for new
// columns.
TEST_F(OlderDatabaseTest, AppointmentsRebuildKeepsIdsAndTheEncountersThatPointAtThem) {
    prepare(kPracticeAndPatient + kDiaryWithoutNoShow);
    open();

    Rows appointments =
        rows(QStringLiteral("SELECT id,day,start,finish,room,status,branch_name,appointment_type,series_conflict FROM "
                            "appointments ORDER BY id"));
    ASSERT_EQ(appointments.size(), 2u);
    // Ids 5 and 9 are neither consecutive nor start at 1. A copy that let SQLite hand out new ids
    // would give 1 and 2, and encounter 3 would lose its appointment.
    EXPECT_EQ(appointments[0].integer(QStringLiteral("id")), 5);
    EXPECT_EQ(appointments[0].text(QStringLiteral("status")), QStringLiteral("Completed"));
    EXPECT_EQ(appointments[1].integer(QStringLiteral("id")), 9);
    EXPECT_EQ(appointments[1].text(QStringLiteral("room")), QStringLiteral("Room 2"));
    EXPECT_EQ(appointments[1].integer(QStringLiteral("finish")), 555);
    // The old table had none of these three columns, so their values come from the upgrade. In Qt
    // a null QString equals an empty one, so this comparison asks only that there is no text.
    EXPECT_EQ(appointments[1].text(QStringLiteral("branch_name")), QString());
    EXPECT_EQ(appointments[1].text(QStringLiteral("appointment_type")), QString());
    EXPECT_EQ(appointments[1].integer(QStringLiteral("series_conflict")), 0);

    // Encounter 3 was stored with appointment 5, so the join must still reach the visit on
    // 2024-02-01.
    EXPECT_EQ(scalar(QStringLiteral("SELECT a.day FROM encounters e JOIN appointments a ON a.id=e.appointment_id "
                                    "WHERE e.id=3"))
                  .text(),
              QStringLiteral("2024-02-01"));
    EXPECT_TRUE(rows(QStringLiteral("PRAGMA foreign_key_check")).empty());
    // Renaming a table in SQLite can also rewrite the REFERENCES clauses of other tables. The
    // encounters key must name appointments afterwards, not a table that existed only during the
    // swap.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"table\" FROM pragma_foreign_key_list('encounters') "
                                    "WHERE \"from\"='appointment_id'"))
                  .text(),
              QStringLiteral("appointments"));
    // Dropping a table drops its indexes too. The diary index from the fixture therefore has to be
    // created again on the new table, next to the patient index.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='appointments' "
                                    "AND name IN ('diary','ix_appointments_patient')"))
                  .integer(),
              2);
    // No object of this name may be left behind once the open has succeeded.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='appointments_diary'")).integer(),
              0);
    // The fixture's CHECK allows just four statuses and would refuse 'NoShow'. One changed row
    // shows that the wider rule is in force.
    EXPECT_EQ(store->database.run(QStringLiteral("UPDATE appointments SET status='NoShow' WHERE id=9")), 1);
    // The encounter from the fixture has no walk-in key and must hold NULL, not an empty string: a
    // unique index lets NULLs repeat but would let '' occur once per practice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM encounters WHERE walk_in_key IS NULL")).integer(), 1);
}

// Here the old table has some of the newer columns already, filled with values other than their
// defaults. A rebuild that copied only the oldest columns would turn 'Follow-up', 17 and 1 into
// '', NULL and 0, so the copy has to depend on the columns the old table really has.
TEST_F(OlderDatabaseTest, AppointmentsRebuildKeepsTheTypeAndSeriesColumnsAnOlderTableAlreadyHas) {
    prepare(kPracticeAndPatient + QStringLiteral(R"sql(
CREATE TABLE appointments(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, file INTEGER NOT NULL, day TEXT NOT NULL,
  start INTEGER NOT NULL, finish INTEGER NOT NULL, practitioner TEXT NOT NULL, room TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'Booked' CHECK(status IN ('Booked','Arrived','Cancelled','Completed')),
  appointment_type TEXT NOT NULL DEFAULT '', series_id INTEGER, series_conflict INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY(practice,file) REFERENCES patients(practice,file));
INSERT INTO appointments VALUES(4,1,1,'2024-02-01',480,510,'Dr A','Room 1','Booked','Follow-up',17,1);
)sql"));
    open();

    const Row row =
        rows(QStringLiteral("SELECT id,room,appointment_type,series_id,series_conflict FROM appointments")).at(0);
    EXPECT_EQ(row.integer(QStringLiteral("id")), 4);
    EXPECT_EQ(row.text(QStringLiteral("room")), QStringLiteral("Room 1"));
    EXPECT_EQ(row.text(QStringLiteral("appointment_type")), QStringLiteral("Follow-up"));
    EXPECT_EQ(row.integer(QStringLiteral("series_id")), 17);
    EXPECT_EQ(row.integer(QStringLiteral("series_conflict")), 1);
}

// The key is unique per practice, not across the database. The test uses the same key 'w-1' three
// times: practice 1 accepts it, practice 2 accepts it, and the second use in practice 1 is
// refused.
TEST_F(OlderDatabaseTest, EncountersThatGainTheWalkInKeyHoldItUniqueWithinTheirPractice) {
    // The second practice gets its own patient with file 1, so the statement below can run for
    // either practice with nothing but the practice number changed.
    prepare(kPracticeAndPatient + kDiaryWithoutNoShow +
            QStringLiteral("INSERT INTO practices VALUES(2,'Beta');"
                           "INSERT INTO patients VALUES(2,1,'Cat','1990-01-01','084');"));
    open();

    // It names no appointment, so appointment_id stays NULL and its UNIQUE rule cannot cause the
    // refusal. The only parameter is the practice.
    const QString walkIn = QStringLiteral(
        "INSERT INTO encounters(practice,file,walk_in_key,service_day,practitioner,created_at) "
        "VALUES(?,1,'w-1','2024-02-03','Dr A','t')");
    EXPECT_EQ(store->database.run(walkIn, {1}), 1);
    EXPECT_EQ(store->database.run(walkIn, {2}), 1);
    EXPECT_THROW(store->database.run(walkIn, {1}), DatabaseError);
}

// Each table gets one row before the upgrade. Without rows the defaults could not be read back,
// and the guards could not be tried either, because a row trigger does not fire on an empty table.
TEST_F(OlderDatabaseTest, AccountsPatientsNotesAndRecordsGainTheirColumnsWithTheirDefaults) {
    prepare(kPracticeAndPatient + kDiaryWithoutNoShow + QStringLiteral(R"sql(
CREATE TABLE user_accounts(id INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE COLLATE NOCASE, role TEXT NOT NULL,
  salt TEXT NOT NULL, password_hash TEXT NOT NULL, active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL);
CREATE TABLE note_versions(encounter_id INTEGER NOT NULL REFERENCES encounters(id), version INTEGER NOT NULL,
  content TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', signed_at TEXT NOT NULL, PRIMARY KEY(encounter_id,version));
CREATE TABLE clinical_records(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, file INTEGER NOT NULL,
  encounter_id INTEGER REFERENCES encounters(id), kind TEXT NOT NULL, title TEXT NOT NULL,
  details TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'Pending', occurred_on TEXT NOT NULL, due_on TEXT,
  created_by TEXT NOT NULL DEFAULT 'workstation', created_at TEXT NOT NULL,
  FOREIGN KEY(practice,file) REFERENCES patients(practice,file));
INSERT INTO user_accounts VALUES(1,'admin','Administrator','s','h',1,'t');
INSERT INTO note_versions VALUES(3,1,'Signed','','t');
INSERT INTO clinical_records VALUES(2,1,1,3,'Result','Lab','','Pending','2024-02-01',NULL,'workstation','t');
)sql"));
    open();

    // The result of one() is dereferenced without a check, which relies on the fixture having
    // inserted a row with this id.
    Row account = *store->database.one(QStringLiteral("SELECT * FROM user_accounts WHERE id=1"));
    // The time of the last password change is unknown for an existing account, so it stays NULL
    // and no date is made up.
    EXPECT_TRUE(account.isNull(QStringLiteral("password_changed_at")));
    // The fixture row supplies only the seven old columns, so this number comes from the upgrade.
    // It is what an account stored without an iteration count is given.
    EXPECT_EQ(account.integer(QStringLiteral("password_iterations")), 100000);
    EXPECT_EQ(account.integer(QStringLiteral("must_change_password")), 0);
    Row patient = *store->database.one(QStringLiteral("SELECT * FROM patients WHERE practice=1 AND file=1"));
    EXPECT_EQ(patient.text(QStringLiteral("identity_number")), QString());
    EXPECT_EQ(patient.text(QStringLiteral("communication_choices")), QString());
    EXPECT_EQ(patient.integer(QStringLiteral("provisional")), 0);
    // Signed notes that had no author get 'workstation', the same text the clinical_records
    // fixture uses as its default for created_by.
    EXPECT_EQ(scalar(QStringLiteral("SELECT author FROM note_versions")).text(), QStringLiteral("workstation"));
    Row record = *store->database.one(QStringLiteral("SELECT * FROM clinical_records WHERE id=2"));
    EXPECT_EQ(record.text(QStringLiteral("owner")), QString());
    // NULL means the record has not been marked as opened, while owner and next_action use empty
    // text for a missing value.
    EXPECT_TRUE(record.isNull(QStringLiteral("opened_at")));
    EXPECT_EQ(record.integer(QStringLiteral("escalated")), 0);
    EXPECT_EQ(record.text(QStringLiteral("next_action")), QString());

    // Older tables that had no guards receive them.
    EXPECT_THROW(store->database.run(QStringLiteral("UPDATE note_versions SET author='x'")), DatabaseError);
    // The guard on clinical records works by column: follow-up fields such as owner and escalated
    // may change, while the title below may not. Both halves are needed, as a guard that refused
    // every update would pass the second check alone.
    EXPECT_EQ(store->database.run(QStringLiteral("UPDATE clinical_records SET owner='Dr A',escalated=1 WHERE id=2")),
              1);
    EXPECT_THROW(store->database.run(QStringLiteral("UPDATE clinical_records SET title='Other' WHERE id=2")),
                 DatabaseError);
}

// The copy into the new table meets 'Waiting', which its status CHECK rejects. The error must come
// out of open() with the whole swap undone, because a half-finished one could leave the
// appointments under another name or missing.
TEST_F(OlderDatabaseTest, AFailedRebuildLeavesTheOlderTableAsItWas) {
    // An old status rule loose enough to hold a value the current shape refuses.
    prepare(kPracticeAndPatient + QStringLiteral(R"sql(
CREATE TABLE appointments(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, file INTEGER NOT NULL, day TEXT NOT NULL,
  start INTEGER NOT NULL, finish INTEGER NOT NULL, practitioner TEXT NOT NULL, room TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'Booked');
INSERT INTO appointments VALUES(5,1,1,'2024-02-01',480,510,'Dr A','Room 1','Waiting');
)sql"));
    EXPECT_THROW(open(), DatabaseError);

    // Opens the file without going through open(), which would start the upgrade again before the
    // rows could be looked at.
    Database db = test::openKeyedDatabase(databasePath());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT status FROM appointments WHERE id=5")).text(),
              QStringLiteral("Waiting"));
    // The rollback must also cover objects created before the failure, so nothing of this name may
    // remain.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='appointments_diary'")).integer(),
              0);
}

// received_day is new and has to be filled from received_at for rows that a trigger protects
// against updates. The test checks the filled days and then that the protection is in force again.
TEST_F(OlderDatabaseTest, ReceiptsGetTheirDayFromTheReceiptTimeAndKeepTheirGuard) {
    // The fixture brings its own update trigger. A plain UPDATE that filled the new column would
    // be aborted by it with 'Receipts are immutable'.
    prepare(kPracticeAndPatient + QStringLiteral(R"sql(
CREATE TABLE receipts(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, file INTEGER NOT NULL,
  amount_cents INTEGER NOT NULL CHECK(amount_cents>0), method TEXT NOT NULL, reference TEXT NOT NULL,
  operation_key TEXT NOT NULL UNIQUE, received_at TEXT NOT NULL,
  FOREIGN KEY(practice,file) REFERENCES patients(practice,file));
CREATE TRIGGER receipts_immutable_update BEFORE UPDATE ON receipts BEGIN SELECT RAISE(ABORT,'Receipts are immutable'); END;
CREATE TRIGGER receipts_immutable_delete BEFORE DELETE ON receipts BEGIN SELECT RAISE(ABORT,'Receipts are immutable'); END;
INSERT INTO receipts VALUES(4,1,1,5000,'Cash','','k1','2024-03-05T09:00:00.000Z'),
                           (7,1,1,2500,'Card','x','k2','2024-03-06T23:30:00.125Z');
)sql"));
    open();

    Rows receipts = rows(QStringLiteral(
        "SELECT id,amount_cents,received_day,source,receipt_number,payer_name FROM receipts ORDER BY id"));
    ASSERT_EQ(receipts.size(), 2u);
    EXPECT_EQ(receipts[0].integer(QStringLiteral("id")), 4);
    EXPECT_EQ(receipts[0].text(QStringLiteral("received_day")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(receipts[1].integer(QStringLiteral("id")), 7);
    EXPECT_EQ(receipts[1].integer(QStringLiteral("amount_cents")), 2500);
    // The expected day is the date part of the stored UTC time: 2024-03-06T23:30:00.125Z gives
    // 2024-03-06, although the time is close to midnight and has a fraction of a second.
    EXPECT_EQ(receipts[1].text(QStringLiteral("received_day")), QStringLiteral("2024-03-06"));
    // Both old receipts count as paid by the patient, with no payer name and with receipt number
    // 0, so old rows share that number and it identifies none of them.
    for (const Row& receipt : receipts) {
        EXPECT_EQ(receipt.text(QStringLiteral("source")), QStringLiteral("Patient"));
        EXPECT_EQ(receipt.integer(QStringLiteral("receipt_number")), 0);
        EXPECT_EQ(receipt.text(QStringLiteral("payer_name")), QString());
    }
    // EXPECT_THROW would accept any DatabaseError, such as one for a misspelt column. Catching it
    // by hand allows the message to be compared, which shows that the trigger itself refused the
    // update.
    try {
        store->database.run(QStringLiteral("UPDATE receipts SET reference='y' WHERE id=4"));
        ADD_FAILURE() << "the receipts guard is missing";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Receipts are immutable"));
    }
}

// The numbers of a practitioner move into a dated history table. The upgrade must give each
// practitioner without history one row, and must not add to a history that exists, even though it
// runs at each open.
TEST_F(OlderDatabaseTest, PractitionersWithoutHistoryGetOneOpenEndedRegistration) {
    prepare(QStringLiteral(R"sql(
CREATE TABLE practices(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE);
CREATE TABLE branches(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL REFERENCES practices(id), name TEXT NOT NULL,
  address TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '', active INTEGER NOT NULL DEFAULT 1,
  UNIQUE(practice,name COLLATE NOCASE), UNIQUE(practice,id));
CREATE TABLE practitioners(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, branch_id INTEGER NOT NULL,
  display_name TEXT NOT NULL, discipline TEXT NOT NULL, registration_number TEXT NOT NULL,
  pcns_number TEXT NOT NULL DEFAULT '', group_number TEXT NOT NULL DEFAULT '', active INTEGER NOT NULL DEFAULT 1,
  UNIQUE(practice,registration_number), UNIQUE(practice,id),
  FOREIGN KEY(practice,branch_id) REFERENCES branches(practice,id));
INSERT INTO practices VALUES(1,'Acme');
INSERT INTO branches(id,practice,name) VALUES(1,1,'Main');
INSERT INTO practitioners VALUES(2,1,1,'Dr A','GP','MP1','P1','G1',1),(6,1,1,'Dr B','GP','MP2','','',1);
)sql"));
    open();

    // Sorting by practitioner and then by start day fixes the positions used below: practitioner 2
    // comes first, then 6, and later 8.
    const QString history = QStringLiteral(
        "SELECT practitioner_id,registration_number,pcns_number,group_number,valid_from,valid_to "
        "FROM practitioner_registrations ORDER BY practitioner_id,valid_from");
    Rows registrations = rows(history);
    ASSERT_EQ(registrations.size(), 2u);
    // The history row takes over all three numbers as they stood in practitioners: MP1, P1 and G1.
    EXPECT_EQ(registrations[0].integer(QStringLiteral("practitioner_id")), 2);
    EXPECT_EQ(registrations[0].text(QStringLiteral("registration_number")), QStringLiteral("MP1"));
    EXPECT_EQ(registrations[0].text(QStringLiteral("pcns_number")), QStringLiteral("P1"));
    EXPECT_EQ(registrations[0].text(QStringLiteral("group_number")), QStringLiteral("G1"));
    EXPECT_EQ(registrations[1].integer(QStringLiteral("practitioner_id")), 6);
    for (const Row& registration : registrations) {
        // The old table does not say since when a number was valid. The row therefore starts at
        // 1900-01-01 and has no end, so service days already on file fall inside it.
        EXPECT_EQ(registration.text(QStringLiteral("valid_from")), QStringLiteral("1900-01-01"));
        EXPECT_TRUE(registration.isNull(QStringLiteral("valid_to")));
    }

    // A practitioner saved with its own dated history since the last open receives nothing more.
    store->database.exec(QStringLiteral(
        "INSERT INTO practitioners VALUES(8,1,1,'Dr C','GP','MP3','','',1);"
        "INSERT INTO practitioner_registrations(practice,practitioner_id,registration_number,valid_from) "
        "VALUES(1,8,'MP3','2024-01-01');"));
    // The second open meets practitioners 2 and 6 with the rows made by the first, and
    // practitioner 8 with a row of its own.
    open();
    registrations = rows(history);
    // If the fill ignored existing history, practitioner 8 would have two rows and the total would
    // be at least 4. The added one, from 1900-01-01, would also sort before 2024-01-01 and take
    // position 2.
    ASSERT_EQ(registrations.size(), 3u);
    EXPECT_EQ(registrations[2].text(QStringLiteral("valid_from")), QStringLiteral("2024-01-01"));
}

// Claims before attempts carried a version, over invoices before issue and due days and tariffs before rules.
const QString kBillingBeforeVersions = QStringLiteral(R"sql(
CREATE TABLE encounters(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, file INTEGER NOT NULL,
  appointment_id INTEGER UNIQUE, service_day TEXT NOT NULL, practitioner TEXT NOT NULL, created_at TEXT NOT NULL,
  FOREIGN KEY(practice,file) REFERENCES patients(practice,file));
CREATE TABLE invoices(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, file INTEGER NOT NULL,
  encounter_id INTEGER NOT NULL UNIQUE REFERENCES encounters(id), number INTEGER NOT NULL,
  state TEXT NOT NULL DEFAULT 'Draft' CHECK(state IN ('Draft','Issued')), issued_at TEXT NOT NULL,
  UNIQUE(practice,number), FOREIGN KEY(practice,file) REFERENCES patients(practice,file));
CREATE TRIGGER invoices_immutable_update BEFORE UPDATE ON invoices WHEN OLD.state='Issued' OR NEW.state<>'Issued'
  BEGIN SELECT RAISE(ABORT,'Issued invoices are immutable'); END;
CREATE TABLE claims(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, file INTEGER NOT NULL,
  invoice_id INTEGER NOT NULL UNIQUE REFERENCES invoices(id), encounter_id INTEGER NOT NULL REFERENCES encounters(id),
  scheme TEXT NOT NULL, plan TEXT NOT NULL, member_number TEXT NOT NULL, dependant_code TEXT NOT NULL,
  service_day TEXT NOT NULL, deadline TEXT NOT NULL, practitioner TEXT NOT NULL DEFAULT '', state TEXT NOT NULL,
  external_reference TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL,
  FOREIGN KEY(practice,file) REFERENCES patients(practice,file));
CREATE TABLE claim_submissions(id INTEGER PRIMARY KEY, claim_id INTEGER NOT NULL REFERENCES claims(id),
  request_key TEXT NOT NULL UNIQUE, state TEXT NOT NULL, created_at TEXT NOT NULL, UNIQUE(claim_id,id));
CREATE TABLE tariffs(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL REFERENCES practices(id), system TEXT NOT NULL,
  code TEXT NOT NULL, description TEXT NOT NULL, amount_cents INTEGER NOT NULL, valid_from TEXT NOT NULL,
  valid_to TEXT, UNIQUE(practice,system,code,valid_from));
INSERT INTO encounters VALUES(1,1,1,NULL,'2024-03-31','Dr A','t'),(2,1,1,NULL,'2024-04-02','Dr A','t');
INSERT INTO invoices VALUES(1,1,1,1,1,'Issued','2024-03-31T22:30:00.000Z'),(2,1,1,2,-2,'Draft','2024-04-02T08:00:00.000Z');
INSERT INTO claims VALUES(1,1,1,1,1,'Med','Plan','M1','00','2024-03-31','2024-07-31','Dr A','Submitted','','t'),
                         (2,1,1,2,2,'Med','Plan','M1','00','2024-04-02','2024-08-02','Dr A','Ready','','t');
INSERT INTO claim_submissions VALUES(10,1,'a','Resolved','t'),(11,2,'b','Unknown','t'),(12,1,'c','Resolved','t'),
                                    (15,1,'d','Unknown','t');
INSERT INTO tariffs VALUES(3,1,'CPT','0190','Consultation',45000,'2024-01-01',NULL);
)sql");

// Versions count per claim, in id order. Claim 1 owns attempts 10, 12 and 15, which become 1, 2
// and 3; claim 2 owns only 11, which becomes 1. All attempts have the same created_at, so the time
// cannot decide the order.
TEST_F(OlderDatabaseTest, SeveralAttemptsOfOneClaimAreNumberedInTheOrderTheyWereMade) {
    prepare(kPracticeAndPatient + kBillingBeforeVersions);
    open();

    Rows attempts = rows(QStringLiteral(
        "SELECT id,claim_id,request_key,version,transmitted_at,payer_reference FROM claim_submissions ORDER BY id"));
    // Pairs of attempt id and expected version, in the order of the query.
    const std::vector<std::pair<Id, std::int64_t>> expected{{10, 1}, {11, 1}, {12, 2}, {15, 3}};
    ASSERT_EQ(attempts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(attempts[i].integer(QStringLiteral("id")), expected[i].first);
        EXPECT_EQ(attempts[i].integer(QStringLiteral("version")), expected[i].second) << expected[i].first;
        EXPECT_EQ(attempts[i].text(QStringLiteral("payer_reference")), QString());
    }
    // Attempt 15 must still carry its own request key, so numbering has not mixed up the rows.
    EXPECT_EQ(attempts[3].text(QStringLiteral("request_key")), QStringLiteral("d"));
    // Claim 1 already has a version 2. The request key 'e' is new, so the refusal comes from the
    // claim and version pair and not from the UNIQUE rule on request_key.
    EXPECT_THROW(
        store->database.run(QStringLiteral("INSERT INTO claim_submissions(claim_id,request_key,state,created_at,"
                                           "version) VALUES(1,'e','Unknown','t',2)")),
        DatabaseError);
}

// issued_on is the day on the local calendar, while issued_at is stored in UTC. The three invoices
// cover a day that moves forward, a draft without a day, and a time just before local midnight.
TEST_F(OlderDatabaseTest, InvoicesGetTheLocalIssueDayAndTariffsTheirRuleColumns) {
    // The zone has to be set before open(), since the days are worked out there. Johannesburg is
    // two hours ahead of UTC with no summer time, and tzset() makes the C library read the
    // variable again.
    qputenv("TZ", "Africa/Johannesburg");
    tzset();
    // Issued in the last tenth of a millisecond of a local day: the day must not round into the next.
    prepare(kPracticeAndPatient + kBillingBeforeVersions +
            QStringLiteral("INSERT INTO encounters VALUES(3,1,1,NULL,'2024-04-02','Dr A','t');"
                           "INSERT INTO invoices VALUES(3,1,1,3,2,'Issued','2024-04-02T21:59:59.999900Z');"));
    open();

    Rows invoices = rows(QStringLiteral("SELECT id,issued_on,due_on FROM invoices ORDER BY id"));
    ASSERT_EQ(invoices.size(), 3u);
    // 22:30 UTC on 31 March is 00:30 on 1 April in this zone, so cutting the date out of issued_at
    // would give the wrong day and even the wrong month.
    EXPECT_EQ(invoices[0].text(QStringLiteral("issued_on")), QStringLiteral("2024-04-01"));
    // Old invoices had no due day and become due on the day of issue.
    EXPECT_EQ(invoices[0].text(QStringLiteral("due_on")), QStringLiteral("2024-04-01"));
    // Invoice 2 is a draft. Its issued_at holds a time, but it has not been issued, so both days
    // stay empty.
    EXPECT_EQ(invoices[1].text(QStringLiteral("issued_on")), QString());
    EXPECT_EQ(invoices[1].text(QStringLiteral("due_on")), QString());
    // 21:59:59.9999 UTC is 23:59:59.9999 local time on 2 April. Rounded to whole milliseconds it
    // would become midnight and fall on 3 April.
    EXPECT_EQ(invoices[2].text(QStringLiteral("issued_on")), QStringLiteral("2024-04-02"));
    // The guard now carries its current condition: a draft may change, an issued invoice may not.
    EXPECT_EQ(store->database.run(QStringLiteral("UPDATE invoices SET issued_at='x' WHERE id=2")), 1);
    // The fixture's trigger refused any update whose new state was not 'Issued', which also
    // blocked edits to a draft that stays a draft. Only the part about issued invoices must
    // survive the upgrade.
    EXPECT_THROW(store->database.run(QStringLiteral("UPDATE invoices SET issued_at='x' WHERE id=1")), DatabaseError);

    Row tariff = *store->database.one(QStringLiteral("SELECT * FROM tariffs WHERE id=3"));
    EXPECT_EQ(tariff.integer(QStringLiteral("amount_cents")), 45000);
    EXPECT_EQ(tariff.text(QStringLiteral("discipline")), QString());
    EXPECT_EQ(tariff.integer(QStringLiteral("percent_adjust")), 0);
    // Old tariffs get 1 cent as their rounding step, which leaves whole-cent amounts as they are.
    EXPECT_EQ(tariff.integer(QStringLiteral("rounding_cents")), 1);
    // Practice, system, code and start day are the same as in tariff 3, which the old UNIQUE rule
    // would refuse. The insert succeeds because discipline is now part of the key.
    EXPECT_EQ(store->database.run(QStringLiteral(
                  "INSERT INTO tariffs(practice,system,code,description,amount_cents,valid_from,discipline) "
                  "VALUES(1,'CPT','0190','Consultation',50000,'2024-01-01','Physio')")),
              1);
    // The zone belongs to the whole process, so it is cleared and read again before other tests
    // run.
    qunsetenv("TZ");
    tzset();
}

// 'yesterday' cannot be turned into a day. The upgrade must stop instead of leaving issued_on
// blank, and must undo what it had already done to the table and its trigger.
TEST_F(OlderDatabaseTest, AnUnreadableIssueTimeStopsTheOpenAndLeavesTheInvoicesAsTheyWere) {
    prepare(kPracticeAndPatient + kBillingBeforeVersions +
            QStringLiteral("INSERT INTO encounters VALUES(3,1,1,NULL,'2024-04-02','Dr A','t');"
                           "INSERT INTO invoices VALUES(3,1,1,3,2,'Issued','yesterday');"));
    EXPECT_THROW(open(), DatabaseError);

    Database db = test::openKeyedDatabase(databasePath());
    // The column may not exist at all. If it stayed with empty days, a later open could take the
    // table for upgraded and skip the fill.
    EXPECT_FALSE(schema::hasColumn(db, QStringLiteral("invoices"), QStringLiteral("issued_on")));
    // Guard and column stay as the older program left them, so the next open runs the whole fill again.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='invoices_immutable_update'"))
                    .text()
                    .contains(QLatin1String("NEW.state<>'Issued'")));
}

// After one upgrade the file must be in its final state: a further open may change neither a
// stored definition nor a row. Both fixtures are tried, since they take different paths through
// the upgrade.
TEST_F(OlderDatabaseTest, AMigratedDatabaseHasItsLookupIndexesAndIsLeftAsItIsByTheNextOpen) {
    // Maps type and name to the stored SQL, so two states can be compared regardless of the row
    // order in sqlite_master.
    auto schemaRows = [this] {
        std::map<QString, QString> objects;
        for (const Row& row : rows(QStringLiteral("SELECT type,name,sql FROM sqlite_master")))
            objects[row.text(QStringLiteral("type")) + QLatin1Char(':') + row.text(QStringLiteral("name"))] =
                row.text(QStringLiteral("sql"));
        return objects;
    };
    // The scripts cannot be combined, because both create a table called encounters.
    for (const QString& older : {kDiaryWithoutNoShow, kBillingBeforeVersions}) {
        // The store must let go of the file before it is deleted. The -wal and -shm files go as
        // well, since they belong to the old database and must not be met by the new one.
        store.reset();
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(databasePath() + suffix);
        prepare(kPracticeAndPatient + older);
        open();
        const auto migrated = schemaRows();
        EXPECT_EQ(test::foreignKeysWithoutLookupIndex(store->database), QStringList());
        open();
        EXPECT_EQ(schemaRows(), migrated);
        // The comparison above covers definitions; this covers data. SQLite counts the rows
        // inserted, updated or deleted on the connection, so 0 means that the second open rewrote
        // none, not even with equal values.
        EXPECT_EQ(sqlite3_total_changes(store->database.handle()), 0);
    }
}

// Gives each test a file with one parent row and one child row pointing at it, open on a plain
// Database without a Store. Whatever happens to foreign keys or transactions is then the work of
// inMigrationTransaction alone.
class MigrationTransactionTest : public OlderDatabaseTest {
protected:
    void SetUp() override {
        OlderDatabaseTest::SetUp();
        prepare(
            QStringLiteral("CREATE TABLE parents(id INTEGER PRIMARY KEY);"
                           "CREATE TABLE children(id INTEGER PRIMARY KEY, parent INTEGER REFERENCES parents(id));"
                           "INSERT INTO parents VALUES(1); INSERT INTO children VALUES(1,1);"));
        db = std::make_unique<Database>(test::openKeyedDatabase(databasePath()));
        // Enforcement is a setting of the connection, not of the file. It is switched on here so
        // that the tests can tell whether a step hands it back switched on.
        db->exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    }
    std::int64_t count(const char* sql) { return db->scalar(QLatin1String(sql)).integer(); }
    std::unique_ptr<Database> db;
};

// Replaces a table that another one refers to. With enforcement on, DROP TABLE first deletes the
// rows, which child 1 would block, so enforcement has to be off during the step. SQLite ignores
// that switch inside a transaction, so it has to be thrown before the transaction begins and back
// after it ends.
TEST_F(MigrationTransactionTest, CommitsAWholeStepWithForeignKeysBackOn) {
    schema::inMigrationTransaction(*db, [&] {
        db->exec(
            QStringLiteral("CREATE TABLE parents_v2(id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT '');"
                           "INSERT INTO parents_v2(id) SELECT id FROM parents; DROP TABLE parents;"
                           "ALTER TABLE parents_v2 RENAME TO parents;"));
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM children JOIN parents ON parents.id=children.parent"), 1);
    EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
    // Autocommit is on only when no transaction is open, so the step was really ended.
    EXPECT_TRUE(db->autocommit());
}

// Deleting the only parent leaves child 1 pointing at nothing. Such a step must be refused and
// rolled back, which puts the parent back, and the connection must be as usable as after a
// success.
TEST_F(MigrationTransactionTest, RefusesAStepThatLosesReferencedRows) {
    EXPECT_THROW(schema::inMigrationTransaction(*db, [&] { db->exec(QStringLiteral("DELETE FROM parents")); }),
                 DatabaseError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM parents"), 1);
    EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
    EXPECT_TRUE(db->autocommit());
}

// Only references broken by the step itself may stop it. Otherwise a file with one old dangling
// row could never be upgraded.
TEST_F(MigrationTransactionTest, RowsAlreadyDanglingDoNotBlockAStep) {
    // Child 2 points at parent 99, which does not exist. The insert passes only while enforcement
    // is off.
    db->exec(QStringLiteral("PRAGMA foreign_keys=OFF; INSERT INTO children VALUES(2,99); PRAGMA foreign_keys=ON"));
    schema::inMigrationTransaction(*db, [&] { db->exec(QStringLiteral("INSERT INTO parents VALUES(2)")); });
    EXPECT_EQ(count("SELECT COUNT(*) FROM parents"), 2);
    // Child 2 was dangling before, but deleting the parents makes child 1 dangle as well. This new
    // loss must be noticed in spite of the old one, so both parents are still there afterwards.
    EXPECT_THROW(schema::inMigrationTransaction(*db, [&] { db->exec(QStringLiteral("DELETE FROM parents")); }),
                 DatabaseError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM parents"), 2);
}

TEST_F(MigrationTransactionTest, AFailingStepChangesNothing) {
    EXPECT_THROW(schema::inMigrationTransaction(*db,
                                                [&] {
                                                    // Dropping a table is part of the transaction in
                                                    // SQLite, so this succeeds first and must be undone
                                                    // when the next statement fails.
                                                    db->exec(QStringLiteral("DROP TABLE children"));
                                                    // There is no such table, so this statement throws
                                                    // out of the step.
                                                    db->exec(QStringLiteral("INSERT INTO nowhere VALUES(1)"));
                                                }),
                 DatabaseError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM children"), 1);
    EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
    EXPECT_TRUE(db->autocommit());
}

}  // namespace
