/*
 * Checks the schema a new database gets and what a further open adds to it or leaves alone. Tests
 * read the open store through small query helpers, sometimes change the file by hand, then call
 * reopen() and compare. Expected tables, guards and indexes are held as exact numbers and names,
 * so a change to the schema has to be matched here. Several tests concern the rule that each
 * foreign key needs an index starting with its columns, which an open restores where it is
 * missing.
 */
#include "store/key_vault.h"
#include "support/schema_fixture.h"
#include "support/store_fixture.h"

#include <sqlite3.h>
#include <map>

using namespace qb;
using qb::test::StoreTest;

namespace {

// The helpers use whichever store is open at the time, so the same call before and after reopen()
// compares two opens of one file.
class SchemaOpenTest : public StoreTest {
protected:
    // type:name → stored SQL of every object in sqlite_master.
    std::map<QString, QString> schemaRows() {
        std::map<QString, QString> rows;
        for (const Row& row : store->database.rows(QStringLiteral("SELECT type,name,sql FROM sqlite_master")))
            rows[row.text(QStringLiteral("type")) + QLatin1Char(':') + row.text(QStringLiteral("name"))] =
                row.text(QStringLiteral("sql"));
        return rows;
    }

    // Both helpers read a single value, so the query should return one row with one column.
    std::int64_t count(const QString& sql) { return store->database.scalar(sql).integer(); }
    QString text(const QString& sql) { return store->database.scalar(sql).text(); }
};

// The numbers are exact in both directions: a missing object fails the test and so does an extra
// one. A trigger counts as a guard if its SQL raises ABORT; the 9 others do not refuse anything.
TEST_F(SchemaOpenTest, NewDatabaseHasEveryTableGuardAndIndex) {
    struct Case {
        const char* what;
        const char* sql;
        std::int64_t expected;
    };
    // In LIKE an underscore matches any character, hence the escapes. Indexes that SQLite makes
    // for UNIQUE and PRIMARY KEY have no SQL and are left out by IS NOT NULL. The two counts of 25
    // belong together: the first finds all the listed names, the second shows that no index exists
    // beyond them and the ix_fk_ ones.
    const Case cases[] = {
        {"tables", "SELECT COUNT(*) FROM sqlite_master WHERE type='table'", 93},
        {"guards", "SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND sql LIKE '%RAISE(ABORT%'", 84},
        {"tallies kept", "SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND sql NOT LIKE '%RAISE(ABORT%'", 9},
        {"lookup indexes",
         "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'ix\\_fk\\_%' ESCAPE '\\'", 89},
        {"named indexes",
         "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL AND name NOT LIKE 'ix\\_fk\\_%' "
         "ESCAPE '\\' AND name IN "
         "('diary','ix_appointments_patient','ix_encounters_patient','encounters_walk_in_key',"
         "'claim_submission_version','one_pending_claim_reversal','debtor_disputes_as_at','ix_auth_attempts_recent',"
         "'ix_codes_code','ix_clinical_records_work_order','ix_clinical_records_patient','ix_day_end_encounters',"
         "'ix_day_end_invoices','ix_day_end_credit_notes','ix_day_end_receipts','ix_day_end_refunds',"
         "'ix_day_end_claims','ix_day_end_claims_overdue','ix_day_end_audit','ix_invoices_state','ix_claims_queue',"
         "'ix_claims_queue_state','ix_claims_due','ix_claims_reference','ix_claim_events_kind')",
         25},
        {"other indexes",
         "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL AND name NOT LIKE 'ix\\_fk\\_%' "
         "ESCAPE '\\'",
         25},
        {"remittance tables made on first use",
         "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'remittance\\_%' "
         "ESCAPE '\\' AND name NOT IN ('remittance_imports','remittance_lines')",
         0},
    };
    for (const Case& c : cases) EXPECT_EQ(count(QString::fromLatin1(c.sql)), c.expected) << c.what;
}

TEST_F(SchemaOpenTest, NewDatabaseCarriesTheCurrentShapes) {
    EXPECT_TRUE(text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='tariffs'"))
                    .contains(QLatin1String("UNIQUE(practice,system,code,valid_from,discipline,practitioner,payer,plan,"
                                            "modifier)")));
    // SQLite adds a column at the end of a table. Comparing the last column therefore shows
    // whether a new database ends in the same column as the list expects.
    struct Case {
        const char* table;
        const char* lastColumn;
    };
    const Case cases[] = {
        {"invoice_lines", "nappi_code"},
        {"claim_submissions", "correction_version_id"},
        {"user_accounts", "must_change_password"},
        {"memberships", "verified_at"},
        {"note_versions", "author"},
        {"clinical_records", "next_action"},
        {"receipts", "receipt_number"},
        {"practice_finance_settings", "next_receipt_number"},
        {"invoices", "due_on"},
        {"tariffs", "rounding_cents"},
        {"appointments", "series_conflict"},
    };
    for (const Case& c : cases) {
        Rows columns = store->database.rows(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(c.table)));
        ASSERT_FALSE(columns.empty()) << c.table;
        EXPECT_EQ(columns.back().text(QStringLiteral("name")), QLatin1String(c.lastColumn)) << c.table;
    }
}

TEST_F(SchemaOpenTest, PracticeDiaryAndClinicalTablesGetTheirLookupIndexes) {
    // Every lookup index of these tables; a table not named here, or with an empty list, gets none.
    const std::map<QString, QStringList> expected{
        {"practices", {}},
        {"branches", {}},
        {"branch_hours", {}},
        {"rooms", {"practice_branch_id"}},
        {"practitioners", {"practice_branch_id"}},
        {"practitioner_registrations", {"practice_practitioner_id"}},
        {"user_accounts", {}},
        {"user_practices", {"practice_id"}},
        {"auth_attempts", {}},
        {"remembered_devices", {"user_id"}},
        {"patients", {}},
        {"patient_revisions", {"practice_file"}},
        {"audit_events", {"practice"}},
        {"editions", {}},
        {"codes", {}},
        {"appointment_types", {}},
        {"appointments", {}},
        {"appointment_events", {}},
        {"appointment_series", {"practice_file"}},
        {"appointment_series_conflicts", {"series_id"}},
        {"waitlist", {"practice_file"}},
        {"practitioner_leave", {"practice"}},
        {"queue_entries", {"practice_file"}},
        {"encounters", {}},
        {"note_drafts", {}},
        {"note_versions", {}},
        {"observations", {"encounter_id"}},
        {"allergies", {"practice_file"}},
        {"patient_medicines", {"practice_file"}},
        {"encounter_services", {"encounter_id"}},
        {"encounter_diagnoses", {}},
        {"clinical_codes", {}},
        // The follow-up inbox's own patient index covers the patient key.
        {"clinical_records", {"encounter_id"}},
        {"document_versions", {}},
        {"unmatched_results", {"practice"}},
        {"disclosure_authorities", {"practice_representative_file", "verified_by"}},
        {"access_requests",
         {"authority_id", "practice_dependant_file", "practice_requester_file", "requested_by", "reviewed_by"}},
        {"prescriptions", {"encounter_id", "practice_file", "prescribed_by"}},
        {"prescription_print_events", {"prescription_id"}},
        {"prescription_lifecycle_events", {"prescription_id", "replacement_id"}},
        {"diagnosis_change_requests", {"encounter_id"}},
    };
    // Reads the real columns of each lookup index, checks that its name is built from them, and
    // then compares the whole set with the list.
    for (const auto& [table, columnLists] : expected) {
        QStringList found;
        for (const Row& index : store->database.rows(
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? AND name LIKE "
                                "'ix\\_fk\\_%' ESCAPE '\\' ORDER BY name"),
                 {table})) {
            const QString name = index.text(QStringLiteral("name"));
            // index_info returns the columns in index order, which matters because the order is
            // part of the name.
            QStringList columns;
            for (const Row& column : store->database.rows(QStringLiteral("PRAGMA index_info(%1)").arg(name)))
                columns << column.text(QStringLiteral("name"));
            // An index on rooms over practice and branch_id must be called
            // ix_fk_rooms_practice_branch_id.
            EXPECT_EQ(name, QStringLiteral("ix_fk_%1_%2").arg(table, columns.join(QLatin1Char('_'))));
            found << columns.join(QLatin1Char('_'));
        }
        // The indexes were read in name order, so a list with several entries above must be in
        // alphabetical order too.
        EXPECT_EQ(found, columnLists) << table.toStdString();
    }
}

// Looks first at a new database and then at one from which four lookup indexes were removed, which
// the next open has to put back.
TEST_F(SchemaOpenTest, EveryForeignKeyHasAnIndexLeadingWithItsColumns) {
    EXPECT_EQ(test::foreignKeysWithoutLookupIndex(store->database), QStringList());

    // A file left by a program that counted an index leading with the key's first column as enough.
    const QStringList added{"ix_fk_invoices_practice_file", "ix_fk_credit_notes_practice_file",
                            "ix_fk_claim_reversals_claim_id", "ix_fk_rooms_practice_branch_id"};
    for (const QString& index : added) store->database.exec(QStringLiteral("DROP INDEX ") + index);
    // Shows that the helper really reports missing indexes, one for each that was dropped. Without
    // this, its empty answer after the reopen would prove little.
    ASSERT_EQ(test::foreignKeysWithoutLookupIndex(store->database).size(), added.size());
    reopen();
    EXPECT_EQ(test::foreignKeysWithoutLookupIndex(store->database), QStringList());
}

// Compares the stored SQL of each object, so a table or trigger that was dropped and made again
// with different text would be noticed.
TEST_F(SchemaOpenTest, SecondOpenLeavesEverySchemaRowIdentical) {
    auto first = schemaRows();
    reopen();
    EXPECT_EQ(schemaRows(), first);
}

// Watches the statements of a second open. Equal schemas before and after would not show a table
// that was copied and swapped for an identical one, but the statements do.
TEST_F(SchemaOpenTest, SecondOpenAltersCopiesAndFillsNothing) {
    store.reset();
    // The connection is opened apart from the Store, so that tracing can begin before the Store
    // constructor runs its first statement.
    Database db = KeyVault::openEncrypted(databasePath(), test::testKey());
    QStringList statements;
    // SQLite calls this with the context pointer given below and, for this kind of event, the
    // statement text as the last argument. The lambda captures nothing, because only then does it
    // convert to a C function pointer.
    auto collect = [](unsigned, void* context, void*, void* sql) {
        static_cast<QStringList*>(context)->append(QString::fromUtf8(static_cast<const char*>(sql)));
        return 0;
    };
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, collect, &statements);
    Store reopened(std::move(db), test::testKey());
    // Tracing ends here, so the list holds only what the opening itself ran.
    sqlite3_trace_v2(reopened.database.handle(), 0, nullptr, nullptr);

    EXPECT_EQ(sqlite3_total_changes(reopened.database.handle()), 0);
    for (const QString& statement : statements) {
        EXPECT_FALSE(statement.startsWith(QLatin1String("ALTER"))) << statement.toStdString();
        EXPECT_FALSE(statement.startsWith(QLatin1String("DROP TABLE"))) << statement.toStdString();
    }
    // If the trace had recorded nothing, the loop above would have passed without checking a
    // single statement.
    EXPECT_FALSE(statements.isEmpty());
}

TEST_F(SchemaOpenTest, ConnectionSettings) {
    // Foreign keys, busy timeout and cache size belong to the connection and must be set at each
    // open, while WAL mode is stored in the file.
    EXPECT_EQ(count(QStringLiteral("PRAGMA foreign_keys")), 1);
    // In milliseconds: a locked database is retried for up to 3 seconds before an error.
    EXPECT_EQ(count(QStringLiteral("PRAGMA busy_timeout")), 3000);
    EXPECT_EQ(text(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    // A negative size is in KiB, so this is 64 MiB whatever the page size.
    EXPECT_EQ(count(QStringLiteral("PRAGMA cache_size")), -65536);
}

// Defaults are filled in at open for practices that lack them, without touching what a practice
// has set up itself.
TEST_F(SchemaOpenTest, EveryPracticeGetsItsDefaultsAtTheNextOpen) {
    // Inserted with plain SQL, so the practice has no settings or appointment types yet. As the
    // first row of a new table it gets id 1.
    store->database.run(QStringLiteral("INSERT INTO practices(name) VALUES('Acme')"));
    store->database.run(
        QStringLiteral("INSERT INTO appointment_types(practice,name,duration_minutes) "
                       "VALUES(1,'consultation',20)"));
    reopen();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM practice_finance_settings WHERE practice=1")), 1);
    Rows types = store->database.rows(
        QStringLiteral("SELECT name,duration_minutes FROM appointment_types WHERE practice=1 ORDER BY id"));
    // Three and not four: the practice's own 'consultation' keeps its spelling and its 20 minutes,
    // and no second type of that name in other letters is added.
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].text(QStringLiteral("name")), QStringLiteral("consultation"));
    EXPECT_EQ(types[0].integer(QStringLiteral("duration_minutes")), 20);
    EXPECT_EQ(types[1].text(QStringLiteral("name")), QStringLiteral("Follow-up"));
    EXPECT_EQ(types[2].text(QStringLiteral("name")), QStringLiteral("Procedure"));
    EXPECT_EQ(types[2].integer(QStringLiteral("duration_minutes")), 45);
}

// Lookup indexes follow from the foreign keys found in the file, not from a fixed list of tables,
// so a table created by hand is served as well.
TEST_F(SchemaOpenTest, ATableMadeElsewhereGetsItsLookupIndexAtTheNextOpen) {
    store->database.exec(QStringLiteral(
        "CREATE TABLE side_notes(id INTEGER PRIMARY KEY, practice INTEGER REFERENCES practices(id), "
        "invoice_id INTEGER REFERENCES invoices(id), encounter_id INTEGER UNIQUE REFERENCES encounters(id))"));
    reopen();
    Rows indexes =
        store->database.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND "
                                            "tbl_name='side_notes' AND sql IS NOT NULL ORDER BY name"));
    // Three keys but two indexes: encounter_id is UNIQUE, and the index SQLite makes for that
    // already leads with it.
    ASSERT_EQ(indexes.size(), 2u);
    EXPECT_EQ(indexes[0].text(QStringLiteral("name")), QStringLiteral("ix_fk_side_notes_invoice_id"));
    EXPECT_EQ(indexes[1].text(QStringLiteral("name")), QStringLiteral("ix_fk_side_notes_practice"));
}

// The table has four foreign keys and four hand-made indexes that each look useful for one of
// them. Only side_links_by_claim serves its key, so the open must add indexes for the other three.
TEST_F(SchemaOpenTest, AKeyIsCoveredOnlyByAWholeIndexLeadingWithAllItsColumns) {
    store->database.exec(QStringLiteral(
        "CREATE TABLE side_links(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL, file INTEGER NOT NULL, "
        "invoice_id INTEGER REFERENCES invoices(id), encounter_id INTEGER REFERENCES encounters(id), "
        "claim_id INTEGER REFERENCES claims(id), note TEXT, FOREIGN KEY(practice,file) REFERENCES "
        "patients(practice,file));"
        "CREATE INDEX side_links_by_note ON side_links(practice,note,file);"
        "CREATE INDEX side_links_open ON side_links(invoice_id) WHERE note IS NULL;"
        "CREATE INDEX side_links_by_lower_note ON side_links(lower(note),encounter_id);"
        "CREATE INDEX side_links_by_claim ON side_links(claim_id,note);"));
    reopen();
    QStringList made;
    for (const Row& index :
         store->database.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE tbl_name='side_links' AND name LIKE "
                                             "'ix\\_fk\\_%' ESCAPE '\\' ORDER BY name")))
        made << index.text(QStringLiteral("name"));
    // A wider index leading with the key serves it; one that only starts with part of it, covers only
    // some rows or starts with an expression does not.
    EXPECT_EQ(made, QStringList({"ix_fk_side_links_encounter_id", "ix_fk_side_links_invoice_id",
                                 "ix_fk_side_links_practice_file"}));
    EXPECT_EQ(test::foreignKeysWithoutLookupIndex(store->database), QStringList());
}

// A table rebuilt at run time loses its indexes. The next open must restore the lookup index but
// accept the altered table and not turn it back.
TEST_F(SchemaOpenTest, ReceiptsRebuiltForSchemeReceiptsGetTheirLookupIndexBackAndNothingElse) {
    // The shape the remittance workflow gives receipts on its first use: the patient file becomes optional.
    const QString rebuilt =
        text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='receipts'"))
            .replace(QLatin1String("file INTEGER NOT NULL"), QLatin1String("file INTEGER"))
            .replace(QLatin1String("CREATE TABLE receipts"), QLatin1String("CREATE TABLE receipts_v2"));
    // Switched off for the swap, since dropping a table with enforcement on deletes its rows first
    // and checks the tables that refer to it.
    store->database.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    // SELECT * copies by position, which works because the two tables differ only in whether file
    // may be NULL. The drop takes the old lookup index with it.
    store->database.exec(rebuilt + QStringLiteral(";INSERT INTO receipts_v2 SELECT * FROM receipts;DROP TABLE receipts;"
                                                  "ALTER TABLE receipts_v2 RENAME TO receipts;"));
    store->database.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    const QString stored = text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='receipts'"));
    // QString::replace leaves the text unchanged when it finds no match. This makes sure the table
    // really has the altered shape before the reopen is judged.
    ASSERT_FALSE(stored.contains(QLatin1String("file INTEGER NOT NULL")));

    reopen();
    // The same text as before the reopen means that the open did not rebuild the table with file
    // required again.
    EXPECT_EQ(text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='receipts'")), stored);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='ix_fk_receipts_practice_file'")), 1);
}

}  // namespace
