/*
 * Exercises the day-end cash-up from opening to closing the day: the figures shown, the counts
 * filled in beforehand, refusals, the CSV export and the way into the source records. The fixture
 * seeds one day of receipts and a refund, and each test opens the dialog on that same day. Typed
 * values go through the widgets, and the outcome is read from the status sink, the dialog itself
 * and the cashups table. Remittance figures come from an object passed to the dialog, so a test
 * can swap in its own numbers.
 */
#include "billing/screens/cashup_dialog.h"
#include "billing/billing_fixture.h"
#include "billing/document_folder.h"
#include "billing/screens/day_end_records_dialog.h"
#include "billing/screens/no_remittances.h"
#include "billing/screens/recording_application.h"
#include "billing/screens/recording_status_sink.h"
#include "support/screen_test.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace qb::test {
namespace {

// Today's takings: Cash 500.00 and 200.00, Card 300.00, and 50.00 refunded of an earlier cash receipt.
class CashupScreen : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        ScreenDriver::showActive(window, 1280, 720);
        // One unit of 100000 cents, numbered 1, which gives the invoice figure of R1000.00. The
        // three receipts of 1000.00 in total are recorded against it.
        const Id invoice = addInvoice({{1, 100000}}, 0, 1);
        // Each payment gets its own operation key, pay-1 to pay-3, from the counter.
        for (const auto& [method, cents] :
             std::vector<std::pair<QString, std::int64_t>>{{"Cash", 50000}, {"Cash", 20000}, {"Card", 30000}})
            billing().recordPayment(practice, file,
                                    {.amountCents = cents,
                                     .method = method,
                                     .invoice = invoice,
                                     .operationKey = QStringLiteral("pay-%1").arg(++keys)});
        // The clock goes back to 2026-02-20 so that the 90.00 receipt and invoice 2 stay out of
        // today's figures. It has to come forward again before the refund, which must count as
        // today's.
        clock.advanceDays(-10);
        const Id earlier = billing().recordPayment(
            practice, file,
            {.amountCents = 9000, .method = "Cash", .invoice = addInvoice({}, 0, 2), .operationKey = "old"});
        clock.advanceDays(10);
        billing().refundUnallocatedReceipt(earlier, 5000, QStringLiteral("Overpaid"), QStringLiteral("refund-1"));
    }
    // Leaves the pointer null when the dialog refuses to open, so tests check it before using it.
    void open() { dialog = CashupDialog::open(window, *store, remittances, practice, status); }
    QString buttonText(const QString& name) { return screen.find<QPushButton>(name)->text(); }
    std::int64_t cashups() { return rowCount(QStringLiteral("cashups")); }

    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    RecordingStatusSink status;
    NoRemittancesYet remittances;
    QPointer<CashupDialog> dialog;
    int keys = 0;
};

TEST_F(CashupScreen, ShowsTodaysFiguresAndClosesTheDayOnThePrefilledCounts) {
    open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle")), QStringLiteral("Day-end cash-up · 2026-03-02"));
    EXPECT_EQ(buttonText(QStringLiteral("figure:Encounters")), QStringLiteral("2 encounters"));
    // Invoice 2 was added with the clock ten days back and is not in this count.
    EXPECT_EQ(buttonText(QStringLiteral("figure:Invoices")), QStringLiteral("1 invoices · R1000.00"));
    EXPECT_EQ(buttonText(QStringLiteral("figure:Credit notes")), QStringLiteral("Credits · R0.00"));
    EXPECT_EQ(buttonText(QStringLiteral("figure:Unmatched bank deposits")),
              QStringLiteral("0 unmatched bank deposits · R0.00"));
    EXPECT_EQ(buttonText(QStringLiteral("receipts:Cash")), QStringLiteral("Cash · received R700.00 · refunds R50.00"));
    EXPECT_EQ(buttonText(QStringLiteral("refunds:EFT")), QStringLiteral("View EFT refunds"));
    EXPECT_EQ(buttonText(QStringLiteral("group:practitioner:Dr Naidoo")),
              QStringLiteral("Encounters by practitioner: Dr Naidoo (2)"));
    EXPECT_EQ(buttonText(QStringLiteral("group:branch:Unassigned")),
              QStringLiteral("Encounters by branch: Unassigned (2)"));
    EXPECT_TRUE(screen.has(QStringLiteral("group:user:admin")));
    // The prefilled count is receipts less refunds: 500.00 + 200.00 - 50.00 = 650.00 for cash.
    // Card has no refund and stays at 300.00.
    EXPECT_EQ(screen.text(QStringLiteral("counted:Cash")), QStringLiteral("650.00"));
    EXPECT_EQ(screen.text(QStringLiteral("counted:Card")), QStringLiteral("300.00"));
    EXPECT_EQ(screen.text(QStringLiteral("counted:EFT")), QStringLiteral("0.00"));
    EXPECT_EQ(screen.text(QStringLiteral("openingFloat")), QStringLiteral("0.00"));

    // With the prefilled counts left alone there is no variance, so no explanation is asked for.
    // Three rows are stored, as many as the counted fields read above.
    screen.click(QStringLiteral("closeDay"));
    EXPECT_EQ(status.messages.last(), QStringLiteral("Day-end totals saved."));
    ScreenDriver::settle();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(cashups(), 3);

    // Reopened on the closed day, a second close stores nothing and shows the database's refusal.
    open();
    // The refusal comes from a uniqueness constraint in the database. The dialog stays open and
    // the row count stays at three, so no part of the second close is kept.
    screen.click(QStringLiteral("closeDay"));
    EXPECT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(status.messages.last().contains(QStringLiteral("UNIQUE")));
    EXPECT_EQ(cashups(), 3);
}

TEST_F(CashupScreen, RefusesUnexplainedVariancesAndBadCashFiguresKeepingTheDialogAsTyped) {
    open();
    struct Case {
        const char* openingFloat;
        const char* withdrawals;
        const char* card;
        const char* sentence;
    };
    // The amounts sit right at the limits. A card count of 299.99 is one cent short of 300.00.
    // With a float of 100, cash available is 100 + 700 - 50 = 750.00, so withdrawals of 750.01 are
    // one cent too many; the refund has to be taken off for this row to be refused.
    const Case cases[] = {
        {"0.00", "0.00", "299.99", "Explain each cash-up variance."},
        {"-5", "0.00", "300.00", "Enter valid non-negative cash float and withdrawal values."},
        {"abc", "0.00", "300.00", "Enter valid non-negative cash float and withdrawal values."},
        {"100", "750.01", "300.00", "Cash withdrawals cannot exceed the cash float and receipts."},
        {"0.00", "0.00", "three", "Enter each counted amount as a number of rand."},
    };
    // All three fields are typed on every pass, so a bad value from one row cannot cause the
    // refusal expected of the next. The sentence must appear both in the status sink and in the
    // dialog.
    for (const Case& c : cases) {
        screen.type(QStringLiteral("openingFloat"), QString::fromLatin1(c.openingFloat));
        screen.type(QStringLiteral("cashWithdrawals"), QString::fromLatin1(c.withdrawals));
        screen.type(QStringLiteral("counted:Card"), QString::fromLatin1(c.card));
        screen.click(QStringLiteral("closeDay"));
        EXPECT_EQ(status.messages.last(), QString::fromLatin1(c.sentence));
        EXPECT_EQ(screen.refusal(dialog), QString::fromLatin1(c.sentence));
    }
    EXPECT_EQ(screen.text(QStringLiteral("counted:Card")), QStringLiteral("three"));
    ScreenDriver::snapshot(window, QStringLiteral("cashup-refusal"));
    EXPECT_EQ(cashups(), 0);

    // A float left out of the cash count is a variance; explained, and rounded half away from zero, it closes.
    screen.type(QStringLiteral("openingFloat"), QStringLiteral("100.005"));
    screen.type(QStringLiteral("cashWithdrawals"), QStringLiteral("0"));
    // Replaces the unreadable "three" left by the last case and brings card back to its expected
    // amount, leaving cash as the only variance.
    screen.type(QStringLiteral("counted:Card"), QStringLiteral("300"));
    screen.find<QPlainTextEdit>(QStringLiteral("varianceExplanation"))->setPlainText(QStringLiteral("Float banked"));
    screen.click(QStringLiteral("closeDay"));
    EXPECT_EQ(status.messages.last(), QStringLiteral("Day-end totals saved."));
    // The float of 100.005 becomes 10001 cents. Expected cash is 10001 + 70000 - 5000 = 75001, the
    // count is still 65000, and counted less expected is -10001. Rounding down to 10000 would give
    // -10000.
    EXPECT_EQ(count(QStringLiteral("SELECT variance_cents FROM cashups WHERE method='Cash'")), -10001);
}

TEST_F(CashupScreen, ExportsTheCsvAndOpensEachFigureOnItsRecords) {
    DocumentFolder folder;
    RecordingApplication viewer;
    open();
    screen.click(QStringLiteral("exportCsv"));
    EXPECT_EQ(status.messages.last(), QStringLiteral("PHI-free day-end CSV exported locally."));
    // The file name carries the practice id and the day, and the path handed to the viewer must be
    // the one in the Exports folder.
    EXPECT_EQ(viewer.opened, QStringList{folder.path(QStringLiteral("Exports"),
                                                     QStringLiteral("day-end-%1-2026-03-02.csv").arg(practice))});
    EXPECT_TRUE(dialog && dialog->isVisible());
    // From here the recording viewer turns files away, which has to surface as a message of its
    // own instead of the success text.
    viewer.refuses = true;
    screen.click(QStringLiteral("exportCsv"));
    EXPECT_EQ(status.messages.last(), QStringLiteral("No viewer could be started."));

    screen.click(QStringLiteral("refunds:Cash"));
    // The search is limited to the records dialog because the cash-up dialog behind it has a label
    // with the same object name.
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), screen.dialog(QStringLiteral("DayEndRecordsDialog"))),
              QStringLiteral("Refunds · 2026-03-02"));
}

// Unmatched remittances of many years: the bank and terminal figures are too long for half the dialog.
class BusyRemittances final : public RemittanceDayEnd {
public:
    UnmatchedRemittanceSummary dayEndUnmatchedRemittances(Id, const QString&) override {
        // Amounts are in cents: 98765432109876 must show as R987654321098.76, which also needs
        // more than 32 bits.
        return {.unmatchedBankCount = 123456789,
                .unmatchedBankCents = 98765432109876,
                .unmatchedEraCount = 10000,
                .unmatchedEraCents = 449651600};
    }
    std::vector<DayEndRecord> dayEndRemittanceRecords(Id, const QString&, const QString&) override { return {}; }
    UnmatchedTerminalSummary dayEndTerminalBatchSummary(Id, const QString&) override {
        return {.unmatchedTerminalCount = 80000000, .unmatchedTerminalCents = 191862650000};
    }
    std::vector<DayEndRecord> dayEndTerminalBatchRecords(Id, const QString&) override { return {}; }
};

TEST_F(CashupScreen, LongFiguresTakeAWholeRowAndShowInFull) {
    BusyRemittances busy;
    // Opened directly, since open() would pass the fixture's own remittances instead of these
    // large ones.
    dialog = CashupDialog::open(window, *store, busy, practice, status);
    ASSERT_TRUE(dialog);
    // Pending layout work has to finish before positions and widths are compared.
    ScreenDriver::settle();
    auto figure = [&](const char* section) {
        return screen.find<QPushButton>(QStringLiteral("figure:") + QLatin1String(section));
    };
    EXPECT_EQ(figure("Unmatched bank deposits")->text(),
              QStringLiteral("123456789 unmatched bank deposits · R987654321098.76"));
    // Short figures stay two to a row; a long one spans both columns.
    QPushButton* encounters = figure("Encounters");
    QPushButton* invoices = figure("Invoices");
    EXPECT_EQ(encounters->y(), invoices->y());
    EXPECT_GT(invoices->x(), encounters->x());
    // QRect::right() is the last column inside the rectangle, hence the + 1. With encounters at x
    // 10 and invoices at x 320, 300 wide, right() is 619 and the whole row is 619 - 10 + 1 = 610.
    const int whole = invoices->geometry().right() - encounters->x() + 1;
    // A long figure must start at the left column, fill the full row width and keep the height of
    // a short one. Only its y is taken from itself.
    for (const char* section : {"Unmatched bank deposits", "Unmatched terminal batches"})
        EXPECT_EQ(figure(section)->geometry(),
                  QRect(encounters->x(), figure(section)->y(), whole, encounters->height()))
            << section;
    // Every figure has room for its whole text.
    for (const char* section : {"Encounters", "Invoices", "Overdue approvals", "Unmatched bank deposits",
                                "Unmatched ERA items", "Unmatched terminal batches"})
        EXPECT_GE(figure(section)->width(), figure(section)->sizeHint().width()) << section;
    ScreenDriver::snapshot(window, QStringLiteral("cashup-long-figures"));
}

TEST_F(CashupScreen, AFailedReadOpensNothingAndSaysSoInASnackBar) {
    // The switch comes after SetUp has seeded the data under the earlier account. With no dialog
    // to carry the message, it is looked for in the window's snack bar.
    signInAs(QStringLiteral("alice"), testPassphrase());
    open();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(screen.label(QStringLiteral("SnackBar")),
              QStringLiteral("Your local account does not have access to this action."));
}

}  // namespace
}  // namespace qb::test
