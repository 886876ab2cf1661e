/*
 * Checks the payment reminder for an overdue invoice: who gets one, what the PDF says, and how the
 * file and its record stay in step. The tests issue an invoice with a chosen due day, ask
 * AgeingStore for the reminder, and compare the file byte for byte with a PDF built from the
 * expected lines. The day is always the test clock's, 2 March 2026 until a test moves it.
 * Preparing writes the file first and records the reminder after, which the last test depends on.
 */
#include "billing/ageing_store.h"
#include "billing/billing_fixture.h"
#include "billing/document_folder.h"
#include "billing/text_pdf.h"

namespace qb::test {
namespace {

class Reminders : public BillingTest {
protected:
    // An issued invoice of 100.00 due on the day given; issued invoices are never updated, so a draft is issued so.
    Id overdue(const QString& dueOn, std::int64_t number = 7) {
        // Without a number addInvoice leaves a draft, which the single update below can still give
        // a due day, a prefix and an earlier issue day.
        const Id invoice = addInvoice({{1, 10000}});
        store->database.run(QStringLiteral("UPDATE invoices SET state='Issued', number=?, prefix_snapshot='INV', "
                                           "issued_at='2026-02-01T07:00:00.000Z', issued_on='2026-02-01', due_on=? "
                                           "WHERE id=?"),
                            {number, dueOn, invoice});
        return invoice;
    }
    // The default day is worked out at each call, so it follows the clock when a test moves it.
    QString prepare(Id invoice, const QString& day = localToday()) {
        return AgeingStore(*store).prepareDebtorCollectionReminderPdf(practice, invoice, day);
    }
    // The whole document in print order. Since files are compared as bytes, a changed word, blank
    // line or order here fails the tests. The invoice is fixed as INV7, so only invoices with the
    // default number match.
    QStringList expected(const QString& due, std::int64_t days, const QString& amount,
                         const QString& disputed = {}) const {
        QStringList lines{QStringLiteral("QUILLBROOK PAYMENT REMINDER"),
                          QStringLiteral("Prepared: ") + localToday(),
                          QStringLiteral("Account holder: Thandi Mokoena \u00b7 file #%1").arg(file),
                          QStringLiteral("Invoice: INV7"),
                          QStringLiteral("Due date: ") + due,
                          QStringLiteral("Days overdue: %1").arg(days),
                          QString(),
                          QStringLiteral("Confirmed patient amount due: ") + amount};
        // The dispute line is left out entirely when nothing is disputed, not printed with a zero.
        if (!disputed.isEmpty())
            lines << QStringLiteral("Amount under dispute excluded from this reminder: ") + disputed;
        return lines << QString()
                     << QStringLiteral("Please contact the practice to arrange payment or query this balance.")
                     << QStringLiteral("Prepared from the workstation ledger; no message was sent electronically.");
    }
    std::int64_t reminders() { return rowCount(QStringLiteral("debtor_collection_reminders")); }

    DocumentFolder folder;
};

// Due on the 1st and prepared on the 2nd makes one day, the smallest number that counts as
// overdue. The file name carries practice, invoice id and day, so reminders of different days do
// not overwrite each other.
TEST_F(Reminders, ADayOverdueWithAPatientShareGetsItsReminderRecorded) {
    const Id invoice = overdue(QStringLiteral("2026-03-01"));
    const QString path = prepare(invoice);
    EXPECT_EQ(path,
              folder.document(QStringLiteral("collection-reminder-%1-%2-2026-03-02.pdf").arg(practice).arg(invoice)));
    EXPECT_EQ(DocumentFolder::bytesOf(path), buildTextPdf(expected(QStringLiteral("2026-03-01"), 1, "R100.00")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM debtor_collection_reminders WHERE practice=? AND "
                                   "invoice_id=? AND reminder_day='2026-03-02' AND amount_cents=10000 AND "
                                   "created_by='admin'"),
                    {practice, invoice}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='prepared' AND "
                                   "entity='debtor-collection-reminder' AND entity_id=?"),
                    {QString::number(invoice)}),
              1);
}

TEST_F(Reminders, AnOpenDisputeIsLeftOutAndSaidSo) {
    const Id invoice = overdue(QStringLiteral("2026-03-01"));
    // With no resolution time the dispute is open, so 10000 less 500 leaves 9500 cents to ask for.
    addDispute(invoice, 500, QStringLiteral("2026-03-01T10:00:00"));
    EXPECT_EQ(DocumentFolder::bytesOf(prepare(invoice)),
              buildTextPdf(expected(QStringLiteral("2026-03-01"), 1, "R95.00", "R5.00")));
}

TEST_F(Reminders, AnEmptyDueDayPrintsNothingAfterItsColon) {
    const Id invoice = overdue(QString());
    // With no due day the count runs from the issue day: 1 February to 2 March 2026 is 28 + 1 = 29
    // days.
    EXPECT_EQ(DocumentFolder::bytesOf(prepare(invoice)), buildTextPdf(expected(QString(), 29, "R100.00")));
}

TEST_F(Reminders, OneADayPerInvoice) {
    const Id invoice = overdue(QStringLiteral("2026-03-01"));
    prepare(invoice);
    EXPECT_EQ(refusal([&] { prepare(invoice); }),
              QStringLiteral("A collection reminder was already prepared for this invoice today."));
    // The limit is per calendar day, so moving the clock by one day is enough for a second
    // reminder.
    clock.advanceDays(1);
    prepare(invoice);
    EXPECT_EQ(reminders(), 2);
}

TEST_F(Reminders, OnlyTodaysOverdueConfirmedPatientShare) {
    // Due today is not yet overdue.
    const Id current = overdue(QStringLiteral("2026-03-02"), 7);
    const Id scheme = overdue(QStringLiteral("2026-02-01"), 8);
    const Id claim = addClaim(scheme, QStringLiteral("2026-02-01T08:00:00.000Z"));
    // The claim covers the full 10000 cents and has no response, so no part of it is confirmed as
    // the patient's.
    addClaimLine(claim, 10000);
    const Id draft = addInvoice({{1, 10000}});
    for (const Id invoice : {current, scheme, draft})
        EXPECT_EQ(
            refusal([&] { prepare(invoice); }),
            QStringLiteral("Only overdue, confirmed patient liability can be included in a collection reminder."));
    // This invoice is not overdue either, yet the sentence is about the date: the day is checked
    // before the invoice.
    EXPECT_EQ(refusal([&] { prepare(current, QStringLiteral("2026-03-01")); }),
              QStringLiteral("Collection reminders can only be prepared for the current local date."));
    // It names today, but with a one-digit month; the form is checked before the comparison with
    // today.
    EXPECT_EQ(refusal([&] { prepare(current, QStringLiteral("2026-3-02")); }),
              QStringLiteral("Enter a valid reminder date."));
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refusal([&] { prepare(current); }),
              QStringLiteral("Your local account does not have access to this action."));
    // Refusals come before any output: no row is written and not even the Documents folder is
    // created.
    EXPECT_EQ(reminders(), 0);
    EXPECT_FALSE(QDir(folder.path(QStringLiteral("Documents"), {})).exists());
}

TEST_F(Reminders, AFailedRecordingLeavesTheFileAndALaterTryRecordsIt) {
    const Id invoice = overdue(QStringLiteral("2026-03-01"));
    // The trigger makes only the recording fail, after the PDF has been written. Being temporary,
    // it lives in this connection alone.
    store->database.exec(
        QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON debtor_collection_reminders "
                       "BEGIN SELECT RAISE(ABORT,'disk full'); END"));
    EXPECT_THROW(prepare(invoice), DatabaseError);
    const QString path =
        folder.document(QStringLiteral("collection-reminder-%1-%2-2026-03-02.pdf").arg(practice).arg(invoice));
    // The file stays behind, but no audit event does, so nothing in the database claims the
    // reminder was prepared.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='prepared'")), 0);
    store->database.exec(QStringLiteral("DROP TRIGGER refuse"));
    // The one-a-day rule looks at the records and not at the file, so the retry is accepted and
    // returns the same path.
    EXPECT_EQ(prepare(invoice), path);
    EXPECT_EQ(reminders(), 1);
}

}  // namespace
}  // namespace qb::test
