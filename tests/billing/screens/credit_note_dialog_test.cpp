/*
 * Tests issuing a credit note against an invoice: which invoices are offered, how lines and units
 * are filled in beforehand, and what happens to typed values after a refusal. Invoices, payments
 * and claims are seeded first, because the dialog does not open without an issued invoice. Tests
 * then type into the fields and press the issue button. Results are checked in the dialog, the
 * status sink and the credit note tables.
 */
#include "billing/screens/credit_note_dialog.h"
#include "billing/billing_fixture.h"
#include "billing/screens/recording_status_sink.h"
#include "support/screen_test.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace qb::test {
namespace {

class CreditNoteScreen : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        ScreenDriver::showActive(window, 1000, 760);
    }
    void open() { dialog = CreditNoteDialog::open(window, *store, practice, file, status); }
    // Each line as "<description> / <detail> / <units field>", top to bottom.
    QStringList lines() {
        // Needs an open dialog. Events are settled first so that the lines read are those of the
        // invoice now chosen.
        QStringList shown;
        ScreenDriver::settle();
        for (QWidget* line : dialog->findChildren<QWidget*>(QStringLiteral("creditLine")))
            shown << line->findChild<QLabel*>(QStringLiteral("entryTitle"))->text() + " / " +
                         line->findChild<QLabel*>(QStringLiteral("entryDetail"))->text() + " / " +
                         line->findChild<TextField*>(QStringLiteral("units"))->text();
        return shown;
    }
    // The line counts from 0, top to bottom, and must exist. Selecting everything first makes the
    // typed text replace the prefilled quantity instead of adding to it.
    void typeUnits(int line, const QString& units) {
        ScreenDriver::settle();
        auto* field = dialog->findChildren<TextField*>(QStringLiteral("units")).at(line);
        field->selectAll();
        QTest::keyClicks(field, units);
    }
    void typeReason(const QString& reason) {
        auto* field = screen.find<QPlainTextEdit>(QStringLiteral("reason"));
        field->clear();
        QTest::keyClicks(field, reason);
    }
    std::int64_t creditedUnits() {
        // SUM over no rows is NULL in SQL, so COALESCE turns "nothing credited" into 0.
        return count(QStringLiteral("SELECT COALESCE(SUM(units),0) FROM credit_note_lines"));
    }

    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    RecordingStatusSink status;
    QPointer<CreditNoteDialog> dialog;
};

TEST_F(CreditNoteScreen, WithoutAnIssuedInvoiceNoDialogOpens) {
    // Added without a number, this invoice is not issued and so does not count as one to credit.
    addInvoice({{1, 1000}});
    open();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(status.messages, QStringList{QStringLiteral("No issued invoices are available to credit.")});
}

TEST_F(CreditNoteScreen, IssuingThePrefilledFieldsCreditsAllThatIsOpenAndNamesTheNumber) {
    const Id older = addInvoice({{1, 50000}}, 0, 7);
    // An adjustment larger than the invoice puts it in credit: 50000 - 60000 = -10000 cents, the
    // R-100.00 expected in the list below.
    addAdjustment(addClaim(older, utcNow()), 60000, utcNow());
    // The lines add up to 3 × 1000 + 25050 = 28050 cents. The payment of 1000 leaves 27050, shown
    // as R270.50.
    const Id invoice = addInvoice({{3, 1000}, {1, 25050}}, 0, 8);
    addPayment(invoice, 1000, localToday());
    // Another practice's credit notes take the first row ids; this practice's first note is still number 1.
    const Id other = addPracticeRow(*store, QStringLiteral("Branch practice"));
    const Id otherInvoice = addInvoice({{1, 100}}, 0, 1, other);
    for (int number = 1; number <= 2; ++number)
        store->database.run(QStringLiteral("INSERT INTO credit_notes(practice,file,invoice_id,number,reason,issued_at) "
                                           "VALUES(?,1,?,?,'Other',?)"),
                            {other, otherInvoice, number, utcNow()});
    open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Issue linked credit note"));
    auto* choice = screen.find<QComboBox>(QStringLiteral("invoice"));
    ASSERT_EQ(choice->count(), 2);
    // The higher invoice number is listed first and is the one selected on opening, so its lines
    // are the ones shown.
    EXPECT_EQ(choice->itemText(0), QStringLiteral("8 \u00b7 R270.50 balance"));
    EXPECT_EQ(choice->itemText(1), QStringLiteral("7 \u00b7 R-100.00 balance"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Consultation / 3 units available \u00b7 R10.00 each / 3"),
                                    QStringLiteral("Consultation / 1 units available \u00b7 R250.50 each / 1")}));
    typeReason(QStringLiteral("Charged twice"));
    screen.click(QStringLiteral("issueCreditNote"));
    ScreenDriver::settle();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(status.messages, QStringList{QStringLiteral("Credit note CN-1 recorded against the invoice.")});
    // Row ids 1 and 2 belong to the other practice, so this note has id 3 while its number is
    // CN-1. The message must use the number counted per practice, not the row id.
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM credit_notes WHERE practice=?"), {practice}), 3);
    // All units are credited, whatever was already paid: 27050 - 28050 = -1000, the patient's
    // payment now standing as credit.
    EXPECT_EQ(billing().invoiceBalance(invoice), -1000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM credit_notes WHERE invoice_id=?"), {older}), 0);
}

TEST_F(CreditNoteScreen, ChoosingAnotherInvoiceReplacesTheLinesAndKeepsTheReasonAndError) {
    const Id older = addInvoice({{2, 1000}, {1, 500}}, 0, 7);
    // The highest id is the second line, one unit of 500. Crediting it in full before the dialog
    // opens leaves it with 0 units available.
    const Id last =
        store->database.scalar(QStringLiteral("SELECT MAX(id) FROM invoice_lines WHERE invoice_id=?"), {older})
            .integer();
    billing().issueCreditNote(practice, file, older, QStringLiteral("Dressing not used"), {{last, 1}});
    addInvoice({{3, 500}}, 0, 8);
    open();
    typeReason(QStringLiteral("Charged twice"));
    // With its single line at zero the note has nothing to credit, which produces the error that
    // must outlast the change of invoice.
    typeUnits(0, QStringLiteral("0"));
    screen.click(QStringLiteral("issueCreditNote"));
    // Index 1 is invoice 7, as the newer invoice 8 heads the list.
    screen.find<QComboBox>(QStringLiteral("invoice"))->setCurrentIndex(1);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("Consultation / 2 units available \u00b7 R10.00 each / 2"),
                                    QStringLiteral("Consultation / 0 units available \u00b7 R5.00 each / 0")}));
    EXPECT_EQ(screen.find<QPlainTextEdit>(QStringLiteral("reason"))->toPlainText(), QStringLiteral("Charged twice"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogError")),
              QStringLiteral("Enter at least one positive unit quantity."));
    // The line already credited in full is skipped.
    screen.click(QStringLiteral("issueCreditNote"));
    ScreenDriver::settle();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM credit_note_lines WHERE invoice_line_id=?"), {last}), 1);
    // The two lines were inserted one after the other, so last - 1 is the first line. Its 2 units
    // were all credited, leaving 0.
    EXPECT_EQ(billing().availableCreditUnits(last - 1), 0);
}

TEST_F(CreditNoteScreen, ARefusalStaysInTheDialogWithEverythingTyped) {
    addInvoice({{3, 1000}}, 0, 7);
    open();
    struct Case {
        QString units;
        QString reason;
        QString error;
    } cases[] = {
        {QStringLiteral("-1"), QStringLiteral("Charged twice"),
         QStringLiteral("Enter at least one positive unit quantity.")},
        {QStringLiteral("two"), QStringLiteral("Charged twice"),
         QStringLiteral("Enter at least one positive unit quantity.")},
        {QStringLiteral("4"), QStringLiteral("Charged twice"),
         QStringLiteral("Credit units cannot exceed the original invoice line.")},
        {QStringLiteral("1"), QStringLiteral("  "),
         QStringLiteral("Enter a reason and at least one invoice line to credit.")},
    };
    // One dialog serves all the cases, so units and reason are typed afresh each time. Four units
    // exceed the three invoiced, and a reason made of spaces counts as none.
    for (const Case& c : cases) {
        typeUnits(0, c.units);
        typeReason(c.reason);
        screen.click(QStringLiteral("issueCreditNote"));
        ASSERT_TRUE(dialog) << c.units.toStdString();
        EXPECT_EQ(screen.label(QStringLiteral("dialogError")), c.error);
        // Splitting on " / " gives description, detail and units, so section 2 is the quantity as
        // typed, "-1" or "two" included.
        EXPECT_EQ(lines().value(0).section(QStringLiteral(" / "), 2), c.units);
    }
    EXPECT_EQ(creditedUnits(), 0);
    EXPECT_TRUE(status.messages.isEmpty());
    screen.click(QStringLiteral("cancel"));
    ScreenDriver::settle();
    EXPECT_FALSE(dialog);
}

TEST_F(CreditNoteScreen, WithoutFinanceNoDialogOpensAndTheRefusalIsReported) {
    // An issued invoice exists, so the refusal can only come from the account's access and not
    // from an empty list.
    addInvoice({{3, 1000}}, 0, 7);
    signInAs(QStringLiteral("alice"), testPassphrase());
    open();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(status.messages, QStringList{QStringLiteral("Your local account does not have access to this action.")});
}

}  // namespace
}  // namespace qb::test
