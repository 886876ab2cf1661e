/*
 * Runs the whole coverage screen: choosing a patient, the lists it fills, and the dialogs its
 * buttons open. A test first prepares rows or the signed-in account, then calls open(), then
 * choose(), since choosing a patient is what loads the cover, exclusions, families and
 * authorisations. Results are read back as the user sees them, from entry titles, detail lines and
 * the status text, and now and then from the store when an id is needed. The patient chosen stays
 * the subject of the later clicks until choose() is called again.
 */
#include "claims/coverage_exclusion_store.h"
#include "claims/coverage_fixture.h"
#include "claims/family_account_store.h"
#include "claims/screens/coverage.h"
#include "support/screen_test.h"
#include "ui/theme.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace qb::test {
namespace {

// Object names of the buttons that act on the chosen patient, checked as a group by
// actionsEnabled().
const QStringList kFileActions{"addCover",      "createFamily",     "benefitEstimate",
                               "authorisation", "verifyMembership", "linkFamily"};

// The coverage screen of the fixture's practice: file 1 with its membership of 2024, file 2 without cover.
class CoverageScreenTest : public CoverageTest {
protected:
    void SetUp() override {
        applyTheme(*qApp);
        CoverageTest::SetUp();
    }
    // The screen goes first, while the store it refers to still exists.
    void TearDown() override {
        screen_.reset();
        ScreenDriver::settle();
    }
    // Kept out of SetUp() so that a test can add files, memberships or authorisations, or change
    // the account, before the screen first reads.
    void open() {
        screen_ = std::make_unique<Coverage>(*store, practice);
        ScreenDriver::showActive(*screen_, 1200, 900);
    }
    // Picks a patient as a user would. Qt emits activated() for a user's choice but not for
    // setCurrentIndex(), so the signal is sent by hand. That also makes choosing the same patient
    // again reload the screen.
    void choose(Id number) {
        auto* patients = ui.find<QComboBox>(QStringLiteral("patientFile"));
        const int index = patients->findData(QVariant::fromValue(static_cast<qlonglong>(number)));
        // findData() gives -1 for a file that is not in the list; without this check the selection
        // would be cleared instead.
        ASSERT_GE(index, 0);
        patients->setCurrentIndex(index);
        emit patients->activated(index);
    }
    // The first lines of the list's entries of that name, in order.
    QStringList entries(const char* name) {
        ScreenDriver::settle();
        QStringList lines;
        // Hidden entries are left out, so the result is what can be seen.
        for (QWidget* entry : screen_->findChildren<QWidget*>(QLatin1String(name)))
            if (entry->isVisible()) lines << entry->findChild<QLabel*>(QStringLiteral("entryTitle"))->text();
        return lines;
    }
    // Meant for a single entry; with several of the same name it reads the one the driver finds.
    QString detailOf(const char* name) {
        return ui.label(QStringLiteral("entryDetail"), ui.find<QWidget>(QLatin1String(name)));
    }
    bool actionsEnabled() {
        // Both flags start true and each button clears one of them. Six enabled buttons leave all
        // true and none false; five enabled and one disabled clear both, which fails the check
        // below, as the buttons must switch together.
        bool all = true, none = true;
        for (const QString& name : kFileActions) {
            const bool enabled = ui.find<QPushButton>(name)->isEnabled();
            all = all && enabled;
            none = none && !enabled;
        }
        EXPECT_TRUE(all || none);
        return all;
    }
    QString status() { return ui.label(QStringLiteral("statusText")); }

    std::unique_ptr<Coverage> screen_;
    // Asks for the screen at each use, because screen_ is null until open() has run.
    ScreenDriver ui{[this] { return screen_.get(); }};
};

TEST_F(CoverageScreenTest, NothingButTheSearchWithoutAPatient) {
    // Together with files 1 and 2 this makes 250 files, more than the list shows at once.
    for (Id number = 3; number <= 250; ++number) addFile(number);
    open();
    EXPECT_EQ(ui.label(QStringLiteral("heading")), "Medical scheme cover");
    EXPECT_FALSE(actionsEnabled());
    EXPECT_EQ(ui.label(QStringLiteral("coverLine")), "");
    EXPECT_TRUE(entries("exclusionsEntry").isEmpty());
    auto* patients = ui.find<QComboBox>(QStringLiteral("patientFile"));
    // The list stops at 200 and starts with the highest number, so the oldest files have to be
    // found by searching.
    EXPECT_EQ(patients->count(), 200);
    EXPECT_EQ(patients->itemText(0), "Someone · #250");
    // No patient is preselected; the screen waits for a choice.
    EXPECT_EQ(patients->currentIndex(), -1);
}

TEST_F(CoverageScreenTest, APatientShowsItsCoverTodayAndEveryPeriod) {
    // A copy of the 2024 cover that starts one day after the fixture's today and has no end.
    // Neither period includes 2026-03-02, yet both belong in the list.
    MembershipDetails tomorrow = acme();
    tomorrow.validFrom = QStringLiteral("2026-03-03");
    tomorrow.validTo = std::nullopt;
    coverage().addMembership(practice, file, tomorrow);
    open();
    choose(file);
    EXPECT_TRUE(actionsEnabled());
    // The cover line judges today alone, so a period that starts tomorrow does not count yet.
    EXPECT_EQ(ui.label(QStringLiteral("coverLine")), "No active medical scheme cover verified for 2026-03-02.");
    EXPECT_EQ(entries("membershipEntry"), QStringList({"Acme Health · Gold", "Acme Health · Gold"}));
    // The later period comes first, and its missing end reads as Open.
    EXPECT_EQ(detailOf("membershipEntry"),
              "Member 00123 · dependant 01 · 2026-03-03 to Open · verified via Scheme portal "
              "2026-03-02 09:00 · ref VR-1");
    EXPECT_EQ(entries("exclusionsEntry"), QStringList({"Scheme exclusions"}));
    EXPECT_EQ(detailOf("exclusionsEntry"), "0 recorded exclusion(s)");
    // Passes when the family line is absent and also when it is there but empty.
    EXPECT_FALSE(ui.has(QStringLiteral("familyLine")) && ui.label(QStringLiteral("familyLine")) != "");

    // A search that no longer finds the patient keeps it and all it shows.
    ui.type(QStringLiteral("patientSearch"), QStringLiteral("nobody"));
    EXPECT_TRUE(actionsEnabled());
    // "nobody" matches no file, but the chosen patient is not dropped from the box.
    EXPECT_EQ(ui.find<QComboBox>(QStringLiteral("patientFile"))->currentText(), "Someone · #1");
    EXPECT_EQ(entries("membershipEntry").size(), 2);

    // A refused save keeps the dialog open and tells the status line.
    ui.click(QStringLiteral("addCover"));
    QDialog* dialog = ui.dialog(QStringLiteral("addCoverDialog"));
    // June 2024 lies wholly inside the stored period of 2024-01-01 to 2024-12-31, so the dates are
    // valid in themselves and fail just for the overlap.
    const std::vector<std::pair<const char*, QString>> typed{
        {"scheme", "Acme Health"},         {"plan", "Gold"},
        {"memberNumber", "00123"},         {"dependantCode", "01"},
        {"validFrom", "2024-06-01"},       {"validTo", "2024-06-30"},
        {"verificationReference", "VR-2"}, {"verificationSource", "Call centre"}};
    for (const auto& [name, text] : typed) ui.type(QLatin1String(name), text, dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Coverage periods for this patient cannot overlap.");
    EXPECT_TRUE(ui.dialog(QStringLiteral("addCoverDialog"))->isVisible());
}

TEST_F(CoverageScreenTest, ExclusionsAreRecordedAndWithdrawnFromTheList) {
    open();
    // An exclusion belongs to a membership, and this file has none, so the screen refuses before
    // it opens the dialog.
    choose(otherFile);
    ui.click(QStringLiteral("recordExclusion"));
    EXPECT_EQ(status(), "Add a medical scheme cover period before recording exclusions.");
    EXPECT_FALSE(ui.has(QStringLiteral("recordExclusionDialog")));

    choose(file);
    ui.click(QStringLiteral("recordExclusion"));
    QDialog* dialog = ui.dialog(QStringLiteral("recordExclusionDialog"));
    EXPECT_EQ(ui.find<QComboBox>(QStringLiteral("membership"), dialog)->currentText(),
              "Acme Health / Gold · 2024-01-01 to 2024-12-31");
    // Starts as today even though the membership ended in 2024; the test types a date inside the
    // membership instead.
    EXPECT_EQ(ui.text(QStringLiteral("validFrom"), dialog), "2026-03-02");
    // Everything but the evidence is given, so the first confirm is refused for that alone.
    const std::vector<std::pair<const char*, QString>> typed{
        {"system", "TARIFF"},        {"code", "0190"},  {"description", "Knee arthroscopy"},
        {"validFrom", "2024-02-01"}, {"validTo", "  "}, {"source", "Scheme letter"},
        {"reference", "EX-7"}};
    for (const auto& [name, text] : typed) ui.type(QLatin1String(name), text, dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Check the membership, exclusion code, dates, source and evidence.");
    QTest::keyClicks(ui.find<QPlainTextEdit>(QStringLiteral("evidence"), dialog), QStringLiteral("Letter on file"));
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Evidence-backed exclusion saved; matching claims are flagged on its effective dates.");
    // The count in the summary was 0 and follows the save without the patient being chosen again.
    EXPECT_EQ(detailOf("exclusionsEntry"), "1 recorded exclusion(s)");
    EXPECT_EQ(entries("exclusionEntry"), QStringList({"TARIFF/0190 · Knee arthroscopy · Active"}));
    EXPECT_EQ(detailOf("exclusionEntry"),
              "Acme Health / Gold · 2024-02-01 to Open · Scheme letter · ref EX-7 · "
              "Letter on file");

    // The button's name ends in the exclusion's id, so the id is read from the store first; id 5
    // would give withdraw-5.
    const Id exclusion = CoverageExclusionStore(*store).coverageExclusions(practice, file).at(0).integer("id");
    const QString withdraw = QStringLiteral("withdraw-%1").arg(exclusion);
    EXPECT_EQ(ui.find<QToolButton>(withdraw)->toolTip(), "Withdraw exclusion with scheme evidence");
    ui.click(withdraw);
    dialog = ui.dialog(QStringLiteral("withdrawExclusionDialog"));
    ui.type(QStringLiteral("withdrawalEvidence"), QStringLiteral("Scheme email"), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Exclusion withdrawal recorded with evidence.");
    // Withdrawing keeps the exclusion in the list with a new state, and its button goes away so
    // that it cannot be withdrawn twice.
    EXPECT_EQ(entries("exclusionEntry"), QStringList({"TARIFF/0190 · Knee arthroscopy · Withdrawn"}));
    EXPECT_FALSE(ui.has(withdraw));
}

TEST_F(CoverageScreenTest, FamiliesAreCreatedLinkedAndListed) {
    open();
    choose(file);
    ui.click(QStringLiteral("createFamily"));
    QDialog* dialog = ui.dialog(QStringLiteral("createFamilyDialog"));
    EXPECT_EQ(ui.label(QStringLiteral("accountHolderNote"), dialog),
              "Patient #1 will be the account holder. Add other beneficiaries from their patient file using the "
              "account number.");
    // Its fields show whole, without scrolling.
    for (const char* name : {"accountReference", "validFrom"}) {
        auto* field = ui.find<QWidget>(QLatin1String(name), dialog);
        // visibleRegion() leaves out what a parent clips, so a field cut off by a scroll area
        // would have a smaller box than its own rect().
        EXPECT_EQ(field->visibleRegion().boundingRect(), field->rect()) << name;
    }
    ui.type(QStringLiteral("accountReference"), QStringLiteral("FAM-1"), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    // The newest account has the highest id. It is needed below, where the second patient is
    // linked by typing it.
    const Id account = count(QStringLiteral("SELECT MAX(id) FROM family_accounts"));
    EXPECT_EQ(status(), QStringLiteral("Family account created. Account ID %1.").arg(account));

    choose(otherFile);
    ui.click(QStringLiteral("linkFamily"));
    dialog = ui.dialog(QStringLiteral("linkFamilyDialog"));
    EXPECT_EQ(ui.label(QStringLiteral("linkNote"), dialog), "Selected patient file #2");
    EXPECT_EQ(ui.find<QComboBox>(QStringLiteral("role"), dialog)->currentText(), "Beneficiary");
    // The account id must be a number; the dialog stays usable after the refusal, and the next
    // text replaces this one.
    ui.type(QStringLiteral("familyAccountId"), QStringLiteral("one"), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Enter a whole number.");
    ui.type(QStringLiteral("familyAccountId"), QString::number(account), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Family role linked.");
    // The second patient's line names every member of the account, the holder included. Both read
    // Someone because the test files share that name.
    EXPECT_EQ(ui.label(QStringLiteral("familyLine")),
              "Family: FAM-1 · Someone (Account holder, 2026-03-02 to open)   |   "
              "FAM-1 · Someone (Beneficiary, 2026-03-02 to open)");
}

TEST_F(CoverageScreenTest, AuthorisationsOfferTheirDecisionsWhileActive) {
    const Id authorisation = addAuthorisation();
    open();
    choose(file);
    EXPECT_EQ(entries("authorisationEntry"), QStringList({"AUTH-1 · TARIFF/0190 · Active"}));
    // Nothing is reserved yet out of 3 units and 50000 cents, and a blank provider reads as any.
    EXPECT_EQ(detailOf("authorisationEntry"),
              "Acme Health / Gold · provider any · 0/3 units reserved · 0/50000 cents reserved · valid 2024-03-01 to "
              "2024-03-31 · Scheme portal · Approval letter on file · recorded 2026-03-02 09:00");
    // The decisions sit in the menu of a button whose name ends in the authorisation's id.
    auto* decide = ui.find<QToolButton>(QStringLiteral("decide-%1").arg(authorisation));
    QStringList items;
    for (QAction* action : decide->menu()->actions()) items << action->text();
    EXPECT_EQ(items, QStringList({"Confirm cancellation", "Confirm reversal"}));
    // Decided through the store and not the screen, so the patient has to be chosen again to make
    // the list reload.
    coverage().decideAuthorisation(authorisation, QStringLiteral("Cancelled"), QStringLiteral("Letter"));
    choose(file);
    EXPECT_EQ(entries("authorisationEntry"), QStringList({"AUTH-1 · TARIFF/0190 · Cancelled"}));
    // A decided authorisation stays listed but offers no further decision.
    EXPECT_FALSE(ui.has(QStringLiteral("decide-%1").arg(authorisation)));
}

TEST_F(CoverageScreenTest, RefusedReadsShowOnTheStatusLineOverAnEmptyList) {
    // Signed in before the screen opens. This account can still find the patient, but not read the
    // cover.
    signInAsClinician();
    open();
    choose(file);
    EXPECT_EQ(status(), "Your local account does not have access to this action.");
    EXPECT_TRUE(entries("membershipEntry").isEmpty());
    // Even the summary is missing, which with access would read 0 recorded exclusions; a refused
    // read must not look like a patient without any.
    EXPECT_TRUE(entries("exclusionsEntry").isEmpty());
}

}  // namespace
}  // namespace qb::test
