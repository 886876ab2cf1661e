/*
 * Drives the waiting room dialog as a user would, by clicking named widgets opened from the diary
 * screen and reading back their labels. Each test queues patients through the store first, then
 * shows the diary and opens the room. The staff view is followed from call to checkout, and the
 * public display is checked for what it leaves out. Queue rows are found by their database id, so
 * the tests tie what is on screen to what was stored.
 */
#include "clinical/queue_store.h"
#include "clinical/screens/diary_screen_fixture.h"
#include "store/permissions.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QPushButton>

namespace qb::test {
namespace {

class WaitingRoomTest : public DiaryScreenTest {
protected:
    QDialog* openWaitingRoom() {
        screen.click(QStringLiteral("waitingRoom"));
        return screen.dialog(QStringLiteral("waitingRoomDialog"));
    }
    // Finds the row anew on each call, so the tests hold no row pointer across a click that may
    // change the room.
    QWidget* entry(QDialog* room, Id id) { return screen.find<QWidget>(QStringLiteral("entry-%1").arg(id), room); }
    // Here count hands back the selected id itself, not a number of rows.
    Id entryOf(Id appointment) {
        return count(QStringLiteral("SELECT id FROM queue_entries WHERE appointment_id=?"), {appointment});
    }
    bool hasButton(QWidget* shown, const char* name) {
        return shown->findChild<QPushButton*>(QLatin1String(name)) != nullptr;
    }
};

TEST_F(WaitingRoomTest, TheStaffViewCallsRoutesAndChecksOut) {
    const Id appointment = arrived(ann, 600);
    const Id booked = entryOf(appointment);
    clock.advanceSeconds(5 * 60);
    const Id walkIn = clinical().arriveWalkIn(practice, ben, QStringLiteral("Dr A Moyo"));
    // The booked patient has now waited 5 min + 7 min 30 s = 12.5 minutes. The row below must say
    // 12, so a part minute is dropped, not rounded up.
    clock.advanceSeconds(7 * 60 + 30);
    showDiary();
    QDialog* room = openWaitingRoom();
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), room), "Waiting room");
    EXPECT_EQ(screen.label(QStringLiteral("entryTitle"), entry(room, booked)),
              QStringLiteral("Ann Smith  ·  #%1").arg(ann));
    EXPECT_EQ(screen.label(QStringLiteral("entryDetail"), entry(room, booked)),
              "Dr A Moyo  ·  Waiting  ·  waiting 12 min");
    EXPECT_TRUE(hasButton(entry(room, booked), "route"));
    EXPECT_FALSE(hasButton(entry(room, booked), "openVisit"));
    EXPECT_TRUE(hasButton(entry(room, walkIn), "openVisit"));

    // The booked patient arrived five minutes before the walk-in, so calling the next one must
    // pick that row.
    screen.click(QStringLiteral("callNext"), room);
    EXPECT_EQ(screen.label(QStringLiteral("entryDetail"), entry(room, booked)),
              "Dr A Moyo  ·  Called  ·  waiting 12 min");
    screen.click(QStringLiteral("route"), entry(room, booked));
    EXPECT_FALSE(hasButton(entry(room, booked), "route"));
    snapshot(QStringLiteral("waiting-room"));
    screen.click(QStringLiteral("checkOut"), entry(room, booked));
    EXPECT_FALSE(screen.has(QStringLiteral("entry-%1").arg(booked)));
    // Read through the diary store while the room is still open: checking out completes the
    // appointment itself, not just the queue row.
    EXPECT_EQ(diary().diary(practice, kMonday).at(0).text("status"), "Completed");

    screen.click(QStringLiteral("openVisit"), entry(room, walkIn));
    ASSERT_EQ(visitsOpened.size(), 1U);
    EXPECT_FALSE(hasButton(entry(room, walkIn), "openVisit"));
    screen.click(QStringLiteral("checkOut"), entry(room, walkIn));
    EXPECT_EQ(screen.label(QStringLiteral("EmptyNote"), room), "No patients waiting.");
    screen.click(QStringLiteral("close"), room);
    // The diary read its day again when the waiting room closed.
    EXPECT_EQ(lineText(appointment, QStringLiteral("status")), "Completed");
}

TEST_F(WaitingRoomTest, ThePublicDisplayShowsOnlyWhoWaitsForWhom) {
    const Id waiting = entryOf(arrived(ann, 600));
    const Id inConsultation = entryOf(arrived(ben, 660));
    // Routed before the screen opens, so the room is first drawn with one patient waiting and one
    // already in consultation.
    QueueStore(*store).routeToConsultation(practice, inConsultation);
    signInAs(role::reception);
    showDiary();
    QDialog* room = openWaitingRoom();
    EXPECT_FALSE(hasButton(entry(room, waiting), "openVisit"));
    // The same dialog changes view in place, and the button then names the view it leads back to.
    screen.click(QStringLiteral("switchView"), room);
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), room), "Waiting room display");
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("switchView"), room)->text(), "Staff view");
    EXPECT_EQ(screen.label(QStringLiteral("entryTitle"), entry(room, waiting)),
              QStringLiteral("#%1  Ann Smith").arg(ann));
    EXPECT_EQ(screen.label(QStringLiteral("entryDetail"), entry(room, waiting)), "Dr A Moyo  ·  Waiting");
    // The display's row carries no buttons at all, so nobody can act on a patient from it.
    EXPECT_TRUE(entry(room, waiting)->findChildren<QPushButton*>().isEmpty());
    EXPECT_FALSE(screen.has(QStringLiteral("entry-%1").arg(inConsultation)));
    snapshot(QStringLiteral("waiting-room-display"));
}

}  // namespace
}  // namespace qb::test
