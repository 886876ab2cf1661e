#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <cstdint>

namespace qb {

// The one source of time. The program reads the system clock; a test installs a clock it sets and advances.
class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since the Unix epoch.
    virtual std::int64_t microsSinceEpoch() const = 0;
    // The zone business days and times of day are kept in.
    virtual QTimeZone zone() const = 0;
};

// The process clock: the system clock unless a test has installed another.
const Clock& clock();
// Installs a clock for the whole process; nullptr puts the system clock back.
void installClock(const Clock* replacement);

// Microseconds since the Unix epoch, from the process clock.
std::int64_t microsSinceEpoch();

// ISO-8601 UTC text: milliseconds, three more digits only when the microseconds are not zero, and "Z".
QString utcInstant(std::int64_t microsSinceEpoch);

// Now, as the instant text every _at column and audit time holds.
QString utcNow();
// Now as utcNow says it with every ':' made '-', the time in the names of backup files.
QString utcNowForFileName();

// Now in the practice's local zone.
QDateTime localNow();

// Now on the local clock, written as an instant text is but without its zone: "2026-03-02T09:00:00.000".
QString localNowText();

// Today's local calendar date as YYYY-MM-DD.
QString localToday();

// The local calendar date (YYYY-MM-DD) of a stored UTC instant; empty when the text is not an instant.
QString localDateOf(const QString& utcInstantText);

// A stored UTC instant as people read it: the local date and time to the minute, "YYYY-MM-DD HH:mm"; empty when the
// text is not an instant. The stored text stays as it is.
QString localMinuteOf(const QString& utcInstantText);

}  // namespace qb
