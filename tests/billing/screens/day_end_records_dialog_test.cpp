/*
 * Checks the list of source records behind a day-end total, opened for a chosen section and
 * optionally a group. Seeded invoices, a receipt and a refund are read back as one text per row,
 * covering title, detail and amount. A section without records still opens and shows a note, while
 * a selection that cannot be read opens nothing and is explained in the window's snack bar.
 */
#include "billing/screens/day_end_records_dialog.h"
#include "billing/billing_fixture.h"
#include "ui/entry_list.h"
#include "billing/screens/no_remittances.h"
#include "support/screen_test.h"

#include <QPointer>

namespace qb::test {
namespace {

class RecordsScreen : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        ScreenDriver::showActive(window, 1000, 760);
    }
    void open(const DayEndSelection& selection) {
        dialog = DayEndRecordsDialog::open(window, *store, remittances, practice, selection);
    }
    // Each shown record as "title | detail | amount".
    QStringList shown() {
        auto* list = screen.find<EntryList>(QStringLiteral("records"));
        QStringList rows;
        for (int row = 0; row < list->count(); ++row)
            rows << list->entry(row).title + " | " + list->entry(row).detail + " | " + list->entry(row).trailing;
        return rows;
    }

    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    NoRemittancesYet remittances;
    QPointer<DayEndRecordsDialog> dialog;
};

TEST_F(RecordsScreen, ListsTheRecordsWithSignedAmountsAndCountedRowsWithout) {
    addInvoice({{1, 20000}}, 0, 7);
    addInvoice({}, 0, 8);
    // Invoice 9 has no lines and so nothing to pay off. The receipt stays unallocated, which the
    // refund below depends on.
    const Id receipt = billing().recordPayment(
        practice, file, {.amountCents = 20000, .method = "Card", .invoice = addInvoice({}, 0, 9), .operationKey = "k"});
    billing().refundUnallocatedReceipt(receipt, 15000, QStringLiteral("Overpaid"), QStringLiteral("r"));

    open({.section = QStringLiteral("Refunds")});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle")), QStringLiteral("Refunds · 2026-03-02"));
    // Money going out is shown negative: 15000 cents refunded reads -R150.00.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Refund #1 | Card · Patient · Overpaid | -R150.00")});
    screen.click(QStringLiteral("close"));
    ScreenDriver::settle();
    EXPECT_FALSE(dialog);

    open({.section = QStringLiteral("Invoices")});
    // Invoices with a zero total are listed too. The two spaces after "branch" are one from the
    // empty branch name and one from the separator added by shown().
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("7 | Thandi Mokoena · Dr Naidoo · branch  | R200.00"),
                                    QStringLiteral("8 | Thandi Mokoena · Dr Naidoo · branch  | R0.00"),
                                    QStringLiteral("9 | Thandi Mokoena · Dr Naidoo · branch  | R0.00")}));
    dialog->reject();
    open({.section = QStringLiteral("Encounters")});
    // An encounter is counted, not summed, so its amount is empty and the text ends right after
    // the separator.
    EXPECT_TRUE(shown().first().endsWith(QStringLiteral("branch  | ")));
}

TEST_F(RecordsScreen, AnEmptyListSaysSoAndAFailedReadOpensNothing) {
    open({.section = QStringLiteral("Unmatched bank deposits")});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(screen.label(QStringLiteral("noRecords")), QStringLiteral("No source records for this total."));
    dialog->reject();
    ScreenDriver::settle();

    // Receipts cannot be grouped by user, so the read is refused before any dialog appears.
    open({.section = QStringLiteral("Receipts"),
          .groupBy = QStringLiteral("user"),
          .groupLabel = QStringLiteral("admin")});
    EXPECT_FALSE(dialog);
    EXPECT_EQ(screen.label(QStringLiteral("SnackBar")), QStringLiteral("This report cannot use that grouping."));
}

}  // namespace
}  // namespace qb::test
