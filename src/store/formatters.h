#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>

namespace qb {

// Money in cents as "R 1 234.56"; credits as "-R 2.50".
QString rands(std::int64_t cents);

// A patient file number as at least five digits.
QString fileNo(std::int64_t file);

// An invoice's name everywhere: the prefix it was issued with, then its number ("INV-903").
QString invoiceNumberText(const QString& prefixSnapshot, std::int64_t number);

// A minute of the day as "HH:mm"; 1440 reads "24:00".
QString clockTime(int minutes);

// Whole years on the given day, or nothing for an unreadable or later date of birth.
std::optional<int> ageOn(const QString& dateOfBirth, const QDate& on);

// What the user reads for a caught failure: a user error's sentence, otherwise the failure's own description.
QString errorText(const std::exception& failure);
QString errorText(const std::exception_ptr& failure);

}  // namespace qb
