/*
 * Checks reading and saving a practice's finance settings: defaults, trimming, limits, invoice
 * numbering, auditing and access. Most tests save a copy of filled() with one field changed, then
 * look at the refusal text, the stored row or the number of audit events. Reading has a side
 * effect the tests lean on: it creates the row when the practice has none. Saving either stores
 * the whole set with one audit event or refuses it and changes nothing.
 */
#include "billing/billing_fixture.h"

#include <functional>

namespace qb::test {
namespace {

using FinanceSettings = BillingTest;

// A complete, acceptable set of settings. Some texts carry spaces on purpose so that trimming
// shows up in the stored row, and 1500 basis points is a rate of 15 percent.
PracticeFinanceSettings filled() {
    return {.invoicePrefix = QStringLiteral("  INV- "),
            .nextInvoiceNumber = 42,
            .bankName = QStringLiteral(" First Bank "),
            .bankAccountName = QStringLiteral("Main Practice Inc"),
            .bankAccountNumber = QStringLiteral("62001234567 "),
            .bankBranchCode = QStringLiteral("250655"),
            .defaultFeeCents = 65000,
            .taxRegistered = true,
            .taxRateBasisPoints = 1500,
            .paymentTermsDays = 30};
}

TEST_F(FinanceSettings, APracticeWithoutARowReadsTheDefaultsAndGetsTheRowWithoutAnAudit) {
    // The rest of the test proves something only if the row is missing at the start, so this stops
    // the test when the fixture already made one.
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM practice_finance_settings WHERE practice=?"), {practice}), 0);
    const std::int64_t events = rowCount(QStringLiteral("audit_events"));
    const Row row = billing().practiceFinanceSettings(practice);
    EXPECT_EQ(row.text(QStringLiteral("invoice_prefix")), QString());
    EXPECT_EQ(row.integer(QStringLiteral("next_invoice_number")), 1);
    EXPECT_EQ(row.integer(QStringLiteral("next_receipt_number")), 1);
    EXPECT_EQ(row.integer(QStringLiteral("default_fee_cents")), 0);
    EXPECT_EQ(row.integer(QStringLiteral("tax_registered")), 0);
    EXPECT_EQ(row.integer(QStringLiteral("tax_rate_basis_points")), 0);
    // The one number whose default is neither 0 nor 1: payment is due after 30 days.
    EXPECT_EQ(row.integer(QStringLiteral("payment_terms_days")), 30);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM practice_finance_settings WHERE practice=?"), {practice}), 1);
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events);
}

TEST_F(FinanceSettings, SavingTrimsTheTextsKeepsTheReceiptNumberAndAudits) {
    // Read only for its side effect. Without a row the UPDATE below would change nothing, and the
    // receipt number could not be seen to survive the save.
    billing().practiceFinanceSettings(practice);
    // Set by SQL because filled() carries no receipt number. Saving must leave this column alone,
    // so it has to differ from the default of 1.
    store->database.run(QStringLiteral("UPDATE practice_finance_settings SET next_receipt_number=7"));
    billing().savePracticeFinanceSettings(practice, filled());
    const Row row = billing().practiceFinanceSettings(practice);
    EXPECT_EQ(row.text(QStringLiteral("invoice_prefix")), QStringLiteral("INV-"));
    EXPECT_EQ(row.integer(QStringLiteral("next_invoice_number")), 42);
    EXPECT_EQ(row.text(QStringLiteral("bank_name")), QStringLiteral("First Bank"));
    EXPECT_EQ(row.text(QStringLiteral("bank_account_name")), QStringLiteral("Main Practice Inc"));
    EXPECT_EQ(row.text(QStringLiteral("bank_account_number")), QStringLiteral("62001234567"));
    EXPECT_EQ(row.text(QStringLiteral("bank_branch_code")), QStringLiteral("250655"));
    EXPECT_EQ(row.integer(QStringLiteral("default_fee_cents")), 65000);
    EXPECT_EQ(row.integer(QStringLiteral("tax_registered")), 1);
    EXPECT_EQ(row.integer(QStringLiteral("tax_rate_basis_points")), 1500);
    EXPECT_EQ(row.integer(QStringLiteral("next_receipt_number")), 7);
    const Row event = lastEvent();
    EXPECT_EQ(event.text(QStringLiteral("action")), QStringLiteral("updated"));
    EXPECT_EQ(event.text(QStringLiteral("entity")), QStringLiteral("practice-finance-settings"));
    // The settings have no id of their own in the audit; the event is tied to its practice by the
    // practice column.
    EXPECT_EQ(event.text(QStringLiteral("entity_id")), QString());
    EXPECT_EQ(event.integer(QStringLiteral("practice")), practice);

    // The rate stays stored while the practice is not tax registered.
    PracticeFinanceSettings unregistered = filled();
    // Only the registered flag changes here; the 1500 basis points are still sent and must not be
    // cleared to 0.
    unregistered.taxRegistered = false;
    billing().savePracticeFinanceSettings(practice, unregistered);
    EXPECT_EQ(billing().practiceFinanceSettings(practice).integer(QStringLiteral("tax_rate_basis_points")), 1500);
}

TEST_F(FinanceSettings, EveryLimitIsHeldAndARefusalLeavesTheRowAsItWas) {
    billing().savePracticeFinanceSettings(practice, filled());
    const QString refused = QStringLiteral("Check the invoice sequence, bank details, fee and tax rate.");
    struct Case {
        const char* name;
        std::function<void(PracticeFinanceSettings&)> change;
        bool accepted;
    };
    // Most limits are tried at the last accepted value and just past it. The prefix is measured
    // after trimming: 22 characters with the spaces, 20 without, accepted. The bank name is
    // measured as typed: 100 letters and a space make 101 and are refused, although the trimmed
    // name would fit.
    const std::vector<Case> cases = {
        {"prefix of 20 after trimming", [](auto& s) { s.invoicePrefix = " " + QString(20, 'P') + " "; }, true},
        {"prefix of 21", [](auto& s) { s.invoicePrefix = QString(21, 'P'); }, false},
        {"bank name of 100", [](auto& s) { s.bankName = QString(100, 'B'); }, true},
        {"bank name of 100 and a space", [](auto& s) { s.bankName = " " + QString(100, 'B'); }, false},
        {"account name of 101", [](auto& s) { s.bankAccountName = QString(101, 'A'); }, false},
        {"account number of 64", [](auto& s) { s.bankAccountNumber = QString(64, '1'); }, true},
        {"account number of 65", [](auto& s) { s.bankAccountNumber = QString(65, '1'); }, false},
        {"branch code of 33", [](auto& s) { s.bankBranchCode = QString(33, '2'); }, false},
        {"fee 0", [](auto& s) { s.defaultFeeCents = 0; }, true},
        {"fee 100,000,000", [](auto& s) { s.defaultFeeCents = 100'000'000; }, true},
        {"fee 100,000,001", [](auto& s) { s.defaultFeeCents = 100'000'001; }, false},
        {"fee -1", [](auto& s) { s.defaultFeeCents = -1; }, false},
        {"rate 0", [](auto& s) { s.taxRateBasisPoints = 0; }, true},
        {"rate 10,000", [](auto& s) { s.taxRateBasisPoints = 10'000; }, true},
        {"rate 10,001", [](auto& s) { s.taxRateBasisPoints = 10'001; }, false},
        {"rate -1", [](auto& s) { s.taxRateBasisPoints = -1; }, false},
        {"terms 0", [](auto& s) { s.paymentTermsDays = 0; }, true},
        {"terms 365", [](auto& s) { s.paymentTermsDays = 365; }, true},
        {"terms 366", [](auto& s) { s.paymentTermsDays = 366; }, false},
        {"next number 0", [](auto& s) { s.nextInvoiceNumber = 0; }, false},
    };
    for (const Case& c : cases) {
        // Starts from a fresh copy each time, so a bad value from one case cannot cause the
        // refusal in the next.
        PracticeFinanceSettings settings = filled();
        c.change(settings);
        // Counted again for each case because accepted saves add an event. An accepted case must
        // add exactly one, a refused one none.
        const std::int64_t events = rowCount(QStringLiteral("audit_events"));
        EXPECT_EQ(refusal([&] { billing().savePracticeFinanceSettings(practice, settings); }),
                  c.accepted ? QStringLiteral("(accepted)") : refused)
            << c.name;
        EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events + (c.accepted ? 1 : 0)) << c.name;
    }
    // The accepted cases have saved over the row, so it is put back to known values before the
    // last check.
    billing().savePracticeFinanceSettings(practice, filled());
    PracticeFinanceSettings wrong = filled();
    // One bad field next to one good one. The new bank name is valid by itself, yet it must not be
    // stored, because the save is refused as a whole.
    wrong.taxRateBasisPoints = 10'001;
    wrong.bankName = QStringLiteral("Other Bank");
    EXPECT_EQ(refusal([&] { billing().savePracticeFinanceSettings(practice, wrong); }), refused);
    EXPECT_EQ(billing().practiceFinanceSettings(practice).text(QStringLiteral("bank_name")),
              QStringLiteral("First Bank"));
}

TEST_F(FinanceSettings, TheNextInvoiceNumberMustBeAboveEveryIssuedNumber) {
    const QString refused = QStringLiteral("Next invoice number must be higher than all issued invoice numbers.");
    PracticeFinanceSettings settings = filled();
    // Drafts carry negative numbers and never count.
    addInvoice({{1, 100}});
    // The draft added above does not stand in the way of 1, so a practice that has issued nothing
    // can start from the beginning.
    settings.nextInvoiceNumber = 1;
    EXPECT_EQ(refusal([&] { billing().savePracticeFinanceSettings(practice, settings); }),
              QStringLiteral("(accepted)"));

    // The higher number is added first, so the check has to look for the largest issued number and
    // not for the latest invoice, which here is 12.
    addInvoice({{1, 100}}, 0, 41);
    addInvoice({{1, 100}}, 0, 12);
    // 41 is already issued and 40 lies below it although it was never used; both are refused. The
    // first number allowed is 42.
    for (const std::int64_t next : {41, 40}) {
        settings.nextInvoiceNumber = next;
        EXPECT_EQ(refusal([&] { billing().savePracticeFinanceSettings(practice, settings); }), refused) << next;
    }
    settings.nextInvoiceNumber = 42;
    EXPECT_EQ(refusal([&] { billing().savePracticeFinanceSettings(practice, settings); }),
              QStringLiteral("(accepted)"));

    // Another practice's invoices do not count.
    const Id other = addPracticeRow(*store, QStringLiteral("Branch practice"));
    // Invoice 500 would rule out 42 if numbers were compared across practices; each practice has
    // its own sequence.
    addInvoice({{1, 100}}, 0, 500, other);
    EXPECT_EQ(refusal([&] { billing().savePracticeFinanceSettings(practice, settings); }),
              QStringLiteral("(accepted)"));
}

TEST_F(FinanceSettings, BothOperationsNeedPracticeManagement) {
    signInAs(QStringLiteral("alice"), testPassphrase());
    const QString refused = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { billing().practiceFinanceSettings(practice); }), refused);
    EXPECT_EQ(refusal([&] { billing().savePracticeFinanceSettings(practice, filled()); }), refused);
    // A permitted read would have created the row. Its absence shows that access is checked before
    // anything is written.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM practice_finance_settings WHERE practice=?"), {practice}), 0);
}

}  // namespace
}  // namespace qb::test
