/*
 * Pins down the texts shown for money, file numbers, clock times and errors, and the age worked
 * out from a birth date, with cases placed at the edges of each rule.
 */
#include "store/formatters.h"
#include "store/errors.h"

#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace qb {
namespace {

// The amount is in cents. The smallest int64 has no positive counterpart in that type, so its
// digits cannot come from simply negating it.
TEST(Formatters, RandsGroupsThousandsAndPutsTheMinusBeforeR) {
    const std::vector<std::pair<std::int64_t, QString>> cases = {
        {0, "R 0.00"},
        {7, "R 0.07"},
        {100, "R 1.00"},
        {99999, "R 999.99"},
        {123456, "R 1 234.56"},
        {100000000, "R 1 000 000.00"},
        {-250, "-R 2.50"},
        {-123456, "-R 1 234.56"},
        {std::numeric_limits<std::int64_t>::min(), "-R 92 233 720 368 547 758.08"},
    };
    for (const auto& [cents, shown] : cases) EXPECT_EQ(rands(cents), shown) << cents;
}

TEST(Formatters, FileNoPadsToFiveDigitsAndNeverCuts) {
    const std::vector<std::pair<std::int64_t, QString>> cases = {
        {1, "00001"}, {42, "00042"}, {99999, "99999"}, {123456, "123456"}};
    for (const auto& [file, shown] : cases) EXPECT_EQ(fileNo(file), shown) << file;
}

// Minutes since midnight: 545 is 9 * 60 + 5. The end of the day, 1440, stays distinct from 0.
TEST(Formatters, ClockTimeDoesNotWrapTheEndOfTheDay) {
    const std::vector<std::pair<int, QString>> cases = {{0, "00:00"}, {545, "09:05"}, {1020, "17:00"}, {1440, "24:00"}};
    for (const auto& [minutes, shown] : cases) EXPECT_EQ(clockTime(minutes), shown) << minutes;
}

// Someone born on 29 February turns a year older on 1 March in a common year: 22 on 28 February
// 2023, 23 a day later. A time after the birth date is ignored; 15/06/1990 is not in ISO order and
// gives no age.
TEST(Formatters, AgeOnCountsBirthdaysAndGivesNothingForUnreadableOrLaterBirths) {
    struct Case {
        QString birth;
        QDate on;
        std::optional<int> age;
    };
    const std::vector<Case> cases = {
        {"2000-02-29", {2023, 2, 28}, 22},          {"2000-02-29", {2023, 3, 1}, 23},
        {"2000-02-29", {2024, 2, 29}, 24},          {"1990-06-15", {2020, 6, 15}, 30},
        {"1990-06-15", {2020, 6, 14}, 29},          {"1990-06-15T08:30:00", {2020, 6, 15}, 30},
        {"2021-01-02", {2021, 1, 1}, std::nullopt}, {"", {2021, 1, 1}, std::nullopt},
        {"15/06/1990", {2021, 1, 1}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ageOn(c.birth, c.on), c.age) << c.birth.toStdString();
}

TEST(Formatters, ErrorTextShowsTheSentenceOrTheFailuresOwnDescription) {
    EXPECT_EQ(errorText(UserError("Enter a practice name.")), "Enter a practice name.");
    EXPECT_EQ(errorText(DatabaseError("disk I/O error", 10)), "disk I/O error");
    EXPECT_EQ(errorText(std::runtime_error("out of range")), "out of range");
}

}  // namespace
}  // namespace qb
