/*
 * Checks the three cards of the status page, for claims, unmatched results and backups, and the
 * line that replaces them when access is refused. Rows for two practices go straight into the
 * store, and the backups are dummy files with chosen modification times, so the expected numbers
 * follow from the test alone. The backup scan runs after the page is built or refreshed, which is
 * why shown() turns the event loop before it reads the cards.
 */
#include "shell/operations_status.h"
#include "support/accounts_fixture.h"
#include "support/screen_test.h"
#include "support/test_clock.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace qb::test {
namespace {

class OperationsStatusTest : public StaffTest {
protected:
    void SetUp() override {
        StaffTest::SetUp();
        setUpStaff();
        other = addPracticeRow(*store, QStringLiteral("Other practice"));
    }

    // Claim rows alone, without the invoices and visits behind them: the page reads only practice and state.
    void claim(Id owner, const char* state) {
        store->database.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // The counter gives each claim its own invoice_id, starting at 1.
        store->database.run(QStringLiteral("INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,"
                                           "member_number,dependant_code,service_day,deadline,state,created_at) "
                                           "VALUES(?,1,?,1,'S','P','M','00','2026-06-01','2026-09-01',?,?)"),
                            {owner, ++invoices, QString::fromLatin1(state), utcNow()});
        store->database.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    }
    void result(Id owner, const char* status) {
        store->database.run(QStringLiteral("INSERT INTO unmatched_results(practice,title,received_on,status) "
                                           "VALUES(?,'Lab result','2026-06-09',?)"),
                            {owner, QString::fromLatin1(status)});
    }

    // The content is no database: the page has to judge a backup by its name and time without
    // opening it.
    QString backupFile(const QString& name, std::int64_t secondsAgo) {
        QDir().mkpath(backups());
        QFile file(QDir(backups()).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("not opened");
        // Must come before the time is set; otherwise the buffered text would be written on
        // closing and move the modification time to the present.
        file.flush();
        file.setFileTime(localNow().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
        return file.fileName();
    }
    QString backups() const { return folder.filePath(QStringLiteral("Backups")); }

    // The value and detail lines of each card, in order, once the backup scan has run.
    QStringList shown(OperationsStatus& page) {
        // Gives the queued scan its turn; read at once, the backup card would not yet show its
        // result.
        QTest::qWait(0);
        ScreenDriver::settle();
        QStringList lines;
        for (auto* card : page.findChildren<QWidget*>(QStringLiteral("metric")))
            lines << card->findChild<QLabel*>(QStringLiteral("metricValue"))->text() + QStringLiteral(" | ") +
                         card->findChild<QLabel*>(QStringLiteral("metricDetail"))->text();
        return lines;
    }

    TestClock clock{QStringLiteral("2026-06-10T10:00:00Z")};
    Id other = 0;
    std::int64_t invoices = 0;
};

TEST_F(OperationsStatusTest, CountsOnlyThisPracticesClaimsAndResults) {
    for (const char* state : {"Ready", "Submitted", "Unknown", "Accepted"}) claim(practice, state);
    for (const char* state : {"Ready", "Submitted", "Unknown"}) claim(other, state);
    for (const char* status : {"Unmatched", "Unmatched", "Matched"}) result(practice, status);
    result(other, "Unmatched");
    OperationsStatus page(*store, practice, backups());
    const QStringList lines = shown(page);
    ASSERT_EQ(lines.size(), 3);
    // Ready, Submitted and Unknown count and Accepted does not; the detail picks out the one
    // Unknown. With the other practice's claims the value would be 6.
    EXPECT_EQ(lines[0], QStringLiteral("3 | 1 unknown-delivery claims require status review before retry."));
    EXPECT_EQ(lines[1], QStringLiteral("2 | Results awaiting authorized patient matching."));
    // No backup has been made yet, so the folder itself does not exist.
    EXPECT_EQ(lines[2], QStringLiteral("0 | No verified backup found"));
}

TEST_F(OperationsStatusTest, BackupAgeComesFromTheNewestModificationTime) {
    // The older file comes last by name, so a choice by name would find 60 hours, or 2 days, where
    // the newest is 36 hours, rounded down to 1 day.
    backupFile(QStringLiteral("practice-z.sqlite3"), 60 * 60 * 60);
    backupFile(QStringLiteral("practice-a.sqlite3"), 36 * 60 * 60);
    backupFile(QStringLiteral("notes.txt"), 0);
    // Neither the text file nor the partial copy may count: both are fresh and would turn the
    // result into 0 days.
    backupFile(QStringLiteral("practice-b.sqlite3.partial"), 0);
    OperationsStatus page(*store, practice, backups());
    EXPECT_EQ(shown(page).value(2), QStringLiteral("2 | 1 days ago"));

    const QDateTime now = localNow();
    EXPECT_EQ(OperationsStatus::backupAge(now.addSecs(-300), now), QStringLiteral("0 days ago"));
    // A time in the future, as after the clock was set back, gives 0 days and not a negative age.
    EXPECT_EQ(OperationsStatus::backupAge(now.addSecs(20 * 3600), now), QStringLiteral("0 days ago"));

    backupFile(QStringLiteral("practice-new.sqlite3"), 120);
    ScreenDriver screen([&] { return &page; });
    // The page already exists, so the third file shows up through this refresh.
    screen.click(QStringLiteral("refreshStatus"));
    EXPECT_EQ(shown(page).value(2), QStringLiteral("3 | 0 days ago"));
}

TEST_F(OperationsStatusTest, ARefusedGateShowsOneLineInPlaceOfTheCards) {
    // Signed in before the page is built, so the page meets an account without the needed
    // permission.
    signInAs(QStringLiteral("alice"), testPassphrase());
    OperationsStatus page(*store, practice, backups());
    EXPECT_TRUE(shown(page).isEmpty());
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("statusError"))->text(),
              QStringLiteral("Your local account does not have access to this action."));
}

}  // namespace
}  // namespace qb::test
