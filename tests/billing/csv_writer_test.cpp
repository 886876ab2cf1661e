#include "billing/csv_writer.h"

#include <gtest/gtest.h>

namespace qb::test {
namespace {

TEST(CsvWriter, EveryCellIsQuotedWithItsQuotesDoubledAndEveryRowEndsInCrLf) {
    const QByteArray text = csvText({{QStringLiteral("a\"b"), Value(), -1234}});
    EXPECT_EQ(text, "\"a\"\"b\",\"\",\"-1234\"\r\n");
    EXPECT_EQ(text.size(), 17 + 2);
    EXPECT_EQ(csvText({{QStringLiteral("Day"), QStringLiteral("Total")}, {QStringLiteral("2026-03-02"), 0}}),
              "\"Day\",\"Total\"\r\n\"2026-03-02\",\"0\"\r\n");
}

TEST(CsvWriter, AnEmptyTableIsOneLineEnd) { EXPECT_EQ(csvText({}), "\r\n"); }

TEST(CsvWriter, CommasAndLineBreaksStayInsideTheirQuotesAndTextIsUtf8WithoutAMark) {
    EXPECT_EQ(csvText({{QStringLiteral("a,b"), QStringLiteral("c\r\nd\ne"), QStringLiteral("Caf\u00e9")}}),
              "\"a,b\",\"c\r\nd\ne\",\"Caf\xC3\xA9\"\r\n");
}

}  // namespace
}  // namespace qb::test
