/*
 * Exercises the real credit note operation of BillingStore, from the units still open on a line to
 * the refusals, tax rate, numbering and closed months. A test issues an invoice through the
 * fixture, looks up its line ids, and credits units by line id. Most calls go through a helper
 * that turns the outcome into a sentence, so accepted and refused notes are compared in the same
 * way. Units already credited reduce what a later note may take, so the order of calls within a
 * test matters.
 */
#include "billing/billing_fixture.h"
#include "store/permissions.h"

namespace qb::test {
namespace {

class CreditNotes : public BillingTest {
protected:
    // Ids in ascending order follow the order in which addInvoice inserted the lines, so index 0
    // is the first line given.
    std::vector<Id> linesOf(Id invoice) {
        std::vector<Id> ids;
        for (const Row& row : store->database.rows(
                 QStringLiteral("SELECT id FROM invoice_lines WHERE invoice_id=? ORDER BY id"), {invoice}))
            ids.push_back(row.integer(QStringLiteral("id")));
        return ids;
    }
    // Gives the refusal's sentence, or kAccepted when the note was issued. Tests that need the
    // note's id call the store directly.
    QString issue(Id invoice, const CreditUnits& units, const QString& reason = QStringLiteral("Overcharged")) {
        return refusal([&] { billing().issueCreditNote(practice, file, invoice, reason, units); });
    }
    // An issued invoice of another practice, where the administrator also works.
    Id otherPracticeInvoice(Id other, std::int64_t number) {
        // The membership lets the signed-in administrator act in the other practice; OR IGNORE
        // allows a repeated call for the same one.
        store->database.run(QStringLiteral("INSERT OR IGNORE INTO user_practices(user_id,practice_id) VALUES(?,?)"),
                            {admin, other});
        return addInvoice({{3, 1000}}, 0, number, other);
    }
};

// What refusal returns when nothing was raised.
const QString kAccepted = QStringLiteral("(accepted)");
const QString kExceeds = QStringLiteral("Credit units cannot exceed the original invoice line.");
const QString kNotThisInvoice = QStringLiteral("Credit lines must belong to this invoice and have positive units.");
const QString kIncomplete = QStringLiteral("Enter a reason and at least one invoice line to credit.");

// Follows one line of 3 units: a note for 2 leaves 1, a second for 2 is refused, and one for 1
// brings it to 0.
TEST_F(CreditNotes, ASecondNoteSeesTheUnitsOfTheFirst) {
    const Id invoice = addInvoice({{3, 1000}, {1, 250}}, 0, 7);
    const Id line = linesOf(invoice)[0];
    EXPECT_EQ(billing().availableCreditUnits(line), 3);

    const Id first =
        billing().issueCreditNote(practice, file, invoice, QStringLiteral("  Duplicate charge "), {{line, 2}});
    EXPECT_EQ(billing().availableCreditUnits(line), 1);
    EXPECT_EQ(issue(invoice, {{line, 2}}), kExceeds);
    EXPECT_EQ(issue(invoice, {{line, 1}}), kAccepted);
    EXPECT_EQ(billing().availableCreditUnits(line), 0);

    const Row note = *store->database.one(QStringLiteral("SELECT * FROM credit_notes WHERE id=?"), {first});
    EXPECT_EQ(note.integer(QStringLiteral("number")), 1);
    // The blanks around the reason are trimmed before it is stored.
    EXPECT_EQ(note.text(QStringLiteral("reason")), QStringLiteral("Duplicate charge"));
    EXPECT_EQ(note.integer(QStringLiteral("invoice_id")), invoice);
    EXPECT_EQ(note.text(QStringLiteral("issued_at")), utcNow());
    const Row credited =
        *store->database.one(QStringLiteral("SELECT * FROM credit_note_lines WHERE credit_note_id=?"), {first});
    EXPECT_EQ(credited.integer(QStringLiteral("invoice_line_id")), line);
    // The caller gave only a line id and units; description and unit price are copied from the
    // invoice line.
    EXPECT_EQ(credited.text(QStringLiteral("description")), QStringLiteral("Consultation"));
    EXPECT_EQ(credited.integer(QStringLiteral("units")), 2);
    EXPECT_EQ(credited.integer(QStringLiteral("unit_cents")), 1000);
    // The refused attempt between the two notes used up no number, so the second note is 2 and not
    // 3.
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(number) FROM credit_notes WHERE practice=?"), {practice}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='issued' AND "
                                   "entity='credit-note' AND entity_id=?"),
                    {QString::number(first)}),
              1);
}

// Checks each rule with one broken input and then that no note or line was left by any of them.
TEST_F(CreditNotes, RefusalsWriteNothing) {
    const Id invoice = addInvoice({{3, 1000}}, 0, 7);
    const Id other = addInvoice({{1, 500}}, 0, 8);
    const Id draft = addInvoice({{1, 500}});
    const Id line = linesOf(invoice)[0];
    CreditUnits tooMany;
    // One entry above the limit of 100. Most of these ids are no lines of the invoice, but the
    // expected sentence is the one about the count, so the count is checked before the lines.
    for (Id at = 1; at <= 101; ++at) tooMany[at] = 1;
    struct Case {
        const char* what;
        Id invoice;
        CreditUnits units;
        QString reason;
        QString sentence;
    } cases[] = {
        {"blank reason", invoice, {{line, 1}}, QStringLiteral("   "), kIncomplete},
        {"reason of 501", invoice, {{line, 1}}, QString(501, QLatin1Char('r')), kIncomplete},
        {"no entries", invoice, {}, QStringLiteral("Overcharged"), kIncomplete},
        {"101 entries", invoice, tooMany, QStringLiteral("Overcharged"), kIncomplete},
        {"another invoice's line", invoice, {{linesOf(other)[0], 1}}, QStringLiteral("Overcharged"), kNotThisInvoice},
        {"zero units", invoice, {{line, 0}}, QStringLiteral("Overcharged"), kNotThisInvoice},
        {"negative units", invoice, {{line, -1}}, QStringLiteral("Overcharged"), kNotThisInvoice},
        {"more than the line", invoice, {{line, 4}}, QStringLiteral("Overcharged"), kExceeds},
        {"a good entry before a bad one",
         invoice,
         {{line, 1}, {line + 1000, 1}},
         QStringLiteral("Overcharged"),
         kNotThisInvoice},
        {"a draft",
         draft,
         {{linesOf(draft)[0], 1}},
         QStringLiteral("Overcharged"),
         QStringLiteral("Issued invoice was not found for this patient.")},
        {"no such invoice",
         invoice + 1000,
         {{line, 1}},
         QStringLiteral("Overcharged"),
         QStringLiteral("Issued invoice was not found for this patient.")},
    };
    // The last case pairs a real line with an unknown invoice and expects the invoice's sentence,
    // so the invoice is looked up before its lines. The label is printed when a case fails.
    for (const Case& c : cases) EXPECT_EQ(issue(c.invoice, c.units, c.reason), c.sentence) << c.what;
    EXPECT_EQ(rowCount(QStringLiteral("credit_notes")), 0);
    // The case with a good entry before a bad one matters here: the valid line must not be left
    // behind when the other is refused.
    EXPECT_EQ(rowCount(QStringLiteral("credit_note_lines")), 0);
}

// The counterpart of the refusals above: exactly 100 entries and a reason of exactly 500
// characters still pass.
TEST_F(CreditNotes, TheLimitsThemselvesAreAccepted) {
    std::vector<Line> lines(100, Line{1, 100});
    const Id invoice = addInvoice(lines, 0, 7);
    CreditUnits hundred;
    for (const Id line : linesOf(invoice)) hundred[line] = 1;
    EXPECT_EQ(issue(invoice, hundred, QString(500, QLatin1Char('r'))), kAccepted);
    EXPECT_EQ(rowCount(QStringLiteral("credit_note_lines")), 100);
}

TEST_F(CreditNotes, ANoteKeepsTheInvoicesRateAfterTheSettingsChange) {
    const Id invoice = addInvoice({{1, 12345}}, 1500, 7);
    // The settings change after the invoice is issued at 1500 basis points; 7 is taken, so the
    // next number is 8.
    billing().savePracticeFinanceSettings(practice,
                                          {.nextInvoiceNumber = 8, .taxRegistered = true, .taxRateBasisPoints = 1400});
    const Id note =
        billing().issueCreditNote(practice, file, invoice, QStringLiteral("Overcharged"), {{linesOf(invoice)[0], 1}});
    EXPECT_EQ(count(QStringLiteral("SELECT tax_rate_basis_points FROM credit_notes WHERE id=?"), {note}), 1500);
    // 15% of 12345 is 1851.75, rounded to 1852. At the new 14% it would be 1728, so a note that
    // read the settings would fail here.
    EXPECT_EQ(billing().creditNoteTotal(note), 12345 + 1852);
}

// Two notes in the first practice take numbers 1 and 2, and the first note of the other practice
// must be 1 again.
TEST_F(CreditNotes, EachPracticeNumbersItsOwnNotesFromOne) {
    const Id invoice = addInvoice({{3, 1000}}, 0, 7);
    for (int note = 0; note < 2; ++note) ASSERT_EQ(issue(invoice, {{linesOf(invoice)[0], 1}}), kAccepted);
    const Id other = addPracticeRow(*store, QStringLiteral("Branch practice"));
    const Id otherInvoice = otherPracticeInvoice(other, 7);
    // The other practice's patient is file 1, as the fixture creates it there.
    const Id note = billing().issueCreditNote(other, 1, otherInvoice, QStringLiteral("Overcharged"),
                                              {{linesOf(otherInvoice)[0], 1}});
    EXPECT_EQ(count(QStringLiteral("SELECT number FROM credit_notes WHERE id=?"), {note}), 1);
    // The row id differs from 1, which proves that the number above is counted per practice and is
    // not the id.
    EXPECT_NE(note, 1);
}

// Paid in full, 2000 less 2000 is 0; crediting one unit of 1000 then gives -1000. The allocation
// stays at 2000, so the credit shows as money owed to the patient instead of a changed receipt.
TEST_F(CreditNotes, CreditingASettledInvoiceMakesItsBalanceNegativeAndLeavesItsReceipts) {
    const Id invoice = addInvoice({{2, 1000}}, 0, 7);
    addPayment(invoice, 2000, localToday());
    ASSERT_EQ(billing().invoiceBalance(invoice), 0);
    ASSERT_EQ(issue(invoice, {{linesOf(invoice)[0], 1}}), kAccepted);
    EXPECT_EQ(billing().invoiceBalance(invoice), -1000);
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(amount_cents) FROM receipt_allocations WHERE invoice_id=?"), {invoice}),
              2000);
}

TEST_F(CreditNotes, AClosedMonthRefusesTheNote) {
    const Id invoice = addInvoice({{1, 1000}}, 0, 7);
    billing().closeAccountingPeriod(practice, QStringLiteral("2026-02"), QStringLiteral("February reconciled"));
    // The note takes its date from the clock, so the clock goes back into February after that
    // month is closed. The invoice itself was issued in March.
    clock.setLocal(QStringLiteral("2026-02-27T10:00"));
    EXPECT_EQ(issue(invoice, {{linesOf(invoice)[0], 1}}),
              QStringLiteral("This date belongs to a closed accounting period. Record new activity in an open period "
                             "and preserve its original reference."));
    EXPECT_EQ(rowCount(QStringLiteral("credit_notes")), 0);
}

// linesOf reads the table directly, so it still works for a user the store refuses.
TEST_F(CreditNotes, BothOperationsNeedFinanceButAnUnknownLineHasNothingToCheck) {
    const Id invoice = addInvoice({{1, 1000}}, 0, 7);
    signInAs(QStringLiteral("alice"), testPassphrase());
    const QString refused = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { billing().availableCreditUnits(linesOf(invoice)[0]); }), refused);
    EXPECT_EQ(issue(invoice, {{linesOf(invoice)[0], 1}}), refused);
    // An unknown line leads to no practice whose access could be checked, so the answer is 0 units
    // even for this user.
    EXPECT_EQ(billing().availableCreditUnits(linesOf(invoice)[0] + 1000), 0);
}

}  // namespace
}  // namespace qb::test
