/*
 * Reads typed decimals into whole hundredths and writes cents back as text, using integers
 * throughout. typedHundredths adds the dialog rules to readDecimalAmount, which itself reports bad
 * text as nothing. The plain texts share one magnitude formatter and differ in where they put the
 * sign, and the checked operations share one refusal.
 */
#include "store/money_text.h"

#include "store/errors.h"

namespace qb {

namespace {

// Only ASCII digits count; QChar's own digit test would also accept those of other scripts.
std::optional<int> asciiDigit(QChar c) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return c.unicode() - '0';
}

// Magnitude and sign apart, so that the smallest 64-bit amount has a magnitude too.
QString twoDecimals(std::uint64_t magnitude) {
    return QStringLiteral("%1.%2").arg(magnitude / 100).arg(static_cast<int>(magnitude % 100), 2, 10, QLatin1Char('0'));
}

std::uint64_t magnitudeOf(std::int64_t cents) {
    return cents < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
}

}  // namespace

std::optional<DecimalAmount> readDecimalAmount(const QString& typed) {
    const QString text = typed.trimmed();
    qsizetype at = 0;
    const bool negative = at < text.size() && text.at(at) == QLatin1Char('-');
    if (negative) ++at;

    std::int64_t whole = 0;
    int wholeDigits = 0;
    for (; at < text.size(); ++at, ++wholeDigits) {
        const auto digit = asciiDigit(text.at(at));
        if (!digit) break;
        if (__builtin_mul_overflow(whole, 10, &whole) || __builtin_add_overflow(whole, *digit, &whole))
            return std::nullopt;
    }

    int decimals = 0;
    int cents = 0;
    bool roundsUp = false;
    if (at < text.size() && text.at(at) == QLatin1Char('.')) {
        for (++at; at < text.size(); ++at, ++decimals) {
            const auto digit = asciiDigit(text.at(at));
            if (!digit) break;
            // For 1.005 the cents stay 0 and the third decimal sets roundsUp, so the result is 100
            // + 0 + 1 = 101. Later decimals are only counted.
            if (decimals < 2) cents = cents * 10 + *digit;
            // Only the third decimal decides: from 5 on the rest is at least half a hundredth.
            if (decimals == 2) roundsUp = *digit >= 5;
        }
    }
    // Text left over, as in 1.2.3 or 1e5, is refused, and so is a lone sign or point. Both "5."
    // and ".5" pass.
    if (at != text.size() || wholeDigits + decimals == 0) return std::nullopt;
    // A single decimal is tenths: 1.5 has read 5 and needs 50.
    if (decimals == 1) cents *= 10;

    // The rounding step may carry into the units: 1.999 gives 100 + 99 + 1 = 200.
    std::int64_t hundredths = 0;
    if (__builtin_mul_overflow(whole, 100, &hundredths) ||
        __builtin_add_overflow(hundredths, cents + (roundsUp ? 1 : 0), &hundredths))
        return std::nullopt;
    // The sign goes on last, so rounding moves away from zero. The magnitude fits a signed 64-bit
    // value, so negating it cannot overflow.
    return DecimalAmount{.hundredths = negative ? -hundredths : hundredths, .decimals = decimals};
}

std::int64_t typedHundredths(const QString& typed, const QString& notANumber) {
    const auto read = readDecimalAmount(typed);
    if (!read) throw UserError(notANumber);
    // Counts typed digits, not value, so 1.500 is refused too.
    if (read->decimals > 2) throw UserError(QStringLiteral("Use no more than two decimal places."));
    return read->hundredths;
}

QString plainAmount(std::int64_t cents) {
    return (cents < 0 ? QStringLiteral("-") : QString()) + twoDecimals(magnitudeOf(cents));
}

QString plainRands(std::int64_t cents) {
    return (cents < 0 ? QStringLiteral("-R") : QStringLiteral("R")) + twoDecimals(magnitudeOf(cents));
}

QString plainRandsSignAfterR(std::int64_t cents) { return QStringLiteral("R") + plainAmount(cents); }

void refuseAmountTooLarge() { throw UserError(QStringLiteral("This amount is too large.")); }

std::int64_t checkedProduct(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) refuseAmountTooLarge();
    return product;
}

std::int64_t checkedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) refuseAmountTooLarge();
    return sum;
}

}  // namespace qb
