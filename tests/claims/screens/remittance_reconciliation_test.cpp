/*
 * Runs the reconciliation screen on a store filled by the fixture and checks the sentences, lists
 * and drop-downs it shows. Data reaches the store either through stage calls before the screen is
 * built or through the screen's own file form. The tests then act on widgets looked up by name and
 * read the status line to see how the action went. CSV amounts are whole cents and come back as
 * rands, so 300 shows as R3.00, while the match amount field takes rands. Steps within a test
 * build on each other, since a match or a review decision changes what later steps find.
 */
#include "claims/screens/remittance_reconciliation.h"
#include "claims/remittance_fixture.h"
#include "claims/screens/reconciliation_list.h"
#include "support/screen_test.h"
#include "ui/theme.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

namespace qb::test {
namespace {

class RemittanceReconciliationTest : public RemittanceTest {
protected:
    void SetUp() override {
        // The theme goes on before any widget of the test exists, so the screen is built and
        // measured with it.
        applyTheme(*qApp);
        RemittanceTest::SetUp();
        claimA = acceptedClaim("CA");
    }
    void TearDown() override {
        // The screen was built on the fixture's store, so it is destroyed here while that store
        // still exists. A test that never opened the screen has a null pointer, and reset does
        // nothing.
        reconciliation.reset();
        ScreenDriver::settle();
    }
    // Builds the screen on the store as it stands, so a test that wants rows or another user from
    // the start arranges them before this call.
    void open() {
        reconciliation = std::make_unique<RemittanceReconciliation>(*store, practice);
        ScreenDriver::showActive(*reconciliation, 1180, 760);
    }
    // Writes the text to a file of the test's folder and stages it as the kind.
    void stageFile(const QString& kind, const QString& text, const QString& name = QStringLiteral("file.csv")) {
        QFile file(folder.filePath(name));
        // A failed ASSERT leaves only this helper, not the calling test, and it compiles only
        // because the helper returns void. WriteOnly also empties an existing file, so staging
        // under the same name replaces the earlier text.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closing writes out the buffered bytes; without it the screen could read a file that is
        // still empty.
        file.close();
        auto* type = screen.find<QComboBox>(QStringLiteral("fileType"));
        // The kind is matched against the data stored with each entry, not its visible text. An
        // unknown kind gives -1, which clears the selection.
        type->setCurrentIndex(type->findData(kind));
        // The blanks around the path are deliberate: staging must still find the file.
        screen.type(QStringLiteral("csvPath"), QStringLiteral("  %1  ").arg(file.fileName()));
        screen.click(QStringLiteral("stageCsv"));
    }
    QString status() { return screen.label(QStringLiteral("status")); }
    // Reads the display text from the model rather than from the painted view, so rows scrolled
    // out of sight count too. Each entry is one string whose parts are separated by line breaks.
    QStringList shown(const QString& list) {
        QStringList texts;
        auto* view = screen.find<ReconciliationList>(list);
        for (int row = 0; row < view->entries().rowCount(); ++row)
            texts << view->entries().data(view->entries().index(row), Qt::DisplayRole).toString();
        return texts;
    }
    QStringList offered(const QString& name) {
        auto* box = screen.find<QComboBox>(name);
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
        return texts;
    }
    // Emits activated, the signal Qt sends for a user's choice. Emitting it by hand does not move
    // the box's current index, so whatever selection follows is the work of the screen's own
    // handler. The first entry with the prefix wins, so "B1" would also take a "B10" listed
    // earlier.
    void choose(const QString& name, const QString& startsWith) {
        auto* box = screen.find<QComboBox>(name);
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).startsWith(startsWith)) return emit box->activated(i);
        ADD_FAILURE() << "no entry " << startsWith.toStdString();
    }
    // Clicks the button drawn on the list's entry at the row.
    void press(const QString& list, int row) {
        // The button is painted by the delegate and is no widget of its own, so its place is
        // worked out with the delegate's own buttonRect. Scrolling comes first because visualRect
        // depends on the scroll position. The row must exist, so a -1 from rowOf must not be
        // passed in.
        auto* view = screen.find<ReconciliationList>(list);
        view->scrollTo(view->entries().index(row));
        const QRect rect = view->visualRect(view->entries().index(row));
        const QRect button = ReconciliationDelegate::buttonRect(rect, view->entries().entry(row).button);
        // The click goes to the viewport because visualRect gives viewport coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
    }
    // Finds the first entry with the prefix, so tests need not rely on list positions. The -1 for
    // no match also lets them assert that an entry has gone.
    int rowOf(const QString& list, const QString& startsWith) {
        const QStringList texts = shown(list);
        for (int row = 0; row < texts.size(); ++row)
            if (texts[row].startsWith(startsWith)) return row;
        return -1;
    }

    AcceptedClaim claimA;
    std::unique_ptr<RemittanceReconciliation> reconciliation;
    // The lambda reads the pointer on each call, so the driver can be made while there is no
    // screen yet and follows a screen that is built later.
    ScreenDriver screen{[this] { return static_cast<QWidget*>(reconciliation.get()); }};
};

// The input is in cents: 250 is 2 rands and 50 cents. The minus stands before the R, and thousands
// get no separator.
TEST_F(RemittanceReconciliationTest, MoneyIsWrittenShortWithTheSignFirst) {
    EXPECT_EQ(RemittanceReconciliation::_money(250), "R2.50");
    EXPECT_EQ(RemittanceReconciliation::_money(-250), "-R2.50");
    EXPECT_EQ(RemittanceReconciliation::_money(100000), "R1000.00");
}

TEST_F(RemittanceReconciliationTest, WithNothingStagedOnlyTheRowsAndHeadingsShow) {
    open();
    EXPECT_EQ(screen.label(QStringLiteral("title")), "Local remittance reconciliation");
    EXPECT_TRUE(screen.label(QStringLiteral("columnHelp")).startsWith("ERA columns: transaction_ref, payer"));
    EXPECT_EQ(screen.label(QStringLiteral("previewHeading")), "");
    EXPECT_TRUE(shown("entries").isEmpty());
    EXPECT_EQ(status(), "");
}

// In the frame of a 1280x720 window, with suggestions and a status line above it, the list keeps room for several
// entries and the page scrolls instead, also by the wheel over a drop-down, which keeps its choice.
TEST_F(RemittanceReconciliationTest, TheListKeepsRoomForSeveralEntriesInASmallWindow) {
    // The credits run from 300 to 329 cents. Only B0 at 300 and B1 at 301 equal an ERA amount,
    // which gives the two suggestions expected below.
    std::vector<QStringList> credits;
    for (int i = 0; i < 30; ++i) credits.push_back(bank(QStringLiteral("B%1").arg(i), QString::number(300 + i)));
    stage("Bank", csv(kBankHeader, credits));
    stage("ERA", csv(kEraHeader, {era("E1", "CA", claimA.line(0), "300"), era("E2", "CA", claimA.line(1), "301")}));
    // Built here instead of through open because the height must be 672, not 760.
    reconciliation = std::make_unique<RemittanceReconciliation>(*store, practice);
    ScreenDriver::showActive(*reconciliation, 1180, 672);
    // The amount is still empty, so this click only serves to bring up a status line, which takes
    // height away from the list.
    screen.click(QStringLiteral("matchAmountButton"));
    EXPECT_EQ(status(), "Enter a valid amount.");
    EXPECT_EQ(shown("preview").size(), 2);
    EXPECT_GE(screen.find<ReconciliationList>(QStringLiteral("entries"))->height(),
              6 * ReconciliationDelegate::entryHeight());

    auto* creditBox = screen.find<QComboBox>(QStringLiteral("bankCredit"));
    QScrollBar* page = screen.find<QScrollArea>(QStringLiteral("reconciliationScroll"))->verticalScrollBar();
    // The page must start at the top, or a positive value after the wheel would prove nothing.
    ASSERT_EQ(page->value(), 0);
    const QPointF at = creditBox->rect().center();
    // An angle of -120 is one notch downwards. An ordinary combo box would step to another entry
    // on it, so the index staying at -1 shows that the choice was left alone. sendEvent delivers
    // at once, so the result can be read on the next line.
    QWheelEvent down(at, creditBox->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(creditBox, &down);
    EXPECT_EQ(creditBox->currentIndex(), -1);
    EXPECT_GT(page->value(), 0);
}

TEST_F(RemittanceReconciliationTest, StagingReportsWhatItStagedAndKeepsThePathOnAFailure) {
    open();
    // The folder itself exists, but it is not a file and gets the same answer as a missing path.
    screen.type(QStringLiteral("csvPath"), folder.path());
    screen.click(QStringLiteral("stageCsv"));
    EXPECT_EQ(status(), "CSV file does not exist.");
    // E3 names C9 instead of CA and is the row that gets held. Its 50 and 150 cents return below
    // as R0.50 and offsets of R1.50.
    const QString eraText =
        csv(kEraHeader, {era("E1", "CA", claimA.line(0), "300"),
                         era("E2", "CA", claimA.line(1), "200"),
                         {"E3", "Acme Health", "Dr Naidoo", "C9", "y", "50", "150", "2026-03-01", "no"}});
    stageFile("ERA", eraText);
    // The held row is part of the 3 staged, not in addition to them.
    EXPECT_EQ(status(), "3 transactions staged · 1 held for review.");
    EXPECT_EQ(screen.text(QStringLiteral("csvPath")), "");
    // Identical content is refused as a whole, so E1 to E3 are not staged twice.
    stageFile("ERA", eraText);
    EXPECT_EQ(status(), "That exact file was already imported. No duplicate transactions were added.");
    // B3 is negative, a debit, and is the one held; 1500 cents show as -R15.00.
    stageFile("Bank", csv(kBankHeader, {bank("B1", "500"), bank("B2", "300"), bank("B3", "-1500")}), "bank.csv");
    EXPECT_EQ(status(), "3 transactions staged · 1 held for review.");
    // This reuses the name file.csv for another kind and other content and is accepted, so the
    // name alone does not mark a repeat.
    stageFile("Terminal",
              csv(kTerminalHeader, {{"T1", "M1", "B1", "300", "2026-03-01"}, {"T2", "M1", "D2", "900", "2026-03-02"}}));
    EXPECT_EQ(status(), "2 terminal batches staged");
    stageFile("Terminal", kTerminalHeader + "\n", "empty.csv");
    EXPECT_EQ(status(), "The terminal CSV has no data rows.");
    // The field keeps the text as typed, with the blanks stageFile put around it, hence the trim.
    EXPECT_TRUE(screen.text(QStringLiteral("csvPath")).trimmed().endsWith("empty.csv"));
    // Written by hand because stageFile encodes its text as UTF-8, and the bytes FF and FE never
    // occur in valid UTF-8.
    QFile bad(folder.filePath(QStringLiteral("bad.csv")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("transaction_ref\n\xff\xfe\n");
    bad.close();
    screen.type(QStringLiteral("csvPath"), bad.fileName());
    screen.click(QStringLiteral("stageCsv"));
    EXPECT_EQ(status(), "The file is not valid UTF-8 text.");

    const QStringList entries = shown("entries");
    EXPECT_TRUE(
        entries.contains(QStringLiteral("B3 · bank.csv\nAcme Health → Dr Naidoo · 2026-03-01\nBank\n-R15.00\n"
                                        "-R15.00\nHeld")))
        << entries.join("|").toStdString();
    EXPECT_TRUE(
        entries.contains(QStringLiteral("E3 · file.csv\nAcme Health → Dr Naidoo · 2026-03-01 · offsets R1.50\n"
                                        "ERA\nR0.50\nR0.50\nHeld")));
    EXPECT_TRUE(
        entries.contains(QStringLiteral("Terminal batch T2 · file.csv\n2026-03-02 · merchant M1 · deposit D2\n"
                                        "R9.00 · R9.00 open")));
    EXPECT_TRUE(entries.contains("Open review items"));
    // The held B3 and E3 are missing from the choices, and the rest come in the reverse of their
    // order in the file.
    EXPECT_EQ(offered("bankCredit"), QStringList({"B2 · R3.00 · Acme Health", "B1 · R5.00 · Acme Health"}));
    EXPECT_EQ(offered("eraAdvice"), QStringList({"E2 · R2.00 · Acme Health", "E1 · R3.00 · Acme Health"}));
    EXPECT_EQ(offered("terminalBatch"), QStringList({"T2 · R9.00 · deposit D2", "T1 · R3.00 · deposit B1"}));
}

TEST_F(RemittanceReconciliationTest, MatchingFromTheRowsAndTheSuggestions) {
    // The amounts pair B1 with E1 and B3 with E2. B2 has no ERA row of 500, so it is not suggested
    // and stays free for terminal batch T1.
    stage("Bank", csv(kBankHeader, {bank("B1", "300"), bank("B2", "500"), bank("B3", "777")}));
    stage("ERA", csv(kEraHeader, {era("E1", "CA", claimA.line(0), "300"), era("E2", "CA", claimA.line(1), "777")}));
    stageTerminal(csv(kTerminalHeader, {{"T1", "M1", "B2", "500", "2026-03-01"}}));
    open();
    EXPECT_EQ(screen.label(QStringLiteral("previewHeading")), "Exact match preview");
    EXPECT_EQ(shown("preview"), QStringList({"B3 ↔ E2\nR7.77 · payer and payee agree\nReview & match",
                                             "B1 ↔ E1\nR3.00 · payer and payee agree\nReview & match"}));
    press("preview", 0);
    EXPECT_EQ(status(), "Match recorded. A single receipt is posted when the complete ERA amount is evidenced.");
    EXPECT_EQ(stateOf(transactionId("E2", "ERA")), "Matched");

    // The amount is checked before the choices: an empty one is refused first, while 1.005 passes
    // and leads to the refusal about the missing choices.
    screen.click(QStringLiteral("matchAmountButton"));
    EXPECT_EQ(status(), "Enter a valid amount.");
    screen.type(QStringLiteral("matchAmount"), QStringLiteral("1.005"));
    screen.click(QStringLiteral("matchAmountButton"));
    EXPECT_EQ(status(), "Choose both a bank credit and ERA advice.");
    choose("bankCredit", "B1");
    choose("eraAdvice", "E1");
    // The field takes rands and allows blanks, so " 3 " is 300 cents and uses up both B1 and E1.
    screen.type(QStringLiteral("matchAmount"), QStringLiteral(" 3 "));
    screen.click(QStringLiteral("matchAmountButton"));
    EXPECT_EQ(status(), "Match recorded. A receipt is posted once the full ERA amount is reconciled.");
    // The fully matched credit is no longer offered, and no longer selected.
    EXPECT_FALSE(offered("bankCredit").join("|").contains("B1"));
    EXPECT_EQ(screen.find<QComboBox>(QStringLiteral("bankCredit"))->currentIndex(), -1);

    // The match above cleared the credit selection and no batch has been chosen yet.
    screen.click(QStringLiteral("matchBatchButton"));
    EXPECT_EQ(status(), "Choose a bank deposit and terminal batch.");
    choose("bankCredit", "B2");
    choose("terminalBatch", "T1");
    // R6 is more than the 500 cents of both B2 and T1. After the refusal only the amount is
    // retyped, so the choices and the evidence must have survived it.
    screen.type(QStringLiteral("matchAmount"), QStringLiteral("6"));
    screen.type(QStringLiteral("terminalEvidence"), QStringLiteral("Slip"));
    screen.click(QStringLiteral("matchBatchButton"));
    EXPECT_EQ(status(), "Match amount exceeds the unallocated terminal batch or bank deposit balance.");
    screen.type(QStringLiteral("matchAmount"), QStringLiteral("5"));
    screen.click(QStringLiteral("matchBatchButton"));
    EXPECT_EQ(status(),
              "Card terminal batch matched to the bank deposit. No receipt was added; card receipts "
              "remain the source of collected amounts.");
    EXPECT_TRUE(offered("terminalBatch").isEmpty());
}

TEST_F(RemittanceReconciliationTest, ReviewItemsOpenTheirDialogs) {
    // The C9 rows become review items, one in each file. E1 is settled in the dialog, and E2 is
    // kept for the last step.
    stage("ERA", csv(kEraHeader, {era("E1", "C9", "x", "300")}));
    stage("ERA", csv(kEraHeader, {era("E2", "C9", "x", "10")}), "two.csv");
    stage("Bank", csv(kBankHeader, {bank("D1", "-1500"), bank("B5", "500")}));
    // The reference B5 comes back with 501 instead of 500 cents, which raises a review item for
    // it.
    stage("Bank", csv(kBankHeader, {bank("B5", "501")}), "again.csv");
    open();
    press("entries", rowOf("entries", "ERA · E1"));
    QDialog* review = screen.dialog(QStringLiteral("lineReviewDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), review), "Review E1 line");
    EXPECT_EQ(screen.find<QComboBox>(QStringLiteral("verifiedClaimLine"), review)->currentText(),
              "CA · 0190 Approved · approved R10.00");
    EXPECT_EQ(screen.text(QStringLiteral("paidCents"), review), "300");
    // This field holds cents, unlike the match amount. 2000 is above the approved R10.00, which is
    // 1000 cents, so saving is refused and the dialog stays open with its evidence.
    screen.type(QStringLiteral("paidCents"), QStringLiteral("2000"), review);
    screen.find<QPlainTextEdit>(QStringLiteral("reviewEvidence"), review)->setPlainText("Scheme letter 4");
    screen.click(QStringLiteral("saveReview"), review);
    EXPECT_EQ(status(), "Payment exceeds the approved amount for the selected claim line.");
    EXPECT_TRUE(review->isVisible());
    screen.type(QStringLiteral("paidCents"), QStringLiteral("300"), review);
    screen.click(QStringLiteral("saveReview"), review);
    EXPECT_EQ(status(), "ERA line reviewed with evidence.");
    EXPECT_EQ(rowOf("entries", "ERA · E1"), -1);

    press("entries", rowOf("entries", "Bank · D1"));
    QDialog* resolve = screen.dialog(QStringLiteral("resolutionDialog"));
    screen.find<QPlainTextEdit>(QStringLiteral("resolutionEvidence"), resolve)->setPlainText("Bank charges");
    screen.click(QStringLiteral("resolveWithEvidence"), resolve);
    EXPECT_EQ(status(), "A bank debit cannot be released as a practice receipt.");
    EXPECT_TRUE(resolve->isVisible());
    screen.click(QStringLiteral("cancel"), resolve);

    press("entries", rowOf("entries", "Bank · B5"));
    // The dialog is fetched again, since the pointer from before belongs to the one just
    // cancelled.
    resolve = screen.dialog(QStringLiteral("resolutionDialog"));
    screen.find<QPlainTextEdit>(QStringLiteral("resolutionEvidence"), resolve)->setPlainText("Same credit twice");
    screen.click(QStringLiteral("resolveWithEvidence"), resolve);
    EXPECT_EQ(status(), "Review decision saved. The transaction can now be matched if valid.");
    EXPECT_EQ(rowOf("entries", "Bank · B5"), -1);

    // Changed behind the open screen: with no claim left in a resolved state, pressing the button
    // must report that instead of opening an empty dialog.
    store->database.run(QStringLiteral("UPDATE claims SET state='Submitted'"));
    press("entries", rowOf("entries", "ERA · E2"));
    EXPECT_EQ(status(), "No resolved claim lines are available to map.");
    EXPECT_FALSE(screen.has(QStringLiteral("lineReviewDialog")));
}

TEST_F(RemittanceReconciliationTest, AReceptionistSeesTheRefusalInPlaceOfTheLists) {
    signInAs(QStringLiteral("alice"), testPassphrase());
    // Counted after signing in and before opening, so the difference is what the screen adds:
    // exactly one denied event.
    const auto denied = count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='denied'"));
    open();
    EXPECT_EQ(screen.label(QStringLiteral("readFailure")), "Your local account does not have access to this action.");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='denied'")), denied + 1);
}

}  // namespace
}  // namespace qb::test
