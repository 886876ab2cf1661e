/*
 * Pins down the exact bytes csvText() returns for small tables, so that quoting, line ends, UTF-8
 * and the guard against formula cells are held to literals.
 */
#include "billing/csv_writer.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

TEST(CsvWriter, EveryCellIsQuotedWithItsQuotesDoubledAndEveryRowEndsInCrLf) {
    const QByteArray text = csvText({{QStringLiteral("a\"b"), Value(), -1234}});
    EXPECT_EQ(text, "\"a\"\"b\",\"\",\"-1234\"\r\n");
    // The quoted cells take 6, 2 and 7 bytes and the two commas bring that to 17; the other 2 are
    // CR and LF.
    EXPECT_EQ(text.size(), 17 + 2);
    EXPECT_EQ(csvText({{QStringLiteral("Day"), QStringLiteral("Total")}, {QStringLiteral("2026-03-02"), 0}}),
              "\"Day\",\"Total\"\r\n\"2026-03-02\",\"0\"\r\n");
}

TEST(CsvWriter, AnEmptyTableIsOneLineEnd) { EXPECT_EQ(csvText({}), "\r\n"); }

TEST(CsvWriter, CommasAndLineBreaksStayInsideTheirQuotesAndTextIsUtf8WithoutAMark) {
    EXPECT_EQ(csvText({{QStringLiteral("a,b"), QStringLiteral("c\r\nd\ne"), QStringLiteral("Caf\u00e9")}}),
              "\"a,b\",\"c\r\nd\ne\",\"Caf\xC3\xA9\"\r\n");
}

// The first character decides, so a=b is left alone. A leading sign passes when the whole cell
// reads as a number: -15000 and +12.50 stay, while -R5 and a lone - get an apostrophe in front.
TEST(CsvWriter, ACellAFormulaCouldStartWithIsWrittenAsTextUnlessItIsANumber) {
    const struct {
        Value cell;
        QByteArray written;
    } cases[] = {
        {QStringLiteral("=HYPERLINK(\"x\",\"y\")"), "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {QStringLiteral("+27 11 555"), "\"'+27 11 555\""},
        {QStringLiteral("-R5"), "\"'-R5\""},
        {QStringLiteral("@SUM(A1)"), "\"'@SUM(A1)\""},
        {QStringLiteral("\tx"), "\"'\tx\""},
        {QStringLiteral("\rx"), "\"'\rx\""},
        {QStringLiteral("-15000"), "\"-15000\""},
        {QStringLiteral("-0"), "\"-0\""},
        {QStringLiteral("+12.50"), "\"+12.50\""},
        {-1234, "\"-1234\""},
        {QStringLiteral("-"), "\"'-\""},
        {QStringLiteral("a=b"), "\"a=b\""},
    };
    for (const auto& c : cases) EXPECT_EQ(csvText({{c.cell}}), c.written + "\r\n") << c.written.constData();
}

}  // namespace
}  // namespace qb::test
