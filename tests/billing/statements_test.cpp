/*
 * Tests the statement store over a real database: the exported PDF, the ledger rows and the
 * authorities that let somebody other than the account holder receive a statement. An expected PDF
 * is made by giving handwritten lines to buildTextPdf and comparing bytes, so a change of one
 * space in a line fails. Authorities are granted, looked up for a day and revoked through the same
 * store, and the tests also count audit events to show what was recorded and that refusals left
 * nothing.
 */
#include "billing/billing_fixture.h"
#include "billing/document_folder.h"
#include "billing/statement_store.h"
#include "billing/text_pdf.h"

namespace qb::test {
namespace {

class Statements : public BillingTest {
protected:
    // Each call makes a new object over the same store, so whatever one call leaves for the next
    // has to be in that store.
    StatementStore statements() { return StatementStore(*store); }
    // Books the whole amount as one receipt, even where it exceeds the invoice; the excess is then
    // unallocated credit.
    Id pay(Id invoice, std::int64_t cents, const QString& key) {
        return billing().recordPayment(
            practice, file,
            {.amountCents = cents, .method = QStringLiteral("Cash"), .invoice = invoice, .operationKey = key});
    }
    Id otherPatient(const QString& name) {
        return store->registerPatient(practice, {.name = name, .dob = QStringLiteral("1975-02-01")}, true);
    }
    // The statement's lines for the holder as the writer receives them.
    QStringList expected(const QStringList& ledger, const QString& closing, const QString& preparedFor = {}) const {
        // preparedFor replaces the whole line, label included, and left empty it names the holder.
        // The ledger lines go in as given, so callers write the date, spacing and sign themselves.
        QStringList lines{
            QStringLiteral("QUILLBROOK ACCOUNT STATEMENT"),
            QStringLiteral("Generated: 2026-03-02"),
            QStringLiteral("Account: Thandi Mokoena · file #%1").arg(file),
            preparedFor.isEmpty() ? QStringLiteral("Prepared for: Thandi Mokoena · file #%1").arg(file) : preparedFor,
            QString(),
            QStringLiteral("DATE  TYPE / REFERENCE  PAYER  AMOUNT")};
        if (ledger.isEmpty()) lines << QStringLiteral("No account activity.");
        return lines << ledger << QString() << QStringLiteral("Closing account balance: ") + closing << QString()
                     << QStringLiteral(
                            "Generated from the local account ledger. Contact the practice to query this statement.");
    }
    // Joins the columns with bars. A missing payer leaves a bar at the end, as in "Credit
    // note|…|-1150|".
    QString ledgerText(const Row& row) {
        return row.text(QStringLiteral("kind")) + '|' + row.text(QStringLiteral("reference")) + '|' +
               row.text(QStringLiteral("occurred_at")) + '|' + row.text(QStringLiteral("amount_cents")) + '|' +
               row.text(QStringLiteral("payer"));
    }

    // Tells where an export should land and reads its bytes back.
    DocumentFolder folder;
};

TEST_F(Statements, AnAccountWithoutPostingsSaysSoAndIsAudited) {
    // The last argument is the recipient. Passing the account's own file means the holder, who
    // needs no authority.
    const QString path = statements().exportStatementPdf(practice, file, file);
    EXPECT_EQ(path, folder.document(QStringLiteral("statement-%1-%2-2026-03-02.pdf").arg(practice).arg(file)));
    EXPECT_EQ(DocumentFolder::bytesOf(path), buildTextPdf(expected({}, QStringLiteral("R0.00"))));
    // An export leaves one audit event, filed under the account's file number as text.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='exported' AND "
                                   "entity='patient-statement' AND entity_id=? AND practice=?"),
                    {QString::number(file), practice}),
              1);
}

TEST_F(Statements, AnUnallocatedPaymentIsACreditUntilItIsRefunded) {
    const Id invoice = addInvoice({{1, 40000}}, 0, 12);
    // The invoice counts up and the receipt counts down: 40000 - 50000 = -10000, so the account
    // closes at -R100.00. The receipt appears with its full amount and not just the allocated
    // 40000. An invoice has no payer, which leaves the four spaces before its amount.
    const Id receipt = pay(invoice, 50000, QStringLiteral("pay-1"));
    EXPECT_EQ(DocumentFolder::bytesOf(statements().exportStatementPdf(practice, file, file)),
              buildTextPdf(expected({QStringLiteral("2026-03-02  Invoice 12    R400.00"),
                                     QStringLiteral("2026-03-02  Receipt %1  Patient  -R500.00").arg(receipt)},
                                    QStringLiteral("-R100.00"))));
    // A refund is a posting of its own with a positive amount: 40000 - 50000 + 10000 = 0. The
    // receipt's line stays unchanged.
    const Id refund = billing().refundUnallocatedReceipt(receipt, 10000, QStringLiteral("Overpaid"), "refund-1");
    EXPECT_EQ(DocumentFolder::bytesOf(statements().exportStatementPdf(practice, file, file)),
              buildTextPdf(expected({QStringLiteral("2026-03-02  Invoice 12    R400.00"),
                                     QStringLiteral("2026-03-02  Receipt %1  Patient  -R500.00").arg(receipt),
                                     QStringLiteral("2026-03-02  Refund %1  Patient  R100.00").arg(refund)},
                                    QStringLiteral("R0.00"))));
}

TEST_F(Statements, TheLedgerReadsEverySourceInInstantAndKindOrder) {
    // The invoice is posted at this earlier instant, which puts it first in the ledger.
    clock.set(QStringLiteral("2026-03-01T06:00:00Z"));
    // 3 × 3333 = 9999; 15% of that is 1499.85, rounded to 1500, which makes the 11499 expected
    // below.
    const Id invoice = addInvoice({{3, 3333}}, 1500, 5);
    // 01:00 local on the 2nd is still the 1st in UTC: the ledger keeps the stored instant.
    clock.set(QStringLiteral("2026-03-01T23:00:00Z"));
    const Id receipt = pay(invoice, 2000, QStringLiteral("pay-1"));
    // 1000 plus 15% is 1150, and the ledger shows it as -1150 because it lowers the balance.
    const Id note = addCreditNote(invoice, {{1, 1000}}, 1500, QStringLiteral("2026-03-01T23:00:00.000Z"));
    // The claim gives no ledger line itself; it is needed to carry the adjustment, which does.
    const Id claim = addClaim(invoice, QStringLiteral("2026-03-01T08:00:00.000Z"));
    // Entered as a positive 700 and listed as -700, with the scheme as payer.
    addAdjustment(claim, 700, QStringLiteral("2026-03-01T23:00:00.000Z"));
    // Left out: write-offs, drafts, and the postings of another file or practice.
    addWriteOff(invoice, 500, QStringLiteral("Approved"), QStringLiteral("2026-03-01"));
    addInvoice({{1, 9999}});
    addInvoice({{1, 9999}}, 0, 6, addPracticeRow(*store, QStringLiteral("Other practice")));
    // Same practice but another patient, so this receipt must be kept out by its file and not by
    // its practice.
    const Id other = otherPatient(QStringLiteral("Sipho Dlamini"));
    store->database.run(QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                                       "received_day,received_at) VALUES(?,?,100,'Cash','','other','2026-03-01',?)"),
                        {practice, other, utcNow()});

    const Rows ledger = statements().statement(practice, file);
    QStringList shown;
    for (const Row& row : ledger) shown << ledgerText(row);
    const std::int64_t noteNumber =
        store->database.scalar(QStringLiteral("SELECT number FROM credit_notes WHERE id=?"), {note}).integer();
    // The last three postings share 23:00 and were added as receipt, credit note, adjustment. They
    // are expected in alphabetical order of kind instead, so the order of insertion must not show
    // through.
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Invoice|5|%1|11499|").arg(ledger[0].text(QStringLiteral("occurred_at"))),
                           QStringLiteral("Authorised claim adjustment|REF|2026-03-01T23:00:00.000Z|-700|Acme Health"),
                           QStringLiteral("Credit note|%1|2026-03-01T23:00:00.000Z|-1150|").arg(noteNumber),
                           QStringLiteral("Receipt|%1|%2|-2000|Patient")
                               .arg(receipt)
                               .arg(ledger[3].text(QStringLiteral("occurred_at")))}));
    // The receipt's instant above was taken from the row itself, which proves nothing about it;
    // this line pins it to the clock's time.
    EXPECT_TRUE(ledger[3].text(QStringLiteral("occurred_at")).startsWith(QStringLiteral("2026-03-01T23:00")));
    // Compares the raw value, because as text the number 5 and the string "5" would look the same.
    EXPECT_EQ(ledger[0].value(QStringLiteral("reference")), Value(5));
}

TEST_F(Statements, ARepresentativeNeedsAnAuthorityActiveToday) {
    const Id parent = otherPatient(QStringLiteral("Lerato Mokoena"));
    const Id stranger = otherPatient(QStringLiteral("Sipho Dlamini"));
    const auto grant = [&](Id recipient, const QString& reference, const QString& from,
                           const std::optional<QString>& to) {
        return statements().grantStatementRecipient(practice, file,
                                                    {.recipientFile = recipient,
                                                     .authorityReference = reference,
                                                     .evidence = QStringLiteral("Signed consent on file"),
                                                     .validFrom = from,
                                                     .validTo = to});
    };
    // The last day is 2026-03-01 and today is 2026-03-02, so the authority is over by a single
    // day.
    grant(stranger, QStringLiteral("ENDED"), QStringLiteral("2026-01-01"), QStringLiteral("2026-03-01"));
    const auto refused = [&](Id recipient) {
        return refusal([&] { statements().exportStatementPdf(practice, file, recipient); });
    };
    EXPECT_EQ(refused(stranger),
              QStringLiteral("An active, evidenced statement authority is required for this recipient."));
    // No authority at all gives the same sentence as one that has ended, while a file that does
    // not exist gets a sentence of its own.
    EXPECT_EQ(refused(parent),
              QStringLiteral("An active, evidenced statement authority is required for this recipient."));
    EXPECT_EQ(refused(9999), QStringLiteral("Patient or statement recipient was not found."));
    // A refused export must leave neither a document nor an audit event.
    EXPECT_FALSE(
        QFile::exists(folder.document(QStringLiteral("statement-%1-%2-2026-03-02.pdf").arg(practice).arg(file))));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='patient-statement'")), 0);

    // One authority is open-ended and the other lasts only today, which counts as active on both
    // its first and its last day. Having two must not get in the way of the export.
    grant(parent, QStringLiteral("POA-1"), QStringLiteral("2026-03-01"), std::nullopt);
    grant(parent, QStringLiteral("POA-2"), QStringLiteral("2026-03-02"), QStringLiteral("2026-03-02"));
    const QString path = statements().exportStatementPdf(practice, file, parent);
    // Only the "Prepared for" line changes; the account line still names the holder.
    EXPECT_EQ(DocumentFolder::bytesOf(path),
              buildTextPdf(expected({}, QStringLiteral("R0.00"),
                                    QStringLiteral("Prepared for: Lerato Mokoena · file #%1").arg(parent))));
    // The event is filed under the account's file and not the recipient's. The count is one
    // because the refusals above added none.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='patient-statement' AND entity_id=?"),
              {QString::number(file)}),
        1);
}

TEST_F(Statements, AnAuthorityIsActiveWithinItsDaysUntilRevoked) {
    const Id zed = otherPatient(QStringLiteral("zed Ndlovu"));
    const Id amy = otherPatient(QStringLiteral("Amy Botha"));
    const auto grant = [&](Id recipient, const QString& reference, const QString& from,
                           const std::optional<QString>& to) {
        return statements().grantStatementRecipient(practice, file,
                                                    {.recipientFile = recipient,
                                                     .authorityReference = reference,
                                                     .evidence = QStringLiteral("Court order"),
                                                     .validFrom = from,
                                                     .validTo = to});
    };
    grant(zed, QStringLiteral("MARCH"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"));
    const Id revoked = grant(amy, QStringLiteral("OPEN"), QStringLiteral("2025-03-01"), std::nullopt);
    const Id open = grant(amy, QStringLiteral("OPEN-2"), QStringLiteral("2025-03-10"), std::nullopt);
    // A revocation works for every day asked about, also those before it: OPEN began on 2025-03-01
    // but is missing from that day's list below.
    statements().revokeStatementRecipient(practice, revoked, QStringLiteral("Consent withdrawn"));
    // Asks for the authorities on a given day and gives "name reference" in the order returned.
    const auto active = [&](const QString& day) {
        QStringList shown;
        for (const Row& row : statements().authorisedStatementRecipients(practice, file, day))
            shown << row.text(QStringLiteral("recipient_name")) + ' ' + row.text(QStringLiteral("authority_reference"));
        return shown;
    };
    // The days probe the edges of MARCH: the day before it starts, its first day, its last day and
    // the day after. Both ends are included. OPEN-2 starts on 2025-03-10 without an end, so it is
    // there from 2025-03-31 up to 2099.
    EXPECT_EQ(active(QStringLiteral("2025-02-28")), QStringList{});
    EXPECT_EQ(active(QStringLiteral("2025-03-01")), QStringList{"zed Ndlovu MARCH"});
    EXPECT_EQ(active(QStringLiteral("2025-03-31")), (QStringList{"Amy Botha OPEN-2", "zed Ndlovu MARCH"}));
    EXPECT_EQ(active(QStringLiteral("2025-04-01")), QStringList{"Amy Botha OPEN-2"});
    EXPECT_EQ(active(QStringLiteral("2099-01-01")), QStringList{"Amy Botha OPEN-2"});
    // A day that is not in the calendar is refused and does not simply give an empty list.
    EXPECT_EQ(refusal([&] { active(QStringLiteral("2025-02-30")); }),
              QStringLiteral("Enter a valid authorization date."));

    // This list keeps everything, ended and revoked authorities included. Names come in order, and
    // of Amy Botha's two the later one is first.
    const Rows all = statements().statementRecipientAuthorities(practice, file);
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all[0].integer(QStringLiteral("id")), open);
    // No decision has been made on this authority, so its status reads as empty text.
    EXPECT_EQ(all[0].text(QStringLiteral("decision_status")), QString());
    EXPECT_EQ(all[1].text(QStringLiteral("decision_status")), QStringLiteral("Revoked"));
    EXPECT_EQ(all[1].text(QStringLiteral("decision_evidence")), QStringLiteral("Consent withdrawn"));
    EXPECT_EQ(all[2].text(QStringLiteral("recipient_name")), QStringLiteral("zed Ndlovu"));
}

TEST_F(Statements, AGrantNeedsAnotherFileDatesAReferenceAndEvidence) {
    const Id parent = otherPatient(QStringLiteral("Lerato Mokoena"));
    const QString refusedGrant = QStringLiteral(
        "Select a different patient recipient and provide valid dates, authority reference and evidence.");
    // One grant to try; the text in what names it in the output when an expectation fails.
    struct Case {
        const char* what;
        StatementRecipientGrant grant;
        bool accepted;
    };
    // A grant that would be accepted as it stands. The number goes into the reference, so that no
    // two cases clash over uniqueness and a refusal can only come from the change under test.
    const auto base = [&](std::int64_t n) {
        return StatementRecipientGrant{.recipientFile = parent,
                                       .authorityReference = QStringLiteral("REF-%1").arg(n),
                                       .evidence = QStringLiteral("Signed consent"),
                                       .validFrom = QStringLiteral("2025-03-01"),
                                       .validTo = std::nullopt};
    };
    // Copies the valid grant and lets the caller change it, so that each row below differs in one
    // respect only.
    const auto with = [&](std::int64_t n, auto change) {
        StatementRecipientGrant grant = base(n);
        change(grant);
        return grant;
    };
    // The rows sit at the limits: start and end on the same day pass and an end one day earlier
    // fails, and a reference may have 120 characters but not 121. A padded date is refused,
    // although a padded reference is trimmed and accepted further down.
    const std::vector<Case> cases{
        {"one day", with(1, [](auto& g) { g.validTo = QStringLiteral("2025-03-01"); }), true},
        {"ends before it starts", with(2, [](auto& g) { g.validTo = QStringLiteral("2025-02-28"); }), false},
        {"120 characters", with(3, [](auto& g) { g.authorityReference = QString(120, 'R'); }), true},
        {"121 characters", with(4, [](auto& g) { g.authorityReference = QString(121, 'R'); }), false},
        {"blank reference", with(5, [](auto& g) { g.authorityReference = QStringLiteral("   "); }), false},
        {"blank evidence", with(6, [](auto& g) { g.evidence = QStringLiteral("  "); }), false},
        {"1001 evidence", with(7, [](auto& g) { g.evidence = QString(1001, 'e'); }), false},
        {"padded valid-from", with(8, [](auto& g) { g.validFrom = QStringLiteral(" 2025-03-01"); }), false},
        {"impossible valid-to", with(9, [](auto& g) { g.validTo = QStringLiteral("2025-02-30"); }), false},
        {"the holder", with(10, [&](auto& g) { g.recipientFile = file; }), false},
        {"no such file", with(11, [](auto& g) { g.recipientFile = 9999; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.accepted)
            EXPECT_GT(statements().grantStatementRecipient(practice, file, c.grant), 0);
        else
            EXPECT_EQ(refusal([&] { statements().grantStatementRecipient(practice, file, c.grant); }), refusedGrant);
    }
    // Just the two accepted rows, "one day" and "120 characters", may have left an authority and
    // an audit event.
    EXPECT_EQ(rowCount(QStringLiteral("statement_recipient_authorities")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='authorised' AND "
                                   "entity='statement-recipient'")),
              2);
    // The trimmed texts are kept; a second grant with the same reference breaks the table's uniqueness.
    const Id padded = statements().grantStatementRecipient(
        practice, file, with(12, [](auto& g) { g.authorityReference = QStringLiteral("  PAD  "); }));
    EXPECT_EQ(store->database
                  .scalar(QStringLiteral("SELECT authority_reference FROM statement_recipient_authorities "
                                         "WHERE id=?"),
                          {padded})
                  .text(),
              QStringLiteral("PAD"));
    // "PAD" clashes with the trimmed form of "  PAD  ". The clash comes out as a database error
    // and not as the refusal sentence used for the cases above.
    EXPECT_THROW(
        statements().grantStatementRecipient(practice, file, with(13, [](auto& g) { g.authorityReference = "PAD"; })),
        DatabaseError);
    // The sign-in changes who makes the calls that follow, so it comes last. The grant itself is
    // valid, which leaves the account as the reason for the refusal.
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refusal([&] { statements().grantStatementRecipient(practice, file, base(14)); }),
              QStringLiteral("Your local account does not have access to this action."));
}

TEST_F(Statements, ARevocationNeedsEvidenceAndHappensOnce) {
    const Id parent = otherPatient(QStringLiteral("Lerato Mokoena"));
    // Ended long before the current day, but it can still be revoked.
    const Id expired = statements().grantStatementRecipient(practice, file,
                                                            {.recipientFile = parent,
                                                             .authorityReference = QStringLiteral("OLD"),
                                                             .evidence = QStringLiteral("Consent"),
                                                             .validFrom = QStringLiteral("2024-01-01"),
                                                             .validTo = QStringLiteral("2024-12-31")});
    const QString select = QStringLiteral("Select an authorization and enter revocation evidence.");
    EXPECT_EQ(refusal([&] { statements().revokeStatementRecipient(practice, expired, QStringLiteral("  ")); }), select);
    // This is the only authority, so the next number belongs to none. An unknown authority and
    // blank evidence get the same sentence.
    EXPECT_EQ(refusal([&] { statements().revokeStatementRecipient(practice, expired + 1, QStringLiteral("Gone")); }),
              select);
    statements().revokeStatementRecipient(practice, expired, QStringLiteral(" Letter of withdrawal "));
    // The evidence is good this time, so the refusal comes from the earlier decision alone.
    EXPECT_EQ(refusal([&] { statements().revokeStatementRecipient(practice, expired, QStringLiteral("Again")); }),
              QStringLiteral("This statement recipient authorization has already been revoked."));
    // Finds the decision by its trimmed evidence and by the account that made it. A count of one
    // means the refused attempts stored no decision like it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM statement_recipient_decisions WHERE authority_id=? AND "
                                   "evidence='Letter of withdrawal' AND decided_by='admin'"),
                    {expired}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='revoked' AND "
                                   "entity='statement-recipient' AND entity_id=?"),
                    {QString::number(expired)}),
              1);
}

}  // namespace
}  // namespace qb::test
