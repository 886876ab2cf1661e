/*
 * Checks reading typed amounts into hundredths and writing cents back as plain text.
 * readDecimalAmount returns the rounded value together with the number of decimals typed;
 * typedHundredths is stricter and turns a refusal into an error, using the caller's wording for
 * text that is no number. The three plain writers differ only in the R and the place of the minus.
 */
#include "store/money_text.h"
#include "support/store_fixture.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <limits>

namespace qb {
namespace {

using test::refusal;

// Rounding has to follow the decimal digits: as a double, 1.005 lies just below that value and
// would give 100 instead of 101, and 0.29 * 100 comes out just under 29. 1.00499 stays 100 because
// it is below the half. decimals counts what was typed, not what was kept.
TEST(MoneyText, ReadsTypedAmountsExactlyAndRoundsHalfAwayFromZero) {
    struct Case {
        QString typed;
        std::int64_t hundredths;
        int decimals;
    };
    const std::vector<Case> cases = {
        {"650", 65000, 0},
        {" 145.55 ", 14555, 2},
        {"0.29", 29, 2},
        {"-5", -500, 0},
        {"1.005", 101, 3},
        {"12.345", 1235, 3},
        {"0.125", 13, 3},
        {"-0.125", -13, 3},
        {"1.00499", 100, 5},
        {"650.50", 65050, 2},
        {"1.1", 110, 1},
        {".5", 50, 1},
        {"5.", 500, 0},
        {"007", 700, 0},
        {"-0", 0, 0},
        {"\t15\n", 1500, 0},
        {"92233720368547758.07", std::numeric_limits<std::int64_t>::max(), 2},
    };
    for (const auto& c : cases) {
        const auto read = readDecimalAmount(c.typed);
        ASSERT_TRUE(read.has_value()) << c.typed.toStdString();
        EXPECT_EQ(read->hundredths, c.hundredths) << c.typed.toStdString();
        EXPECT_EQ(read->decimals, c.decimals) << c.typed.toStdString();
    }
}

// The last three are about range: .08 is one hundredth over the largest int64, and .075 rounds up
// to it. Arabic-Indic and full-width digits are digits in Unicode but are not accepted.
TEST(MoneyText, RefusesWhatIsNotAPlainDecimalNumber) {
    const QStringList refused = {"",
                                 " ",
                                 "-",
                                 ".",
                                 "abc",
                                 "1e3",
                                 "1E3",
                                 "inf",
                                 "nan",
                                 "1,000",
                                 "1 000",
                                 "1.2.3",
                                 "--5",
                                 "+5",
                                 "R650",
                                 "0x10",
                                 "12a",
                                 "١٢",
                                 "１２",
                                 "92233720368547758.08",
                                 "92233720368547758.075",
                                 "99999999999999999999"};
    for (const QString& text : refused) EXPECT_FALSE(readDecimalAmount(text).has_value()) << text.toStdString();
}

TEST(MoneyText, TypedAmountsTakeAtMostTwoDecimals) {
    const QString notANumber = QStringLiteral("Enter a number.");
    EXPECT_EQ(typedHundredths(QStringLiteral("650"), notANumber), 65000);
    EXPECT_EQ(typedHundredths(QStringLiteral(" 145.55 "), notANumber), 14555);
    EXPECT_EQ(typedHundredths(QStringLiteral("0.29"), notANumber), 29);
    EXPECT_EQ(refusal([&] { typedHundredths(QStringLiteral("650.505"), notANumber); }),
              QStringLiteral("Use no more than two decimal places."));
    // Worth exactly 650.50, yet refused, because the count of typed decimals decides and not the
    // value.
    EXPECT_EQ(refusal([&] { typedHundredths(QStringLiteral("650.500"), notANumber); }),
              QStringLiteral("Use no more than two decimal places."));
    EXPECT_EQ(refusal([&] { typedHundredths(QStringLiteral("six"), notANumber); }), notANumber);
}

// The smallest int64 has a magnitude one larger than the type's maximum, so its digits cannot come
// from negating it in the same type.
TEST(MoneyText, PlainTextsHaveNoBlankNoGroupingAndTheirOwnMinusPlace) {
    struct Case {
        std::int64_t cents;
        QString amount, minusFirst, minusAfterR;
    };
    const std::vector<Case> cases = {
        {125000, "1250.00", "R1250.00", "R1250.00"},
        {-15000, "-150.00", "-R150.00", "R-150.00"},
        {5, "0.05", "R0.05", "R0.05"},
        {-5, "-0.05", "-R0.05", "R-0.05"},
        {0, "0.00", "R0.00", "R0.00"},
        {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08", "-R92233720368547758.08",
         "R-92233720368547758.08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plainAmount(c.cents), c.amount);
        EXPECT_EQ(plainRands(c.cents), c.minusFirst);
        EXPECT_EQ(plainRandsSignAfterR(c.cents), c.minusAfterR);
    }
}
}  // namespace
}  // namespace qb
