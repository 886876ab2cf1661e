/*
 * Checks the clock functions against a TestClock, which stands in for the system time as long as
 * it lives, and the conversion of stored UTC instants to local dates and minutes. Local time is
 * two hours ahead in these cases, so 22:00 UTC starts the next local day. Text that is no instant
 * gives an empty string.
 */
#include "store/clock.h"
#include "support/test_clock.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(Clock, TestClockSetsAndAdvancesEveryReading) {
    test::TestClock clock(QStringLiteral("2026-03-01T21:59:59.500Z"));
    EXPECT_EQ(utcNow(), QStringLiteral("2026-03-01T21:59:59.500Z"));
    EXPECT_EQ(localToday(), QStringLiteral("2026-03-01"));
    clock.advanceSeconds(1);
    // Local time is two hours ahead of UTC, so this second starts the next local day.
    EXPECT_EQ(localToday(), QStringLiteral("2026-03-02"));
    EXPECT_EQ(localNow().time().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("00:00:00"));
    clock.setLocal(QStringLiteral("2026-12-31T09:15"));
    EXPECT_EQ(utcNow(), QStringLiteral("2026-12-31T07:15:00.000Z"));
    clock.advanceDays(1);
    EXPECT_EQ(localToday(), QStringLiteral("2027-01-01"));
}

// Rounded to milliseconds, 21:59:59.9996 would become 22:00:00.000 and move to 2 March, so the
// extra digits must be cut off.
TEST(Clock, LocalDateOfAStoredInstantKeepsSubMillisecondTimesOnTheirDay) {
    test::TestClock clock;
    const struct {
        const char* instant;
        const char* day;
    } cases[] = {
        {"2026-03-01T21:59:59.9996Z", "2026-03-01"},
        {"2026-03-01T22:00:00.000Z", "2026-03-02"},
        {"2026-03-01T10:00:00Z", "2026-03-01"},
        {"not an instant", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localDateOf(QString::fromLatin1(c.instant)), QString::fromLatin1(c.day)) << c.instant;
}

// Seconds are dropped, not rounded: 18:46:42 shows as 20:46. A date without a time is no instant.
TEST(Clock, AStoredInstantReadsAsTheLocalMinute) {
    test::TestClock clock;
    const struct {
        const char* instant;
        const char* shown;
    } cases[] = {
        {"2026-12-31T18:46:42.870975Z", "2026-12-31 20:46"},
        {"2026-12-31T22:30:00.000Z", "2027-01-01 00:30"},
        {"2026-12-31", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localMinuteOf(QString::fromLatin1(c.instant)), QString::fromLatin1(c.shown)) << c.instant;
}

TEST(Clock, RemovingTheTestClockReturnsToTheSystemClock) {
    std::int64_t fixed = 0;
    {
        test::TestClock clock(QStringLiteral("2001-01-01T00:00:00Z"));
        fixed = microsSinceEpoch();
    }
    // The inner scope has destroyed the test clock by now; a reading still fixed in 2001 would be
    // equal, not greater.
    EXPECT_GT(microsSinceEpoch(), fixed);
}

}  // namespace
}  // namespace qb
