/*
 * Turns stored values into the texts that users read: money, file and invoice numbers, times, ages
 * and failures. The functions keep no state, and both errorText overloads end in the same wording
 * for a standard exception.
 */
#include "store/formatters.h"

#include "store/errors.h"

#include <QDateTime>

namespace qb {

QString rands(std::int64_t cents) {
    const bool negative = cents < 0;
    // Unsigned so that the smallest 64-bit amount has a magnitude too.
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    const QString whole = QString::number(magnitude / 100);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A blank goes in wherever a multiple of three digits remains: 1000000 has 7 digits, so
        // before indexes 1 and 4, giving 1 000 000.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += QLatin1Char(' ');
        grouped += whole.at(i);
    }
    return QStringLiteral("%1R %2.%3")
        .arg(negative ? QStringLiteral("-") : QString(), grouped)
        .arg(static_cast<int>(magnitude % 100), 2, 10, QLatin1Char('0'));
}

QString fileNo(std::int64_t file) { return QStringLiteral("%1").arg(file, 5, 10, QLatin1Char('0')); }

QString invoiceNumberText(const QString& prefixSnapshot, std::int64_t number) {
    return prefixSnapshot + QString::number(number);
}

QString clockTime(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> ageOn(const QString& dateOfBirth, const QDate& on) {
    QDate birth = QDate::fromString(dateOfBirth, Qt::ISODate);
    if (!birth.isValid()) birth = QDateTime::fromString(dateOfBirth, Qt::ISODate).date();
    if (!birth.isValid()) return std::nullopt;
    int years = on.year() - birth.year();
    // Someone born on 2004-02-29 is still 20 on 2025-02-28, since day 28 is before 29, and turns
    // 21 on 1 March.
    if (on.month() < birth.month() || (on.month() == birth.month() && on.day() < birth.day())) --years;
    // A birthday later in the same year gives 0 - 1 = -1, so it too reads as no age.
    if (years < 0) return std::nullopt;
    return years;
}

QString errorText(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const Error*>(&failure)) return error->message();
    return QString::fromUtf8(failure.what());
}

// Rethrowing is how the held exception's type is recovered. The pointer must not be null, as
// rethrowing a null one is undefined.
QString errorText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& known) {
        return errorText(known);
    } catch (...) {
        return QStringLiteral("Unknown failure.");
    }
}

}  // namespace qb
