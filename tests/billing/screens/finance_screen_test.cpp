/*
 * Builds the Finance screen inside a real window and checks its tools, patient chooser, ledger,
 * status line and the dialogs it opens. A test seeds its data, calls show() once, and usually
 * picks a patient with choose(), which fills the ledger and the statement heading. What is seeded
 * after show() appears only when the screen redraws, and one test relies on that to tell which
 * dialogs cause a redraw.
 */
#include "billing/screens/finance_screen.h"
#include "billing/billing_fixture.h"
#include "billing/document_folder.h"
#include "ui/entry_list.h"
#include "billing/screens/recording_application.h"
#include "store/permissions.h"
#include "support/screen_test.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace qb::test {
namespace {

class FinanceScreen : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        ScreenDriver::showActive(window, 1280, 820);
    }
    // Zero means the fixture's own practice. Call it once per test: a widget that already has a
    // layout does not accept a second one.
    void show(Id at = 0) {
        // The callback stands in for the claims screen and only counts its calls. The window is
        // the parent and so deletes the screen.
        finance = new Finance(
            *store, at ? at : practice, [this] { ++claimsRuns; }, {}, &window);
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(finance);
        // The window is already visible, and Qt does not immediately show a child added to a
        // visible parent, so it is shown explicitly.
        finance->show();
    }
    // Lists the labels of the tool buttons the signed-in account can see. Hidden buttons stay in
    // the widget tree, so they are filtered out by visibility.
    QStringList tools() {
        QStringList shown;
        for (auto* button : screen.find<QWidget>(QStringLiteral("financeTools"))->findChildren<QPushButton*>())
            if (button->isVisibleTo(&window)) shown << button->text();
        return shown;
    }
    QComboBox* chooser() { return screen.find<QComboBox>(QStringLiteral("patient")); }
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user. The
    // signal is therefore emitted by hand, after the index is set. A file missing from the list
    // fails the ASSERT before either step.
    void choose(Id chosen) {
        const int index = chooser()->findData(QVariant::fromValue<qlonglong>(chosen));
        ASSERT_GE(index, 0);
        chooser()->setCurrentIndex(index);
        emit chooser()->activated(index);
    }
    EntryList* ledger() { return screen.find<EntryList>(QStringLiteral("ledger")); }
    bool ledgerShown() { return ledger()->isVisibleTo(&window); }
    Id patient(const QString& name) {
        return store->registerPatient(practice, {.name = name, .dob = QStringLiteral("1975-02-01")}, true);
    }

    DocumentFolder documents;
    RecordingApplication viewer;
    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    Finance* finance = nullptr;
    int claimsRuns = 0;
};

TEST_F(FinanceScreen, AnAdministratorSeesEightToolsInOrderAndBillingSevenWithoutThePeriods) {
    show();
    EXPECT_EQ(screen.label(QStringLiteral("financeHeading")), QStringLiteral("Finance"));
    EXPECT_EQ(tools(), (QStringList{"Medical claims", "Tariffs", "Remittance matching", "Debtors ageing", "Activity",
                                    "Day-end cash-up", "Accounting periods", "Billing queue"}));
    screen.click(QStringLiteral("medicalClaims"));
    EXPECT_EQ(claimsRuns, 1);
    addAccount(*store, QStringLiteral("bongi"), role::billing, {practice});
    signInAs(QStringLiteral("bongi"), testPassphrase());
    // Signing in does not refresh the screen in this test; redraw() makes it read the new
    // account's permissions.
    finance->redraw();
    EXPECT_EQ(tools(), (QStringList{"Medical claims", "Tariffs", "Remittance matching", "Debtors ageing", "Activity",
                                    "Day-end cash-up", "Billing queue"}));
}

TEST_F(FinanceScreen, TheChooserOffersTheTwoHundredHighestFiles) {
    // With the fixture's own file these make 250, and the list is cut at 200. Patient 248 is file
    // 250 and comes first; the last entry, at index 199, is file 250 - 199 = 51.
    for (int n = 0; n < 249; ++n) patient(QStringLiteral("Patient %1").arg(n));
    show();
    ASSERT_EQ(chooser()->count(), 200);
    EXPECT_EQ(chooser()->itemText(0), QStringLiteral("Patient 248 · #250"));
    EXPECT_EQ(chooser()->itemData(199).toLongLong(), 51);
    // Nothing is preselected, so no account shows until the user picks one.
    EXPECT_EQ(chooser()->currentIndex(), -1);
    EXPECT_FALSE(screen.find<QLabel>(QStringLiteral("financeStatus"))->isVisibleTo(&window));
}

TEST_F(FinanceScreen, ASearchThatLeavesOutTheChosenFileKeepsItsLedgerAndTheStatus) {
    const Id invoice = addInvoice({{1, 125000}}, 0, 9);
    patient(QStringLiteral("Sipho Dlamini"));
    show();
    EXPECT_EQ(screen.label(QStringLiteral("chooseTitle")), QStringLiteral("Choose a patient to see their account"));
    EXPECT_EQ(screen.label(QStringLiteral("chooseText")),
              QStringLiteral("Search above for invoices, receipts and statements, or use the tools for practice-wide "
                             "work."));
    choose(file);
    EXPECT_EQ(screen.label(QStringLiteral("statementTitle")),
              QStringLiteral("Statement · Thandi Mokoena · #%1").arg(file));
    QStringList accountTools;
    for (auto* button : screen.find<QWidget>(QStringLiteral("statementHeading"))->findChildren<QPushButton*>())
        accountTools << button->text();
    EXPECT_EQ(accountTools, (QStringList{"Statement PDF", "Statement recipients", "Refund credit", "PDF documents",
                                         "Credit invoice"}));
    ASSERT_TRUE(ledgerShown());
    EXPECT_EQ(ledger()->entry(0).title, QStringLiteral("Invoice · 9"));
    EXPECT_EQ(ledger()->entry(0).trailing, QStringLiteral("R1250.00"));
    // A message is put on the status line before the search, to check that searching does not wipe
    // it.
    finance->report(QStringLiteral("Refund recorded locally."));

    // The search drops the chosen file from the list, so the chooser has no selection and the
    // account tools are hidden. The ledger already on screen must stay.
    screen.type(QStringLiteral("patientSearch"), QStringLiteral("Sipho"));
    EXPECT_EQ(chooser()->count(), 1);
    EXPECT_EQ(chooser()->currentIndex(), -1);
    EXPECT_FALSE(screen.find<QWidget>(QStringLiteral("statementHeading"))->isVisibleTo(&window));
    EXPECT_TRUE(ledgerShown());
    EXPECT_EQ(ledger()->count(), 1);
    EXPECT_EQ(screen.label(QStringLiteral("financeStatus")), QStringLiteral("Refund recorded locally."));
    (void)invoice;
}

TEST_F(FinanceScreen, LedgerRowsReadKindReferenceInstantPayerAndTheAmountSignAfterR) {
    const Id invoice = addInvoice({{1, 125000}}, 0, 9);
    // The payment is 15000 cents against the invoice, shown as R-150.00 because the minus sign
    // follows the R.
    const Id receipt = billing().recordPayment(
        practice, file,
        {.amountCents = 15000, .method = QStringLiteral("Cash"), .invoice = invoice, .operationKey = "pay-1"});
    show();
    choose(file);
    ASSERT_EQ(ledger()->count(), 2);
    EXPECT_EQ(ledger()->entry(0).detail, QStringLiteral("2026-03-02 09:00"));
    // A receipt is referred to by the id that recordPayment returned, whereas an invoice is
    // referred to by its number.
    EXPECT_EQ(ledger()->entry(1).title, QStringLiteral("Receipt · %1").arg(receipt));
    EXPECT_EQ(ledger()->entry(1).detail, QStringLiteral("2026-03-02 09:00 · Payer Patient"));
    EXPECT_EQ(ledger()->entry(1).trailing, QStringLiteral("R-150.00"));
}

TEST_F(FinanceScreen, AFileWithoutPostingsSaysSo) {
    show();
    choose(file);
    EXPECT_EQ(screen.label(QStringLiteral("noActivity")), QStringLiteral("No financial activity on this account yet."));
}

TEST_F(FinanceScreen, ActivityListsTheEventsAndClosingItDoesNotRedraw) {
    // The clock is set before the event is written, so the event carries this instant. It is shown
    // two hours later, as 20:46, with the seconds dropped.
    clock.set(QStringLiteral("2026-12-31T18:46:42.870975Z"));
    store->_audit(practice, QStringLiteral("checked"), QStringLiteral("till"));
    show();
    choose(file);
    screen.click(QStringLiteral("activity"));
    QDialog* activity = screen.dialog(QStringLiteral("ActivityDialog"));
    EXPECT_EQ(activity->windowTitle(), QStringLiteral("Local practice activity"));
    auto* first = activity->findChild<QWidget*>(QStringLiteral("activityEntry"));
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("entryTitle"))->text(), QStringLiteral("checked · till "));
    // The stored instant on the local clock, to the minute.
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("entryDetail"))->text(),
              QStringLiteral("2026-12-31 20:46 · admin"));
    // Added behind the screen's back while the dialog is open. A redraw would bring this invoice
    // into the ledger, so the empty-account text still standing after the close proves there was
    // none.
    addInvoice({{1, 1000}}, 0, 3);
    screen.click(QStringLiteral("close"), activity);
    EXPECT_EQ(screen.label(QStringLiteral("noActivity")), QStringLiteral("No financial activity on this account yet."));

    // The reconciliation frame redraws the screen once it closes.
    screen.click(QStringLiteral("remittanceMatching"));
    QDialog* frame = screen.dialog(QStringLiteral("ReconciliationFrame"));
    EXPECT_EQ(frame->findChild<QWidget*>(QStringLiteral("reconciliationNotAvailable"))->size(), QSize(1180, 760));
    frame->reject();
    ScreenDriver::settle();
    // The invoice added earlier now appears, which shows that closing this frame did redraw the
    // screen.
    EXPECT_TRUE(ledgerShown());
}

TEST_F(FinanceScreen, APracticeWithoutEventsShowsNoActivity) {
    const Id quiet = addPracticeRow(*store, QStringLiteral("Quiet practice"));
    addAccount(*store, QStringLiteral("bongi"), role::administrator, {practice, quiet});
    signInAs(QStringLiteral("bongi"), testPassphrase());
    // Runs after the account is added and signed in, so that events those steps may have logged
    // for this practice are removed too.
    store->database.run(QStringLiteral("DELETE FROM audit_events WHERE practice=?"), {quiet});
    show(quiet);
    screen.click(QStringLiteral("activity"));
    EXPECT_EQ(screen.label(QStringLiteral("noActivityRecorded")), QStringLiteral("No activity recorded."));
}

TEST_F(FinanceScreen, EveryToolOpensItsDialogOnASeededPractice) {
    const Id invoice = addInvoice({{1, 40000}}, 0, 5);
    // Pays R500.00 on an invoice of R400.00. The R100.00 left over is unapplied credit for the
    // refund dialog, and the issued invoice gives the documents dialog something to list.
    billing().recordPayment(practice, file,
                            {.amountCents = 50000,
                             .method = QStringLiteral("Cash"),
                             .invoice = invoice,
                             .operationKey = QStringLiteral("pay-1")});
    patient(QStringLiteral("Lerato Mokoena"));
    show();
    choose(file);
    // One tool button, the object name of the dialog it opens, and that dialog's title.
    struct Case {
        const char* button;
        const char* dialog;
        const char* title;
    };
    // The list type is spelled out because nested braces have no type of their own for the loop to
    // deduce.
    for (const Case& c : std::initializer_list<Case>{
             {"tariffs", "TariffScheduleDialog", "Practice tariff schedule"},
             {"debtorsAgeing", "DebtorAgeingDialog", "Debtors ageing · 2026-03-02"},
             {"activity", "ActivityDialog", "Local practice activity"},
             {"accountingPeriods", "AccountingPeriodsDialog", "Accounting period locks"},
             {"billingQueue", "BillingQueueDialog", "Completed visits without charges"},
             {"statementPdf", "StatementPdfDialog", "Export account statement"},
             {"statementRecipients", "StatementRecipientsDialog", "Authorised statement recipients"},
             {"refundCredit", "RefundCreditDialog", "Refund unapplied credit"},
             {"pdfDocuments", "DocumentsDialog", "Invoice and credit note PDFs"},
             {"creditInvoice", "CreditNoteDialog", "Issue linked credit note"},
         }) {
        // Adds the button name to a failure message, which would otherwise not tell which round of
        // the loop failed.
        SCOPED_TRACE(c.button);
        screen.click(QLatin1String(c.button));
        QDialog* dialog = screen.dialog(QLatin1String(c.dialog));
        ASSERT_TRUE(dialog);
        // Read as UTF-8 because a title may hold the middle dot. The object names are plain ASCII,
        // so Latin-1 is enough for them.
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
        // Each dialog is closed and its events run before the next button is clicked, so the next
        // lookup starts from the bare screen.
        dialog->reject();
        ScreenDriver::settle();
    }
    // This tool opens no dialog and answers on the status line, so it is checked apart from the
    // table.
    screen.click(QStringLiteral("dayEndCashUp"));
    EXPECT_EQ(screen.label(QStringLiteral("financeStatus")),
              QStringLiteral("Day-end cash-up is not available in this build yet."));
    screen.click(QStringLiteral("remittanceMatching"));
    EXPECT_TRUE(screen.dialog(QStringLiteral("ReconciliationFrame")));
}

}  // namespace
}  // namespace qb::test
