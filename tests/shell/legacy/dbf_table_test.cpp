/*
 * Builds small DBF files, writes them to a temporary folder and checks what the table reader takes
 * from the header and what its key scan takes from the records. Faults of the header surface in
 * read(), while a missing ACC_CODE or too few records surface in accountKeys(), which is given the
 * path again. The failure() helper turns a format error into its text for comparison and lets
 * other exceptions through, so a file access failure is tested by its type.
 */
#include "shell/legacy/dbf_table.h"
#include "support/dbf_builder.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace qb::test {
namespace {

class DbfTableTest : public ::testing::Test {
protected:
    // The file is closed, and its buffer written out, when the local QFile goes out of scope.
    // Calls that keep the default name overwrite the same file.
    QString put(const QByteArray& bytes, const QString& name = QStringLiteral("T.DBF")) {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    static QString failure(const std::function<void()>& call) {
        try {
            call();
        } catch (const DbfFormatError& error) {
            return error.message();
        }
        // A call that was not refused gives this text, so a missing refusal shows up as a
        // mismatch.
        return QStringLiteral("(read)");
    }
    QTemporaryDir folder;
};

TEST_F(DbfTableTest, MalformedHeadersAreRefusedWithTheirFault) {
    QByteArray headerOf32 = DbfBuilder{}.field("ACC_CODE", 4).bytes();
    // Bytes 8 and 9 hold the header length, low byte first. One field gives 32 + 32 + 1 = 65, and
    // 32 leaves no room for even the terminator.
    headerOf32[8] = 32;
    // The second descriptor spans bytes 64 to 95, so a cut at 72 leaves 8 bytes of it.
    QByteArray descriptorCut = DbfBuilder{}.field("ACC_CODE", 4).field("NAME", 4).bytes().left(32 + 40);
    QByteArray tooMany = DbfBuilder{}.field("ACC_CODE", 4).bytes();
    // Byte 7 is the highest of the four bytes of the record count, so this claims 0x7F000000 or
    // more, over two billion records.
    tooMany[7] = 0x7F;
    DbfBuilder narrow;
    // The flag byte and the fields need 1 + 10 + 5 = 16 bytes; the header states 15.
    narrow.field("A", 10).field("B", 5).recordLengthAdjust = -1;
    const struct {
        const char* what;
        QByteArray bytes;
        const char* refusal;
    } cases[] = {
        {"31 bytes", QByteArray(31, '\0'), "Short DBF header"},
        {"header length 32", headerOf32, "Invalid DBF dimensions"},
        {"over 100,000,000 records", tooMany, "Invalid DBF dimensions"},
        {"cut inside a descriptor", descriptorCut, "Short field descriptor"},
        {"Name and NAME", DbfBuilder{}.field("Name", 3).field("NAME", 3).bytes(), "Invalid DBF field descriptor"},
        {"zero length", DbfBuilder{}.field("A", 0).bytes(), "Invalid DBF field descriptor"},
        {"empty name", DbfBuilder{}.field("  ", 3).bytes(), "Invalid DBF field descriptor"},
        {"fields 10 and 5 in 15", narrow.bytes(), "DBF fields exceed record size"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure([&] { LegacyDbfTable::read(put(c.bytes)); }), QLatin1String(c.refusal)) << c.what;
}

TEST_F(DbfTableTest, FieldsAreNamedFromTheirNameBytesAndPlacedAfterTheDeletionFlag) {
    const LegacyDbfTable table =
        LegacyDbfTable::read(put(DbfBuilder{}.field("acc_code", 10).field("ABCDEFGHIJK", 5).bytes()));
    ASSERT_TRUE(table.fields.contains(QStringLiteral("ACC_CODE")));
    ASSERT_TRUE(table.fields.contains(QStringLiteral("ABCDEFGHIJK")));
    // Byte 0 of a record is the deletion flag, so the first field starts at 1 and the second at 1
    // + 10 = 11. The second name fills all 11 name bytes and has no closing zero.
    EXPECT_EQ(table.fields[QStringLiteral("ACC_CODE")].offset, 1);
    EXPECT_EQ(table.fields[QStringLiteral("ABCDEFGHIJK")].offset, 11);
    EXPECT_EQ(table.fields[QStringLiteral("ABCDEFGHIJK")].type, QLatin1Char('C'));
    EXPECT_EQ(table.recordLength, 16);

    // A header of 33 bytes ends at its terminator and has no fields to scan.
    const LegacyDbfTable empty = LegacyDbfTable::read(put(DbfBuilder{}.bytes()));
    EXPECT_TRUE(empty.fields.isEmpty());
    EXPECT_EQ(failure([&] { empty.accountKeys(put(DbfBuilder{}.bytes())); }), QStringLiteral("ACC_CODE is missing"));
}

TEST_F(DbfTableTest, KeyScanCountsActiveRecordsAndKeepsKeysExactly) {
    DbfBuilder rows;
    rows.field("ACC_CODE", 5).field("DEL_FLAG", 3);
    // The first two keys are one after trimming, a1 stays apart by its case, and the blank key
    // counts as an active record without adding a key.
    for (const char* key : {" A1 ", "A1", "a1", "   "}) rows.record({QString::fromLatin1(key), QStringLiteral("N")});
    for (const char* flag : {"y", " T ", "1"}) rows.record({QStringLiteral("B9"), QString::fromLatin1(flag)});
    rows.record({QStringLiteral("C7"), QString()}, true);
    rows.record({QStringLiteral("D4"), QString()});
    const QString file = rows.write(folder.filePath(QStringLiteral("T.DBF")));

    const DbfKeyScan scan = LegacyDbfTable::read(file).accountKeys(file);
    // Four from the first loop and D4 with its empty flag. The three B9 rows are out by DEL_FLAG,
    // whatever its case or blanks, and C7 by the record's own deletion flag.
    EXPECT_EQ(scan.active, 5);
    EXPECT_EQ(scan.keys, (QSet<QString>{QStringLiteral("A1"), QStringLiteral("a1"), QStringLiteral("D4")}));
}

TEST_F(DbfTableTest, AHeaderClaimingMoreRecordsThanTheFileHoldsIsRefusedByTheScan) {
    DbfBuilder rows;
    rows.field("ACC_CODE", 4);
    for (int i = 0; i < 9; ++i) rows.record({QStringLiteral("K%1").arg(i)});
    rows.statedRecordsAdjust = 1;
    const QString file = rows.write(folder.filePath(QStringLiteral("T.DBF")));
    const LegacyDbfTable table = LegacyDbfTable::read(file);
    // The header is taken at its word here, 9 + 1 records; the shortage shows when the records are
    // scanned.
    EXPECT_EQ(table.recordCount, 10);
    EXPECT_EQ(failure([&] { table.accountKeys(file); }), QStringLiteral("Truncated DBF records"));
}

TEST_F(DbfTableTest, AMissingFileIsAFileAccessFailure) {
    EXPECT_THROW(LegacyDbfTable::read(folder.filePath(QStringLiteral("NONE.DBF"))), FileSystemError);
}

}  // namespace
}  // namespace qb::test
