/*
 * Takes the checkout of the visit dialog from draft to payment, as an administrator. Each test
 * opens the dialog, types into its fields and clicks, then compares the status line with what the
 * click left in the billing tables. The finance settings and the confirmed service must be stored
 * before the dialog opens, and signing the note through the dialog is what enables previewing and
 * issuing. Issuing replaces the drafting fields with the invoice, and receipts are recorded
 * against that.
 */
#include "billing/billing_store.h"
#include "clinical/screens/visit_dialog.h"
#include "clinical/screens/visit_dialog_fixture.h"
#include "store/permissions.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace qb::test {
namespace {

// One sentence answers for both fields, so a test that expects it must keep the other field valid
// to know which one was refused.
const QString kUnitsAndPrice = QStringLiteral("Enter valid units and a price in ZAR.");
const QString kMedicine = QStringLiteral("Complete medicine name, quantity, dosage and member amount.");

// An administrator at the checkout of Ann's visit, whose consultation the clinician confirmed; the practice
// charges R650.00 by default and numbers its invoices from INV-42.
class CheckoutTest : public VisitDialogTest {
protected:
    // The base class comes first, because it opens the visit whose id is used below. The default
    // fee has to be saved before any dialog is opened, as the price field is filled from it.
    void SetUp() override {
        VisitDialogTest::SetUp();
        signInAs(role::administrator);
        BillingStore(*store).savePracticeFinanceSettings(
            practice, {.invoicePrefix = QStringLiteral("INV-"), .nextInvoiceNumber = 42, .defaultFeeCents = 65000});
        clinical().confirmEncounterService(encounter, QStringLiteral("Consultation"));
    }
    // Signs through the dialog and not through the store, so the returned dialog has already
    // enabled its billing buttons.
    QDialog* signedVisit() {
        QDialog* dialog = openDialog();
        note(dialog)->setPlainText(QStringLiteral("Viral pharyngitis."));
        screen.click(QStringLiteral("signNote"), dialog);
        return dialog;
    }
    bool enabled(QDialog* dialog, const char* button) {
        return screen.find<QPushButton>(QLatin1String(button), dialog)->isEnabled();
    }
    // Counts the whole table, so a test compares it with the number of presses it has made itself.
    std::int64_t overrides() { return count(QStringLiteral("SELECT COUNT(*) FROM price_overrides")); }
    // The window with the dialog's body scrolled to its checkout.
    void snapshotCheckout(QDialog* dialog, const QString& name) {
        screen.find<QScrollArea>(QStringLiteral("visitScroll"), dialog)
            ->ensureWidgetVisible(screen.find<QWidget>(QStringLiteral("checkout"), dialog), 0, 0);
        snapshot(name);
    }
    // The cast is unchecked: it holds for dialogs from openDialog, which creates a VisitDialog and
    // returns it by its base type.
    QString key(QDialog* dialog) { return static_cast<VisitDialog*>(dialog)->paymentKey(); }
};

TEST_F(CheckoutTest, DraftingStartsFromTheDefaultFeeAndWaitsForTheSignedNote) {
    // Opened without signedVisit, because the state before signing is what the first half checks.
    QDialog* dialog = openDialog();
    EXPECT_EQ(screen.text(QStringLiteral("billedService"), dialog), "Consultation");
    EXPECT_EQ(screen.text(QStringLiteral("units"), dialog), "1");
    EXPECT_EQ(screen.text(QStringLiteral("price"), dialog), "650.00");
    EXPECT_EQ(screen.text(QStringLiteral("payer"), dialog), "Patient");
    EXPECT_EQ(screen.find<QComboBox>(QStringLiteral("method"), dialog)->currentText(), "Cash");
    for (const char* empty : {"tariff", "nappi", "medicineName", "medicineQuantity", "dosage", "memberAmount",
                              "overrideReason", "receiptAmount", "reference"})
        EXPECT_EQ(screen.text(QLatin1String(empty), dialog), QString()) << empty;
    // The key starts with the visit's id, which ties a payment to the visit it was entered for.
    EXPECT_TRUE(key(dialog).startsWith(QStringLiteral("%1-").arg(encounter)));
    EXPECT_FALSE(enabled(dialog, "previewDraft"));
    EXPECT_FALSE(enabled(dialog, "issueInvoice"));
    EXPECT_FALSE(screen.has(QStringLiteral("billingNotice")));

    note(dialog)->setPlainText(QStringLiteral("Viral pharyngitis."));
    screen.click(QStringLiteral("signNote"), dialog);
    EXPECT_TRUE(enabled(dialog, "previewDraft"));
    EXPECT_TRUE(enabled(dialog, "issueInvoice"));
    // A price without decimals is read as whole rands: "650" becomes 65000 cents, the same as the
    // prefilled "650.00".
    screen.type(QStringLiteral("price"), QStringLiteral("650"), dialog);
    screen.click(QStringLiteral("previewDraft"), dialog);
    EXPECT_EQ(status(dialog), "Draft preview · R650.00 · not yet issued");
    EXPECT_EQ(count(QStringLiteral("SELECT unit_cents FROM invoice_lines")), 65000);
    // A preview is not only shown: it writes an invoice in the state Draft, with its line.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invoices WHERE state='Draft'")), 1);
}

TEST_F(CheckoutTest, TypedAmountsAndCodesAreCheckedBeforeBilling) {
    using Typed = QList<std::pair<QString, QString>>;
    // Complete except for the member amount, which the cases add, so that a refusal can only be
    // due to that amount.
    const Typed medicine{{QStringLiteral("medicineName"), QStringLiteral("Paracetamol")},
                         {QStringLiteral("medicineQuantity"), QStringLiteral("20 tablets")},
                         {QStringLiteral("dosage"), QStringLiteral("2 every 6 hours")}};
    // What is typed over the valid defaults, the button pressed and the sentence expected on the
    // status line.
    struct Case {
        Typed typed;
        const char* button;
        QString sentence;
    };
    // The price and unit checks guard both previewing and issuing. A tariff needs exactly one
    // colon: "CPT" has none and "A:B:C" has two. A medicine name alone is incomplete, and 12.345
    // has one decimal too many.
    const Case cases[] = {
        {{{QStringLiteral("price"), QStringLiteral("-1")}}, "previewDraft", kUnitsAndPrice},
        {{{QStringLiteral("price"), QString()}}, "issueInvoice", kUnitsAndPrice},
        {{{QStringLiteral("units"), QStringLiteral("1.5")}}, "previewDraft", kUnitsAndPrice},
        {{{QStringLiteral("tariff"), QStringLiteral("CPT")}},
         "applyTariff",
         QStringLiteral("Enter a tariff code as SYSTEM:CODE.")},
        {{{QStringLiteral("tariff"), QStringLiteral("A:B:C")}},
         "applyTariff",
         QStringLiteral("Enter a tariff code as SYSTEM:CODE.")},
        {{{QStringLiteral("medicineName"), QStringLiteral("Paracetamol")}}, "previewDraft", kMedicine},
        {medicine + Typed{{QStringLiteral("memberAmount"), QStringLiteral("12.345")}}, "previewDraft",
         QStringLiteral("Medicine member amount must use no more than two decimals.")},
    };
    // Covers every field that a case types into. Without this reset, one case's refused value
    // would still be there for the next and could bring up the wrong sentence.
    const Typed defaults{{QStringLiteral("price"), QStringLiteral("650.00")},
                         {QStringLiteral("units"), QStringLiteral("1")},
                         {QStringLiteral("tariff"), QString()},
                         {QStringLiteral("medicineName"), QString()},
                         {QStringLiteral("medicineQuantity"), QString()},
                         {QStringLiteral("dosage"), QString()},
                         {QStringLiteral("memberAmount"), QString()}};
    QDialog* dialog = signedVisit();
    const auto type = [&](const Typed& typed) {
        for (const auto& [field, text] : typed) screen.type(field, text, dialog);
    };
    for (const Case& c : cases) {
        type(c.typed);
        screen.click(QLatin1String(c.button), dialog);
        EXPECT_EQ(status(dialog), c.sentence) << c.typed.last().second.toStdString();
        // A refusal leaves the typed text in place, ready to be corrected.
        for (const auto& [field, text] : c.typed) EXPECT_EQ(screen.text(field, dialog), text);
        type(defaults);
    }
    // Checks run before anything is written: not even a draft remains from the refused clicks.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invoices")), 0);

    // The same medicine with a valid member amount passes, and "1.10" is stored as 110 cents.
    type(medicine + Typed{{QStringLiteral("memberAmount"), QStringLiteral("1.10")}});
    screen.click(QStringLiteral("previewDraft"), dialog);
    EXPECT_EQ(status(dialog), "Draft preview · R650.00 · not yet issued");
    EXPECT_EQ(count(QStringLiteral("SELECT member_amount_cents FROM invoice_lines")), 110);
}

TEST_F(CheckoutTest, AServiceDateTariffPricesTheVisit) {
    BillingStore(*store).saveTariff(practice, {.system = QStringLiteral("CPT4"),
                                               .code = QStringLiteral("0190"),
                                               .description = QStringLiteral("Consultation"),
                                               .amountCents = 72050,
                                               .validFrom = QStringLiteral("2026-01-01")});
    // The note is not signed here: choosing a tariff does not wait for the signature as previewing
    // does.
    QDialog* dialog = openDialog();
    // Spaces around the system and the code are dropped before the lookup, so this finds
    // CPT4:0190.
    screen.type(QStringLiteral("tariff"), QStringLiteral(" CPT4 : 0190 "), dialog);
    screen.click(QStringLiteral("applyTariff"), dialog);
    // The date is the first day of the tariff's validity, not the day of the visit. The tariff's
    // 72050 cents then replace the default fee in the price field.
    EXPECT_EQ(status(dialog), "Selected rule: CPT4:0190 · 2026-01-01");
    EXPECT_EQ(screen.label(QStringLiteral("selectedRule"), dialog), "Selected rule: CPT4:0190 · 2026-01-01");
    EXPECT_EQ(screen.text(QStringLiteral("billedService"), dialog), "Consultation");
    EXPECT_EQ(screen.text(QStringLiteral("price"), dialog), "720.50");
}

TEST_F(CheckoutTest, IssuingRecordsEachOverrideAndShowsTheIssuedInvoice) {
    QDialog* dialog = signedVisit();
    screen.type(QStringLiteral("overrideReason"), QStringLiteral("Loyal patient"), dialog);
    screen.type(QStringLiteral("billedService"), QStringLiteral("Extended consultation"), dialog);
    // The service no longer matches the confirmed one, so both presses are refused, yet each
    // leaves its override on record. The attempt is kept even when no invoice comes of it.
    for (int press = 1; press <= 2; ++press) {
        screen.click(QStringLiteral("issueInvoice"), dialog);
        EXPECT_EQ(status(dialog), "Only clinician-confirmed services can be invoiced.");
        EXPECT_EQ(overrides(), press);
    }
    screen.click(QStringLiteral("medicineToggle"), dialog);
    screen.type(QStringLiteral("billedService"), QStringLiteral("Consultation"), dialog);
    screen.type(QStringLiteral("medicineName"), QStringLiteral("Paracetamol"), dialog);
    screen.type(QStringLiteral("medicineQuantity"), QStringLiteral("20 tablets"), dialog);
    screen.type(QStringLiteral("dosage"), QStringLiteral("2 every 6 hours"), dialog);
    screen.type(QStringLiteral("memberAmount"), QStringLiteral("1.10"), dialog);
    snapshotCheckout(dialog, QStringLiteral("visit-drafting"));
    screen.click(QStringLiteral("issueInvoice"), dialog);
    EXPECT_EQ(status(dialog), "Saved on this PC.");
    // Two refused presses and the successful one make three.
    EXPECT_EQ(overrides(), 3);
    EXPECT_FALSE(screen.find<QWidget>(QStringLiteral("drafting"), dialog)->isVisible());
    // The number is the prefix with the next number from the settings. It is still 42, so the
    // refused presses used none up.
    EXPECT_EQ(screen.label(QStringLiteral("invoiceTitle"), dialog), "Invoice INV-42  ·  R650.00");
    EXPECT_EQ(screen.label(QStringLiteral("invoiceLine"), dialog), "Consultation × 1  ·  R650.00 each");
    EXPECT_EQ(screen.label(QStringLiteral("medicineLine"), dialog),
              "Medicine: Paracetamol · 20 tablets · 2 every 6 hours · member R1.10");
    // The member amount of R1.10 belongs to the medicine line and is not added to the balance.
    EXPECT_EQ(screen.label(QStringLiteral("balance"), dialog), "Balance: R650.00");

    screen.click(QStringLiteral("close"), dialog);
    // A new dialog finds the invoice in the store and opens on it instead of on a new draft.
    QDialog* reopened = openDialog();
    EXPECT_EQ(screen.label(QStringLiteral("invoiceTitle"), reopened), "Invoice INV-42  ·  R650.00");
}

TEST_F(CheckoutTest, ReceiptsKeepMethodAndPayerAndTakeANewKeyOnlyWhenSaved) {
    QDialog* dialog = signedVisit();
    screen.click(QStringLiteral("issueInvoice"), dialog);
    const QString first = key(dialog);
    screen.type(QStringLiteral("receiptAmount"), QStringLiteral("0"), dialog);
    screen.click(QStringLiteral("recordReceipt"), dialog);
    EXPECT_EQ(status(dialog), "Enter a payment amount in ZAR.");
    // The key stays the same after a refusal, so another try at the same payment carries the same
    // key.
    EXPECT_EQ(key(dialog), first);

    auto* method = screen.find<QComboBox>(QStringLiteral("method"), dialog);
    choose(method, 1);
    screen.type(QStringLiteral("payer"), QStringLiteral("Mother"), dialog);
    // R50 more than the invoice. The balance stops at zero and does not turn negative, while the
    // receipt keeps the full 70000 cents.
    screen.type(QStringLiteral("receiptAmount"), QStringLiteral("700"), dialog);
    screen.type(QStringLiteral("reference"), QStringLiteral("Slip 18"), dialog);
    clock.advanceSeconds(1);
    screen.click(QStringLiteral("recordReceipt"), dialog);
    EXPECT_EQ(status(dialog), "Receipt saved. Any amount above the invoice balance remains unapplied.");
    // Amount and reference belong to one payment and are cleared; payer and method stay for the
    // next.
    EXPECT_EQ(screen.text(QStringLiteral("receiptAmount"), dialog), QString());
    EXPECT_EQ(screen.text(QStringLiteral("reference"), dialog), QString());
    EXPECT_EQ(screen.text(QStringLiteral("payer"), dialog), "Mother");
    EXPECT_EQ(method->currentText(), "Card");
    EXPECT_NE(key(dialog), first);
    EXPECT_EQ(screen.label(QStringLiteral("balance"), dialog), "Balance: R0.00");
    const Row receipt = *store->database.one(QStringLiteral("SELECT * FROM receipts"));
    EXPECT_EQ(receipt.integer(QStringLiteral("amount_cents")), 70000);
    // The receipt carries the key the dialog held before the click; the new one is only for the
    // next payment.
    EXPECT_EQ(receipt.text(QStringLiteral("operation_key")), first);
    EXPECT_EQ(receipt.text(QStringLiteral("method")), "Card");
    snapshotCheckout(dialog, QStringLiteral("visit-issued"));
}

}  // namespace
}  // namespace qb::test
