/*
 * Opens the invoice and credit note PDF dialog over seeded invoices and checks what it lists, what
 * its buttons produce and when it declines to open. A test seeds its data first and then calls
 * open(), which stores the result in a QPointer; that pointer is null when the dialog was refused.
 * PDF files land in the DocumentFolder, while the RecordingApplication notes which ones were
 * opened, so paths can be compared without a real viewer.
 */
#include "billing/screens/documents_dialog.h"
#include "billing/billing_fixture.h"
#include "billing/document_folder.h"
#include "billing/screens/recording_application.h"
#include "billing/screens/recording_status_sink.h"
#include "support/screen_test.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace qb::test {
namespace {

class DocumentsScreen : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        ScreenDriver::showActive(window, 1000, 760);
    }
    // Leaves dialog null when opening is refused, so a test checks it before using rows().
    void open() { dialog = DocumentsDialog::open(window, *store, practice, file, status); }
    // Runs pending events first, then collects one widget per invoice. The dialog must be open.
    QList<QWidget*> rows() {
        ScreenDriver::settle();
        return dialog->findChildren<QWidget*>(QStringLiteral("invoiceDocument"));
    }
    static QString entry(QWidget* within, const QString& name) {
        auto* shown = within->findChild<QWidget*>(name);
        return shown->findChild<QLabel*>(QStringLiteral("entryTitle"))->text() + " / " +
               shown->findChild<QLabel*>(QStringLiteral("entryDetail"))->text();
    }
    // A credit note names the invoice line it credits, so the tests need a line id. The lowest id
    // is the line stored first.
    Id firstLine(Id invoice) {
        return store->database.scalar(QStringLiteral("SELECT MIN(id) FROM invoice_lines WHERE invoice_id=?"), {invoice})
            .integer();
    }

    DocumentFolder documents;
    RecordingApplication viewer;
    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    RecordingStatusSink status;
    QPointer<DocumentsDialog> dialog;
};

TEST_F(DocumentsScreen, WithoutAnIssuedInvoiceNoDialogOpens) {
    // No invoice number is passed, so this invoice is not issued and there is no document to
    // offer.
    addInvoice({{1, 1000}});
    open();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(status.messages, QStringList{QStringLiteral("No issued documents are available.")});
}

TEST_F(DocumentsScreen, ListsEachInvoiceWithItsStateAndItsCreditNotesWhenExpanded) {
    addInvoice({{1, 50000}}, 0, 6);
    // The lines are quantity and unit price in cents, and 1500 is a rate of 15.00%. Two at 1000
    // make 2000, plus 300 gives the R23.00 expected below. A payment of 1000 therefore leaves it
    // partly paid.
    const Id partly = addInvoice({{2, 1000}}, 1500, 7);
    const Id settled = addInvoice({{1, 1000}}, 0, 8);
    const Id credited = addInvoice({{2, 1000}}, 0, 9);
    addPayment(partly, 1000, localToday());
    addPayment(settled, 1000, localToday());
    addPayment(credited, 2000, localToday());
    // The line has a quantity of 2 and each note credits 1, so the two notes together use up the
    // whole line.
    billing().issueCreditNote(practice, file, credited, QStringLiteral("Charged twice"), {{firstLine(credited), 1}});
    billing().issueCreditNote(practice, file, credited, QStringLiteral("Second visit not held"),
                              {{firstLine(credited), 1}});
    open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Invoice and credit note PDFs"));
    const QList<QWidget*> listed = rows();
    // Stops the test here if the count is wrong, since listed[0] and listed[1] are read further
    // down.
    ASSERT_EQ(listed.size(), 4);
    QStringList entries;
    for (QWidget* row : listed) entries << entry(row, QStringLiteral("invoiceEntry"));
    // The highest invoice number comes first. Invoice 9 still reads as settled at its full R20.00
    // although it has been credited.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Invoice 9 / Issued 2026-03-02 \u00b7 R20.00 \u00b7 Settled"),
                                    QStringLiteral("Invoice 8 / Issued 2026-03-02 \u00b7 R10.00 \u00b7 Settled"),
                                    QStringLiteral("Invoice 7 / Issued 2026-03-02 \u00b7 R23.00 \u00b7 Partly paid"),
                                    QStringLiteral("Invoice 6 / Issued 2026-03-02 \u00b7 R500.00 \u00b7 Unpaid")}));
    auto* notes = listed[0]->findChild<QWidget*>(QStringLiteral("creditNotes"));
    // The notes exist from the start and are merely hidden until the row is expanded.
    EXPECT_FALSE(notes->isVisible());
    listed[0]->findChild<QToolButton*>(QStringLiteral("expand"))->click();
    EXPECT_TRUE(notes->isVisible());
    QStringList shown;
    for (QWidget* note : notes->findChildren<QWidget*>(QStringLiteral("creditNoteEntry")))
        shown << note->findChild<QLabel*>(QStringLiteral("entryTitle"))->text() + " / " +
                     note->findChild<QLabel*>(QStringLiteral("entryDetail"))->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Credit note CN-2 / Second visit not held"),
                                  QStringLiteral("Credit note CN-1 / Charged twice")}));
    // An invoice without credit notes still has the container, with nothing in it.
    EXPECT_TRUE(listed[1]->findChild<QWidget*>(QStringLiteral("creditNotes"))->findChildren<QWidget*>().isEmpty());
}

TEST_F(DocumentsScreen, EachButtonSavesItsDocumentOpensItAndLeavesTheDialogOpen) {
    const Id invoice = addInvoice({{2, 1000}}, 0, 9);
    billing().issueCreditNote(practice, file, invoice, QStringLiteral("Charged twice"), {{firstLine(invoice), 1}});
    open();
    QWidget* row = rows().value(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QToolButton*>(QStringLiteral("invoicePdf"))->toolTip(),
              QStringLiteral("Create invoice PDF"));
    row->findChild<QToolButton*>(QStringLiteral("invoicePdf"))->click();
    row->findChild<QToolButton*>(QStringLiteral("expand"))->click();
    auto* notePdf = row->findChild<QToolButton*>(QStringLiteral("creditNotePdf"));
    EXPECT_EQ(notePdf->toolTip(), QStringLiteral("Create credit note PDF"));
    notePdf->click();
    // Paths are compared in the order of the clicks. The file names carry the practice id and the
    // document's own number, 9 for the invoice and 1 for the note, not the database id.
    EXPECT_EQ(viewer.opened, (QStringList{documents.document(QStringLiteral("invoice-%1-9.pdf").arg(practice)),
                                          documents.document(QStringLiteral("credit-note-%1-1.pdf").arg(practice))}));
    EXPECT_EQ(status.messages, (QStringList{QStringLiteral("PDF saved locally and opened for printing."),
                                            QStringLiteral("PDF saved locally and opened for printing.")}));
    // Creating a PDF must not close the dialog, so several can be made in one visit.
    EXPECT_TRUE(dialog && dialog->isVisible());
    screen.click(QStringLiteral("close"));
    ScreenDriver::settle();
    EXPECT_FALSE(dialog);
}

TEST_F(DocumentsScreen, WithoutFinanceNoDialogOpensAndTheRefusalIsReported) {
    // The invoice is issued, so there is something to list and the refusal can only come from the
    // account.
    addInvoice({{1, 1000}}, 0, 7);
    signInAs(QStringLiteral("alice"), testPassphrase());
    open();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(status.messages, QStringList{QStringLiteral("Your local account does not have access to this action.")});
}

}  // namespace
}  // namespace qb::test
