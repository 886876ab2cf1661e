/*
 * Drives the refund dialog through its named widgets over a real store, then checks the status
 * line, the refusal shown in the dialog and the stored refunds. SetUp leaves one receipt with
 * credit to spare, and each test opens the dialog itself once its receipts are in place.
 */
#include "billing/screens/refund_credit_dialog.h"
#include "billing/billing_fixture.h"
#include "billing/screens/recording_status_sink.h"
#include "support/screen_test.h"

#include <QComboBox>
#include <QPointer>

namespace qb::test {
namespace {

// A receipt of 50,000 on an invoice of 35,000: R150.00 of unapplied credit.
class RefundScreen : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        ScreenDriver::showActive(window, 1280, 720);
        const Id invoice = addInvoice({{1, 35000}}, 0, 1);
        receipt = billing().recordPayment(
            practice, file, {.amountCents = 50000, .method = "Cash", .invoice = invoice, .operationKey = "7-1"});
    }
    void open() { dialog = RefundCreditDialog::open(window, *store, practice, file, status); }
    void record(const QString& amount, const QString& reason) {
        screen.type(QStringLiteral("amount"), amount);
        screen.type(QStringLiteral("reason"), reason);
        screen.click(QStringLiteral("recordRefund"));
    }

    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    RecordingStatusSink status;
    // Turns null when the dialog is destroyed, and is also null when open() yields no dialog; the
    // tests read both cases through it.
    QPointer<RefundCreditDialog> dialog;
    Id receipt = 0;
};

TEST_F(RefundScreen, OffersTheReceiptsCreditAndRefundsItOnce) {
    open();
    ASSERT_TRUE(dialog);
    auto* choice = screen.find<QComboBox>(QStringLiteral("receipt"));
    EXPECT_EQ(choice->currentText(), QStringLiteral("Receipt #%1 · Patient · R150.00 available").arg(receipt));
    // One cent above the R150.00 available: 15001 against 15000. The refusal must leave the dialog
    // open, because the next attempt types into the same one.
    record(QStringLiteral("150.01"), QStringLiteral("Overpaid"));
    EXPECT_EQ(status.messages.last(), "Refund must be within unapplied receipt credit and include a reason.");
    EXPECT_EQ(screen.refusal(dialog), "Refund must be within unapplied receipt credit and include a reason.");
    ScreenDriver::snapshot(window, QStringLiteral("refund-refusal"));
    EXPECT_TRUE(dialog && dialog->isVisible());
    record(QStringLiteral("150"), QStringLiteral("Overpaid"));
    EXPECT_EQ(status.messages.last(), "Refund recorded locally.");
    // The pointer is null only after the dialog has really been destroyed, so events are settled
    // before it is checked.
    ScreenDriver::settle();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(count(QStringLiteral("SELECT amount_cents FROM refunds WHERE receipt_id=?"), {receipt}), 15000);

    // The credit is now 50000 - 35000 - 15000 = 0, so opening gives a message instead of a dialog.
    open();
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(screen.has(QStringLiteral("RefundCreditDialog")));
    EXPECT_EQ(status.messages.last(), "No unapplied receipt credit is available to refund.");
}

TEST_F(RefundScreen, TheNewestReceiptIsChosenAndATypedAmountRoundsToCents) {
    // This invoice has no lines, so the whole 2000 cents stays unapplied and is offered as R20.00.
    const Id newer = billing().recordPayment(practice, file,
                                             {.amountCents = 2000,
                                              .method = "Card",
                                              .invoice = addInvoice({}, 0, 2),
                                              .operationKey = "7-2",
                                              .payerName = "Sipho Dube"});
    open();
    auto* choice = screen.find<QComboBox>(QStringLiteral("receipt"));
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->currentText(), QStringLiteral("Receipt #%1 · Sipho Dube · R20.00 available").arg(newer));
    record(QStringLiteral("twelve"), QStringLiteral("Overpaid"));
    EXPECT_EQ(status.messages.last(), "Enter the refund amount in ZAR.");
    // R12.345 is 1234.5 cents and is stored as 1235; cutting off the fraction would give 1234.
    record(QStringLiteral("12.345"), QStringLiteral("Overpaid"));
    EXPECT_EQ(count(QStringLiteral("SELECT amount_cents FROM refunds WHERE receipt_id=?"), {newer}), 1235);
    // The key ends in the current microseconds, so this equality needs a clock that stands still
    // between the refund and the check.
    EXPECT_EQ(store->database.scalar(QStringLiteral("SELECT operation_key FROM refunds")).text(),
              QStringLiteral("refund-%1").arg(microsSinceEpoch()));
}

}  // namespace
}  // namespace qb::test
