/*
 * Drives the dialog that lists signed visits still without charges, against a store filled through
 * the billing fixture. A test seeds what it needs, opens the dialog over a shown window and reads
 * it back through widget object names. Messages land in a recording sink, so a refusal can be
 * checked even when no dialog exists. The dialog is held by a QPointer, which turns null once the
 * dialog has been destroyed.
 */
#include "billing/screens/billing_queue_dialog.h"
#include "billing/billing_fixture.h"
#include "billing/screens/recording_status_sink.h"
#include "support/screen_test.h"
#include "ui/entry_list.h"

#include <QPointer>

namespace qb::test {
namespace {

class BillingQueueScreen : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        ScreenDriver::showActive(window, 1000, 760);
    }
    // Each listed visit as "<first line> / <second line>", top to bottom.
    QStringList listed() {
        // Call this only while the dialog is open. A missing list widget and a list without rows
        // both give an empty result.
        QStringList entries;
        ScreenDriver::settle();
        if (auto* list = dialog->findChild<EntryList*>(QStringLiteral("billingQueue")))
            for (int row = 0; row < list->count(); ++row)
                entries << list->entry(row).title + " / " + list->entry(row).detail;
        return entries;
    }

    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    RecordingStatusSink status;
    QPointer<BillingQueueDialog> dialog;
};

TEST_F(BillingQueueScreen, ListsTheSignedVisitsWithoutChargesUntilClosed) {
    const Id first = addEncounter();
    const Id second = addEncounter();
    // A different practitioner on the second visit tells the two rows apart, so the comparison
    // below also fixes their order.
    store->database.run(QStringLiteral("UPDATE encounters SET practitioner='Dr Botha' WHERE id=?"), {second});
    signNote(first);
    signNote(second);
    addEncounter();  // not signed
    dialog = BillingQueueDialog::open(window, *store, practice, status);
    EXPECT_EQ(screen.dialog(QStringLiteral("BillingQueueDialog"))->windowTitle(), "Completed visits without charges");
    const QString name = QStringLiteral("Thandi Mokoena  ·  #%1").arg(file);
    EXPECT_EQ(listed(), QStringList({name + " / 2026-03-02  ·  Dr Naidoo", name + " / 2026-03-02  ·  Dr Botha"}));
    EXPECT_FALSE(screen.has(QStringLiteral("emptyQueue")));
    screen.click(QStringLiteral("close"));
    ScreenDriver::settle();
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(status.messages.isEmpty());
}

TEST_F(BillingQueueScreen, AnEmptyQueueSaysSo) {
    dialog = BillingQueueDialog::open(window, *store, practice, status);
    EXPECT_EQ(screen.label(QStringLiteral("emptyQueue")), "No completed visits are waiting to be billed.");
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(BillingQueueScreen, WithoutFinanceNoDialogOpensAndTheRefusalIsReported) {
    // The account is switched before opening: open() then gives null and the reason is found in
    // the sink.
    signInAs(QStringLiteral("alice"), testPassphrase());
    dialog = BillingQueueDialog::open(window, *store, practice, status);
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(screen.has(QStringLiteral("BillingQueueDialog")));
    EXPECT_EQ(status.messages, QStringList({"Your local account does not have access to this action."}));
}

}  // namespace
}  // namespace qb::test
