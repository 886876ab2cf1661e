#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace qb {

// A typed decimal number read exactly as text, never through floating point, in hundredths of its unit: rand
// to cents, percent to basis points.
struct DecimalAmount {
    // Rounded half away from zero past the second decimal (1.005 gives 101, -0.125 gives -13).
    std::int64_t hundredths = 0;
    // How many digits were typed after the point, for dialogs that accept at most two.
    int decimals = 0;
};

// Reads an optional minus sign, digits and an optional point with digits, blanks around them ignored; nothing
// for any other text (exponents, "inf", "nan", thousands separators) and for amounts past 64-bit hundredths.
std::optional<DecimalAmount> readDecimalAmount(const QString& typed);

// An amount typed into a dialog, in hundredths, exactly: at most two decimals ("Use no more than two decimal
// places."); text that is not a number raises the caller's sentence.
std::int64_t typedHundredths(const QString& typed, const QString& notANumber);

// The plain money texts of documents and the finance dialogs' lists: two decimals, a point, no blank and no
// thousands separator. plainAmount(-15000) is "-150.00".
QString plainAmount(std::int64_t cents);
// "R1250.00"; a negative amount puts its minus sign first: "-R150.00".
QString plainRands(std::int64_t cents);
// "R1250.00"; a negative amount keeps its minus sign after the R: "R-150.00".
QString plainRandsSignAfterR(std::int64_t cents);

// Money products and sums that would pass 64-bit cents are refused with "This amount is too large." rather than
// wrapped to a wrong, even negative, amount.
std::int64_t checkedProduct(std::int64_t a, std::int64_t b);
std::int64_t checkedSum(std::int64_t a, std::int64_t b);
// The refusal itself, also raised for the database's own overflow of a summed amount.
[[noreturn]] void refuseAmountTooLarge();

}  // namespace qb
