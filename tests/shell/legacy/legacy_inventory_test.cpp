/*
 * Writes six small DBF tables to a temporary folder and checks the counts that the inventory draws
 * from them, the kinds of failure and the folder name. The tables stay in memory in a map until
 * writeFolder() puts them on disk, so a test can replace one entry first and leave the rest alone.
 * Counts come either from inspect() in one call or from an inspection object, whose step() is
 * repeated until it returns true and whose result is read after that.
 */
#include "shell/legacy/legacy_inventory.h"
#include "support/dbf_builder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

namespace qb::test {
namespace {

class LegacyInventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        DbfBuilder accounts;
        // A1, B2 and C3 are active and D4 is flagged as deleted, which gives 3 active accounts.
        accounts.field("ACC_CODE", 6).field("DEL_FLAG", 1);
        for (const char* key : {"A1", "B2", "C3"}) accounts.record({QString::fromLatin1(key)});
        accounts.record({QStringLiteral("D4"), QStringLiteral("Y")});
        tables["ACCOUNTS.DBF"] = accounts;

        DbfBuilder patients;
        patients.field("FILE_NO", 6).field("ACC_CODE", 6);
        // The distinct keys are A1, B2 and X9. X9 has no account, and the blank key adds none.
        for (const char* key : {"A1", "A1", "B2", "X9", ""})
            patients.record({QStringLiteral("1"), QString::fromLatin1(key)});
        // This row counts among the 6 patient rows, but its deletion flag keeps C3 from being
        // linked, so C3 is the one account without a patient.
        patients.record({QStringLiteral("2"), QStringLiteral("C3")}, true);
        // Lower case, unlike the other names: on a case-sensitive file system the table must still
        // be found.
        tables["patients.dbf"] = patients;

        DbfBuilder transactions;
        transactions.field("ACC_CODE", 6).field("DEL_FLAG", 1).field("AMOUNT", 8);
        // A1 and B2 are linked; X9 and the blank key are active but unlinked. The two rows after
        // the loop are deleted, one by each kind of flag, and are not counted.
        for (const char* key : {"A1", "B2", "X9", ""})
            transactions.record({QString::fromLatin1(key), {}, QStringLiteral("100.00")});
        transactions.record({QStringLiteral("A1"), QStringLiteral("Y"), QStringLiteral("5.00")});
        transactions.record({QStringLiteral("A1"), {}, QStringLiteral("5.00")}, true);
        tables["TRANSAC.DBF"] = transactions;

        // The three tables get 2, 3 and 4 rows, so a mix-up between them would change the counts.
        int rows = 2;
        for (const char* name : {"EDIBATCH.DBF", "EDIBITEM.DBF", "EDIBWORK.DBF"}) {
            DbfBuilder edi;
            edi.field("BATCH", 4);
            for (int i = 0; i < rows; ++i) edi.record({QString::number(i)});
            tables[name] = edi;
            ++rows;
        }
    }

    // Leaves one table out but does not remove a file written by an earlier call, so a test of a
    // missing table must come before a full write. The name is compared with its case.
    QString writeFolder(const std::string& without = {}) {
        for (const auto& [name, table] : tables)
            if (name != without) table.write(folder.filePath(QString::fromStdString(name)));
        return folder.path();
    }

    std::map<std::string, DbfBuilder> tables;
    QTemporaryDir folder;
};

TEST_F(LegacyInventoryTest, CountsRecordsAndAccountLinksOfTheSixTables) {
    const LegacyInventory inventory =
        LegacyInventory::inspect(QStringLiteral("  ") + writeFolder() + QStringLiteral(" "));
    EXPECT_EQ(inventory.folder, folder.path());
    EXPECT_EQ(inventory.activeAccounts, 3);
    EXPECT_EQ(inventory.patientRows, 6);
    EXPECT_EQ(inventory.distinctPatientKeys, 3);
    EXPECT_EQ(inventory.sharedPatientRows, 2);
    EXPECT_EQ(inventory.patientKeysWithoutAccount, 1);
    EXPECT_EQ(inventory.accountKeysWithoutPatient, 1);
    EXPECT_EQ(inventory.activeTransactions, 4);
    EXPECT_EQ(inventory.linkedTransactions, 2);
    EXPECT_EQ(inventory.unlinkedTransactions, 2);
    EXPECT_EQ(inventory.ediBatchRows, 2);
    EXPECT_EQ(inventory.ediItemRows, 3);
    EXPECT_EQ(inventory.ediWorkRows, 4);
    EXPECT_EQ(LegacyInventory::safeguards().size(), 5);
}

TEST_F(LegacyInventoryTest, AMissingTableOrFolderIsAFileFailureAndAMalformedTableARefusal) {
    EXPECT_THROW(LegacyInventory::inspect(writeFolder("EDIBWORK.DBF")), FileSystemError);
    EXPECT_THROW(LegacyInventory::inspect(folder.filePath(QStringLiteral("elsewhere"))), FileSystemError);

    DbfBuilder noKey;
    noKey.field("FILE_NO", 6).record({QStringLiteral("1")});
    // The same lower-case key as in the fixture, so the folder does not end up with two patients
    // tables.
    tables["patients.dbf"] = noKey;
    try {
        LegacyInventory::inspect(writeFolder());
        ADD_FAILURE() << "inspected a patients table without ACC_CODE";
    } catch (const DbfFormatError& refusal) {
        EXPECT_EQ(refusal.message(), QStringLiteral("ACC_CODE is missing"));
    }
}

TEST_F(LegacyInventoryTest, AnInspectionRunsInBoundedStepsAndNeverWritesTheTables) {
    DbfBuilder many;
    many.field("ACC_CODE", 6);
    for (int i = 0; i < 50000; ++i) many.record({QStringLiteral("A1")});
    tables["TRANSAC.DBF"] = many;
    const QString path = writeFolder();
    const QByteArray before = many.bytes();

    LegacyInspection inspection(path);
    // Starts at 1 because the call that returns true ends the loop without being counted.
    int steps = 1;
    while (!inspection.step()) ++steps;
    // One step for each of the six tables would give 6; more means that the reading of a table was
    // divided.
    EXPECT_GT(steps, 6);
    ASSERT_TRUE(inspection.inventory());
    EXPECT_EQ(inspection.inventory()->linkedTransactions, 50000);
    QFile written(QDir(path).filePath(QStringLiteral("TRANSAC.DBF")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), before);
}

TEST(LegacyInventoryName, TheFolderNameIsTheLastComponentAcrossBothSeparators) {
    // Backslashes count as separators on every platform, and a trailing slash does not make the
    // name empty.
    for (const char* folder : {"F:\\Ravo\\TRESSIL", "/srv/old/TRESSIL", "/srv/old/TRESSIL/", "TRESSIL"})
        EXPECT_EQ(LegacyInventory{.folder = QString::fromLatin1(folder)}.folderName(), QStringLiteral("TRESSIL"))
            << folder;
}

}  // namespace
}  // namespace qb::test
