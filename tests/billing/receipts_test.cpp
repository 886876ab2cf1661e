/*
 * Checks how payments become receipts and how unapplied credit is paid back. A payment settles its
 * invoice up to the open balance, and what is left can be refunded. Both operations carry a key: a
 * repeat with the same details returns the first row, and one with different details is refused.
 * The tests read the tables directly to show that refused calls leave receipts, refunds and the
 * receipt number as they were. The Refunds fixture builds on Receipts by recording one overpayment
 * first.
 */
#include "billing/billing_fixture.h"
#include "store/permissions.h"

#include <functional>

namespace qb::test {
namespace {

class Receipts : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        // The base fixture must be set up first, as the invoice goes into its store. This invoice
        // of 35,000 cents can take payments; one made without the last two arguments is a draft
        // and cannot.
        invoice = addInvoice({{1, 35000}}, 0, 1);
    }

    // A valid payment on the fixture's invoice, which tests change one field at a time. The
    // default key is the same on each call, so a test that wants a second receipt must pass
    // another key, or it gets the first one back.
    PaymentDetails payment(std::int64_t cents, const QString& key = QStringLiteral("7-1700000000000000")) const {
        return {.amountCents = cents,
                .method = QStringLiteral("Card"),
                .reference = QStringLiteral("Slip 0042"),
                .invoice = invoice,
                .operationKey = key,
                .payerName = QStringLiteral("Thandi Mokoena")};
    }
    // Reads the number the next receipt will get, which needs the practice's settings row to
    // exist.
    std::int64_t nextReceiptNumber() {
        return count(QStringLiteral("SELECT next_receipt_number FROM practice_finance_settings WHERE practice=?"),
                     {practice});
    }
    std::int64_t allocated(Id receipt) {
        // SUM over no rows is NULL, so COALESCE turns a receipt without allocations into 0.
        return count(QStringLiteral("SELECT COALESCE(SUM(amount_cents),0) FROM receipt_allocations WHERE receipt_id=?"),
                     {receipt});
    }

    Id invoice = 0;
};

// 50,000 on an invoice of 35,000: 35,000 is allocated, the balance falls to 0 and 15,000 stays on
// the receipt as credit. An overpayment is therefore accepted, not refused.
TEST_F(Receipts, APaymentIsAppliedUpToTheBalanceAndTheRestStaysUnapplied) {
    // The practice has no settings row yet: the first receipt is number 1.
    const Id id = billing().recordPayment(practice, file, payment(50000));
    const Row receipt = *store->database.one(QStringLiteral("SELECT * FROM receipts WHERE id=?"), {id});
    EXPECT_EQ(receipt.integer(QStringLiteral("amount_cents")), 50000);
    EXPECT_EQ(receipt.integer(QStringLiteral("receipt_number")), 1);
    EXPECT_EQ(receipt.text(QStringLiteral("method")), QStringLiteral("Card"));
    EXPECT_EQ(receipt.text(QStringLiteral("source")), QStringLiteral("Patient"));
    // The day and the instant are stored separately: received_day is a plain date, received_at a
    // UTC time.
    EXPECT_EQ(receipt.text(QStringLiteral("received_day")), QStringLiteral("2026-03-02"));
    EXPECT_EQ(receipt.text(QStringLiteral("received_at")), utcNow());
    EXPECT_EQ(allocated(id), 35000);
    EXPECT_EQ(billing().invoiceBalance(invoice), 0);
    // Number 1 has been used, so the counter stands at 2, which the second payment below takes.
    EXPECT_EQ(nextReceiptNumber(), 2);
    const Row event = lastEvent();
    EXPECT_EQ(event.text(QStringLiteral("action")), QStringLiteral("received"));
    EXPECT_EQ(event.text(QStringLiteral("entity")), QStringLiteral("receipt"));
    EXPECT_EQ(event.text(QStringLiteral("entity_id")), QString::number(id));

    // A settled invoice takes the whole next payment as unapplied credit.
    const Id second = billing().recordPayment(practice, file, payment(1000, QStringLiteral("7-2")));
    // The balance is already 0, so no part of the 1,000 can be allocated, yet the payment gets its
    // own receipt and number.
    EXPECT_EQ(allocated(second), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT receipt_number FROM receipts WHERE id=?"), {second}), 2);
}

// A repeated request must not book the money twice. The first payment is recorded once, then sent
// again with harmless differences and afterwards with one real difference at a time.
TEST_F(Receipts, TheSameKeyReturnsTheFirstReceiptOnlyForTheSameDetails) {
    PaymentDetails first = payment(10000);
    // A blank payer is stored as "Patient", so a repeat has to be compared after the same
    // replacement.
    first.payerName = QStringLiteral("  ");
    const Id id = billing().recordPayment(practice, file, first);
    EXPECT_EQ(store->database.scalar(QStringLiteral("SELECT payer_name FROM receipts WHERE id=?"), {id}).text(),
              QStringLiteral("Patient"));
    const std::int64_t events = rowCount(QStringLiteral("audit_events"));

    // Differs in spelling only: an empty payer instead of blanks, and blanks around the method.
    // Both come to the same stored values.
    PaymentDetails again = first;
    again.payerName = QString();
    again.method = QStringLiteral(" Card ");
    // The invoice is not among the compared details. The repeat names another invoice and still
    // returns the first receipt, without allocating anything to the new one.
    again.invoice = addInvoice({{1, 100}}, 0, 2);
    EXPECT_EQ(billing().recordPayment(practice, file, again), id);
    // The repeat uses up no receipt number, writes no audit event and adds no allocation.
    EXPECT_EQ(nextReceiptNumber(), 2);
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events);
    EXPECT_EQ(rowCount(QStringLiteral("receipt_allocations")), 1);

    const QString reused = QStringLiteral("This receipt request key was already used for different payment details.");
    const Id otherFile = store->registerPatient(
        practice, {.name = QStringLiteral("Sipho Dube"), .dob = QStringLiteral("1975-02-02"), .phone = {}}, false);
    // Each entry changes a single detail, so a failure names the one that is not compared. The
    // file number is a separate parameter because recordPayment takes it outside PaymentDetails.
    const std::vector<std::pair<const char*, std::function<void(PaymentDetails&, Id&)>>> changes = {
        {"amount", [](PaymentDetails& p, Id&) { p.amountCents += 1; }},
        {"method", [](PaymentDetails& p, Id&) { p.method = QStringLiteral("EFT"); }},
        {"reference", [](PaymentDetails& p, Id&) { p.reference = QStringLiteral("Slip 0043"); }},
        {"payer", [](PaymentDetails& p, Id&) { p.payerName = QStringLiteral("Medical aid"); }},
        {"patient", [otherFile](PaymentDetails&, Id& f) { f = otherFile; }},
    };
    for (const auto& [name, change] : changes) {
        // Starts from a fresh copy every time, so that changes do not add up.
        PaymentDetails other = first;
        Id payingFile = file;
        change(other, payingFile);
        EXPECT_EQ(refusal([&] { billing().recordPayment(practice, payingFile, other); }), reused) << name;
    }
    EXPECT_EQ(rowCount(QStringLiteral("receipts")), 1);
}

// The limits, from both sides: amounts from 1 to 1,000,000,000 cents, and reference, payer and key
// of at most 120 characters. The method is matched with its capitals, so "Card" passes and "cash"
// does not.
TEST_F(Receipts, AmountMethodReferencePayerAndKeyAreChecked) {
    const QString check = QStringLiteral("Check payment amount, method and reference.");
    const std::vector<std::pair<const char*, std::function<void(PaymentDetails&)>>> refused = {
        {"cash in lower case", [](auto& p) { p.method = "cash"; }},
        {"another method", [](auto& p) { p.method = "Cheque"; }},
        {"amount 0", [](auto& p) { p.amountCents = 0; }},
        {"amount 1,000,000,001", [](auto& p) { p.amountCents = 1'000'000'001; }},
        {"reference of 121", [](auto& p) { p.reference = QString(121, 'r'); }},
        {"payer of 121", [](auto& p) { p.payerName = QString(121, 'p'); }},
        {"blank key", [](auto& p) { p.operationKey = "   "; }},
        {"key of 121", [](auto& p) { p.operationKey = QString(121, 'k'); }},
    };
    for (const auto& [name, change] : refused) {
        // All refused payments can share the default key, because a refusal records no receipt
        // under it.
        PaymentDetails p = payment(1000);
        change(p);
        EXPECT_EQ(refusal([&] { billing().recordPayment(practice, file, p); }), check) << name;
    }
    EXPECT_EQ(rowCount(QStringLiteral("receipts")), 0);

    // Every bounded field exactly at its upper limit at once: one more cent or character is
    // refused above.
    PaymentDetails widest = payment(1'000'000'000, QString(120, 'k'));
    widest.reference = QString(120, 'r');
    widest.payerName = QString(120, 'p');
    EXPECT_EQ(refusal([&] { billing().recordPayment(practice, file, widest); }), QStringLiteral("(accepted)"));
    // The reference may be empty, unlike the key.
    PaymentDetails bare = payment(1000, QStringLiteral("7-3"));
    bare.reference = QString();
    EXPECT_EQ(refusal([&] { billing().recordPayment(practice, file, bare); }), QStringLiteral("(accepted)"));
}

// A payment that fails on its invoice or patient must leave neither a receipt nor a gap in the
// receipt numbers.
TEST_F(Receipts, ARefusedInvoiceOrPatientLeavesNoReceiptAndTheNumberAsItWas) {
    // The result is not used. The call makes sure the settings row is there before the refusals,
    // so that the number read at the end is 1.
    billing().practiceFinanceSettings(practice);
    const Id otherFile = store->registerPatient(
        practice, {.name = QStringLiteral("Sipho Dube"), .dob = QStringLiteral("1975-02-02"), .phone = {}}, false);
    const Id draft = addInvoice({{1, 100}});
    const QString notFound = QStringLiteral("Invoice was not found for this patient.");
    // A draft, another patient's invoice and an unknown id get the same message, so the caller
    // does not learn which of the three it was.
    PaymentDetails toDraft = payment(1000);
    toDraft.invoice = draft;
    EXPECT_EQ(refusal([&] { billing().recordPayment(practice, file, toDraft); }), notFound);
    // The other patient exists, but the payment still names the fixture's invoice, which belongs
    // to the first patient.
    EXPECT_EQ(refusal([&] { billing().recordPayment(practice, otherFile, payment(1000)); }), notFound);
    PaymentDetails unknown = payment(1000);
    unknown.invoice = 999;
    EXPECT_EQ(refusal([&] { billing().recordPayment(practice, file, unknown); }), notFound);
    // The patient file is refused with its own message, although the invoice in the payment does
    // exist.
    EXPECT_EQ(refusal([&] { billing().recordPayment(practice, 404, payment(1000)); }),
              QStringLiteral("Patient file was not found in this practice."));
    EXPECT_EQ(rowCount(QStringLiteral("receipts")), 0);
    EXPECT_EQ(nextReceiptNumber(), 1);
}

TEST_F(Receipts, PaymentsNeedFinance) {
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refusal([&] { billing().recordPayment(practice, file, payment(1000)); }),
              QStringLiteral("Your local account does not have access to this action."));
}

// A receipt of 50,000 on an invoice of 35,000: 15,000 of unapplied credit.
class Refunds : public Receipts {
protected:
    void SetUp() override {
        Receipts::SetUp();
        // Uses the default payment key, so tests built on this fixture need another key for
        // further payments.
        receipt = billing().recordPayment(practice, file, payment(50000));
    }
    // Refunds the fixture's receipt unless another is named. The blanks around the reason are
    // deliberate, as the stored reason must come out trimmed. The default key stays the same, so a
    // second call without a key repeats the first refund.
    Id refund(std::int64_t cents, const QString& key = QStringLiteral("refund-1"),
              std::optional<Id> of = std::nullopt) {
        return billing().refundUnallocatedReceipt(of.value_or(receipt), cents, QStringLiteral(" Overpaid "), key);
    }

    Id receipt = 0;
    const QString outside = QStringLiteral("Refund must be within unapplied receipt credit and include a reason.");
};

TEST_F(Refunds, ARefundPaysBackAtMostTheUnappliedCredit) {
    // One cent above the credit of 15,000. The refusal does not use up the key, so the next line
    // can refund under the same one.
    EXPECT_EQ(refusal([&] { refund(15001); }), outside);
    const Id id = refund(10000);
    const Row row = *store->database.one(QStringLiteral("SELECT * FROM refunds WHERE id=?"), {id});
    EXPECT_EQ(row.integer(QStringLiteral("receipt_id")), receipt);
    EXPECT_EQ(row.integer(QStringLiteral("amount_cents")), 10000);
    EXPECT_EQ(row.text(QStringLiteral("reason")), QStringLiteral("Overpaid"));
    const Row event = lastEvent();
    EXPECT_EQ(event.text(QStringLiteral("action")), QStringLiteral("refunded"));
    EXPECT_EQ(event.text(QStringLiteral("entity")), QStringLiteral("refund"));
    EXPECT_EQ(event.text(QStringLiteral("entity_id")), QString::number(id));
    EXPECT_EQ(event.integer(QStringLiteral("practice")), practice);
    // Refunds add up against the one receipt.
    EXPECT_EQ(refusal([&] { refund(5001, QStringLiteral("refund-2")); }), outside);
    EXPECT_EQ(refusal([&] { refund(5000, QStringLiteral("refund-3")); }), QStringLiteral("(accepted)"));
    EXPECT_EQ(refusal([&] { refund(1, QStringLiteral("refund-4")); }), outside);
}

TEST_F(Refunds, AReceiptWithoutAllocationRefundsInFull) {
    // The fixture's payment has already settled the invoice, so all 2,000 stays unapplied and can
    // be refunded.
    const Id unapplied = billing().recordPayment(practice, file, payment(2000, QStringLiteral("7-9")));
    EXPECT_EQ(refusal([&] { refund(2000, QStringLiteral("refund-9"), unapplied); }), QStringLiteral("(accepted)"));
}

// The key is looked up before the receipt and the credit. Repeating 10,000 therefore works
// although only 5,000 is left, and the receipt named in the repeat is not compared.
TEST_F(Refunds, TheSameKeyReturnsTheFirstRefundOnlyForTheSameAmountAndReason) {
    const Id id = refund(10000);
    const std::int64_t events = rowCount(QStringLiteral("audit_events"));
    const Id other = billing().recordPayment(practice, file, payment(3000, QStringLiteral("7-8")));
    // This receipt holds just 3,000 and the next call names one that does not exist. Both return
    // the first refund, and the reason without blanks matches the trimmed one.
    EXPECT_EQ(billing().refundUnallocatedReceipt(other, 10000, QStringLiteral("Overpaid"), QStringLiteral("refund-1")),
              id);
    EXPECT_EQ(billing().refundUnallocatedReceipt(999, 10000, QStringLiteral("Overpaid"), QStringLiteral("refund-1")),
              id);
    EXPECT_EQ(rowCount(QStringLiteral("refunds")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events + 1);  // the second receipt only
    const QString reused = QStringLiteral("Refund key reused with different details.");
    // 9,000 also exceeds the remaining credit, but the message is about the key, which shows that
    // the key is checked first.
    EXPECT_EQ(refusal([&] { refund(9000); }), reused);
    EXPECT_EQ(refusal([&] {
                  billing().refundUnallocatedReceipt(receipt, 10000, QStringLiteral("Other"),
                                                     QStringLiteral("refund-1"));
              }),
              reused);
}

TEST_F(Refunds, ReceiptReasonAmountAndKeyAreChecked) {
    // A new key is needed here, since a known one would return its refund without looking for the
    // receipt.
    EXPECT_EQ(refusal([&] { refund(100, QStringLiteral("refund-5"), 999); }), QStringLiteral("Receipt not found."));
    // A zero or negative amount, a blank reason and an empty key share the message for exceeded
    // credit.
    EXPECT_EQ(refusal([&] { refund(0); }), outside);
    EXPECT_EQ(refusal([&] { refund(-1); }), outside);
    EXPECT_EQ(refusal([&] { billing().refundUnallocatedReceipt(receipt, 100, QStringLiteral("  "), "refund-6"); }),
              outside);
    EXPECT_EQ(refusal([&] { refund(100, QString()); }), outside);
    // Only an empty key is refused; a key of blanks is a key.
    EXPECT_EQ(refusal([&] { refund(100, QStringLiteral("   ")); }), QStringLiteral("(accepted)"));
    EXPECT_EQ(rowCount(QStringLiteral("refunds")), 1);
}

// At 00:30 local time on the 3rd it is still the 2nd in UTC. The day used for accounting is the
// local one, while the instant stays in UTC, so the two dates differ.
TEST_F(Refunds, ARefundAfterLocalMidnightCarriesTheLocalDayAndTheUtcInstant) {
    clock.setLocal(QStringLiteral("2026-03-03T00:30"));
    const Id id = refund(100);
    const Row row = *store->database.one(QStringLiteral("SELECT * FROM refunds WHERE id=?"), {id});
    EXPECT_EQ(row.text(QStringLiteral("refunded_on")), QStringLiteral("2026-03-03"));
    EXPECT_EQ(row.text(QStringLiteral("refunded_at")).left(10), QStringLiteral("2026-03-02"));
    EXPECT_EQ(row.text(QStringLiteral("refunded_at")), utcNow());
}

TEST_F(Refunds, AClosedMonthRefusesPaymentAndRefund) {
    // March can be closed once it has elapsed, so the clock goes to April for the close and then
    // back into March, where the payment and the refund would fall.
    clock.setLocal(QStringLiteral("2026-04-01T08:00"));
    billing().closeAccountingPeriod(practice, QStringLiteral("2026-03"), QStringLiteral("March reconciled"));
    clock.setLocal(QStringLiteral("2026-03-31T16:00"));
    const QString closed = QStringLiteral(
        "This date belongs to a closed accounting period. Record new activity in an open period and preserve its "
        "original reference.");
    EXPECT_EQ(refusal([&] { billing().recordPayment(practice, file, payment(1000, QStringLiteral("7-5"))); }), closed);
    // 100 is well within the credit, so the closed month is the reason for the refusal.
    EXPECT_EQ(refusal([&] { refund(100); }), closed);
    EXPECT_EQ(rowCount(QStringLiteral("receipts")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("refunds")), 0);
    // One receipt from the fixture, hence the next number 2: the refused payment did not take it.
    EXPECT_EQ(nextReceiptNumber(), 2);
}

// A known key leads to a refund that may belong to another practice than the receipt in the
// request. Access must be checked on the refund's practice too, or a user could get at it by key
// through a receipt of their own practice.
TEST_F(Refunds, ARepeatedKeyNeedsFinanceOnThePracticeOfTheRefundItNames) {
    const Id first = refund(100);
    const Id other = addPracticeRow(*store, QStringLiteral("Branch practice"));
    const Id otherFile = 1;
    // The patient and receipt of the other practice are written straight into the tables, without
    // going through the billing store.
    store->database.run(
        QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) VALUES(?,?,'Other','1990-01-01','')"),
        {other, otherFile});
    store->database.run(QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                                       "received_day,received_at) VALUES(?,?,500,'Cash','','other-1','2026-03-02','')"),
                        {other, otherFile});
    // Must be read before the next insert, which would replace it.
    const Id otherReceipt = store->database.lastInsertRowId();
    // This user may bill, but for the other practice alone, while the refund under "refund-1"
    // belongs to the fixture's practice.
    addAccount(*store, QStringLiteral("bongani"), role::billing, {other});
    signInAs(QStringLiteral("bongani"), testPassphrase());
    EXPECT_EQ(refusal([&] { refund(100, QStringLiteral("refund-1"), otherReceipt); }),
              QStringLiteral("This practice is not assigned to your local account."));
    // With both practices assigned, admin gets the first refund back for the same request.
    store->database.run(QStringLiteral("INSERT INTO user_practices(user_id,practice_id) VALUES(?,?)"), {admin, other});
    signInAs(QStringLiteral("admin"), adminPassphrase());
    EXPECT_EQ(refund(100, QStringLiteral("refund-1"), otherReceipt), first);
}

}  // namespace
}  // namespace qb::test
