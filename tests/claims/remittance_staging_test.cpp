/*
 * Feeds CSV text for ERA, Bank and card terminal files through stage and stageTerminal, then
 * compares the returned counts and the stored rows with what each file should produce. Problems
 * fall into two groups: those that refuse the whole file, caught by refusal as a sentence, and
 * those that let the file in but hold a line or transaction and record an exception. Several tests
 * depend on the order of staging, because earlier files and earlier lines affect how later ones
 * are judged. Amounts are whole cents throughout.
 */
#include "claims/remittance_fixture.h"
#include "store/permissions.h"

#include <QCryptographicHash>
#include <QFile>

namespace qb::test {
namespace {

using RemittanceStagingTest = RemittanceTest;

// Repeating a text returns the first file's id with duplicates set, and adds no transaction and no
// audit event. The kind is trimmed before it is compared, so " Bank " counts as the same kind.
TEST_F(RemittanceStagingTest, TheSameTextIsStagedOncePerKind) {
    const QString text = csv(kBankHeader, {bank("B1", "1000")});
    const StagingResult first = stage("Bank", text);
    EXPECT_FALSE(first.duplicates);
    EXPECT_EQ(first.transactions, 1);
    const auto events = rowCount("audit_events");
    const StagingResult again = stage(" Bank ", text);
    EXPECT_TRUE(again.duplicates);
    EXPECT_EQ(again.fileId, first.fileId);
    EXPECT_EQ(again.transactions, 0);
    EXPECT_EQ(rowCount("audit_events"), events);
    // The newest event is still the one written by the first staging.
    EXPECT_EQ(textOf("SELECT action||'/'||entity||'/'||entity_id FROM audit_events ORDER BY id DESC LIMIT 1"),
              QStringLiteral("remittance-file-staged/remittance-file/%1").arg(first.fileId));
    // Trimming is the only leniency: the kind is case-sensitive, and a blank source name is
    // refused with the same sentence.
    EXPECT_EQ(refusal([&] { stage("bank", text); }), "Choose an ERA or Bank CSV file.");
    EXPECT_EQ(refusal([&] { stage("ERA", text, " "); }), "Choose an ERA or Bank CSV file.");
}

// Both E1 rows add up to one transaction, 300 + 200 = 500. The two filler rows between them make
// no advice line but still count in row_number: with the header as row 1, the payments stand on
// rows 2 and 5.
TEST_F(RemittanceStagingTest, RowsOfOneReferenceMakeOneTransaction) {
    const AcceptedClaim claim = acceptedClaim("C1");
    const QString text =
        csv(kEraHeader, {era("E1", "C1", claim.line(0), "300"), {",,"}, {""}, era("E1", "C1", claim.line(1), "200")});
    const StagingResult result = stage("ERA", text);
    EXPECT_EQ(result.transactions, 1);
    EXPECT_EQ(result.exceptions, 0);
    EXPECT_EQ(textOf("SELECT amount_cents||' '||state FROM remittance_transactions"), "500 Unmatched");
    EXPECT_EQ(textOf("SELECT group_concat(row_number||':'||claim_line_id||':'||state) FROM remittance_advice_lines"),
              QStringLiteral("2:%1:Unmatched,5:%2:Unmatched").arg(claim.lines[0]).arg(claim.lines[1]));
}

// A reference's rows gather wherever they stand in the file; its digest is of the rows as read, quotes taken out
// and nothing trimmed, and its cells are read trimmed from the first row.
TEST_F(RemittanceStagingTest, ARowDigestIsOfTheRowsAsReadWhereverTheyStand) {
    // B1 stands on both sides of B2, and its second row is written " B1 ", so grouping has to use
    // the trimmed reference. The quoted cells hold a comma, doubled quotes and a line break, none
    // of which may split a cell or a row.
    const QString text = QStringLiteral(
        "transaction_ref,payer,payee,account_reference,amount_cents,transaction_day,note\r\n"
        "B1,\" Acme, \"\"Health\"\"\",Dr Naidoo,ACC-1,700,2026-03-01\r\n"
        "B2,Acme,Dr Naidoo,ACC-2,50,2026-03-02,\"two\nlines\"\r\n"
        " B1 ,x,y,z,-200,2026-03-09,\r\n");
    EXPECT_EQ(stage("Bank", text).transactions, 2);
    // The digest is the SHA-256 hex of the parts joined by 0x1E, with the cells inside a row
    // joined by 0x1F.
    const auto digest = [](const QStringList& rows) {
        return QString::fromLatin1(
            QCryptographicHash::hash(rows.join(QChar(0x1E)).toUtf8(), QCryptographicHash::Sha256).toHex());
    };
    const QChar unit(0x1F);
    // The kind and the trimmed reference come first, then the rows in file order. The first row
    // has six cells under a seven-column header and is not padded; the last row ends in a comma
    // and so keeps an empty seventh cell.
    const QStringList b1 = {
        "Bank", "B1", QStringList{"B1", " Acme, \"Health\"", "Dr Naidoo", "ACC-1", "700", "2026-03-01"}.join(unit),
        QStringList{" B1 ", "x", "y", "z", "-200", "2026-03-09", ""}.join(unit)};
    const QStringList b2 = {
        "Bank", "B2", QStringList{"B2", "Acme", "Dr Naidoo", "ACC-2", "50", "2026-03-02", "two\nlines"}.join(unit)};
    // B1 totals 700 - 200 = 500 and takes payer, account and day from its first row. The stored
    // payer has lost the leading space that the digest keeps.
    EXPECT_EQ(textOf("SELECT group_concat(reference||'|'||payer||'|'||account_reference||'|'||amount_cents||'|'||"
                     "transaction_day||'|'||row_digest,';') FROM remittance_transactions ORDER BY id"),
              QStringLiteral("B1|Acme, \"Health\"|ACC-1|500|2026-03-01|%1;B2|Acme|ACC-2|50|2026-03-02|%2")
                  .arg(digest(b1), digest(b2)));
}

// One bad bank group does not stop the others: it becomes an exception while the rest of the file
// is staged. 2024-02-30 is refused although 2024 is a leap year, so the date is checked against
// the calendar and not just for its shape.
TEST_F(RemittanceStagingTest, BankDebitsAreHeldAndUnreadableGroupsBecomeReviewItems) {
    const StagingResult result = stage("Bank", csv(kBankHeader, {bank("D1", "-1500"),
                                                                 bank("Z1", "0"),
                                                                 bank("X1", "12"),
                                                                 bank("Q1", "10", "2024-02-30"),
                                                                 bank("N1", "abc"),
                                                                 {"P1", "", "Dr", "A", "10", "2026-03-01"}}));
    // D1 counts on both sides: it is stored as a Held transaction and also raises an exception.
    // That makes two transactions (D1, X1) and five exceptions (D1, Z1, Q1, N1, P1).
    EXPECT_EQ(result.transactions, 2);
    EXPECT_EQ(result.exceptions, 5);
    EXPECT_EQ(textOf("SELECT group_concat(reference||' '||amount_cents||' '||state) FROM remittance_transactions"),
              "D1 -1500 Held,X1 12 Unmatched");
    // Groups that were not staged have a NULL transaction_id. Without coalesce their whole text
    // would be NULL and group_concat would leave them out.
    EXPECT_EQ(textOf("SELECT group_concat(reference||':'||coalesce(transaction_id,'-')||':'||kind||':'||details,'|') "
                     "FROM remittance_exceptions"),
              "D1:1:Bank:Debit transaction retained with its negative sign and held from payment matching.|"
              "Z1:-:Bank:Invalid signed amount or transaction date.|"
              "Q1:-:Bank:Invalid signed amount or transaction date.|"
              "N1:-:Bank:Invalid signed amount or transaction date.|"
              "P1:-:Bank:Missing payer or payee.");
}

TEST_F(RemittanceStagingTest, FileErrorsStageNothing) {
    const AcceptedClaim claim = acceptedClaim("C1");
    // The first two cases begin with a good row, showing that nothing before the error is kept.
    // Row numbers count the header as 1, so the second data row is 3. A negative paid_cents
    // refuses an ERA file, whereas a negative bank amount is merely held.
    const struct {
        QString kind;
        QString text;
        QString sentence;
    } cases[] = {
        {"ERA", csv(kEraHeader, {era("E1", "C1", claim.line(0), "500"), era("E1", "C1", claim.line(1), "-100")}),
         "ERA line 3 has an invalid paid_cents value."},
        {"ERA", csv(kEraHeader, {era("E1", "C1", claim.line(0), "5"), era("", "C1", claim.line(1), "5")}),
         "Row 3 is missing transaction_ref."},
        {"ERA", kEraHeader, "The CSV has no data rows."},
        {"ERA", "transaction_ref,payer\nE1,A\n",
         "Required ERA CSV columns: transaction_ref, payer, payee, claim_reference, line_reference, paid_cents, "
         "offset_cents, received_day, payment_to_member."},
        {"Bank", "transaction_ref\n\"B1", "CSV contains an unclosed quoted field."},
    };
    for (const auto& c : cases) {
        // The table is counted after every case, so a leftover file row is reported against the
        // case that caused it.
        EXPECT_EQ(refusal([&] { stage(c.kind, c.text); }), c.sentence);
        EXPECT_EQ(rowCount("remittance_files"), 0) << c.sentence.toStdString();
    }
    EXPECT_EQ(rowCount("remittance_advice_lines"), 0);
    // An ERA group adding up to nothing is not staged, and is no error.
    EXPECT_EQ(stage("ERA", csv(kEraHeader, {era("E2", "C1", claim.line(0), "0")})).exceptions, 1);
    // The group's total of 0 leaves only the exception counted above, with no transaction for it
    // to belong to.
    EXPECT_EQ(rowCount("remittance_transactions"), 0);
}

// Each reason for holding a line is met once, or twice where the claim or line is not found. The
// approved amount here is 1000 cents a line: with 600 already paid, 400 more just fits and one
// further cent does not.
TEST_F(RemittanceStagingTest, LinesAreHeldWhenTheirClaimLineCannotTakeThePayment) {
    const AcceptedClaim claim = acceptedClaim("C1");
    postPaid(claim.lines[0], 600);
    const AcceptedClaim pending = acceptedClaim("C2");
    // Leaves C2 with one rejected line that has no approved amount, beside one that is still
    // approved.
    store->database.run(QStringLiteral("UPDATE claim_lines SET decision='Rejected', approved_cents=NULL WHERE id=?"),
                        {pending.lines[1]});
    const AcceptedClaim submitted = acceptedClaim("C3");
    // A claim still in Submitted has no line that can take a payment, even though its reference
    // and line reference exist.
    store->database.run(QStringLiteral("UPDATE claims SET state='Submitted' WHERE id=?"), {submitted.claim});

    // The rejected line accepts a payment of 0 but not 7. The 1001 is above the approved 1000 by
    // itself, so it gets a different sentence from the line that goes over only because of earlier
    // payments.
    const StagingResult result = stage(
        "ERA", csv(kEraHeader, {era("E1", "C1", claim.line(0), "400"), era("E1", "C1", claim.line(0), "1"),
                                era("E2", "C1", "0190", "5"), era("E2", "C9", "1", "5"),
                                era("E2", "C2", pending.line(1), "0"), era("E2", "C2", pending.line(1), "7"),
                                era("E2", "C2", pending.line(0), "1001"), era("E2", "C3", submitted.line(0), "1")}));
    EXPECT_EQ(result.transactions, 2);
    EXPECT_EQ(result.exceptions, 6);
    EXPECT_EQ(textOf("SELECT group_concat(state||':'||details,'|') FROM remittance_advice_lines ORDER BY id"),
              "Unmatched:|"
              "Held:This claim line would be paid above its approved amount.|"
              "Held:Line reference matches more than one claim line.|"
              "Held:Claim or approved claim line could not be matched uniquely.|"
              "Unmatched:|"
              "Held:A rejected claim line cannot have a positive payment.|"
              "Held:Paid amount exceeds the approved line amount.|"
              "Held:Claim or approved claim line could not be matched uniquely.");
    // A single held line holds its whole transaction, so E1 is Held although its first line is
    // Unmatched.
    EXPECT_EQ(textOf("SELECT group_concat(state) FROM remittance_transactions ORDER BY id"), "Held,Held");
    // All six exceptions point at a line, so holding the two transactions raised none of its own.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM remittance_exceptions WHERE line_id IS NOT NULL")), 6);
}

// With two claims called C1, the reference means the first one, so the later claim's own line is
// not found. The 901 is held because E1 already put 100 on that line: 100 + 901 = 1001, over the
// approved 1000. Lines of another transaction in the same file therefore count, even when that
// transaction is itself held.
TEST_F(RemittanceStagingTest, AReferenceNamesItsEarliestClaimAndEarlierLinesCount) {
    const AcceptedClaim first = acceptedClaim("C1");
    const AcceptedClaim later = acceptedClaim("C1");
    const StagingResult result =
        stage("ERA", csv(kEraHeader, {era("E1", "C1", first.line(0), "100"), era("E1", "C1", later.line(0), "100"),
                                      era("E2", "C1", first.line(0), "901")}));
    EXPECT_EQ(result.exceptions, 2);
    EXPECT_EQ(textOf("SELECT group_concat(claim_id||':'||state||':'||details,'|') FROM remittance_advice_lines "
                     "ORDER BY id"),
              QStringLiteral("%1:Unmatched:|"
                             "%1:Held:Claim or approved claim line could not be matched uniquely.|"
                             "%1:Held:This claim line would be paid above its approved amount.")
                  .arg(first.claim));
}

// One row marked as paid to the member, read without regard to case or outer spaces, turns every
// line of the transaction into a follow-up, including the row that was not marked.
TEST_F(RemittanceStagingTest, AMemberPaymentMakesTheWholeTransactionAFollowUp) {
    const AcceptedClaim claim = acceptedClaim("C1");
    const StagingResult result =
        stage("ERA", csv(kEraHeader, {era("E1", "C1", claim.line(0), "300"), era("E1", "C9", "x", "200", " YES ")}));
    // C9 names no claim and would normally be held; in a member payment it raises no exception.
    EXPECT_EQ(result.exceptions, 0);
    EXPECT_EQ(textOf("SELECT state FROM remittance_transactions"), "Member follow-up");
    EXPECT_EQ(textOf("SELECT group_concat(state||':'||details,'|') FROM remittance_advice_lines"),
              "Member follow-up:Payment was made to the member; no practice receipt was created.|"
              "Member follow-up:Payment was made to the member; no practice receipt was created.");
    EXPECT_EQ(rowCount("remittance_followups"), 1);
    // The claim follow-up carries the 300 of the row whose claim line was found.
    EXPECT_EQ(textOf("SELECT claim_line_id||' '||amount_cents||' '||payee FROM claim_member_followups"),
              QStringLiteral("%1 300 Dr Naidoo").arg(claim.lines[0]));
}

// A known reference arriving with other rows never overwrites the stored amount and adds no
// transaction; it raises an exception naming the new file. B1 comes back as 1000 + 1 and is Held
// at its old 1000, while B2 comes back as 7 and stays Matched. The last file lacks B2, so its text
// differs from first.csv and it is the reference that is recognized, not the file.
TEST_F(RemittanceStagingTest, AConflictingRepeatHoldsTheTransactionUnlessItIsMatched) {
    stage("Bank", csv(kBankHeader, {bank("B1", "1000"), bank("B2", "500")}), "first.csv");
    // Set directly, as no receipt is needed to show that a matched transaction keeps its state.
    store->database.run(QStringLiteral("UPDATE remittance_transactions SET state='Matched' WHERE reference='B2'"));
    const StagingResult result =
        stage("Bank", csv(kBankHeader, {bank("B1", "1000"), bank("B1", "1"), bank("B2", "7")}), "second.csv");
    EXPECT_EQ(result.transactions, 0);
    EXPECT_EQ(result.exceptions, 2);
    EXPECT_EQ(textOf("SELECT group_concat(reference||' '||amount_cents||' '||state) FROM remittance_transactions"),
              "B1 1000 Held,B2 500 Matched");
    EXPECT_EQ(textOf("SELECT group_concat(DISTINCT details) FROM remittance_exceptions"),
              "Conflicting duplicate transaction reference in second.csv.");
    // The same rows again change nothing.
    EXPECT_EQ(stage("Bank", csv(kBankHeader, {bank("B1", "1000")}), "third.csv").exceptions, 0);
}

// Unlike ERA and Bank files, a terminal file has no held rows: one bad row refuses all of it. Net
// cents must be whole and lie between 1 and 100000000000; the first value tried is one above that
// limit.
TEST_F(RemittanceStagingTest, TerminalFilesAreAllOrNothing) {
    for (const char* bad : {"100000000001", "0", "-5", "12.50"})
        EXPECT_EQ(refusal([&] {
                      stageTerminal(csv(kTerminalHeader, {{"T1", "M1", "D1", QString::fromLatin1(bad), "2026-03-01"}}));
                  }),
                  "Every terminal batch needs a unique reference, merchant, deposit reference, positive net cents "
                  "and valid date.")
            << bad;
    // An empty line between two good rows is enough for a refusal here, whereas an ERA file passes
    // over its blank rows.
    EXPECT_EQ(refusal([&] { stageTerminal(kTerminalHeader + "\nT1,M1,D1,5,2026-03-01\n\nT2,M1,D1,5,2026-03-01\n"); }),
              "Every terminal batch needs a unique reference, merchant, deposit reference, positive net cents and "
              "valid date.");
    // Repeating a reference inside one file is refused even when both rows are identical.
    EXPECT_EQ(refusal([&] {
                  stageTerminal(csv(kTerminalHeader,
                                    {{"T1", "M1", "D1", "5", "2026-03-01"}, {"T1", "M1", "D1", "5", "2026-03-01"}}));
              }),
              "Every terminal batch needs a unique reference, merchant, deposit reference, positive net cents and "
              "valid date.");
    EXPECT_EQ(rowCount("terminal_batch_files"), 0);

    // The largest accepted amount, just below the refused value above.
    const StagingResult first = stageTerminal(csv(kTerminalHeader, {{"T1", "M1", "D1", "100000000000", "2026-03-01"}}));
    EXPECT_EQ(first.transactions, 1);
    EXPECT_EQ(textOf("SELECT action||'/'||entity FROM audit_events ORDER BY id DESC LIMIT 1"),
              "staged/terminal-batch-file");
    // Only the day differs from the stored T1, and that already makes it a conflict. The refused
    // file leaves no row, so the count stays at 1.
    EXPECT_EQ(refusal([&] {
                  stageTerminal(csv(kTerminalHeader, {{"T1", "M1", "D1", "100000000000", "2026-03-02"}}));
              }),
              "A terminal batch reference already exists with different details.");
    EXPECT_EQ(rowCount("terminal_batch_files"), 1);
    // T1 matches the stored batch exactly and is passed over, so only T2 is counted as new. The
    // file as a whole is not a duplicate, because its text was not staged before.
    const StagingResult second = stageTerminal(csv(
        kTerminalHeader, {{"T1", "M1", "D1", "100000000000", "2026-03-01"}, {"T2", "M1", "D2", "5", "2026-03-01"}}));
    EXPECT_FALSE(second.duplicates);
    EXPECT_EQ(second.transactions, 1);
    EXPECT_EQ(rowCount("card_terminal_batches"), 2);
    // This is the first file's text again, so it is recognized even with another file staged in
    // between.
    EXPECT_TRUE(stageTerminal(csv(kTerminalHeader, {{"T1", "M1", "D1", "100000000000", "2026-03-01"}})).duplicates);
}

// Both ways of staging are closed to this account, and the caller sees one general sentence.
TEST_F(RemittanceStagingTest, AReceptionistIsRefusedAndTheRefusalIsRecorded) {
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refusal([&] { stage("ERA", csv(kEraHeader, {era("E1", "C1", "1", "5")})); }),
              "Your local account does not have access to this action.");
    // Read before the second attempt, as only the newest event is selected. The denial stays
    // recorded although the staging itself was refused.
    EXPECT_EQ(textOf("SELECT action||' '||entity FROM audit_events ORDER BY id DESC LIMIT 1"), "denied access:claims");
    EXPECT_EQ(refusal([&] {
                  stageTerminal(csv(kTerminalHeader, {{"T1", "M1", "D1", "5", "2026-03-01"}}));
              }),
              "Your local account does not have access to this action.");
}

// The reader's fuzzing seeds are files as a practice would stage them.
TEST_F(RemittanceStagingTest, TheFuzzingSeedsStage) {
    // QB_REMITTANCE_SEEDS has to be a string literal, since it is joined to the slash at compile
    // time. If a file cannot be opened, the expectation names it and the lambda goes on to return
    // empty text.
    auto seed = [](const char* name) {
        QFile file(QStringLiteral(QB_REMITTANCE_SEEDS "/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return QString::fromUtf8(file.readAll());
    };
    // Each seed must keep exactly two transactions that can be staged, so editing a seed may mean
    // changing these counts.
    EXPECT_EQ(stage("ERA", seed("era.csv")).transactions, 2);
    EXPECT_EQ(stage("Bank", seed("bank.csv")).transactions, 2);
    EXPECT_EQ(stageTerminal(seed("terminal.csv")).transactions, 2);
}

}  // namespace
}  // namespace qb::test
