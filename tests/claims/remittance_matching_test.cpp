/*
 * Follows bank credits, ERA advices and card terminal batches from staged CSV to matched money. A
 * test stages rows, pairs them through reconcile() or matchTerminal(), and then reads the
 * worklists, day-end figures, states and posted receipts. Reconciliations and terminal matches
 * draw on the same bank credit, so an open bank amount is the credit less both. An advice posts
 * its receipt when it is fully reconciled; one with a held line has to be mapped to a payable
 * claim line first. Refusals are compared by their sentence, often followed by a check that
 * nothing was written.
 */
#include "billing/billing_store.h"
#include "claims/claim_corrections.h"
#include "claims/remittance_fixture.h"
#include "store/permissions.h"

namespace qb::test {
namespace {

// Each test starts with two accepted claims, CA and CB, each with two lines approved at 1000
// cents. Tests that advise larger sums raise the approval first.
class RemittanceMatchingTest : public RemittanceTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because acceptedClaim() writes to the store.
        RemittanceTest::SetUp();
        claimA = acceptedClaim("CA");
        claimB = acceptedClaim("CB");
    }
    // cents is the part of both sides to pair and may be less than either. The bank reference is
    // looked up under the default kind, Bank, so passing an advice reference here does not find
    // the advice.
    Id reconcile(const QString& bank, const QString& advice, std::int64_t cents) {
        return workflow().reconcileRemittance(practice, transactionId(bank), transactionId(advice, "ERA"), cents);
    }
    void matchTerminal(const QString& batch, const QString& bank, std::int64_t cents,
                       const QString& evidence = QStringLiteral("Deposit slip")) {
        workflow().matchTerminalBatchToDeposit(practice, batchId(batch), transactionId(bank), cents, evidence);
    }
    // One text per pair in the order of the preview, such as B4>E3:700, so a single comparison
    // covers the pairs, their amounts and their order.
    QString suggestions() {
        QStringList texts;
        for (const ExactMatchSuggestion& s : workflow().exactRemittanceMatchPreview(practice))
            texts << QStringLiteral("%1>%2:%3").arg(s.bankReference, s.adviceReference).arg(s.amountCents);
        return texts.join(QLatin1Char(' '));
    }
    AcceptedClaim claimA;
    AcceptedClaim claimB;
};

TEST_F(RemittanceMatchingTest, WorklistsShowWhatIsStillOpen) {
    stage("Bank", csv(kBankHeader, {bank("B1", "1000"), bank("B2", "-1500")}));
    stage("ERA", csv(kEraHeader, {era("E1", "CA", claimA.line(0), "600")}), "era.csv");
    stageTerminal(
        csv(kTerminalHeader, {{"T1", "M1", "B1", "300", "2026-03-01"}, {"T2", "M1", "X", "5", "2026-03-02"}}));
    // With the terminal match below, B1 keeps 1000 - 400 - 300 = 300 open and E1 keeps 600 - 400 =
    // 200.
    reconcile("B1", "E1", 400);
    matchTerminal("T1", "B1", 300);
    QStringList open;
    for (const Row& row : workflow().remittanceWorklist(practice))
        open << row.text("reference") + ":" + row.text("source_name") + ":" + row.text("unreconciled_cents");
    // The debit stays listed with its negative amount, and rows of one day come out in the reverse
    // of the order they were staged.
    EXPECT_EQ(open.join(' '), "E1:era.csv:200 B2:file.csv:-1500 B1:file.csv:300");
    QStringList batches;
    for (const Row& row : workflow().terminalBatchWorklist(practice))
        batches << row.text("batch_reference") + ":" + row.text("unreconciled_cents");
    // T1 is matched in full and still listed, with 0 open.
    EXPECT_EQ(batches.join(' '), "T2:5 T1:0");

    // Read with only the shown columns, each list has the same rows in the same order with the same values.
    using Columns = LocalRemittanceWorkflow::WorklistColumns;
    // Goes by the columns of the shorter list, so the full list may carry more. The failed size
    // check returns from the lambda, which keeps all[i] within range.
    auto sameRows = [](const Rows& all, const Rows& shown) {
        ASSERT_EQ(all.size(), shown.size());
        for (size_t i = 0; i < all.size(); ++i)
            for (const QString& column : shown[i].columns())
                EXPECT_EQ(shown[i].value(column), all[i].value(column)) << column.toStdString();
    };
    const Rows shownTransactions = workflow().remittanceWorklist(practice, Columns::shown);
    // Both the set of columns and their order are pinned here.
    EXPECT_EQ(shownTransactions.front().columns().join(','),
              "id,kind,reference,payer,payee,amount_cents,offset_cents,transaction_day,state,source_name,"
              "unreconciled_cents");
    sameRows(workflow().remittanceWorklist(practice), shownTransactions);
    sameRows(workflow().terminalBatchWorklist(practice), workflow().terminalBatchWorklist(practice, Columns::shown));
}

TEST_F(RemittanceMatchingTest, DayEndCountsWhatIsStillOpenOnOrBeforeTheDay) {
    // One row for each case: a credit on the day before the report, a debit, a credit dated after
    // the report and a credit from a month earlier.
    stage("Bank", csv(kBankHeader, {bank("B1", "10000", "2026-03-01"), bank("B2", "-500", "2026-03-01"),
                                    bank("B3", "700", "2026-03-03"), bank("B4", "800", "2026-02-01")}));
    // The claim lines start at 1000 approved, less than the 4000 advised for E1, so the approval
    // is raised before the advice is staged.
    store->database.run(QStringLiteral("UPDATE claim_lines SET approved_cents=100000"));
    // E2 names claim C9, which does not exist here, so it is held.
    stage("ERA", csv(kEraHeader, {era("E1", "CA", claimA.line(0), "4000"), era("E2", "C9", "x", "90")}));
    stageTerminal(
        csv(kTerminalHeader, {{"T1", "M1", "B3", "250", "2026-03-02"}, {"T2", "M1", "B4", "300", "2026-02-01"}}));
    // This uses up E1, which leaves the ERA figures to E2 alone: one advice of 90.
    reconcile("B1", "E1", 4000);
    matchTerminal("T2", "B4", 300);
    LocalRemittanceWorkflow w = workflow();
    const QString today = QStringLiteral("2026-03-02");
    const UnmatchedRemittanceSummary summary = w.dayEndUnmatchedRemittances(practice, today);
    // A month-old credit counts, tomorrow's and the debit do not.
    EXPECT_EQ(summary.unmatchedBankCount, 2);
    // B1 has 10000 - 4000 = 6000 open and B4 has 800 - 300 = 500, which makes 6500.
    EXPECT_EQ(summary.unmatchedBankCents, 6500);
    EXPECT_EQ(summary.unmatchedEraCount, 1);  // the held advice still counts
    EXPECT_EQ(summary.unmatchedEraCents, 90);
    auto texts = [](const std::vector<DayEndRecord>& records) {
        QStringList shown;
        // The amount is optional in a record and is read here without a check, so a record from
        // these lists has to carry one.
        for (const DayEndRecord& r : records) shown << r.title + "|" + r.detail + "|" + QString::number(*r.amountCents);
        return shown.join(' ');
    };
    // The older day comes first, and the amounts are what is still open, not what was staged.
    EXPECT_EQ(texts(w.dayEndRemittanceRecords(practice, today, "Bank")),
              "Bank B4|2026-02-01 · Acme Health · Dr Naidoo · file.csv|500 "
              "Bank B1|2026-03-01 · Acme Health · Dr Naidoo · file.csv|6000");
    // T2 was matched in full and is left out; unlike the worklist, the day-end list holds open
    // batches only.
    EXPECT_EQ(texts(w.dayEndTerminalBatchRecords(practice, today)),
              "Terminal batch T1|2026-03-02 · merchant M1 · deposit B3 · batches.csv|250");
    const UnmatchedTerminalSummary terminal = w.dayEndTerminalBatchSummary(practice, today);
    EXPECT_EQ(terminal.unmatchedTerminalCount, 1);
    EXPECT_EQ(terminal.unmatchedTerminalCents, 250);
    // The kind is compared with its exact case.
    EXPECT_EQ(refusal([&] { w.dayEndRemittanceRecords(practice, today, "bank"); }),
              "Check the report date and remittance type.");
    // The text has the right shape but names no day of the calendar.
    EXPECT_EQ(refusal([&] { w.dayEndUnmatchedRemittances(practice, "2024-02-30"); }),
              "Enter a valid day-end report date.");
    // The same impossible date now gives the access refusal, so the permission is checked before
    // the input.
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refusal([&] { w.dayEndUnmatchedRemittances(practice, "2024-02-30"); }),
              "Your local account does not have access to this action.");
}

// The day-end totals are summed over the whole set at once; they agree with the open amounts the records show item
// by item, where an item has several reconciliations and terminal matches of both kinds.
TEST_F(RemittanceMatchingTest, DayEndTotalsAgreeWithTheOpenRecords) {
    stage("Bank", csv(kBankHeader, {bank("B1", "1000", "2026-03-01"), bank("B2", "2000", "2026-03-01")}));
    store->database.run(QStringLiteral("UPDATE claim_lines SET approved_cents=100000"));
    stage("ERA", csv(kEraHeader, {era("E1", "CA", claimA.line(0), "300"), era("E2", "CB", claimB.line(0), "500")}));
    stageTerminal(
        csv(kTerminalHeader, {{"T1", "M1", "B1", "250", "2026-03-01"}, {"T2", "M1", "B2", "400", "2026-03-01"}}));
    // B1 gets two reconciliations and two terminal matches. A sum over a join of both would see 2
    // x 2 rows and take each amount twice; counted rightly, B1 keeps 1000 - 250 - 250 = 500.
    reconcile("B1", "E1", 100);
    reconcile("B1", "E1", 150);
    matchTerminal("T1", "B1", 200);
    matchTerminal("T1", "B1", 50);
    reconcile("B2", "E2", 500);
    matchTerminal("T2", "B2", 100);
    LocalRemittanceWorkflow w = workflow();
    const QString today = QStringLiteral("2026-03-02");
    // Gives the number of records and their sum as one pair, to be compared with the summary
    // figures in one step.
    auto total = [](const std::vector<DayEndRecord>& records) {
        std::int64_t cents = 0;
        for (const DayEndRecord& r : records) cents += *r.amountCents;
        return std::pair<std::int64_t, std::int64_t>(std::int64_t(records.size()), cents);
    };
    const UnmatchedRemittanceSummary summary = w.dayEndUnmatchedRemittances(practice, today);
    const UnmatchedTerminalSummary terminal = w.dayEndTerminalBatchSummary(practice, today);
    using Figures = std::pair<std::int64_t, std::int64_t>;
    // B1 has 500 open and B2 has 2000 - 500 - 100 = 1400, together 1900.
    EXPECT_EQ(Figures(summary.unmatchedBankCount, summary.unmatchedBankCents), Figures(2, 1900));
    // E1 keeps 300 - 100 - 150 = 50; E2 is used up and not counted.
    EXPECT_EQ(Figures(summary.unmatchedEraCount, summary.unmatchedEraCents), Figures(1, 50));
    // T1 is used up by 200 + 50, so T2 remains with 400 - 100 = 300.
    EXPECT_EQ(Figures(terminal.unmatchedTerminalCount, terminal.unmatchedTerminalCents), Figures(1, 300));
    EXPECT_EQ(total(w.dayEndRemittanceRecords(practice, today, "Bank")), Figures(2, 1900));
    EXPECT_EQ(total(w.dayEndRemittanceRecords(practice, today, "ERA")), Figures(1, 50));
    EXPECT_EQ(total(w.dayEndTerminalBatchRecords(practice, today)), Figures(1, 300));
}

TEST_F(RemittanceMatchingTest, ThePreviewPairsOnlyWhatCannotPairOtherwise) {
    store->database.run(QStringLiteral("UPDATE claim_lines SET approved_cents=100000"));
    EXPECT_EQ(suggestions(), "");
    // B4 spells payer and payee with other case and outer blanks than the advices do, and still
    // has to pair with E3.
    stage("Bank", csv(kBankHeader, {bank("B1", "50000"),
                                    bank("B2", "50000"),
                                    bank("B3", "1000"),
                                    {"B4", "ACME HEALTH ", " dr naidoo", "A", "700", "2026-03-01"}}));
    stage("ERA", csv(kEraHeader, {era("E1", "CA", claimA.line(0), "50000"), era("E2", "CB", claimB.line(0), "600"),
                                  era("E3", "CB", claimB.line(1), "700"), era("E4", "CA", claimA.line(1), "400")}));
    // The advice of 50,000 could pair with either credit of 50,000.
    EXPECT_EQ(suggestions(), "B4>E3:700");
    // Pairs are sought on open amounts: 1000 - 400 leaves 600 on B3, which now equals E2.
    reconcile("B3", "E4", 400);
    EXPECT_EQ(suggestions(), "B4>E3:700 B3>E2:600");
    // Names agree in any case, accented letters too, and around any white space; another payee keeps them apart.
    stage("Bank",
          csv(kBankHeader, {{"B5", "\tÉLAN Health", "DR NAIDOO", "A", "800", "2026-03-02"},
                            {"B6", "Élan Health", "Dr Naidu", "A", "900", "2026-03-02"}}),
          "bank-2.csv");
    stage("ERA",
          csv(kEraHeader, {{"E5", "élan health ", "dr naidoo", "CA", claimA.line(0), "800", "0", "2026-03-02", "no"},
                           {"E6", "élan health", "Dr Naidoo", "CA", claimA.line(0), "900", "0", "2026-03-02", "no"}}),
          "era-2.csv");
    // B6 and E6 agree in amount and payer and differ in payee alone, so they are missing here.
    EXPECT_EQ(suggestions(), "B5>E5:800 B4>E3:700 B3>E2:600");
}

TEST_F(RemittanceMatchingTest, AFullyReconciledAdviceIsPostedOnceAsOneSchemeReceipt) {
    stage("Bank", csv(kBankHeader, {bank("B1", "1000")}));
    // E1 is one advice of three lines over two claims, 200 + 300 + 0 = 500; the zero line takes
    // part in the posting as well.
    stage("ERA", csv(kEraHeader, {era("E1", "CA", claimA.line(0), "200"), era("E1", "CA", claimA.line(1), "300"),
                                  era("E1", "CB", claimB.line(0), "0"), era("E2", "CA", claimA.line(0), "500")}));
    // 300 of 500 leaves the advice incomplete, and nothing is posted until the rest is matched.
    reconcile("B1", "E1", 300);
    EXPECT_EQ(stateOf(transactionId("E1", "ERA")), "Partial");
    EXPECT_EQ(rowCount("receipts"), 0);
    // Completes the advice with 300 + 200 = 500, which posts it. The credit of 1000 is half used
    // and stays Partial.
    reconcile("B1", "E1", 200);
    EXPECT_EQ(stateOf(transactionId("B1")), "Partial");
    EXPECT_EQ(stateOf(transactionId("E1", "ERA")), "Matched");
    // The receipt belongs to no patient file, and its day and payer are those of the advice. The
    // operation key is made of the practice and the transaction id, so it names this one posting.
    EXPECT_EQ(textOf("SELECT amount_cents||' '||coalesce(file,'null')||' '||method||' '||reference||' '||operation_key"
                     "||' '||received_day||' '||source||' '||payer_name||' '||receipt_number FROM receipts"),
              QStringLiteral("500 null EFT E1 era:%1:%2 2026-03-01 Scheme Acme Health 0")
                  .arg(practice)
                  .arg(transactionId("E1", "ERA")));
    // The invoice of the second claim gets no allocation, since its line came to 0.
    EXPECT_EQ(textOf("SELECT group_concat(invoice_id||':'||amount_cents) FROM receipt_allocations"),
              QStringLiteral("%1:500").arg(claimA.invoice));
    // There is one import for each claim of the advice, including the one that totals 0.
    EXPECT_EQ(textOf("SELECT group_concat(external_reference||'='||total_cents,' ') FROM remittance_imports"),
              QStringLiteral("E1:claim:%1=500 E1:claim:%2=0").arg(claimA.claim).arg(claimB.claim));
    EXPECT_EQ(textOf("SELECT group_concat(claim_line_id||'='||paid_cents,' ') FROM remittance_lines"),
              QStringLiteral("%1=200 %2=300 %3=0").arg(claimA.lines[0]).arg(claimA.lines[1]).arg(claimB.lines[0]));
    // DISTINCT folds the three lines into one word, so a line left in another state would show up
    // here.
    EXPECT_EQ(textOf("SELECT group_concat(DISTINCT state) FROM remittance_advice_lines WHERE transaction_id=?",
                     {transactionId("E1", "ERA")}),
              "Matched");
    // E2 pays a claim line that already has 200; 200 + 500 stays within the 1000 approved. It also
    // uses up B1.
    reconcile("B1", "E2", 500);
    EXPECT_EQ(stateOf(transactionId("B1")), "Matched");
    EXPECT_EQ(textOf("SELECT group_concat(amount_cents) FROM receipts"), "500,500");
    // Three reconcile calls give three events, although only two of them completed an advice and
    // posted a receipt.
    EXPECT_EQ(textOf("SELECT group_concat(action) FROM audit_events WHERE action LIKE 'remittance-rec%'"),
              "remittance-reconciled,remittance-reconciled,remittance-reconciled");
}

TEST_F(RemittanceMatchingTest, ReconciliationRefusals) {
    stage("Bank",
          csv(kBankHeader,
              {bank("B1", "1000"), bank("B2", "-50"), {"B3", "acme health", "Dr  Naidoo", "A", "100", "2026-03-01"}}));
    stage("ERA", csv(kEraHeader, {era("E1", "CA", claimA.line(0), "1000"), era("E2", "C9", "x", "5")}));
    stageTerminal(csv(kTerminalHeader, {{"T1", "M1", "B1", "300", "2026-03-01"}}));
    // Takes 300 of the 1000 on B1, so 701 is refused below and 700 is accepted, although E1 has
    // the full 1000 open.
    matchTerminal("T1", "B1", 300);
    // Run in order, with the one accepted match last. The refused ones must leave the balances
    // alone, or the 700 would no longer fit.
    const struct {
        QString bank;
        QString advice;
        std::int64_t cents;
        QString sentence;
    } cases[] = {
        {"B1", "E1", 0, "Select a positive bank credit and ERA advice for this practice."},
        {"B2", "E1", 10, "Select a positive bank credit and ERA advice for this practice."},
        {"B3", "E1", 10, "Payer and payee must match before reconciliation."},
        {"B1", "E2", 5, "Held transactions and member payments cannot be reconciled as practice receipts."},
        {"B1", "E1", 701, "Match amount exceeds the unreconciled bank or ERA balance."},
        {"B1", "E1", 700, "(accepted)"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal([&] { reconcile(c.bank, c.advice, c.cents); }), c.sentence);
    // The credit is used up by 700 + 300, but its state follows reconciliations alone, and 700 of
    // 1000 is partial.
    EXPECT_EQ(stateOf(transactionId("B1")), "Partial");
}

TEST_F(RemittanceMatchingTest, TheCompletingMatchOfAnAdviceInAClosedMonthWritesNothing) {
    stage("Bank", csv(kBankHeader, {bank("B1", "1000")}));
    stage("ERA",
          csv(kEraHeader, {{"E1", "Acme Health", "Dr Naidoo", "CA", claimA.line(0), "600", "0", "2026-02-27", "no"}}));
    // Written while February is still open; it leaves 500 of the advice to match.
    reconcile("B1", "E1", 100);
    closeFebruary();
    const auto matches = rowCount("remittance_reconciliations");
    // The credit is dated in March. The match would complete the advice and post a receipt on the
    // advice's own day, 27 February, and that is what is refused.
    EXPECT_EQ(refusal([&] { reconcile("B1", "E1", 500); }),
              "This date belongs to a closed accounting period. Record new activity in an open period and preserve "
              "its original reference.");
    // The refused call must not leave its match behind without the receipt, so the count stays as
    // it was before the call.
    EXPECT_EQ(rowCount("remittance_reconciliations"), matches);
    EXPECT_EQ(rowCount("receipts"), 0);
    EXPECT_EQ(stateOf(transactionId("B1")), "Partial");
}

TEST_F(RemittanceMatchingTest, ReviewMapsAHeldLineWithinWhatTheClaimLineMayStillTake) {
    // Of these 500, postPaid() below takes 300 and the staged E1 claims 150, which leaves 50 for
    // the held line.
    store->database.run(QStringLiteral("UPDATE claim_lines SET approved_cents=500 WHERE id=?"), {claimA.lines[0]});
    // The line keeps its approved 1000, but with this decision nothing may be paid on it.
    store->database.run(QStringLiteral("UPDATE claim_lines SET decision='Rejected' WHERE id=?"), {claimA.lines[1]});
    postPaid(claimA.lines[0], 300);
    stage("ERA", csv(kEraHeader, {era("E1", "CA", claimA.line(0), "150"), era("E2", "C9", "x", "60")}));
    // E2 names an unknown claim and is the one held line, so the query needs no further condition.
    const Id held = store->database
                        .scalar(QStringLiteral("SELECT id FROM remittance_advice_lines WHERE "
                                               "state='Held'"))
                        .integer();
    // Tries to map the held line to the given claim line with a fixed offset of 7, and returns the
    // refusal sentence or the text for accepted.
    auto review = [&](Id claimLine, std::int64_t paid, const QString& evidence = QStringLiteral("Scheme letter")) {
        return refusal([&] { workflow().reviewRemittanceLine(practice, held, claimLine, paid, 7, evidence); });
    };
    // Evidence is trimmed before it is measured: three characters are too few, and the four in the
    // accepted call are enough.
    EXPECT_EQ(review(claimA.lines[0], 10, " abc "), "Enter review evidence and a non-negative paid amount.");
    EXPECT_EQ(review(claimA.lines[1], 1), "Payment exceeds the approved amount for the selected claim line.");
    // Paying 0 passes the limit of the rejected line but would leave the whole advice at 0, which
    // is refused in turn.
    EXPECT_EQ(review(claimA.lines[1], 0), "The reviewed ERA must include a positive practice payment.");
    EXPECT_EQ(textOf("SELECT state FROM remittance_advice_lines WHERE id=?", {held}), "Held");
    // 300 posted + 150 staged + 60 = 510, above the 500 approved; the 50 accepted later comes to
    // exactly 500. Money staged but not yet posted counts against the line.
    EXPECT_EQ(review(claimA.lines[0], 60), "This correction would exceed the claim line approved amount.");
    EXPECT_EQ(review(claimB.lines[0] + 100, 5), "Choose a line on a resolved claim in this practice.");
    EXPECT_EQ(review(claimA.lines[0], 50, " abcd "), "(accepted)");
    // The line takes over the reference of the chosen claim and the id of the chosen line in place
    // of C9 and x, and the evidence is stored trimmed.
    EXPECT_EQ(textOf("SELECT claim_reference||' '||line_reference||' '||paid_cents||' '||offset_cents||' '||state||' "
                     "'||review_evidence FROM remittance_advice_lines WHERE id=?",
                     {held}),
              QStringLiteral("CA %1 50 7 Unmatched abcd").arg(claimA.lines[0]));
    // The transaction follows its line from 60 down to 50 and is open for matching again.
    EXPECT_EQ(textOf("SELECT amount_cents||' '||offset_cents||' '||state FROM remittance_transactions WHERE "
                     "reference='E2'"),
              "50 7 Unmatched");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM remittance_exceptions WHERE state='Open'")), 0);
    // The line left the Held state with the accepted call, so it cannot be mapped a second time.
    EXPECT_EQ(review(claimA.lines[0], 50), "This ERA line is no longer held for review.");
}

TEST_F(RemittanceMatchingTest, AnAdviceForAClaimReversedSinceStagingIsHeldUntilReviewed) {
    stage("Bank", csv(kBankHeader, {bank("B1", "1000")}));
    stage("ERA", csv(kEraHeader, {era("E1", "CA", claimA.line(0), "600")}), "era.csv");
    ClaimCorrections corrections(*store);
    // The reversal has to come after the staging: the advice was staged against a claim that could
    // still be paid.
    corrections.confirmClaimReversal(corrections.requestClaimReversal(claimA.claim, "CA", "Billed in error"), true,
                                     "REV-1", "Scheme letter");
    // Taken after the reversal, so the comparisons below show what the reconciliation alone does.
    const std::int64_t balance = BillingStore(*store).invoiceBalance(claimA.invoice);
    const auto imports = rowCount("remittance_imports");

    // The match itself is accepted and kept, but instead of posting, the advice is held and an
    // exception is opened.
    reconcile("B1", "E1", 600);
    EXPECT_EQ(rowCount("receipts"), 0);
    EXPECT_EQ(rowCount("remittance_imports"), imports);
    EXPECT_EQ(BillingStore(*store).invoiceBalance(claimA.invoice), balance);
    EXPECT_EQ(stateOf(transactionId("E1", "ERA")), "Held");
    const Id held =
        store->database.scalar(QStringLiteral("SELECT id FROM remittance_advice_lines WHERE state='Held'")).integer();
    EXPECT_EQ(
        textOf("SELECT group_concat(details) FROM remittance_exceptions WHERE state='Open' AND line_id=?", {held}),
        "The claim was reversed after this ERA line was staged.");

    // Reviewed onto a claim that can be paid, the fully reconciled advice is posted to that claim's invoice; it
    // may not come to less than the bank money already matched to it.
    EXPECT_EQ(refusal([&] { workflow().reviewRemittanceLine(practice, held, claimB.lines[0], 599, 0, "Letter"); }),
              "The reviewed ERA cannot pay less than is already reconciled to it.");
    EXPECT_EQ(stateOf(transactionId("E1", "ERA")), "Held");
    // The bank money was matched earlier, so releasing the line completes the advice and posts it
    // without another reconcile call.
    workflow().reviewRemittanceLine(practice, held, claimB.lines[0], 600, 0, "Scheme letter");
    EXPECT_EQ(stateOf(transactionId("E1", "ERA")), "Matched");
    EXPECT_EQ(textOf("SELECT group_concat(invoice_id||':'||amount_cents) FROM receipt_allocations"),
              QStringLiteral("%1:600").arg(claimB.invoice));
    EXPECT_EQ(BillingStore(*store).invoiceBalance(claimA.invoice), balance);
}

TEST_F(RemittanceMatchingTest, ResolutionReleasesHeldTransactionsButNeverADebit) {
    // D1 is a debit and N1 has no payer, payee or account; both are held with an open exception.
    stage("Bank", csv(kBankHeader, {bank("B1", "1000"), bank("D1", "-1500"), {"N1", "", "", "", "5", "2026-03-01"}}),
          "one.csv");
    // The reference B1 comes again with another amount, here and in the next file, which adds
    // exceptions for it.
    stage("Bank", csv(kBankHeader, {bank("B1", "999")}), "two.csv");
    stage("Bank", csv(kBankHeader, {bank("B1", "998")}), "three.csv");
    stage("ERA", csv(kEraHeader, {era("E1", "C9", "x", "60")}));
    // Gives the oldest open exception of the reference, so the answer changes once that one is
    // resolved.
    auto itemOf = [&](const QString& reference) {
        return store->database
            .scalar(QStringLiteral("SELECT id FROM remittance_exceptions WHERE reference=? AND state='Open' "
                                   "ORDER BY id LIMIT 1"),
                    {reference})
            .integer();
    };
    auto resolve = [&](Id item, const QString& evidence = QStringLiteral("Checked with bank")) {
        return refusal([&] { workflow().resolveRemittanceException(practice, item, evidence); });
    };
    EXPECT_EQ(resolve(itemOf("D1")), "A bank debit cannot be released as a practice receipt.");
    EXPECT_EQ(stateOf(transactionId("D1")), "Held");
    // An advice with a held line cannot be released as a whole; its line has to go through
    // reviewRemittanceLine() first.
    EXPECT_EQ(resolve(itemOf("E1")), "Review each held ERA line before releasing the transaction.");
    EXPECT_EQ(resolve(itemOf("B1"), "abc"), "Enter evidence for this review decision.");
    // Kept in a variable, because after it is resolved itemOf() would return the next open item
    // for B1.
    const Id first = itemOf("B1");
    EXPECT_EQ(resolve(first), "(accepted)");
    EXPECT_EQ(stateOf(transactionId("B1")), "Unmatched");
    EXPECT_EQ(resolve(first), "This review item is already resolved.");
    EXPECT_EQ(resolve(itemOf("N1")), "(accepted)");
    // Two items were resolved; those of D1 and E1 and the second one for B1 remain.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM remittance_exceptions WHERE state='Open'")), 3);
}

TEST_F(RemittanceMatchingTest, TerminalBatchesAreLinkedToDepositsWithEvidence) {
    // These rows share the account reference ACC-1, which the deposit reference of T1 names.
    // Either the account or the bank row's own reference counts as agreement; T2 names neither.
    stage("Bank", csv(kBankHeader, {bank("B1", "500"), bank("B2", "400"), bank("B3", "1000"),
                                    bank("B4", "100", "2026-02-20"), bank("B5", "-100")}));
    stage("ERA", csv(kEraHeader, {era("E1", "CA", claimA.line(0), "600")}), "era.csv");
    stageTerminal(csv(kTerminalHeader, {{"T1", "M1", "ACC-1", "900", "2026-03-01"},
                                        {"T2", "M1", "other", "50", "2026-03-01"},
                                        {"T3", "M1", "B4", "50", "2026-02-20"}}));
    auto match = [&](const QString& batch, const QString& bank, std::int64_t cents, const QString& evidence) {
        return refusal([&] { matchTerminal(batch, bank, cents, evidence); });
    };
    EXPECT_EQ(match("T1", "B1", 500, "   "), "Choose a terminal batch, positive bank credit and matching evidence.");
    EXPECT_EQ(match("T1", "B1", 0, "Slip"), "Choose a terminal batch, positive bank credit and matching evidence.");
    // Neither a debit nor an advice is a deposit a batch can be matched to.
    EXPECT_EQ(match("T1", "B5", 10, "Slip"), "Choose a terminal batch, positive bank credit and matching evidence.");
    EXPECT_EQ(refusal([&] {
                  workflow().matchTerminalBatchToDeposit(practice, batchId("T1"), transactionId("E1", "ERA"), 10,
                                                         "Slip");
              }),
              "Choose a terminal batch, positive bank credit and matching evidence.");
    // Without agreeing references the evidence needs 20 characters after trimming: 19 are refused,
    // and 20 with a blank on each side are accepted.
    EXPECT_EQ(match("T2", "B3", 10, QString(19, QLatin1Char('x'))),
              "The terminal deposit reference differs from the bank row; add detailed evidence for this manual match.");
    EXPECT_EQ(match("T2", "B3", 10, QStringLiteral(" %1 ").arg(QString(20, QLatin1Char('x')))), "(accepted)");
    // Fills B1 and leaves 900 - 500 = 400 on the batch.
    EXPECT_EQ(match("T1", "B1", 500, "Slip"), "(accepted)");
    // B2 holds 400, as much as the batch has left, so one cent more is refused.
    EXPECT_EQ(match("T1", "B2", 401, "Slip"),
              "Match amount exceeds the unallocated terminal batch or bank deposit balance.");
    EXPECT_EQ(match("T1", "B2", 400, "Slip"), "(accepted)");
    // B3 still has 990 open, so here it is the batch that is used up.
    EXPECT_EQ(match("T1", "B3", 1, "Slip"),
              "Match amount exceeds the unallocated terminal batch or bank deposit balance.");
    closeFebruary();
    // B3 lies in March; the batch's day in the closed February is enough to refuse the match.
    EXPECT_EQ(match("T3", "B3", 10, QString(20, QLatin1Char('x'))),
              "This date belongs to a closed accounting period. Record new activity in an open period and preserve "
              "its original reference.");
    // The three accepted matches are the only rows, with trimmed evidence and the signed-in
    // account.
    EXPECT_EQ(textOf("SELECT group_concat(amount_cents||':'||evidence||':'||matched_by) FROM terminal_deposit_matches"),
              QStringLiteral("10:%1:admin,500:Slip:admin,400:Slip:admin").arg(QString(20, QLatin1Char('x'))));
    // B1 is covered in full by a terminal match, but its state follows reconciliations alone.
    EXPECT_EQ(stateOf(transactionId("B1")), "Unmatched");
}

TEST_F(RemittanceMatchingTest, ARefusedTerminalMatchLeavesNoDeniedEvent) {
    stage("Bank", csv(kBankHeader, {bank("B1", "500")}));
    stageTerminal(csv(kTerminalHeader, {{"T1", "M1", "B1", "500", "2026-03-01"}}));
    signInAs(QStringLiteral("alice"), testPassphrase());
    // Counted after the sign-in, so that an event of the sign-in itself cannot enter the
    // comparison.
    const auto events = rowCount("audit_events");
    EXPECT_EQ(refusal([&] { matchTerminal("T1", "B1", 500); }),
              "Your local account does not have access to this action.");
    EXPECT_EQ(rowCount("audit_events"), events);
}

TEST_F(RemittanceMatchingTest, ARefusedTerminalMatchCreatesNoRemittanceTables) {
    // Looks for the tables by name in the schema, since a query on a table that does not exist
    // would fail.
    const auto lazyTables = [&] {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN('remittance_files',"
                           "'remittance_transactions','card_terminal_batches','terminal_deposit_matches')"));
    };
    // If the set-up had already made the tables, the checks below could not tell whether the
    // refused call did.
    ASSERT_EQ(lazyTables(), 0);
    const Id elsewhere = addPracticeRow(*store, QStringLiteral("Elsewhere"));
    // Refused, with no table made and no event left.
    const auto refuse = [&](Id inPractice) {
        const auto events = rowCount("audit_events");
        const QString sentence =
            refusal([&] { workflow().matchTerminalBatchToDeposit(inPractice, 1, 1, 500, "Deposit slip"); });
        EXPECT_EQ(lazyTables(), 0);
        EXPECT_EQ(rowCount("audit_events"), events);
        return sentence;
    };
    // Only the refusal is required here, not its wording.
    EXPECT_NE(refuse(elsewhere), kAccepted) << "another practice";
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refuse(practice), "Your local account does not have access to this action.") << "Reception";
    // Signed out last, since the case before it needs an account.
    store->signOut();
    EXPECT_NE(refuse(practice), kAccepted) << "signed out";
}

TEST_F(RemittanceMatchingTest, TerminalMatchingRebuildsReceiptsFirstWhenThatIsPending) {
    // Makes the remittance tables, so that rows can be written directly and no staging or matching
    // call runs before the reopen. The literal file id 1 below relies on the tables being empty.
    workflow().ensureLocalRemittanceSchema();
    Database& db = store->database;
    db.run(QStringLiteral("INSERT INTO remittance_files(practice,kind,source_name,sha256,imported_at) "
                          "VALUES(?,'Bank','b','d','t')"),
           {practice});
    db.run(
        QStringLiteral("INSERT INTO remittance_transactions(practice,file_id,kind,reference,payer,payee,amount_cents,"
                       "transaction_day,row_digest) VALUES(?,1,'Bank','B1','A','B',500,'2026-03-01','r')"),
        {practice});
    db.run(QStringLiteral("INSERT INTO terminal_batch_files(practice,source_name,sha256,imported_at) "
                          "VALUES(?,'t','d','t')"),
           {practice});
    db.run(QStringLiteral("INSERT INTO card_terminal_batches(practice,file_id,batch_reference,merchant_id,"
                          "deposit_reference,net_cents,transaction_day) VALUES(?,1,'T1','M','B1',500,'2026-03-01')"),
           {practice});
    // A database whose receipts were never rebuilt, as before the first remittance call.
    db.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    db.exec(
        QStringLiteral("DROP TRIGGER receipts_immutable_update; DROP TRIGGER receipts_immutable_delete; "
                       "DROP TABLE receipts"));
    reopen();
    signInAs(QStringLiteral("admin"), adminPassphrase());
    // This is the first remittance call after the reopen, so it has to bring receipts up to date
    // itself before it writes the match.
    matchTerminal("T1", "B1", 500);
    EXPECT_EQ(rowCount("terminal_deposit_matches"), 1);
    // The rebuilt table lets file be NULL, which a scheme receipt needs, as it belongs to no
    // patient file.
    EXPECT_EQ(count(QStringLiteral("SELECT \"notnull\" FROM pragma_table_info('receipts') WHERE name='file'")), 0);
}

}  // namespace
}  // namespace qb::test
