#include "claims/remittance_fixture.h"
#include "store/schema/schema_steps.h"
#include "support/schema_fixture.h"

namespace qb::test {
namespace {

class RemittanceSchemaTest : public RemittanceTest {
protected:
    // Reads the live column definition: table_info gives one row per column, and notnull is 0
    // where NULL is allowed. A missing table or column also gives false.
    bool fileIsNullable() {
        for (const Row& column : store->database.rows(QStringLiteral("PRAGMA table_info(receipts)")))
            if (column.text(QStringLiteral("name")) == QLatin1String("file"))
                return column.integer(QStringLiteral("notnull")) == 0;
        return false;
    }
    // The database's refusal of the statement, or empty.
    QString failureOf(const char* sql) {
        // The statement really runs, so one that is not refused changes the store. Exceptions
        // other than DatabaseError pass through to the test.
        try {
            store->database.run(QString::fromLatin1(sql));
        } catch (const DatabaseError& error) {
            return error.message();
        }
        return {};
    }
    // SQLite keeps this switch per connection, not in the file, so it must be read on the
    // connection that did the rebuild.
    std::int64_t foreignKeysOn() { return count(QStringLiteral("PRAGMA foreign_keys")); }
    // A patient receipt with an allocation and a refund, and an ERA transaction naming it.
    void addReceiptHistory() {
        Database& db = store->database;
        // The statements below name receipt 1 and file 1 outright, so this helper needs a store
        // with no earlier receipts or remittance files, and can be called once per test.
        const Id invoice = twoLineInvoice();
        db.run(QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                              "received_day,received_at,source,payer_name,receipt_number) VALUES(?,?,5000,'Card',"
                              "'R-1','pay-1','2026-03-01','2026-03-01T08:00:00Z','Patient','Someone',17)"),
               {practice, file});
        db.run(QStringLiteral("INSERT INTO receipt_allocations(receipt_id,invoice_id,amount_cents) VALUES(1,?,3000)"),
               {invoice});
        db.run(
            QStringLiteral("INSERT INTO refunds(receipt_id,amount_cents,reason,operation_key,refunded_at) "
                           "VALUES(1,1000,'Overpaid','refund-1','2026-03-01T09:00:00Z')"));
        // Just these two tables are made here, the parent first; the remaining remittance tables
        // are left for the call under test to create.
        schema::createTables(db, {"remittance_files", "remittance_transactions"});
        db.run(QStringLiteral("INSERT INTO remittance_files(practice,kind,source_name,sha256,imported_at) "
                              "VALUES(?,'ERA','era.csv','d','2026-03-01T08:00:00Z')"),
               {practice});
        db.run(QStringLiteral("INSERT INTO remittance_transactions(practice,file_id,kind,reference,payer,payee,"
                              "amount_cents,transaction_day,state,receipt_id,row_digest) VALUES(?,1,'ERA','E1','A',"
                              "'B',5000,'2026-03-01','Matched',1,'r')"),
               {practice});
    }
    // In SQLite one NULL operand makes the whole concatenation NULL, and group_concat skips it. A
    // receipt with a NULL in one of these columns would vanish from the snapshot, which is why
    // addReceiptHistory fills them all.
    static constexpr const char* kReceiptValues =
        "SELECT group_concat(id||'|'||practice||'|'||file||'|'||amount_cents||'|'||method||'|'||reference||'|'||"
        "operation_key||'|'||received_day||'|'||received_at||'|'||source||'|'||payer_name||'|'||receipt_number) "
        "FROM receipts";
};

TEST_F(RemittanceSchemaTest, FirstCallCreatesTablesIndexesAndGuardsAndLetsReceiptsBelongToThePractice) {
    addReceiptHistory();
    const QString before = textOf(QString::fromLatin1(kReceiptValues));
    // Without this starting state the nullable check after the call would prove nothing.
    ASSERT_FALSE(fileIsNullable());

    workflow().ensureLocalRemittanceSchema();
    EXPECT_TRUE(fileIsNullable());
    EXPECT_EQ(textOf(QString::fromLatin1(kReceiptValues)), before);
    // Two of the nine exist already from addReceiptHistory, so the call has to add the other seven
    // without failing on those.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN("
                                   "'remittance_files','remittance_transactions','remittance_advice_lines',"
                                   "'remittance_reconciliations','remittance_exceptions','remittance_followups',"
                                   "'terminal_batch_files','card_terminal_batches','terminal_deposit_matches')")),
              9);
    // Dropping a table in SQLite drops its indexes and triggers too, so a rebuild has to put them
    // back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name IN("
                                   "'ix_fk_remittance_advice_lines_claim_line_id','ix_fk_receipts_practice_file',"
                                   "'ix_day_end_receipts')")),
              3);
    EXPECT_EQ(test::foreignKeysWithoutLookupIndex(store->database), QStringList());
    EXPECT_EQ(store->database.rows(QStringLiteral("PRAGMA foreign_key_check")).size(), 0u);
    EXPECT_EQ(foreignKeysOn(), 1);
    // SQLite triggers fire per affected row, so these refusals need the receipt planted above. On
    // an empty table both statements would succeed and failureOf would return empty text.
    for (const char* change : {"UPDATE receipts SET amount_cents=1", "DELETE FROM receipts"})
        EXPECT_TRUE(failureOf(change).contains("Receipts are immutable")) << change;
    // A receipt without a file is now accepted; a refusal would throw and fail the test.
    store->database.run(QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,"
                                       "operation_key,received_day,received_at,source) VALUES(?,NULL,100,'EFT','E',"
                                       "'era:1:1','2026-03-01','t','Scheme')"),
                        {practice});

    // Taken after the first call, so that equality shows the second one neither rebuilt, added nor
    // renamed anything.
    const QString schemaText = textOf(QStringLiteral("SELECT group_concat(name||sql) FROM sqlite_master"));
    workflow().ensureLocalRemittanceSchema();
    EXPECT_EQ(textOf(QStringLiteral("SELECT group_concat(name||sql) FROM sqlite_master")), schemaText);
}

TEST_F(RemittanceSchemaTest, AFailedRebuildLeavesReceiptsAsTheyWere) {
    addReceiptHistory();
    const QString before = textOf(QString::fromLatin1(kReceiptValues));
    // A table already holding this name makes the call throw, which stands for a rebuild that
    // breaks off.
    store->database.exec(QStringLiteral("CREATE TABLE receipts_new(x)"));
    EXPECT_THROW(workflow().ensureLocalRemittanceSchema(), DatabaseError);
    EXPECT_FALSE(fileIsNullable());
    EXPECT_EQ(textOf(QString::fromLatin1(kReceiptValues)), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND "
                                   "name LIKE 'receipts_immutable_%'")),
              2);
    // Enforcement must be on after a failure as well as after a success.
    EXPECT_EQ(foreignKeysOn(), 1);

    // Inside an open transaction the rebuild is refused before it changes anything.
    store->database.exec(QStringLiteral("DROP TABLE receipts_new"));
    EXPECT_THROW(store->transaction([&] { workflow().ensureLocalRemittanceSchema(); }), DatabaseError);
    EXPECT_FALSE(fileIsNullable());
    EXPECT_EQ(foreignKeysOn(), 1);
    // The same store then upgrades normally, so neither failed attempt left anything behind that
    // blocks a later one.
    workflow().ensureLocalRemittanceSchema();
    EXPECT_TRUE(fileIsNullable());
}

TEST_F(RemittanceSchemaTest, AnOlderTransactionsTableGainsItsOffsets) {
    Database& db = store->database;
    schema::createTables(db, {"remittance_files"});
    // Written out by hand because the table must lack offset_cents, the column the call has to add
    // and fill.
    db.exec(
        QStringLiteral("CREATE TABLE remittance_transactions(id INTEGER PRIMARY KEY, practice INTEGER NOT NULL,"
                       "file_id INTEGER NOT NULL, kind TEXT NOT NULL, reference TEXT NOT NULL, payer TEXT NOT NULL,"
                       "payee TEXT NOT NULL, account_reference TEXT NOT NULL DEFAULT '', amount_cents INTEGER NOT "
                       "NULL, transaction_day TEXT NOT NULL, state TEXT NOT NULL DEFAULT 'Unmatched', receipt_id "
                       "INTEGER, row_digest TEXT NOT NULL)"));
    db.run(QStringLiteral("INSERT INTO remittance_files(practice,kind,source_name,sha256,imported_at) "
                          "VALUES(?,'ERA','e','d','t')"),
           {practice});
    // Gives transaction 1 (ERA) and transaction 2 (Bank); only the first gets advice lines below.
    for (const char* kind : {"ERA", "Bank"})
        db.run(
            QStringLiteral("INSERT INTO remittance_transactions(practice,file_id,kind,reference,payer,payee,"
                           "amount_cents,transaction_day,row_digest) VALUES(?,1,?,'T','A','B',500,'2026-03-01','r')"),
            {practice, QString::fromLatin1(kind)});
    schema::createTables(db, {"remittance_advice_lines"});
    // Adding 1000 merely gives the two lines different row numbers, 1150 and 950.
    for (int offset : {150, -50})
        db.run(QStringLiteral("INSERT INTO remittance_advice_lines(transaction_id,row_number,claim_reference,"
                              "line_reference,paid_cents,offset_cents) VALUES(1,?,'C','L',250,?)"),
               {offset + 1000, offset});
    workflow().ensureLocalRemittanceSchema();
    // Transaction 1 gets the sum of its lines, 150 - 50 = 100; transaction 2 has no lines and gets
    // 0, not NULL.
    EXPECT_EQ(textOf(QStringLiteral("SELECT group_concat(offset_cents) FROM remittance_transactions ORDER BY id")),
              "100,0");
}

TEST_F(RemittanceSchemaTest, TerminalBatchesAndTheirMatchesAreImmutable) {
    workflow().ensureLocalRemittanceSchema();
    Database& db = store->database;
    db.run(QStringLiteral("INSERT INTO terminal_batch_files(practice,source_name,sha256,imported_at) "
                          "VALUES(?,'t','d','t')"),
           {practice});
    db.run(QStringLiteral("INSERT INTO card_terminal_batches(practice,file_id,batch_reference,merchant_id,"
                          "deposit_reference,net_cents,transaction_day) VALUES(?,1,'B','M','D',900,'2026-03-01')"),
           {practice});
    // The batch inserted above is needed, since without a row to touch no trigger would fire.
    for (const char* change : {"UPDATE card_terminal_batches SET net_cents=1", "DELETE FROM card_terminal_batches"})
        EXPECT_TRUE(failureOf(change).contains("Terminal batch records are immutable")) << change;
}

}  // namespace
}  // namespace qb::test
