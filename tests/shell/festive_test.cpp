/*
 * Checks the festive extras: the season's dates, the greeting for a day, the typed phrase and the
 * snow overlay. The date and opacity functions are tested as plain calls with fixed inputs, while
 * the overlay runs in a shown window whose animation is moved to its end by hand.
 */
#include "shell/festive.h"
#include "support/screen_test.h"
#include "support/test_clock.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace qb::test {
namespace {

// Noon keeps the time well away from midnight, so only the calendar day decides the result.
QDateTime on(const char* day) {
    return QDateTime(QDate::fromString(QString::fromLatin1(day), Qt::ISODate), QTime(12, 0));
}

// Each end is tested from both sides. The first and the last day belong to the season, which runs
// across the new year.
TEST(Festive, TheSeasonRunsFromDecemberToTheSixthOfJanuary) {
    const struct {
        const char* day;
        bool season;
    } cases[] = {{"2026-11-30", false}, {"2026-12-01", true}, {"2027-01-06", true}, {"2027-01-07", false}};
    for (const auto& c : cases) EXPECT_EQ(isFestiveSeason(on(c.day)), c.season) << c.day;
}

TEST(Festive, GreetingsFollowTheDay) {
    EXPECT_EQ(festiveGreeting(on("2026-12-25")),
              "Merry Christmas! May your spines be aligned and your claims paid on first submission.");
    EXPECT_EQ(festiveGreeting(on("2026-12-24")),
              "Ho ho ho! Santa has a lot of chimneys tonight. Book him in for an adjustment on the 26th.");
    // 20 January is past the season but still gets the New Year text; the July day below gets the
    // general greeting.
    EXPECT_EQ(festiveGreeting(on("2027-01-20")),
              "Happy New Year from the Quillbrook elves. Fresh year, fresh day-end.");
    EXPECT_EQ(festiveGreeting(on("2026-07-14")), "Ho ho ho! Season's greetings from the Quillbrook elves.");
}

TEST(Festive, ThePhraseFiresOnceWhenTypedInOneGoInAnyCase) {
    // Feeds one character at a time, as key presses would, and counts how often add() returns
    // true.
    const auto fires = [](SecretPhrase& phrase, const QString& typed) {
        int fired = 0;
        for (const QChar c : typed) fired += phrase.add(QString(c));
        return fired;
    };
    SecretPhrase phrase;
    EXPECT_EQ(fires(phrase, QStringLiteral("TINSEL")), 1);
    // The same phrase object is used throughout, so this broken attempt also shows that leftover
    // characters don't spoil the full word typed next.
    EXPECT_EQ(fires(phrase, QStringLiteral("tinsxel")), 0);
    EXPECT_EQ(fires(phrase, QStringLiteral("tinsel")), 1);
    // After a match the buffer starts afresh: "insel" alone completes nothing.
    EXPECT_EQ(fires(phrase, QStringLiteral("insel")), 0);
    EXPECT_FALSE(phrase.add(QString()));
    EXPECT_FALSE(phrase.add(QStringLiteral("ab")));
}

TEST(Festive, TheOverlayFadesInAndOut) {
    EXPECT_DOUBLE_EQ(Snowfall::opacityAt(0.0), 0.0);
    EXPECT_DOUBLE_EQ(Snowfall::opacityAt(0.04), 0.5);
    EXPECT_DOUBLE_EQ(Snowfall::opacityAt(0.5), 1.0);
    // The middle of the fade-out is compared with a tolerance, because 0.925 has no exact binary
    // form. A straight fall that is at 0.5 here and at 0 at the end would begin at 0.85.
    EXPECT_NEAR(Snowfall::opacityAt(0.925), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(Snowfall::opacityAt(1.0), 0.0);
}

TEST(Festive, OneSnowfallAtATimeLetsClicksThroughAndGoesWhenItEnds) {
    TestClock clock(QStringLiteral("2026-07-14T10:00:00Z"));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Below"));
    layout->addWidget(button);
    ScreenDriver::showActive(window, 600, 400);
    int clicked = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });

    // Asking through a child and then through its window must give one overlay, not two.
    letItSnow(*button);
    letItSnow(window);
    ScreenDriver::settle();
    ASSERT_EQ(window.findChildren<Snowfall*>().size(), 1);

    const QPoint centre = button->mapTo(&window, button->rect().center());
    // childAt passes over widgets that are transparent to the mouse, so finding the button shows
    // that the overlay above it doesn't take the click.
    EXPECT_EQ(window.childAt(centre), button);
    QTest::mouseClick(window.childAt(centre), Qt::LeftButton);
    EXPECT_EQ(clicked, 1);

    auto* snowClock = window.findChild<QVariantAnimation*>(QStringLiteral("SnowClock"));
    ASSERT_NE(snowClock, nullptr);
    // Jumping to the full duration finishes the animation at once, so the test needn't wait for it
    // to play.
    snowClock->setCurrentTime(snowClock->duration());
    ScreenDriver::settle();
    EXPECT_TRUE(window.findChildren<Snowfall*>().isEmpty());
    // The limit of one holds only while an overlay exists; after it has gone, a new one may start.
    letItSnow(window);
    EXPECT_EQ(window.findChildren<Snowfall*>().size(), 1);
}

}  // namespace
}  // namespace qb::test
