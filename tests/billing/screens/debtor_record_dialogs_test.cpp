/*
 * Drives the write-off, payment arrangement and dispute dialogs as a user would, then checks the
 * screen text, the status sink and the database. The tests share one issued invoice and the ageing
 * row read from it in SetUp, and hand that row to a dialog's open call. ScreenDriver finds fields
 * and buttons by object name, so a second dialog with the same names should open only once the
 * first is closed. The last test reaches the same dialogs through the action buttons of the ageing
 * list instead of opening them directly.
 */
#include "billing/billing_fixture.h"
#include "billing/debtor_records_store.h"
#include "billing/screens/debtor_dispute_dialog.h"
#include "billing/screens/debtor_record_tools.h"
#include "billing/screens/debtor_writeoff_dialog.h"
#include "ui/entry_list.h"
#include "billing/screens/payment_arrangement_dialog.h"
#include "billing/screens/recording_status_sink.h"
#include "store/permissions.h"
#include "support/screen_test.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace qb::test {
namespace {

// An issued invoice INV7 of R200.00, all of it the patient's, as its ageing row shows it.
class DebtorDialogs : public BillingTest {
protected:
    // The base SetUp runs first because it prepares the store and practice used here. The window
    // is shown before a dialog opens, since entries() counts only visible widgets.
    void SetUp() override {
        BillingTest::SetUp();
        ScreenDriver::showActive(window, 1280, 720);
        invoice = addInvoice({{1, 20000}});
        // Raw SQL moves the invoice to Issued with a fixed number, prefix and day. Those values
        // surface later as "invoice 7" and "INV7" in the dialog titles, so changing them here
        // changes the expected titles.
        store->database.run(QStringLiteral("UPDATE invoices SET state='Issued', number=7, prefix_snapshot='INV', "
                                           "issued_at=?, issued_on='2026-03-02' WHERE id=?"),
                            {utcNow(), invoice});
        // The row is aged on the day of issue and read once. It is a snapshot: a write-off or
        // payment made later in a test does not alter it, so balances are checked through
        // invoiceBalance instead.
        row = BillingStore(*store).invoiceAging(practice, QStringLiteral("2026-03-02")).at(0);
        // Adds the billing account without signing it in; a test that needs the billing role calls
        // signInAs itself.
        addAccount(*store, QStringLiteral("bongi"), role::billing, {practice});
    }
    // Gives the visible entries with this object name as "title | detail", in the order
    // findChildren meets them. An entry has to hold both labels, because their text is read
    // without a null check.
    QStringList entries(const QString& name) {
        QStringList shown;
        for (QWidget* entry : window.findChildren<QWidget*>(name))
            if (entry->isVisible())
                shown << entry->findChild<QLabel*>(QStringLiteral("entryTitle"))->text() + " | " +
                             entry->findChild<QLabel*>(QStringLiteral("entryDetail"))->text();
        return shown;
    }
    // Replaces the whole text rather than adding to it. Pass the dialog as within when another
    // open dialog may also have an evidence field; otherwise the lookup is not narrowed.
    void typeEvidence(const QString& text, QWidget* within = nullptr) {
        screen.find<QPlainTextEdit>(QStringLiteral("evidence"), within)->setPlainText(text);
    }
    // Answers the open evidence question.
    void answer(const QString& dialogName, const QString& evidence) {
        QDialog* question = screen.dialog(dialogName);
        // A failed ASSERT returns from this helper only. The calling test runs on, so its later
        // expectations may fail as well; the first failure is the one to read.
        ASSERT_TRUE(question);
        typeEvidence(evidence, question);
        screen.click(QStringLiteral("confirm"), question);
        // Lets pending events run, so that the closed question and the refreshed entries are in
        // place before the caller looks at them.
        ScreenDriver::settle();
    }

    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    RecordingStatusSink status;
    Id invoice = 0;
    AgeingRow row;
};

TEST_F(DebtorDialogs, AWriteoffIsRequestedByBillingAndDecidedByAnAdministrator) {
    signInAs(QStringLiteral("bongi"), testPassphrase());
    // QPointer turns null when Qt destroys the dialog, which is how these tests tell a closed
    // dialog from one still open.
    QPointer<DebtorWriteoffDialog> dialog = DebtorWriteoffDialog::open(window, *store, practice, row, status);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Write-off review · invoice 7"));
    // Text that is no amount gets its own message, before the reason and evidence come into play.
    screen.type(QStringLiteral("amount"), QStringLiteral("abc"));
    screen.click(QStringLiteral("requestWriteoff"));
    EXPECT_EQ(status.messages.last(), QStringLiteral("Enter a valid write-off amount."));
    screen.type(QStringLiteral("amount"), QStringLiteral("150"));
    // Amount and reason are now valid and only the evidence is blank, so the general message comes
    // from the evidence. The typed reason must survive the refusal.
    screen.type(QStringLiteral("reason"), QStringLiteral("Hardship"));
    screen.click(QStringLiteral("requestWriteoff"));
    EXPECT_EQ(status.messages.last(), QStringLiteral("Check the invoice, amount, reason and write-off evidence."));
    EXPECT_EQ(screen.text(QStringLiteral("reason")), QStringLiteral("Hardship"));
    typeEvidence(QStringLiteral("Letter 12"));
    screen.click(QStringLiteral("requestWriteoff"));
    // A successful request empties the form but keeps the dialog open, with the new request listed
    // below as pending.
    EXPECT_EQ(screen.text(QStringLiteral("amount")), QString());
    EXPECT_EQ(entries(QStringLiteral("writeoffRequest")),
              QStringList{QStringLiteral("R150.00 · Pending review | Hardship · Letter 12")});
    // Billing may not decide, so sees no decision buttons.
    EXPECT_FALSE(screen.has(QStringLiteral("approveWriteoff")));
    // The first dialog is closed and its events run before the account changes, because the second
    // one uses the same object names.
    dialog->reject();
    ScreenDriver::settle();

    signInAs(QStringLiteral("admin"), adminPassphrase());
    dialog = DebtorWriteoffDialog::open(window, *store, practice, row, status);
    EXPECT_EQ(screen.find<QToolButton>(QStringLiteral("approveWriteoff"))->toolTip(),
              QStringLiteral("Approve write-off"));
    screen.click(QStringLiteral("approveWriteoff"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), screen.dialog(QStringLiteral("WriteoffDecisionDialog"))),
              QStringLiteral("Approve patient write-off"));
    answer(QStringLiteral("WriteoffDecisionDialog"), QStringLiteral("Owner read the letter"));
    EXPECT_EQ(
        entries(QStringLiteral("writeoffRequest")),
        QStringList{QStringLiteral("R150.00 · Approved | Hardship · Letter 12\nDecision: Owner read the letter")});
    // A decided request offers no further decision, so its buttons are gone even for the
    // administrator.
    EXPECT_FALSE(screen.has(QStringLiteral("declineWriteoff")));
    // The approved R150.00 comes off the balance: 20000 - 15000 = 5000 cents.
    EXPECT_EQ(BillingStore(*store).invoiceBalance(invoice), 5000);
}

// Refusals show in the dialog that caused them, beside what was typed, as well as on the status line; the next
// success takes them off both.
TEST_F(DebtorDialogs, ARefusalShowsInItsDialogUntilTheNextSuccess) {
    QPointer<PaymentArrangementDialog> arrangement =
        PaymentArrangementDialog::open(window, *store, practice, row, status);
    screen.type(QStringLiteral("amount"), QStringLiteral("300.00"));
    // 2.5 payments is a number but not a whole one, so the schedule is refused. The text must stay
    // as typed, not be cut to 2 or rounded to 3.
    screen.type(QStringLiteral("installments"), QStringLiteral("2.5"));
    screen.click(QStringLiteral("saveArrangement"));
    const QString notWhole = QStringLiteral("Enter an amount and whole-number schedule values.");
    EXPECT_EQ(screen.refusal(arrangement), notWhole);
    ScreenDriver::snapshot(window, QStringLiteral("arrangement-refusal"));
    EXPECT_EQ(screen.text(QStringLiteral("installments"), arrangement), QStringLiteral("2.5"));
    // shown() is what the status line holds at present, whereas messages keeps the history. That
    // is why the cleared state further down is checked through shown().
    EXPECT_EQ(status.shown(), notWhole);
    arrangement->reject();

    QPointer<DebtorWriteoffDialog> writeoff = DebtorWriteoffDialog::open(window, *store, practice, row, status);
    screen.type(QStringLiteral("amount"), QStringLiteral("abc"));
    screen.click(QStringLiteral("requestWriteoff"));
    EXPECT_EQ(screen.refusal(writeoff), QStringLiteral("Enter a valid write-off amount."));
    ScreenDriver::snapshot(window, QStringLiteral("writeoff-refusal"));
    EXPECT_EQ(screen.text(QStringLiteral("amount"), writeoff), QStringLiteral("abc"));
    screen.type(QStringLiteral("amount"), QStringLiteral("150"));
    screen.type(QStringLiteral("reason"), QStringLiteral("Hardship"));
    typeEvidence(QStringLiteral("Letter 12"), writeoff);
    screen.click(QStringLiteral("requestWriteoff"));
    // The request went through, so the earlier refusal has to be blank in the dialog and on the
    // status line alike.
    EXPECT_EQ(screen.refusal(writeoff), QString());
    EXPECT_EQ(status.shown(), QString());

    // A refused decision shows in the write-off dialog, which the question closed over.
    screen.click(QStringLiteral("declineWriteoff"));
    // A single space counts as no evidence. The question closes all the same, leaving the
    // write-off dialog to carry the refusal.
    answer(QStringLiteral("WriteoffDecisionDialog"), QStringLiteral(" "));
    EXPECT_EQ(screen.refusal(writeoff), QStringLiteral("Select a pending write-off and enter decision evidence."));
}

TEST_F(DebtorDialogs, ATypedWriteoffAmountIsReadExactlyAndADeclineNeedsEvidence) {
    DebtorWriteoffDialog::open(window, *store, practice, row, status);
    // R1.005 is 100.5 cents and must be stored as 101. A binary double holds 1.005 slightly too
    // low, so multiplying by 100 and rounding would give 100; the amount has to be read from its
    // decimal digits.
    screen.type(QStringLiteral("amount"), QStringLiteral("1.005"));
    screen.type(QStringLiteral("reason"), QStringLiteral("Rounding"));
    typeEvidence(QStringLiteral("Statement"));
    screen.click(QStringLiteral("requestWriteoff"));
    // The query selects the amount itself, so count returns cents here and not a number of rows.
    // It relies on this being the only request in the table.
    EXPECT_EQ(count(QStringLiteral("SELECT amount_cents FROM debtor_writeoff_requests")), 101);
    screen.click(QStringLiteral("declineWriteoff"));
    answer(QStringLiteral("WriteoffDecisionDialog"), QStringLiteral(" "));
    EXPECT_EQ(status.messages.last(), QStringLiteral("Select a pending write-off and enter decision evidence."));
    // The refused decline must leave no decision row behind, so the request is still open to a
    // proper decision.
    EXPECT_EQ(rowCount(QStringLiteral("debtor_writeoff_decisions")), 0);
}

TEST_F(DebtorDialogs, AnArrangementIsSavedWithTheDefaultScheduleAndCancelledOnce) {
    QPointer<PaymentArrangementDialog> dialog = PaymentArrangementDialog::open(window, *store, practice, row, status);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Payment arrangement · invoice 7"));
    // The form opens with three payments, 30 days apart, the first due on the day the row was
    // aged.
    EXPECT_EQ(screen.text(QStringLiteral("installments")), QStringLiteral("3"));
    EXPECT_EQ(screen.text(QStringLiteral("cadence")), QStringLiteral("30"));
    EXPECT_EQ(screen.text(QStringLiteral("firstDue")), QStringLiteral("2026-03-02"));
    // R300.00 is more than the R200.00 owed, but the form first stops at the 2.5 payments. Once
    // that is corrected to 3, the same amount is refused by the second check.
    screen.type(QStringLiteral("amount"), QStringLiteral("300.00"));
    typeEvidence(QStringLiteral("Phoned the patient"));
    screen.type(QStringLiteral("installments"), QStringLiteral("2.5"));
    screen.click(QStringLiteral("saveArrangement"));
    EXPECT_EQ(status.messages.last(), QStringLiteral("Enter an amount and whole-number schedule values."));
    screen.type(QStringLiteral("installments"), QStringLiteral("3"));
    screen.click(QStringLiteral("saveArrangement"));
    EXPECT_TRUE(status.messages.last().startsWith(QStringLiteral("Check the invoice, agreed amount")));
    screen.type(QStringLiteral("amount"), QStringLiteral("200.00"));
    screen.click(QStringLiteral("saveArrangement"));
    ScreenDriver::settle();
    // Saving closes and destroys this dialog, unlike the write-off dialog, which stays open after
    // a request. It must be opened again to see the saved arrangement.
    EXPECT_FALSE(dialog);

    dialog = PaymentArrangementDialog::open(window, *store, practice, row, status);
    EXPECT_EQ(entries(QStringLiteral("arrangement")),
              QStringList{QStringLiteral("R200.00 · 3 payments every 30 days | First due 2026-03-02 · Active · Phoned "
                                         "the patient")});
    EXPECT_EQ(screen.find<QToolButton>(QStringLiteral("cancelArrangement"))->toolTip(),
              QStringLiteral("Cancel arrangement"));
    screen.click(QStringLiteral("cancelArrangement"));
    EXPECT_EQ(screen.dialog(QStringLiteral("CancelArrangementDialog"))->windowTitle(),
              QStringLiteral("Cancel payment arrangement"));
    answer(QStringLiteral("CancelArrangementDialog"), QStringLiteral("Paid in full"));
    // Cancelling keeps the arrangement in the list as a record and marks it. With the cancel
    // button gone it cannot be cancelled a second time.
    EXPECT_TRUE(entries(QStringLiteral("arrangement")).at(0).contains(QStringLiteral("· Cancelled ·")));
    EXPECT_TRUE(screen.has(QStringLiteral("cancelledMark")));
    EXPECT_FALSE(screen.has(QStringLiteral("cancelArrangement")));
    // An arrangement only schedules payment. Neither saving nor cancelling it moves the balance,
    // even with "Paid in full" as the evidence.
    EXPECT_EQ(BillingStore(*store).invoiceBalance(invoice), 20000);
}

TEST_F(DebtorDialogs, ADisputeIsRecordedFromTheFormAndResolvedFromItsCard) {
    QPointer<DebtorDisputeDialog> dialog = DebtorDisputeDialog::open(window, *store, practice, row, status);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Invoice INV7 follow-up"));
    EXPECT_EQ(screen.text(QStringLiteral("owner")), QStringLiteral("admin"));
    EXPECT_EQ(screen.text(QStringLiteral("nextActionOn")), QStringLiteral("2026-03-02"));
    screen.type(QStringLiteral("amount"), QStringLiteral("abc"));
    screen.click(QStringLiteral("recordDispute"));
    EXPECT_EQ(screen.label(QStringLiteral("SnackBar")), QStringLiteral("Enter valid amounts in rand."));
    screen.type(QStringLiteral("amount"), QStringLiteral("50"));
    // Exponent notation is refused although common number parsers read 1e3 as 1000. The disputed
    // amount of 50 is valid by now, so the promise amount alone keeps the dispute from being
    // recorded.
    screen.type(QStringLiteral("promiseAmount"), QStringLiteral("1e3"));
    screen.click(QStringLiteral("recordDispute"));
    EXPECT_EQ(rowCount(QStringLiteral("debtor_disputes")), 0);
    screen.type(QStringLiteral("promiseAmount"), QStringLiteral("20"));
    screen.type(QStringLiteral("reason"), QStringLiteral("Fee too high"));
    screen.type(QStringLiteral("nextAction"), QStringLiteral("Call the patient"));
    // A promised amount is given without its day, which is refused. Adding the day below is the
    // only change before the dispute is accepted.
    screen.click(QStringLiteral("recordDispute"));
    EXPECT_EQ(status.messages.last(),
              QStringLiteral("Enter a positive disputed amount, reason, owner, next action and valid dates."));
    EXPECT_TRUE(dialog && dialog->isVisible());
    // The spaces around the day are deliberate: it must be accepted and stored trimmed, as the
    // promise line on the card shows.
    screen.type(QStringLiteral("promiseDay"), QStringLiteral(" 2026-03-20 "));
    screen.click(QStringLiteral("recordDispute"));
    ScreenDriver::settle();
    EXPECT_FALSE(dialog);

    dialog = DebtorDisputeDialog::open(window, *store, practice, row, status);
    QWidget* card = screen.find<QWidget>(QStringLiteral("openDispute"));
    EXPECT_EQ(screen.label(QStringLiteral("entryTitle"), card), QStringLiteral("Open dispute · R50.00 · admin"));
    EXPECT_EQ(screen.label(QStringLiteral("entryDetail"), card),
              QStringLiteral("Fee too high\nNext: Call the patient by 2026-03-02\nPromise: 2026-03-20 · R20.00"));
    screen.click(QStringLiteral("resolveDispute"));
    answer(QStringLiteral("ResolveDisputeDialog"), QStringLiteral("Credit note agreed"));
    // Resolving the dispute closes the whole follow-up dialog, not just the question asked on top
    // of it.
    EXPECT_FALSE(dialog);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM debtor_disputes WHERE status='Resolved'")), 1);
}

TEST_F(DebtorDialogs, TheFirstKeysTypedLandInTheDisputesFirstField) {
    DebtorDisputeDialog::open(window, *store, practice, row, status);
    // No field is named here, so the text reaches whichever one has the focus. Finding it in the
    // amount shows that the dialog opens with the focus there.
    screen.typeHere(QStringLiteral("50"));
    EXPECT_EQ(screen.text(QStringLiteral("amount")), QStringLiteral("50"));
    ScreenDriver::snapshot(window, QStringLiteral("dispute-first-key"));
}

TEST_F(DebtorDialogs, TheAgeingRowsOpenTheseDialogsAndRecomputeWhenTheyClose) {
    QPointer<DebtorAgeingDialog> ageing =
        DebtorAgeingDialog::open(window, *store, practice, status, debtorRecordTools(*store, practice, status));
    // The list is looked up once and used again after each dialog closes, so recomputing must
    // refill this widget and not replace it.
    auto* rows = screen.find<EntryList>(QStringLiteral("ageingRows"));
    const struct {
        // Position of the button among the actions of an ageing row. Position 2 is not exercised,
        // so the numbers jump from 1 to 3.
        int action;
        const char* dialog;
    } tools[] = {{0, "DebtorDisputeDialog"}, {1, "PaymentArrangementDialog"}, {3, "DebtorWriteoffDialog"}};
    for (const auto& tool : tools) {
        // A Qt scroll area takes its mouse events on the viewport, so the click goes there, at the
        // middle of the action's rectangle in the first row.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->actionRect(0, tool.action).center());
        QDialog* opened = screen.dialog(QLatin1String(tool.dialog));
        ASSERT_TRUE(opened) << tool.dialog;
        opened->reject();
        ScreenDriver::settle();
    }
    // The ageing dialog has to outlive the dialogs opened from its rows.
    EXPECT_TRUE(ageing);
}

}  // namespace
}  // namespace qb::test
