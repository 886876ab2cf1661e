/*
 * Tests the debtors ageing as at a chosen day: bucket totals, rows, reading in steps, changing the
 * day, row actions, the CSV and the evidence behind a balance. Invoices are written with fixed
 * issue and due dates, so each one's bucket follows from the selected day. The dialog may still be
 * computing after it opens, and its signal tells when the figures are shown. Files go to a
 * recording viewer and messages to a recording sink. Row tools are callbacks that hand control
 * back through a function they are given.
 */
#include "billing/screens/debtor_ageing_dialog.h"
#include "billing/ageing_run.h"
#include "billing/billing_fixture.h"
#include "billing/document_folder.h"
#include "ui/entry_list.h"
#include "billing/screens/recording_application.h"
#include "billing/screens/recording_status_sink.h"
#include "support/screen_test.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace qb::test {
namespace {

class AgeingScreen : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        ScreenDriver::showActive(window, 1100, 800);
    }
    // An issued invoice of the amount, issued on 2026-02-01 and due on the day given.
    Id owing(std::int64_t number, const QString& dueOn, std::int64_t cents = 10000) {
        const Id invoice = addInvoice({{1, cents}});
        // The invoice is added as a draft and then issued by direct update, which lets a test
        // choose the due day that decides the bucket.
        store->database.run(QStringLiteral("UPDATE invoices SET state='Issued', number=?, prefix_snapshot='INV', "
                                           "issued_at='2026-02-01T07:00:00.000Z', issued_on='2026-02-01', due_on=? "
                                           "WHERE id=?"),
                            {number, dueOn, invoice});
        return invoice;
    }
    // The tools are handed over here, so a test that replaces one must do so before calling this.
    void open() { dialog = DebtorAgeingDialog::open(window, *store, practice, status, tools); }
    EntryList* list() { return screen.find<EntryList>(QStringLiteral("ageingRows")); }
    QStringList chips() {
        QStringList shown;
        for (QLabel* chip : dialog->findChildren<QLabel*>(QStringLiteral("ageingTotal"))) shown << chip->text();
        return shown;
    }
    // Actions count from 0 in the order of the tooltips: dispute, arrangement, reminder,
    // write-off. An item view receives its mouse events on the viewport, whose coordinates are
    // used for the click.
    void clickAction(int row, int action) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->actionRect(row, action).center());
    }

    DocumentFolder documents;
    RecordingApplication viewer;
    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    RecordingStatusSink status;
    DebtorRowTools tools;
    QPointer<DebtorAgeingDialog> dialog;
};

TEST_F(AgeingScreen, ShowsTheRowsAndTheirTotalsAsAtToday) {
    owing(7, QStringLiteral("2026-02-20"));
    const Id disputed = owing(8, QStringLiteral("2026-03-02"), 20000);
    addDispute(disputed, 500, QStringLiteral("2026-03-01T10:00:00"));
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Debtors ageing · 2026-03-02"));
    // Due 2026-02-20 is 10 days before 2026-03-02, so 100.00 falls in 1–30 days. An invoice due on
    // the day itself is still current. The disputed 5.00 moves from the patient to review: 300.00
    // - 5.00 = 295.00.
    EXPECT_EQ(chips(), (QStringList{"Current: R200.00", "1–30 days: R100.00", "31–60 days: R0.00", "61–90 days: R0.00",
                                    "91–120 days: R0.00", "121+ days: R0.00", "Scheme: R0.00", "Patient: R295.00",
                                    "Under review: R5.00"}));
    ASSERT_EQ(list()->count(), 2);
    EXPECT_EQ(list()->entry(0).title, QStringLiteral("Thandi Mokoena · INV7 · 1–30 days"));
    EXPECT_EQ(list()->entry(0).detail,
              QStringLiteral("Issued 2026-02-01 · Due 2026-02-20 · 10 days overdue · Scheme R0.00 · Patient R100.00 "
                             "· Review R0.00 · file #%1")
                  .arg(file));
    EXPECT_EQ(list()->entry(1).trailing, QStringLiteral("R200.00"));
    // This order is what the action numbers passed to clickAction rely on.
    QStringList tips;
    for (const EntryAction& action : list()->actions()) tips << action.tooltip;
    EXPECT_EQ(tips, (QStringList{"Manage dispute and follow-up", "Manage payment arrangement",
                                 "Prepare reminder for confirmed patient balance", "Request or approve write-off"}));
}

TEST_F(AgeingScreen, ALargePracticeIsReadInStepsWhileTheProgressShows) {
    owing(7, QStringLiteral("2026-02-20"));
    // A draft far along the invoice ids, so the ageing spans more than one step.
    store->database.run(QStringLiteral("INSERT INTO invoices(id,practice,file,encounter_id,number,issued_at) "
                                       "VALUES(?,?,?,?,-1,'')"),
                        {3 * AgeingRun::kIdsPerStep, practice, file, addEncounter()});
    owing(8, QStringLiteral("2026-03-02"));
    open();
    // Looked at without running the event loop, which would carry the steps on.
    ASSERT_TRUE(dialog->computing());
    EXPECT_TRUE(dialog->findChild<QProgressBar*>(QStringLiteral("ageingProgress"))->isVisible());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("exportCsv"))->isEnabled());
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("ageingTotals"))->isVisible());
    // The spy must be connected before events run again, or the signal could be missed. wait()
    // runs the event loop, which carries out the remaining steps, and gives false on a timeout.
    QSignalSpy shown(dialog.data(), &DebtorAgeingDialog::ageingShown);
    ASSERT_TRUE(shown.wait());
    EXPECT_FALSE(dialog->computing());
    // The draft is read past but not listed, leaving the two issued invoices.
    EXPECT_EQ(list()->count(), 2);
    EXPECT_TRUE(screen.find<QPushButton>(QStringLiteral("exportCsv"))->isEnabled());
    EXPECT_EQ(chips().first(), QStringLiteral("Current: R100.00"));

    // Closed while it reads, the dialog goes without waiting for the rest.
    screen.click(QStringLiteral("changeAsAt"));
    // Any other day starts a new computation, and the long range of ids keeps it unfinished when
    // the dialog is closed.
    screen.find<QCalendarWidget>(QStringLiteral("calendar"), screen.dialog(QStringLiteral("datePicker")))
        ->setSelectedDate(QDate(2026, 3, 1));
    screen.click(QStringLiteral("pick"), screen.dialog(QStringLiteral("datePicker")));
    ASSERT_TRUE(dialog->computing());
    screen.click(QStringLiteral("close"), dialog);
    ScreenDriver::settle();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(AgeingScreen, WithNothingOpenTheNoteAndNineEmptyChips) {
    open();
    EXPECT_EQ(screen.label(QStringLiteral("noOpenBalances")), QStringLiteral("No open invoice balances."));
    const QStringList shown = chips();
    // Stops here on a wrong count, since the loop below would pass on an empty list.
    ASSERT_EQ(shown.size(), 9);
    for (const QString& chip : shown) EXPECT_TRUE(chip.endsWith(QStringLiteral(": R0.00"))) << chip.toStdString();
}

TEST_F(AgeingScreen, AnotherAsAtDayRecomputesAndCancellingKeepsTheDay) {
    owing(7, QStringLiteral("2026-02-20"));
    open();
    screen.click(QStringLiteral("changeAsAt"));
    QDialog* picker = screen.dialog(QStringLiteral("datePicker"));
    auto* calendar = screen.find<QCalendarWidget>(QStringLiteral("calendar"), picker);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 2));
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    // The day before the invoice was issued, so it does not yet exist in the ageing and the list
    // is empty.
    calendar->setSelectedDate(QDate(2026, 1, 31));
    screen.click(QStringLiteral("pick"), picker);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Debtors ageing · 2026-01-31"));
    EXPECT_EQ(screen.label(QStringLiteral("noOpenBalances")), QStringLiteral("No open invoice balances."));
    screen.click(QStringLiteral("changeAsAt"));
    screen.click(QStringLiteral("cancel"), screen.dialog(QStringLiteral("datePicker")));
    EXPECT_EQ(dialog->asAt(), QDate(2026, 1, 31));
}

TEST_F(AgeingScreen, TheReminderOpensAndTheRowsAreReadAgain) {
    owing(7, QStringLiteral("2026-02-20"));
    open();
    clickAction(0, 2);
    ASSERT_EQ(viewer.opened.size(), 1);
    EXPECT_TRUE(viewer.opened[0].endsWith(QStringLiteral("-2026-03-02.pdf")));
    EXPECT_EQ(status.messages, QStringList{QStringLiteral("PDF saved locally and opened for printing.")});
    // Only one reminder per invoice and day is prepared, so the same action now gives a refusal.
    clickAction(0, 2);
    EXPECT_EQ(status.messages.last(),
              QStringLiteral("A collection reminder was already prepared for this invoice today."));
}

TEST_F(AgeingScreen, TheDebtorToolsGetTheRowAndTheDialogRecomputesOnceTheyClose) {
    const Id invoice = owing(7, QStringLiteral("2026-02-20"));
    std::function<void()> finish;
    Id given = 0;
    // Stands in for the write-off tool and keeps the callback without calling it, as if its dialog
    // were still open.
    tools.writeOff = [&](QWidget&, const AgeingRow& row, std::function<void()> done) {
        given = row.invoiceId;
        finish = std::move(done);
    };
    open();
    clickAction(0, 3);
    EXPECT_EQ(given, invoice);
    // The payment settles the invoice in full, yet the row stays until the tool reports that it is
    // done. Only then are the balances read again.
    addPayment(invoice, 10000, QStringLiteral("2026-03-02"));
    EXPECT_EQ(list()->count(), 1);
    finish();
    EXPECT_EQ(screen.label(QStringLiteral("noOpenBalances")), QStringLiteral("No open invoice balances."));
}

TEST_F(AgeingScreen, TheCsvIsSavedOpenedAndReported) {
    open();
    // The export works with no open balances as well.
    screen.click(QStringLiteral("exportCsv"));
    ASSERT_EQ(viewer.opened.size(), 1);
    EXPECT_EQ(viewer.opened[0], documents.path(QStringLiteral("Exports"),
                                               QStringLiteral("debtors-ageing-%1-2026-03-02.csv").arg(practice)));
    EXPECT_EQ(status.messages, QStringList{QStringLiteral("As-at ageing CSV saved locally.")});
    viewer.refuses = true;
    screen.click(QStringLiteral("exportCsv"));
    EXPECT_EQ(status.messages.last(), QStringLiteral("No viewer could be started."));
}

TEST_F(AgeingScreen, ATapOnARowOpensItsEvidence) {
    const Id invoice = owing(7, QStringLiteral("2026-02-20"));
    // An approved write-off of 100 cents lowers the open balance from R100.00 to R99.00.
    addWriteOff(invoice, 100, QStringLiteral("Approved"), QStringLiteral("2026-03-02"));
    open();
    // Aims at the middle of the row itself and not at an action, which is what opens the evidence.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualRect(list()->model()->index(0, 0)).center());
    QDialog* evidence = screen.dialog(QStringLiteral("AgeingEvidenceDialog"));
    EXPECT_EQ(evidence->windowTitle(), QStringLiteral("Invoice INV7 · as at 2026-03-02"));
    EXPECT_EQ(screen.label(QStringLiteral("openBalance"), evidence), QStringLiteral("R99.00"));
    QStringList headings, empties, entries;
    for (QLabel* label : evidence->findChildren<QLabel*>(QStringLiteral("evidenceHeading"))) headings << label->text();
    for (QLabel* label : evidence->findChildren<QLabel*>(QStringLiteral("evidenceEmpty"))) empties << label->text();
    for (QWidget* entry : evidence->findChildren<QWidget*>(QStringLiteral("evidenceEntry")))
        entries << entry->findChild<QLabel*>(QStringLiteral("entryTitle"))->text() + " / " +
                       entry->findChild<QLabel*>(QStringLiteral("entryDetail"))->text();
    EXPECT_EQ(headings, (QStringList{"Invoice charges", "Receipts allocated by selected date", "Credits",
                                     "Scheme responsibility by line", "Claim adjustments", "Disputes and review",
                                     "Write-off decisions"}));
    // Of the seven headings, charges and write-off decisions have entries. The other five each
    // show their own empty text.
    EXPECT_EQ(empties, (QStringList{"No allocated receipts", "No issued credits", "No scheme claim lines",
                                    "No adjustments", "No disputes recorded by this date"}));
    EXPECT_EQ(entries, (QStringList{"Consultation / 1 × R100.00 · line total R100.00",
                                    "Approved · R1.00 · requested 2026-03-02 / Small balance · Letter\n"
                                    "Decision: Approved by owner on 2026-03-02"}));
}

}  // namespace
}  // namespace qb::test
