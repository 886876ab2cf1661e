/*
 * Pins down, with literal input and no store behind it, how CSV text is split into rows, how
 * columns are found by header and how cent amounts are read.
 */
#include "claims/local_remittance_workflow.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(RemittanceCsv, SplitsFieldsQuotesAndLineEnds) {
    // Quotes may open in mid-field, and a doubled quote inside them is one quote. CR, LF and CRLF
    // each end a row, and a line end after the last row adds none. A quoted empty field alone
    // after the last line end makes no row, while a bare line end makes a row of one empty cell.
    const struct {
        QString text;
        CsvRows rows;
    } cases[] = {
        {QStringLiteral("a,\"b,c\",d"), {{"a", "b,c", "d"}}},
        {QStringLiteral("\"say \"\"hi\"\"\""), {{"say \"hi\""}}},
        {QStringLiteral("x\"a,b\"y"), {{"xa,by"}}},
        {QStringLiteral("\"two\nlines\",z\n"), {{"two\nlines", "z"}}},
        {QStringLiteral("r1\r\nr2\rr3\n"), {{"r1"}, {"r2"}, {"r3"}}},
        {QStringLiteral("r1\r\nr2\rr3"), {{"r1"}, {"r2"}, {"r3"}}},
        {QStringLiteral("a,\n"), {{"a", ""}}},
        {QStringLiteral("\n"), {{""}}},
        {QString(), {}},
        {QStringLiteral("a\n\"\""), {{"a"}}},
        {QStringLiteral("a;b\tc"), {{"a;b\tc"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalRemittanceWorkflow::_parseCsv(c.text), c.rows) << c.text.toStdString();
    EXPECT_EQ(test::refusal([] { LocalRemittanceWorkflow::_parseCsv(QStringLiteral("a,\"abc")); }),
              "CSV contains an unclosed quoted field.");
}

TEST(RemittanceCsv, FindsColumnsByTrimmedLowerCaseHeaderTheLastRepeatCounting) {
    // A byte order mark in front of the first header is dropped along with the blanks.
    const CsvColumns columns({QStringLiteral("\uFEFF TRANSACTION_REF "), QStringLiteral("payer"),
                              QStringLiteral("Payer"), QStringLiteral("a;b")});
    // The row is one cell short of the header; the missing a;b cell reads as empty.
    const QStringList row = {QStringLiteral("  T1\t"), QStringLiteral("first"), QStringLiteral(" last ")};
    EXPECT_EQ(columns.cell(row, QStringLiteral("transaction_ref")), "T1");
    EXPECT_EQ(columns.cell(row, QStringLiteral("payer")), "last");
    EXPECT_EQ(columns.cell(row, QStringLiteral("a;b")), "");
    // The sentence lists the whole requirement, payer included, although that column is there.
    EXPECT_EQ(test::refusal([&] {
                  columns.require(QStringLiteral("Bank"), {"payer", "amount_cents", "a"});
              }),
              "Required Bank CSV columns: payer, amount_cents, a.");
    EXPECT_EQ(test::refusal([&] {
                  columns.require(QStringLiteral("Bank"), {"payer", "transaction_ref"});
              }),
              "(accepted)");
}

TEST(RemittanceCsv, ReadsWholeCentsOnly) {
    EXPECT_EQ(readWholeCents(QStringLiteral("-1500")), -1500);
    EXPECT_EQ(readWholeCents(QStringLiteral("+7")), 7);
    // The largest 64-bit value is read; one more, in the list below, is refused instead of
    // wrapping.
    EXPECT_EQ(readWholeCents(QStringLiteral("9223372036854775807")), INT64_MAX);
    for (const char* bad : {"12.50", "", "-", "+-1", "1e3", "9223372036854775808", "1 000", "0x10"})
        EXPECT_FALSE(readWholeCents(QString::fromLatin1(bad))) << bad;
}

}  // namespace
}  // namespace qb
