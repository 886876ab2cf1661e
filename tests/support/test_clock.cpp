/*
 * Replaces the process clock while a TestClock lives and puts the previous one back afterwards, so
 * nested clocks have to end in reverse order. Time is one count of microseconds since the epoch,
 * which both setters overwrite.
 */
#include "support/test_clock.h"

#include <stdexcept>

namespace qb::test {

namespace {

std::int64_t parsedMicros(const QDateTime& instant, const QString& text) {
    if (!instant.isValid()) throw std::invalid_argument("unreadable test time: " + text.toStdString());
    return instant.toMSecsSinceEpoch() * 1000;
}

}  // namespace

TestClock::TestClock(const QString& utcStart) : _previous(clock()) {
    set(utcStart);
    // Installed last: an unreadable start time throws from set while the previous clock is still
    // in place.
    installClock(this);
}

TestClock::~TestClock() { installClock(&_previous); }

QTimeZone TestClock::zone() const { return QTimeZone(2 * 3600); }

void TestClock::set(const QString& utcInstant) {
    _micros = parsedMicros(QDateTime::fromString(utcInstant, Qt::ISODateWithMs), utcInstant);
}

void TestClock::setLocal(const QString& localDateTime) {
    QDateTime local = QDateTime::fromString(localDateTime, Qt::ISODate);
    // Changes the zone and keeps the clock reading, so 09:00 local becomes the instant 07:00 UTC.
    local.setTimeZone(zone());
    _micros = parsedMicros(local, localDateTime);
}

}  // namespace qb::test
