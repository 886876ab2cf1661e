/*
 * Drives the dialog for closing accounting months as a user would, by typing and clicking, and
 * checks its list, its error label and the report to the status sink. The fixture signs in staff,
 * shows a parent window and fixes the clock at 2 March 2026. A test opens the dialog after setting
 * up locks or time, since the proposed month and the list are filled on opening.
 */
#include "billing/screens/accounting_periods_dialog.h"
#include "billing/billing_store.h"
#include "billing/screens/recording_status_sink.h"
#include "support/accounts_fixture.h"
#include "support/screen_test.h"
#include "support/test_clock.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace qb::test {
namespace {

class AccountingPeriodsScreen : public StaffTest {
protected:
    void SetUp() override {
        StaffTest::SetUp();
        setUpStaff();
        ScreenDriver::showActive(window, 1000, 760);
    }

    void open() {
        // The pointer is not deleted here. The dialog is handed the window, and the QPointer turns
        // null once the dialog is destroyed.
        dialog = new AccountingPeriodsDialog(window, *store, practice, status);
        dialog->open();
    }

    // Clears the evidence first, because the dialog keeps what was typed and keyClicks would add
    // to it.
    void closeMonth(const QString& month, const QString& evidence) {
        screen.type(QStringLiteral("month"), month);
        auto* field = screen.find<QPlainTextEdit>(QStringLiteral("evidence"));
        field->clear();
        QTest::keyClicks(field, evidence);
        screen.click(QStringLiteral("closeMonth"));
    }

    // Each listed month as "<period> / <detail>", top to bottom.
    QStringList listed() {
        QStringList entries;
        // Lets pending events run first, so the list shows the outcome of the last click.
        ScreenDriver::settle();
        for (QWidget* entry : dialog->findChildren<QWidget*>(QStringLiteral("closedMonth")))
            entries << entry->findChild<QLabel*>(QStringLiteral("entryTitle"))->text() + " / " +
                           entry->findChild<QLabel*>(QStringLiteral("entryDetail"))->text();
        return entries;
    }

    TestClock clock{QStringLiteral("2026-03-02T07:00:00Z")};
    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    RecordingStatusSink status;
    QPointer<AccountingPeriodsDialog> dialog;
};

// December 2025 is still open here, yet the dialog proposes February: it offers the month before
// the current one, not the first gap.
TEST_F(AccountingPeriodsScreen, OpensOnThePreviousMonthWithTheClosedMonthsNewestFirst) {
    BillingStore(*store).closeAccountingPeriod(practice, QStringLiteral("2025-11"), QStringLiteral("November bank"));
    BillingStore(*store).closeAccountingPeriod(practice, QStringLiteral("2026-01"), QStringLiteral("January bank"));
    open();
    EXPECT_EQ(screen.dialog(QStringLiteral("AccountingPeriodsDialog"))->windowTitle(), "Accounting period locks");
    EXPECT_EQ(screen.text(QStringLiteral("month")), QStringLiteral("2026-02"));
    EXPECT_EQ(screen.find<QPlainTextEdit>(QStringLiteral("evidence"))->toPlainText(), QString());
    // Opening alone must not show an error, although the evidence is still empty.
    EXPECT_EQ(dialog->refusal(), QString());
    EXPECT_EQ(listed(), QStringList({"2026-01 / admin · January bank", "2025-11 / admin · November bank"}));
}

TEST_F(AccountingPeriodsScreen, InJanuaryItProposesDecemberOfTheYearBefore) {
    // The month before January lies in the previous year, so both parts of the proposal have to
    // change.
    clock.setLocal(QStringLiteral("2026-01-15T09:00"));
    open();
    EXPECT_EQ(screen.text(QStringLiteral("month")), QStringLiteral("2025-12"));
}

TEST_F(AccountingPeriodsScreen, ClosingAMonthListsItReportsItAndStaysOpenWithTheFieldsAsTyped) {
    open();
    // The running month is refused by the store. The reason appears in the dialog and nothing is
    // reported.
    closeMonth(QStringLiteral("2026-03"), QStringLiteral("Statement"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogError")), "Only a fully elapsed accounting month can be closed.");
    EXPECT_TRUE(status.messages.isEmpty());

    closeMonth(QStringLiteral("1999-12"), QStringLiteral("Bank statement reconciled"));
    // A successful close also clears the error left by the refused attempt.
    EXPECT_EQ(screen.label(QStringLiteral("dialogError")), QString());
    EXPECT_EQ(status.messages, QStringList({"Accounting period closed."}));
    EXPECT_EQ(listed(), QStringList({"1999-12 / admin · Bank statement reconciled"}));
    // In sight at once, whole, not only among the dialog's widgets.
    auto* entry = dialog->findChild<QWidget*>(QStringLiteral("closedMonth"));
    // The visible part equals the whole entry, so it is neither scrolled out of view nor cut off.
    EXPECT_EQ(entry->visibleRegion().boundingRect(), entry->rect());
    EXPECT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(screen.text(QStringLiteral("month")), QStringLiteral("1999-12"));

    // Clicked without typing: the fields still hold 1999-12, so the same month is sent again and
    // refused, with no second report or entry.
    screen.click(QStringLiteral("closeMonth"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogError")), "This accounting month is already closed.");
    EXPECT_EQ(status.messages.size(), 1);
    EXPECT_EQ(listed().size(), 1);

    screen.click(QStringLiteral("close"));
    ScreenDriver::settle();
    // Closing destroys the dialog, which the QPointer shows by being null.
    EXPECT_FALSE(dialog);
}

TEST_F(AccountingPeriodsScreen, AFinanceScreenThatIsGoneGetsNoReport) {
    open();
    // Stands for the finance screen having gone while the dialog is open. The month is still
    // closed and listed, and just the report is dropped.
    status.onScreen = false;
    closeMonth(QStringLiteral("2026-02"), QStringLiteral("Statement"));
    EXPECT_EQ(listed().size(), 1);
    EXPECT_TRUE(status.messages.isEmpty());
}

}  // namespace
}  // namespace qb::test
