/*
 * Exports invoices and credit notes as PDF files and checks their names, their bytes and the text
 * read back from them. A helper writes an invoice straight into the tables with the values that
 * issuing would fix on it, the export reads that record, and the file lands in a temporary folder
 * held by the fixture. Full documents are compared byte for byte with buildTextPdf() over the
 * expected lines; the other tests look at single lines by position. The last test covers exports
 * that are refused.
 */
#include "billing/billing_fixture.h"
#include "billing/document_folder.h"
#include "billing/pdf_tools.h"
#include "billing/text_pdf.h"

namespace qb::test {
namespace {

// One invoice line as the document reads it, medicine details included.
struct DocumentLine {
    // The tests fill these fields by position, so their order matters: a new field belongs at the
    // end, with a default.
    QString description;
    std::int64_t units = 1;
    std::int64_t unitCents = 0;
    QString medicine{};
    QString quantity{};
    QString dosage{};
    // Zero is a real amount and prints as "Member amount R0.00", so a missing amount needs the
    // empty optional.
    std::optional<std::int64_t> memberCents{};
    QString nappi{};
};

class Documents : public BillingTest {
protected:
    // An issued invoice with the snapshots a real issue writes.
    Id issued(std::int64_t number, std::int64_t rate, const std::vector<DocumentLine>& lines,
              const QString& registration = QStringLiteral("MP 0123456"), std::optional<Id> inPractice = {}) {
        // Starts as a draft without lines, because the medicine columns are filled by the insert
        // below. An empty inPractice means the fixture's own practice.
        const Id invoice = addInvoice({}, 0, std::nullopt, inPractice);
        for (const DocumentLine& line : lines)
            store->database.run(
                QStringLiteral("INSERT INTO invoice_lines(invoice_id,description,units,unit_cents,medicine_name,"
                               "medicine_quantity,medicine_dosage,member_amount_cents,nappi_code) "
                               "VALUES(?,?,?,?,?,?,?,?,?)"),
                {invoice, line.description, line.units, line.unitCents, line.medicine, line.quantity, line.dosage,
                 line.memberCents, line.nappi});
        // Marks the invoice as issued only after its lines are in. The rate is in basis points, so
        // 1500 is 15%, and prefix and number print together as "INV-42".
        store->database.run(QStringLiteral("UPDATE invoices SET state='Issued',number=?,prefix_snapshot='INV-',"
                                           "tax_rate_basis_points=?,issued_at=?,issued_on=?,branch_name='Rosebank',"
                                           "practitioner='Dr Naidoo',practitioner_registration=? WHERE id=?"),
                            {number, rate, utcNow(), localToday(), registration, invoice});
        return invoice;
    }
    // One line of 50000 cents, so the total without tax is R500.00.
    Id consultation(std::int64_t rate) { return issued(42, rate, {{QStringLiteral("Consultation"), 1, 50000}}); }
    void setBank(const QString& bankName, const QString& accountNumber) {
        billing().savePracticeFinanceSettings(
            practice, {.nextInvoiceNumber = 100, .bankName = bankName, .bankAccountNumber = accountNumber});
    }
    // The bytes of a saved file.
    QByteArray saved(const QString& path) { return DocumentFolder::bytesOf(path); }

    // Redirects the exports for as long as the test object lives, then restores the previous
    // LOCALAPPDATA.
    DocumentFolder documents;
};

TEST_F(Documents, ATaxInvoicePrintsEveryPartInOrder) {
    // Adds the address, which prints under the patient's name. The phone number does not appear in
    // the document.
    store->updatePatient(practice, file,
                         {.name = QStringLiteral("Thandi Mokoena"),
                          .dob = QStringLiteral("1980-05-01"),
                          .phone = QStringLiteral("0821234567"),
                          .address = QStringLiteral("12 Oak Street, Parkview")});
    billing().savePracticeFinanceSettings(practice, {.nextInvoiceNumber = 100,
                                                     .bankName = QStringLiteral("First Bank"),
                                                     .bankAccountName = QStringLiteral("Main Practice Inc"),
                                                     .bankAccountNumber = QStringLiteral("62001234567"),
                                                     .bankBranchCode = QStringLiteral("250655")});
    // In cents the lines are 2 x 45000, 12345 and 3 x 1000, which makes 105345. Tax at 15% is
    // 15801.75, rounded to 15802, and the total is 121147.
    const Id invoice = issued(42, 1500,
                              {{QStringLiteral("Consultation"), 2, 45000},
                               {QStringLiteral("Dispensed medicine"), 1, 12345, QStringLiteral("Amoxicillin 500mg"),
                                QStringLiteral("15"), QStringLiteral("1 tds"), 9900, QStringLiteral("700123")},
                               {QStringLiteral("Dressing"), 3, 1000, QStringLiteral("Gauze"), QStringLiteral("3"),
                                QStringLiteral("as needed"), 0}});
    const QString path = billing().exportInvoicePdf(invoice);
    // The name carries the practice id as well as the invoice number.
    EXPECT_EQ(path, documents.document(QStringLiteral("invoice-%1-42.pdf").arg(practice)));
    // Empty strings are blank lines. The medicine details follow after all the item lines, not
    // below the item they belong to.
    const QStringList expected = {
        QStringLiteral("Main practice"),
        QStringLiteral("TAX INVOICE"),
        QStringLiteral("Invoice: INV-42"),
        QStringLiteral("Issued: 2026-03-02"),
        QStringLiteral("Service date: 2026-03-02"),
        QString(),
        QStringLiteral("Bill to: Thandi Mokoena"),
        QStringLiteral("12 Oak Street, Parkview"),
        QStringLiteral("Branch: Rosebank"),
        QStringLiteral("Rendering practitioner: Dr Naidoo"),
        QStringLiteral("Registration: MP 0123456"),
        QString(),
        QStringLiteral("DESCRIPTION                         QTY       UNIT (ZAR)       TOTAL (ZAR)"),
        QStringLiteral("Consultation  x2  450.00  900.00"),
        QStringLiteral("Dispensed medicine  x1  123.45  123.45"),
        QStringLiteral("Dressing  x3  10.00  30.00"),
        QStringLiteral(
            "Medicine: Amoxicillin 500mg \u00b7 Qty 15 \u00b7 Dosage 1 tds \u00b7 Member amount R99.00 \u00b7 "
            "NAPPI 700123"),
        QStringLiteral("Medicine: Gauze \u00b7 Qty 3 \u00b7 Dosage as needed \u00b7 Member amount R0.00"),
        QString(),
        QStringLiteral("Subtotal: R1053.45"),
        QStringLiteral("Tax 15.0%: R158.02"),
        QStringLiteral("TOTAL DUE: R1211.47"),
        QString(),
        QStringLiteral("Bank: First Bank"),
        QStringLiteral("Account name: Main Practice Inc"),
        QStringLiteral("Account number: 62001234567"),
        QStringLiteral("Branch code: 250655"),
        QString(),
        QStringLiteral("Generated from the immutable local invoice record."),
    };
    // The byte comparison pins both the text and the PDF structure, so a change in buildTextPdf()
    // shows up in the checks after it, not in this one.
    EXPECT_EQ(saved(path), buildTextPdf(expected));
    EXPECT_EQ(qpdfComplaint(saved(path)), "");
    // Index 13 is the first item line, and the five lines are three items and two medicine lines.
    // Read back from the PDF, the double spaces come out single and the middle dots as question
    // marks.
    EXPECT_EQ(
        pdfTextLines(saved(path)).mid(13, 5),
        (QStringList{QStringLiteral("Consultation x2 450.00 900.00"),
                     QStringLiteral("Dispensed medicine x1 123.45 123.45"), QStringLiteral("Dressing x3 10.00 30.00"),
                     QStringLiteral("Medicine: Amoxicillin 500mg ? Qty 15 ? Dosage 1 tds ? Member amount R99.00 ? "
                                    "NAPPI 700123"),
                     QStringLiteral("Medicine: Gauze ? Qty 3 ? Dosage as needed ? Member amount R0.00")}));
}

TEST_F(Documents, TheTaxLinesFollowTheInvoicesRate) {
    // The tax is taken on 50000 cents: 1 basis point gives 5 cents, 725 gives 3625 and 1550 gives
    // 7750. The percentage keeps at least one decimal and a second one only when needed, as in
    // 15.5% and 7.25%. A rate of 0 also changes the heading.
    struct Case {
        std::int64_t rate;
        QString heading;
        QString taxLine;
    } cases[] = {
        {0, QStringLiteral("INVOICE"), QString()},
        {1, QStringLiteral("TAX INVOICE"), QStringLiteral("Tax 0.01%: R0.05")},
        {725, QStringLiteral("TAX INVOICE"), QStringLiteral("Tax 7.25%: R36.25")},
        {1550, QStringLiteral("TAX INVOICE"), QStringLiteral("Tax 15.5%: R77.50")},
        {10000, QStringLiteral("TAX INVOICE"), QStringLiteral("Tax 100.0%: R500.00")},
    };
    // Each invoice takes a new number, and with it a file of its own.
    std::int64_t number = 1;
    for (const Case& c : cases) {
        const QStringList shown = pdfTextLines(
            saved(billing().exportInvoicePdf(issued(number++, c.rate, {{QStringLiteral("Consultation"), 1, 50000}}))));
        EXPECT_EQ(shown.value(1), c.heading) << c.rate;
        const qsizetype subtotal = shown.indexOf(QStringLiteral("Subtotal: R500.00"));
        // Turns a following line that is not a tax line into an empty string, which is what the
        // case with rate 0 expects.
        EXPECT_EQ(shown.value(subtotal + 1).startsWith(QStringLiteral("Tax ")) ? shown.value(subtotal + 1) : QString(),
                  c.taxLine)
            << c.rate;
    }
}

TEST_F(Documents, MissingDetailsLeaveTheirLinesOut) {
    // Only the account number is set, so the other bank lines have nothing to print.
    setBank(QString(), QStringLiteral("62001234567"));
    const QStringList shown = pdfTextLines(
        saved(billing().exportInvoicePdf(issued(42, 0, {{QStringLiteral("Consultation"), 1, 50000}}, QString()))));
    // The branch follows the patient's name directly, as there is no address to put between them.
    EXPECT_EQ(shown.mid(6, 3),
              (QStringList{QStringLiteral("Bill to: Thandi Mokoena"), QStringLiteral("Branch: Rosebank"),
                           QStringLiteral("Rendering practitioner: Dr Naidoo")}));
    // A blank line stands where the registration would otherwise be.
    EXPECT_EQ(shown.value(9), QString());
    // Counted from the end. The account number comes right after the total: without a bank name,
    // the blank line that opens the bank details in the full invoice is gone too.
    EXPECT_EQ(shown.mid(shown.size() - 4),
              (QStringList{QStringLiteral("TOTAL DUE: R500.00"), QStringLiteral("Account number: 62001234567"),
                           QString(), QStringLiteral("Generated from the immutable local invoice record.")}));
}

TEST_F(Documents, InvoicesOfTwoPracticesWithOneNumberGetFilesOfTheirOwn) {
    const Id other = addPracticeRow(*store, QStringLiteral("Branch practice"));
    // Links the administrator to the second practice as well, so that the same account can export
    // both invoices.
    store->database.run(QStringLiteral("INSERT INTO user_practices(user_id,practice_id) VALUES(?,?)"), {admin, other});
    const QString first = billing().exportInvoicePdf(consultation(0));
    const QString second =
        billing().exportInvoicePdf(issued(42, 0, {{QStringLiteral("Consultation"), 1, 100}}, QString(), other));
    // Both invoices are number 42, so only the practice id keeps the second export from
    // overwriting the first.
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("invoice-%1-42.pdf").arg(practice));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("invoice-%1-42.pdf").arg(other));
    EXPECT_EQ(pdfTextLines(saved(second)).value(0), QStringLiteral("Branch practice"));
}

TEST_F(Documents, ACreditNotePrintsItsLinesAndTaxReversal) {
    const Id invoice =
        issued(42, 1500, {{QStringLiteral("Consultation"), 3, 45000}, {QStringLiteral("Dressing"), 2, 1000}});
    // The invoice has two lines inserted in order, so the lowest id is the consultation and the
    // highest the dressing.
    const Row lines = *store->database.one(
        QStringLiteral("SELECT MIN(id) AS first, MAX(id) AS last FROM invoice_lines WHERE invoice_id=?"), {invoice});
    // At 23:30 UTC it is already 4 March at UTC+2, yet the note is expected to print 2026-03-03,
    // the UTC day.
    clock.set(QStringLiteral("2026-03-03T23:30:00Z"));
    // Credits 1 of 3 consultations and both dressings: 45000 + 2000 = 47000 cents. The invoice's
    // 15% adds 7050, for a total of 54050.
    const Id note = billing().issueCreditNote(
        practice, file, invoice, QStringLiteral("Charged twice"),
        {{lines.integer(QStringLiteral("first")), 1}, {lines.integer(QStringLiteral("last")), 2}});
    const QString path = billing().exportCreditNotePdf(note);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("credit-note-%1-1.pdf").arg(practice));
    const QStringList expected = {
        QStringLiteral("Main practice"),
        QStringLiteral("CREDIT NOTE"),
        QStringLiteral("Credit note: CN-1"),
        QStringLiteral("Issued: 2026-03-03"),
        QStringLiteral("Patient: Thandi Mokoena"),
        QStringLiteral("Against invoice: INV-42"),
        QStringLiteral("Reason: Charged twice"),
        QString(),
        QStringLiteral("Consultation  x1  R450.00 each"),
        QStringLiteral("Dressing  x2  R10.00 each"),
        QString(),
        QStringLiteral("Subtotal credited: R470.00"),
        QStringLiteral("Tax reversal: R70.50"),
        QStringLiteral("CREDIT TOTAL: R540.50"),
        QString(),
        QStringLiteral("Issued from the immutable local credit note record."),
    };
    EXPECT_EQ(saved(path), buildTextPdf(expected));
    EXPECT_EQ(qpdfComplaint(saved(path)), "");
    // Stops before the item lines, whose double spaces would not survive being read back.
    EXPECT_EQ(pdfTextLines(saved(path)).mid(0, 8), expected.mid(0, 8));
}

TEST_F(Documents, ACreditNoteOfATaxFreeInvoiceHasNoTaxReversal) {
    const Id invoice = consultation(0);
    // The invoice has a single line, so the scalar query yields exactly the id to credit.
    const Id note = billing().issueCreditNote(
        practice, file, invoice, QStringLiteral("Charged twice"),
        {{store->database.scalar(QStringLiteral("SELECT id FROM invoice_lines WHERE invoice_id=?"), {invoice})
              .integer(),
          1}});
    const QStringList shown = pdfTextLines(saved(billing().exportCreditNotePdf(note)));
    EXPECT_EQ(shown.filter(QStringLiteral("Tax reversal")), QStringList());
    EXPECT_TRUE(shown.contains(QStringLiteral("CREDIT TOTAL: R500.00")));
}

// The record is looked up before the permission is checked, so an account without access still
// gets "not found" for an unknown id and the access refusal only for a real one.
TEST_F(Documents, AMissingRecordIsRefusedBeforeThePermission) {
    const Id invoice = consultation(0);
    const Id draft = addInvoice({{1, 100}});
    const Id note = addCreditNote(invoice, {{1, 100}}, 0, utcNow());
    signInAs(QStringLiteral("alice"), testPassphrase());
    const QString refused = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { billing().exportInvoicePdf(invoice + 1000); }),
              QStringLiteral("Issued invoice was not found."));
    // A draft gets the same answer as an id that does not exist.
    EXPECT_EQ(refusal([&] { billing().exportInvoicePdf(draft); }), QStringLiteral("Issued invoice was not found."));
    EXPECT_EQ(refusal([&] { billing().exportInvoicePdf(invoice); }), refused);
    EXPECT_EQ(refusal([&] { billing().exportCreditNotePdf(note + 1000); }),
              QStringLiteral("Credit note was not found."));
    EXPECT_EQ(refusal([&] { billing().exportCreditNotePdf(note); }), refused);
    // None of the refused exports may even create the Documents folder.
    EXPECT_FALSE(QDir(documents.path(QStringLiteral("Documents"), QString())).exists());
}

}  // namespace
}  // namespace qb::test
