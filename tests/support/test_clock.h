#pragma once

#include "store/clock.h"

#include <QString>
#include <cstdint>

namespace qb::test {

// A clock a test sets and advances; installed for the process while it lives. Local time is South African
// Standard Time (UTC+2, no daylight saving), whatever the machine's zone.
class TestClock final : public Clock {
public:
    // Starts at the given UTC instant (ISO-8601, e.g. "2026-03-02T07:00:00Z").
    explicit TestClock(const QString& utcStart = QStringLiteral("2026-03-02T07:00:00Z"));
    ~TestClock() override;
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    std::int64_t microsSinceEpoch() const override { return _micros; }
    QTimeZone zone() const override;

    void set(const QString& utcInstant);
    // Sets the local date and time, "YYYY-MM-DDTHH:mm[:ss]".
    void setLocal(const QString& localDateTime);
    void advanceSeconds(std::int64_t seconds) { _micros += seconds * 1000 * 1000; }
    void advanceDays(int days) { advanceSeconds(std::int64_t{days} * 24 * 3600); }

private:
    std::int64_t _micros = 0;
    const Clock& _previous;
};

}  // namespace qb::test
