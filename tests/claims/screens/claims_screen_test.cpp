/*
 * Tests the claims screen around its card: the queue with its filter chips and pages, the panel
 * that turns invoices into claims, and the dialogs that mark a claim as submitted and record the
 * scheme's answer. Tests fill the store, show the screen and then act through clicks and typed
 * text, checking both what is displayed and what was stored. Rows come newest first, so the order
 * in which a test makes its claims or invoices decides which row or page each one lands on.
 */
#include "claims/screens/claim_entry_list.h"
#include "claims/screens/claims_screen_fixture.h"
#include "claims/screens/submission_dialogs.h"
#include "ui/text_field.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace qb::test {
namespace {

// The chips other than filterAll, whose text the tests check on its own.
const char* const kChips[] = {"filterReady",    "filterAwaiting", "filterApproved", "filterPartial",
                              "filterRejected", "filterReturned", "filterReversed"};

class ClaimsQueueTest : public ClaimsScreenTest {
protected:
    QString cardHeading() { return driver.label(QStringLiteral("claimHeading")); }
};

TEST_F(ClaimsQueueTest, APracticeWithoutClaimsShowsEmptyCountsAndNoCard) {
    showScreen();
    EXPECT_EQ(buttonText(QStringLiteral("filterAll")), "All · 0");
    // Each chip keeps its place with a count of 0, so an empty practice still shows the full set
    // of filters.
    for (const char* chip : kChips) EXPECT_TRUE(buttonText(QLatin1String(chip)).endsWith(" · 0")) << chip;
    EXPECT_EQ(driver.label(QStringLiteral("noClaims")), "No claims match this worklist filter.");
    EXPECT_FALSE(driver.has(QStringLiteral("claimCard")));
    EXPECT_EQ(driver.label(QStringLiteral("deadlineBanner")), "");
    EXPECT_EQ(driver.label(QStringLiteral("statusLine")), "");
}

TEST_F(ClaimsQueueTest, TheBannerCountsClaimsDueWithinSevenDays) {
    claimRow(QStringLiteral("Submitted"), QStringLiteral("2026-03-10"));  // eight days on
    claimRow(QStringLiteral("Submitted"), QStringLiteral("2026-03-06"));
    showScreen();
    // The current day is 2026-03-02, so seven days reach to 2026-03-09: the claim due on the 6th
    // counts and the one due on the 10th does not. The date shown is the earliest one due.
    EXPECT_EQ(driver.label(QStringLiteral("deadlineBanner")), "1 claim need follow up by 2026-03-06.");
    claimRow(QStringLiteral("Ready"), QStringLiteral("2026-03-04"));
    showScreen();
    // A Ready claim counts as well as a Submitted one, and the date moves forward to the new
    // earliest, the 4th.
    EXPECT_EQ(driver.label(QStringLiteral("deadlineBanner")), "2 claims need follow up by 2026-03-04.");
}

TEST_F(ClaimsQueueTest, ChipsCountAndFilterByStateAndAFilterKeepsTheChosenClaim) {
    const Id unknown = claimRow(QStringLiteral("Unknown"));
    const Id accepted = claimRow(QStringLiteral("Accepted"));
    addEvent(accepted, QStringLiteral("Received"), QStringLiteral("2024-03-12"));
    addEvent(accepted, QStringLiteral("ReturnedForCorrection"), QStringLiteral("2024-03-20"));
    const Id firstRejected = claimRow(QStringLiteral("Rejected"));
    claimRow(QStringLiteral("Rejected"));
    showScreen();
    // The accepted claim has also been returned, so it counts under both Approved and Returned
    // lines. The chips overlap: the four below add up to 5 for 4 claims.
    EXPECT_EQ(buttonText(QStringLiteral("filterAll")), "All · 4");
    EXPECT_EQ(buttonText(QStringLiteral("filterAwaiting")), "Awaiting response · 1");
    EXPECT_EQ(buttonText(QStringLiteral("filterApproved")), "Approved · 1");
    EXPECT_EQ(buttonText(QStringLiteral("filterReturned")), "Returned lines · 1");
    EXPECT_EQ(buttonText(QStringLiteral("filterRejected")), "Rejected · 2");
    EXPECT_EQ(entries(QStringLiteral("claimQueue")), 4);

    // Newest first: the last claim made heads the list and is the current one until another is chosen.
    clickEntry(QStringLiteral("claimQueue"), 2);
    // From the top the rows are the second rejected claim, the first rejected, the accepted and
    // the unknown one, so row 2 is the accepted claim.
    EXPECT_EQ(cardHeading(), QStringLiteral("Claim %1 · payer ref —").arg(accepted));
    driver.click(QStringLiteral("filterRejected"));
    EXPECT_TRUE(driver.find<QAbstractButton>(QStringLiteral("filterRejected"))->isChecked());
    EXPECT_EQ(entries(QStringLiteral("claimQueue")), 2);
    // The chosen claim is not among the rejected ones, so the card moves to the newest match. That
    // is the second rejected claim, whose id follows directly on the first's.
    EXPECT_EQ(cardHeading(), QStringLiteral("Claim %1 · payer ref —").arg(firstRejected + 1));
    driver.click(QStringLiteral("filterAll"));
    // Lifting the filter brings the accepted claim back without another click, so the choice
    // outlives a filter that hides it.
    EXPECT_EQ(cardHeading(), QStringLiteral("Claim %1 · payer ref —").arg(accepted));

    driver.click(QStringLiteral("filterAwaiting"));
    EXPECT_EQ(cardHeading(), QStringLiteral("Claim %1 · payer ref —").arg(unknown));
    driver.click(QStringLiteral("filterAwaiting"));  // the same chip again clears the filter
    EXPECT_FALSE(driver.find<QAbstractButton>(QStringLiteral("filterAwaiting"))->isChecked());
    EXPECT_EQ(entries(QStringLiteral("claimQueue")), 4);
    driver.click(QStringLiteral("filterReversed"));
    // A filter without matches takes the card away too, although the queue still holds claims.
    EXPECT_EQ(driver.label(QStringLiteral("noClaims")), "No claims match this worklist filter.");
    EXPECT_FALSE(driver.has(QStringLiteral("claimCard")));
}

TEST_F(ClaimsQueueTest, ALongQueueShowsOnePageAtATimeAndKeepsTheCurrentClaim) {
    std::vector<Id> made;
    // One claim more than a page of 50 holds. The first one made is the single Rejected claim, so
    // as the oldest it falls on the second page and can be found again by its filter.
    for (int n = 0; n < 51; ++n)
        made.push_back(claimRow(n == 0 ? QStringLiteral("Rejected") : QStringLiteral("Ready")));
    showScreen();
    EXPECT_EQ(buttonText(QStringLiteral("filterAll")), "All · 51");
    EXPECT_EQ(entries(QStringLiteral("claimQueue")), 50);
    EXPECT_EQ(driver.label(QStringLiteral("queuePagerRange")), "1–50 of 51");
    EXPECT_FALSE(driver.find<QWidget>(QStringLiteral("queuePagerPrevious"))->isEnabled());
    // The oldest claim stands alone on the second page; the newest stays the current one.
    driver.click(QStringLiteral("queuePagerNext"));
    EXPECT_EQ(entries(QStringLiteral("claimQueue")), 1);
    EXPECT_EQ(driver.label(QStringLiteral("queuePagerRange")), "51–51 of 51");
    // Turning the page does not choose a claim: the card still shows the newest, which is not on
    // this page.
    EXPECT_EQ(cardHeading(), QStringLiteral("Claim %1 · payer ref —").arg(made.back()));
    clickEntry(QStringLiteral("claimQueue"), 0);
    EXPECT_EQ(cardHeading(), QStringLiteral("Claim %1 · payer ref —").arg(made.front()));
    // A filter starts at its first page, where everything it matches fits.
    driver.click(QStringLiteral("filterRejected"));
    // The filter is applied while the second page is open. Had the page number been kept, the
    // single match would lie before it and the list would be empty.
    EXPECT_EQ(entries(QStringLiteral("claimQueue")), 1);
    EXPECT_FALSE(driver.find<QWidget>(QStringLiteral("queuePager"))->isVisible());
    EXPECT_EQ(cardHeading(), QStringLiteral("Claim %1 · payer ref —").arg(made.front()));
}

TEST_F(ClaimsQueueTest, AFailedReadShowsItsTextInTheStatusLine) {
    claimRow(QStringLiteral("Ready"));
    // The sign-in comes before the screen is built because the screen reads its claims as it is
    // built; alice, a reception account, may not read them.
    signInAs(QStringLiteral("alice"), testPassphrase());
    showScreen();
    EXPECT_EQ(status(), "Your local account does not have access to this action.");
}

class ClaimCreationPanelTest : public ClaimsScreenTest {
protected:
    // Chooses an invoice in the list as a user would. The invoice has to be among those offered;
    // if it is not, the assertion leaves this helper but not the test that called it.
    void choose(Id invoice) {
        auto* box = driver.find<QComboBox>(QStringLiteral("unclaimedInvoice"));
        const int index = box->findData(QVariant::fromValue<qlonglong>(invoice));
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        // QComboBox sends activated only when a user picks an item, not from setCurrentIndex, so
        // it is emitted here for the panel to react to the choice.
        emit box->activated(index);
        ScreenDriver::settle();
    }
    // Counts just the issues that can be seen, so a hidden label does not pass for a current
    // issue.
    QStringList issues() {
        QStringList shown;
        for (QLabel* l : screen->findChildren<QLabel*>(QStringLiteral("claimIssue")))
            if (l->isVisible()) shown << l->text();
        return shown;
    }
};

TEST_F(ClaimCreationPanelTest, InvoicesNeedingDataShowTheirFirstIssuesOnceExpanded) {
    const Id three = addInvoice({{1, 100}, {1, 200}, {1, 300}});
    // Issued under the practice's prefix "INV-".
    const Id two = addInvoice({{1, 10000}, {1, 10000}}, false);
    // Issued by hand so that the row carries a prefix of its own. The three-line invoice has none
    // and is named by its bare number below.
    store->database.run("UPDATE invoices SET prefix_snapshot='INV-', state='Issued', issued_at=? WHERE id=?",
                        {utcNow(), two});
    showScreen();
    EXPECT_EQ(driver.label(QStringLiteral("invoicesTitle")), "Invoices needing claim data · 2");
    // The title already counts both invoices while the list is collapsed and therefore reads as
    // empty.
    EXPECT_EQ(entries(QStringLiteral("invoiceEntries")), 0);
    driver.click(QStringLiteral("invoicesToggle"));
    auto* list = driver.find<ClaimEntryList>(QStringLiteral("invoiceEntries"));
    // Row 0 is the two-line invoice, as it was made last.
    ASSERT_EQ(list->model()->rowCount(), 2);
    const QString code = QStringLiteral("Enter both code system and code.");
    const auto subtitle = [&](int row) { return list->model()->index(row, 0).data(ClaimEntryModel::subtitleRole); };
    // Named by the prefix the invoice was issued with, as everywhere else.
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("INV-%1 · Someone").arg(two));
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QStringLiteral("%1 · Someone").arg(three));
    auto* choice = driver.find<QComboBox>(QStringLiteral("unclaimedInvoice"));
    EXPECT_EQ(choice->itemText(choice->findData(QVariant::fromValue<qlonglong>(two))),
              QStringLiteral("INV-%1 · Someone · 2024-03-10").arg(two));
    // Each line without a code brings one issue, and a subtitle spells out two at most: two lines
    // fill it, while three lines give two issues and "+1 more".
    EXPECT_EQ(subtitle(0).toString(), code + " · " + code);
    EXPECT_EQ(subtitle(1).toString(), code + " · " + code + " · +1 more");

    clickEntry(QStringLiteral("invoiceEntries"), 1);
    // Clicking an entry also chooses its invoice in the creation panel, which makes one code field
    // per line; a third field proves that it is the three-line invoice.
    EXPECT_TRUE(driver.has(QStringLiteral("lineCode3")));
    EXPECT_EQ(driver.find<QComboBox>(QStringLiteral("unclaimedInvoice"))->currentData().toLongLong(), three);

    // One code is passed for each invoice line, so the length of the vector depends on the
    // invoice.
    for (const Id invoice : {two, three})
        claims().createClaim(invoice, std::vector<LineCode>(invoice == two ? 2 : 3, tariff()));
    // The claims were made in the store behind the screen's back, so it is built again. The new
    // screen starts with the list collapsed, hence the second click on the toggle.
    showScreen();
    driver.click(QStringLiteral("invoicesToggle"));
    EXPECT_EQ(driver.label(QStringLiteral("noInvoices")), "No issued invoices need claim data.");
}

TEST_F(ClaimCreationPanelTest, ALongPatientNameKeepsTheCardsInsideTheirColumn) {
    const Id invoice = twoLineInvoice();
    store->database.run(QStringLiteral("UPDATE patients SET name='Bartholomew Featherstonehaugh-Montgomery Smythe'"));
    // Built here and not through showScreen, which would show it at 1280 x 900, where a column
    // that is too wide might go unnoticed.
    screen = std::make_unique<Claims>(*store, practice);
    // The claims screen's share of a 1280 x 720 window.
    ScreenDriver::showActive(*screen, 1044, 656);
    driver.click(QStringLiteral("invoicesToggle"));
    choose(invoice);
    auto* column = driver.find<QScrollArea>(QStringLiteral("creationColumn"));
    for (const char* card : {"invoicesCard", "creationPanel"}) {
        auto* shown = driver.find<QWidget>(QLatin1String(card), column);
        // The card's right edge is measured in the coordinates of the scrolling viewport. A card
        // stretched by the long name would end beyond the viewport's width.
        EXPECT_LE(shown->mapTo(column->viewport(), shown->rect().topRight()).x(), column->viewport()->width()) << card;
    }
    // The box may be too narrow for the whole name, so the tooltip has to carry the full text.
    EXPECT_EQ(driver.find<QComboBox>(QStringLiteral("unclaimedInvoice"))->toolTip(),
              driver.find<QComboBox>(QStringLiteral("unclaimedInvoice"))->currentText());
}

TEST_F(ClaimCreationPanelTest, ManyUnclaimedInvoicesShowAPageAndTheChosenOneStaysOffered) {
    std::vector<Id> made;
    // One invoice more than a page of 25 holds, so the first one made stands alone on the second
    // page.
    for (int n = 0; n < 26; ++n) made.push_back(addInvoice({{1, 100}}));
    showScreen();
    EXPECT_EQ(driver.label(QStringLiteral("invoicesTitle")), "Invoices needing claim data · 26");
    auto* box = driver.find<QComboBox>(QStringLiteral("unclaimedInvoice"));
    EXPECT_EQ(box->count(), 25);
    driver.click(QStringLiteral("invoicesToggle"));
    EXPECT_EQ(entries(QStringLiteral("invoiceEntries")), 25);
    EXPECT_EQ(driver.label(QStringLiteral("invoicePagerRange")), "1–25 of 26");
    driver.click(QStringLiteral("invoicePagerNext"));
    ASSERT_EQ(entries(QStringLiteral("invoiceEntries")), 1);
    clickEntry(QStringLiteral("invoiceEntries"), 0);
    EXPECT_EQ(box->currentData().toLongLong(), made.front());
    driver.click(QStringLiteral("invoicePagerPrevious"));
    // The first page offers its own 25 invoices plus the chosen one from the second page, 26 in
    // all. Without that extra item, turning back would drop the choice.
    EXPECT_EQ(box->count(), 26);
    EXPECT_EQ(box->currentData().toLongLong(), made.front());
}

TEST_F(ClaimCreationPanelTest, TypedCodesAreSplitAtOneColonAndIssuesBlockCreation) {
    addCatalogueCode(QStringLiteral("ICD10"), QStringLiteral("J06.9"));
    const Id invoice = twoLineInvoice();
    showScreen();
    // Creating is not offered until an invoice has been chosen.
    EXPECT_FALSE(driver.find<QWidget>(QStringLiteral("createClaim"))->isVisible());
    choose(invoice);
    EXPECT_EQ(driver.find<TextField>(QStringLiteral("lineCode1"))->label(), "Invoice line 1 code");
    EXPECT_EQ(driver.find<QLineEdit>(QStringLiteral("lineCode2"))->placeholderText(), "SYSTEM:CODE");
    driver.type(QStringLiteral("lineCode1"), QStringLiteral("A:B:C"));
    driver.type(QStringLiteral("lineCode2"), QStringLiteral("TARIFF:0190"));
    driver.click(QStringLiteral("createClaim"));
    EXPECT_EQ(status(), "Fix the validation errors below before creating the claim.");
    EXPECT_EQ(issues(), QStringList{"code · line 1: Enter both code system and code."});
    EXPECT_EQ(rowsIn("claims"), 0);

    // Spaces around both parts are dropped: " ICD10 : J06.9 " is stored as system ICD10 and code
    // J06.9.
    driver.type(QStringLiteral("lineCode1"), QStringLiteral(" ICD10 : J06.9 "));
    driver.click(QStringLiteral("createClaim"));
    EXPECT_EQ(status(), "Claim snapshot created and checked against service date cover and codes.");
    EXPECT_TRUE(issues().isEmpty());
    const Row line = *store->database.one("SELECT system, code FROM claim_lines ORDER BY id LIMIT 1");
    EXPECT_EQ(line.text("system") + "|" + line.text("code"), "ICD10|J06.9");
    // The invoice is no longer on offer once it has a claim, so the box has no selection. The
    // panel still holds that invoice and its button, which is how the next click can ask for a
    // second claim.
    EXPECT_EQ(driver.find<QComboBox>(QStringLiteral("unclaimedInvoice"))->currentIndex(), -1);
    EXPECT_TRUE(driver.find<QWidget>(QStringLiteral("createClaim"))->isVisible());
    EXPECT_TRUE(driver.label(QStringLiteral("claimHeading")).startsWith("Claim "));
    driver.click(QStringLiteral("createClaim"));
    EXPECT_EQ(status(), "Fix the validation errors below before creating the claim.");
    // The second attempt is turned down as a validation issue in the panel, like a bad code.
    EXPECT_EQ(issues(), QStringList{"duplicate: This invoice already has a claim."});
}

TEST_F(ClaimCreationPanelTest, PayerRulesNeedCoverAndTheDialogStaysOpenOnARefusal) {
    const Id uncovered = addInvoice({{1, 100}}, true, QStringLiteral("MP0123"), QStringLiteral("2025-06-01"));
    const Id covered = twoLineInvoice();
    showScreen();
    choose(uncovered);
    driver.click(QStringLiteral("configurePayerRule"));
    // The membership is checked on the click, so this invoice gets a message and no dialog.
    EXPECT_EQ(status(), "A verified membership is required before setting payer rules.");
    EXPECT_FALSE(driver.has(QStringLiteral("payerRuleDialog")));

    choose(covered);
    driver.type(QStringLiteral("lineCode1"), QStringLiteral("TARIFF : 0190"));
    driver.click(QStringLiteral("configurePayerRule"));
    QDialog* dialog = driver.dialog(QStringLiteral("payerRuleDialog"));
    EXPECT_EQ(driver.label(QStringLiteral("dialogTitle"), dialog), "Payer rules · Acme Health / Gold");
    EXPECT_EQ(driver.text(QStringLiteral("ruleSystem"), dialog), "TARIFF");
    EXPECT_EQ(driver.text(QStringLiteral("ruleCode"), dialog), "0190");
    EXPECT_EQ(driver.text(QStringLiteral("ruleValidFrom"), dialog), "2024-03-10");
    // Confirmed with no requirement ticked and no source, reference or evidence, so the rule is
    // refused.
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(),
              "Enter a payer, code, effective dates, at least one requirement, source, reference and "
              "evidence.");
    // Fetched without another click on configurePayerRule, which proves that the refused dialog is
    // still open. The code and the date are not typed again, so they must have survived the
    // refusal.
    dialog = driver.dialog(QStringLiteral("payerRuleDialog"));
    driver.click(QStringLiteral("requireAuthorisation"), dialog);
    driver.type(QStringLiteral("ruleSource"), QStringLiteral("Rule book"), dialog);
    driver.type(QStringLiteral("ruleReference"), QStringLiteral("R-1"), dialog);
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("ruleEvidence"))->setPlainText(QStringLiteral("Page 4"));
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Evidence-backed payer rule saved for Acme Health / Gold.");
    EXPECT_EQ(rowsIn("claim_payer_rules"), 1);
    // The panel lists the new rule at once, without the screen being built again.
    EXPECT_EQ(driver.label(QStringLiteral("effectivePayerRules")),
              "Effective payer rules: TARIFF:0190 · authorisation");
}

class ClaimSubmissionDialogsTest : public ClaimsScreenTest {
protected:
    // The first line is 3 x 250 = 750 cents and the second 10000, which the response dialog later
    // shows as 7.50 and 100.00. The claim is left unsubmitted, so that marking it as submitted is
    // on offer.
    void SetUp() override {
        ClaimsScreenTest::SetUp();
        claim = claims().createClaim(addInvoice({{3, 250}, {1, 10000}}), {tariff(), tariff()});
        showScreen();
    }
    // The highest id is the latest attempt; the key is read from the table, as stored.
    QString latestKey() {
        return store->database.scalar("SELECT request_key FROM claim_submissions ORDER BY id DESC LIMIT 1").text();
    }
    // Needs a claim that may still be submitted, since the card offers the button for no other. It
    // checks on the way that the dialog opens with Switch selected.
    void markSubmitted(const QString& channel, const QString& reference) {
        QDialog* dialog = openFromCard(QStringLiteral("markSubmitted"), QStringLiteral("markSubmittedDialog"));
        auto* box = dialog->findChild<QComboBox*>(QStringLiteral("channel"));
        EXPECT_EQ(box->currentText(), "Switch");
        box->setCurrentText(channel);
        driver.type(QStringLiteral("reference"), reference, dialog);
        driver.click(QStringLiteral("confirm"), dialog);
    }
    Id claim = 0;
};

TEST_F(ClaimSubmissionDialogsTest, MarkingSubmittedKeysTheAttemptByChannelAndReference) {
    EXPECT_EQ(driver.label(QStringLiteral("dialogTitle"),
                           openFromCard(QStringLiteral("markSubmitted"), QStringLiteral("markSubmittedDialog"))),
              "Mark claim as submitted");
    driver.click(QStringLiteral("cancel"), driver.dialog(QStringLiteral("markSubmittedDialog")));
    // Cancelling must leave no trace: an attempt stored here would block the real one below.
    EXPECT_EQ(rowsIn("claim_submissions"), 0);
    markSubmitted(QStringLiteral("Switch"), QStringLiteral(" X "));
    EXPECT_FALSE(driver.has(QStringLiteral("markSubmittedDialog")));
    // The key joins the channel and the trimmed reference, so " X " sent by Switch becomes "Switch
    // · X".
    EXPECT_EQ(latestKey(), "Switch · X");
    EXPECT_EQ(status(), "Claim marked as submitted via Switch. Record the scheme response when it arrives.");
    // With the attempt open, the card swaps marking as submitted for recording the response.
    EXPECT_FALSE(driver.has(QStringLiteral("markSubmitted")));
    EXPECT_TRUE(driver.has(QStringLiteral("recordResponse")));
}

TEST_F(ClaimSubmissionDialogsTest, ABlankReferenceIsMadeFromTheClaimAndTheTime) {
    markSubmitted(QStringLiteral("Fax"), QString());
    // The made-up reference is the claim's id and the time in milliseconds: claim 7 at 5000000
    // microseconds would give "Fax · C7-5000". The comparison relies on the fixture's clock
    // standing still between the click and this line.
    EXPECT_EQ(latestKey(), QStringLiteral("Fax · C%1-%2").arg(claim).arg(microsSinceEpoch() / 1000));
    // A second blank-reference mark of a claim whose attempt is open: the claim is no longer Ready, so the store
    // is asked directly, as the card offers no second mark.
    clock.advanceSeconds(1);
    MarkSubmittedDialog::open(*screen, claim, std::nullopt);
    QDialog* dialog = driver.dialog(QStringLiteral("markSubmittedDialog"));
    driver.click(QStringLiteral("confirm"), dialog);
    // The clock has moved on by a second, so the reference made up now differs from the first. The
    // refusal therefore comes from the open attempt and not from a repeated key.
    EXPECT_EQ(status(), "A prior submission may have reached the payer. Reconcile its reference before retrying.");
    EXPECT_EQ(rowsIn("claim_submissions"), 1);
}

TEST_F(ClaimSubmissionDialogsTest, TheResponseDialogReadsRandPerLineAndNeedsTheReference) {
    markSubmitted(QStringLiteral("Email"), QStringLiteral("E-1"));
    QDialog* dialog = openFromCard(QStringLiteral("recordResponse"), QStringLiteral("responseDialog"));
    EXPECT_EQ(driver.label(QStringLiteral("responseIntro"), dialog),
              "Capture what the scheme decided, from its response, remittance advice or portal. Submitted as Email · "
              "E-1.");
    EXPECT_EQ(driver.label(QStringLiteral("lineHeading1"), dialog), "TARIFF 0190 · R 7.50 charged");
    // Each amount starts at the full charge of its line, so a line approved in full needs no
    // typing.
    EXPECT_EQ(driver.text(QStringLiteral("amount1"), dialog), "7.50");
    EXPECT_EQ(driver.text(QStringLiteral("amount2"), dialog), "100.00");
    // In turn a currency letter, an empty field, one cent above the charge of 7.50 and a negative
    // amount. All get the same message in the dialog, which stays open. The scheme reference is
    // empty as well, so the lines are checked before it.
    for (const char* typed : {"R7.50", "", "7.51", "-1"}) {
        driver.type(QStringLiteral("amount1"), QLatin1String(typed), dialog);
        driver.click(QStringLiteral("confirm"), dialog);
        EXPECT_EQ(driver.label(QStringLiteral("dialogMessage"), dialog),
                  "Line 1: enter an approved amount up to the charged amount.")
            << typed;
    }
    // A decimal comma is read like a point, so 7,50 is stored as 750 cents below.
    driver.type(QStringLiteral("amount1"), QStringLiteral("7,50"), dialog);
    driver.click(QStringLiteral("rejected2"), dialog);
    EXPECT_EQ(dialog->findChild<TextField*>(QStringLiteral("note2"))->label(), "Rejection reason");
    driver.type(QStringLiteral("amount2"), QStringLiteral("not read"), dialog);
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(driver.label(QStringLiteral("dialogMessage"), dialog), "Enter the scheme claim reference.");
    driver.type(QStringLiteral("schemeReference"), QStringLiteral(" S-9 "), dialog);
    driver.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Scheme response recorded line by line.");
    const Rows lines = claims().claimLines(claim);
    EXPECT_EQ(lines[0].optInteger("approved_cents"), 750);
    // Both notes were left blank, so each line gets a standard text that matches its decision.
    EXPECT_EQ(lines[0].text("response"), "Approved by scheme.");
    EXPECT_EQ(lines[1].text("decision"), "Rejected");
    EXPECT_EQ(lines[1].text("response"), "Rejected by scheme.");
    // The reference typed as " S-9 " is trimmed and replaces the dash in the card's heading.
    EXPECT_EQ(driver.label(QStringLiteral("claimHeading")), QStringLiteral("Claim %1 · payer ref S-9").arg(claim));
}

}  // namespace
}  // namespace qb::test
