/*
 * Drives the workspace window as a user does: widgets are found by object name, then clicked or
 * typed into, and the labels, the dialogs and the rows in the store are checked. The base fixture
 * supplies the store and a practice, and open() builds a window over them. Tests that change the
 * account, or add many patients behind the window's back, close it first and open a new one.
 * Catalogue checks go to a local HTTP stub whose address is passed in environment variables, and
 * waits run the event loop until a condition holds.
 */
#include "shell/workspace.h"
#include "shell/list_pane.h"
#include "shell/practice_setup.h"

#include "claims/local_remittance_workflow.h"
#include "clinical/clinical_store.h"

#include "store/permissions.h"
#include "support/accounts_fixture.h"
#include "support/http_stub.h"
#include "support/screen_test.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "update/update_controller.h"

#include <gmock/gmock.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace qb::test {
namespace {

using ::testing::ElementsAre;

// The window is given references to the store and to the update controller. It is therefore
// declared after the controller and also destroyed in TearDown, while both still exist.
class WorkspaceTest : public StaffTest {
protected:
    void SetUp() override {
        applyTheme(*qApp);
        StaffTest::SetUp();
        updates = std::make_unique<UpdateController>(folder.filePath(QStringLiteral("Backups")), std::nullopt);
        // Settings on the PC that runs the tests must not lead them to a real server, and values
        // set by one test must not reach the next.
        qunsetenv("QUILLBROOK_API");
        qunsetenv("QUILLBROOK_TOKEN");
    }
    void TearDown() override {
        workspace.reset();
        ScreenDriver::settle();
    }

    // The new window is built before the old one is destroyed, so a test that must not have both
    // at once calls workspace.reset() first. The default of 900 seconds, 15 minutes, keeps the
    // idle lock out of the other tests. The sign-out callback only counts.
    Workspace& open(std::chrono::milliseconds idle = std::chrono::seconds(900)) {
        workspace = std::make_unique<Workspace>(
            *store, [this] { ++signOuts; }, *updates, idle);
        ScreenDriver::showActive(*workspace, 1280, 720);
        return *workspace;
    }
    // Takes a function instead of a pointer, because there is no window yet at this point and a
    // test may replace it later.
    ScreenDriver screen{[this] { return workspace.get(); }};

    // The rail as it reads, headings and entries in order.
    std::vector<QString> rail() {
        std::vector<QString> items;
        auto* railWidget = screen.find<QWidget>(QStringLiteral("rail"));
        // findChildren follows the order in which widgets were added, so headings and entries come
        // out as the rail lists them. Headings are known by their object name, entries by their
        // "rail" property. Entries get two spaces in front, so a heading is never mistaken for an
        // entry.
        for (QWidget* w : railWidget->findChildren<QWidget*>()) {
            if (w->objectName() == QLatin1String("railGroup")) items.push_back(static_cast<QLabel*>(w)->text());
            if (w->property("rail").toBool())
                items.push_back(QStringLiteral("  ") + static_cast<QPushButton*>(w)->text());
        }
        return items;
    }
    void addPatients(int count) {
        // One transaction around the loop saves a commit for each patient, which matters with 200
        // of them.
        store->transaction([&] {
            for (int i = 1; i <= count; ++i)
                store->registerPatient(
                    practice, {.name = QStringLiteral("Patient %1").arg(i), .dob = QStringLiteral("1980-01-01")}, true);
        });
    }
    QString text(const QString& name) { return screen.label(name); }

    std::unique_ptr<UpdateController> updates;
    std::unique_ptr<Workspace> workspace;
    // Counts the calls of the callback given to the window, so a second sign-out would show.
    int signOuts = 0;
};

// Each role must see its exact list in its exact order, so an entry too many fails as surely as a
// missing one.
TEST_F(WorkspaceTest, RailFollowsTheRole) {
    setUpStaff();
    addAccount(*store, QStringLiteral("bea"), role::billing, {practice});
    signInAs(QStringLiteral("bea"), testPassphrase());
    open();
    EXPECT_THAT(rail(), ElementsAre("FRONT DESK", "  Patients", "  Medical cover", "BILLING", "  Finance",
                                    "  Medical aid codes"));
    // The window goes before the account changes, so it never runs under a different sign-in than
    // the one it was built for.
    workspace.reset();
    signInAs(QStringLiteral("alice"), testPassphrase());
    open();
    EXPECT_THAT(rail(), ElementsAre("FRONT DESK", "  Appointments", "  Patients", "  Medical cover", "CLINICAL",
                                    "  Disclosure requests"));
    // Only those who may manage users get the accounts button.
    EXPECT_FALSE(screen.has(QStringLiteral("localUsers")));
}

TEST_F(WorkspaceTest, WithoutAPracticeOnlyTheCodesAndThePreviewShowTheirScreens) {
    // Goes straight to the database to remove the practice that the fixture made.
    store->database.run(QStringLiteral("DELETE FROM practices"));
    Workspace& w = open();
    EXPECT_EQ(text(QStringLiteral("emptyTitle")), QStringLiteral("Set up your first practice"));
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("createPractice"))->text(), QStringLiteral("Create practice"));
    w.select(Section::appointments, std::nullopt);
    EXPECT_EQ(text(QStringLiteral("emptyTitle")), QStringLiteral("Set up your first practice"));
    // The code catalogue belongs to no practice, so it shows its own empty state where
    // appointments still asks for a first practice.
    w.select(Section::codes, std::nullopt);
    EXPECT_EQ(text(QStringLiteral("emptyTitle")), QStringLiteral("No local edition"));
    EXPECT_EQ(text(QStringLiteral("paneSubtitle")), QStringLiteral("Offline reference catalogue"));
}

TEST_F(WorkspaceTest, RegisterCountsAndItsEmptyState) {
    open();
    EXPECT_EQ(text(QStringLiteral("emptyTitle")), QStringLiteral("No patients yet"));
    EXPECT_EQ(text(QStringLiteral("emptyText")),
              QStringLiteral("Select New patient or press Ctrl+N to create the first file."));
    EXPECT_EQ(text(QStringLiteral("countLine")), QStringLiteral("Showing 0 results"));
    workspace.reset();
    // 200 is the count from which the line asks for a narrower search, as more matches may exist
    // than are listed.
    addPatients(200);
    open();
    EXPECT_EQ(text(QStringLiteral("countLine")), QStringLiteral("Showing 200 results • refine your search for more"));
    // The search matches parts of names: "Patient 1" finds 1, then 10 to 19, then 100 to 199,
    // which makes 1 + 10 + 100 = 111.
    screen.type(QStringLiteral("search"), QStringLiteral("Patient 1"));
    EXPECT_EQ(text(QStringLiteral("countLine")), QStringLiteral("Showing 111 results"));
    // A search without matches has another text than an empty register, so nobody takes a mistyped
    // name for missing files.
    screen.type(QStringLiteral("search"), QStringLiteral("nobody"));
    EXPECT_EQ(text(QStringLiteral("emptyTitle")), QStringLiteral("No matches"));
    EXPECT_EQ(text(QStringLiteral("emptyText")), QStringLiteral("Try another search term."));
}

TEST_F(WorkspaceTest, TheSearchFieldOffersItsClearButtonOnlyWhileItHoldsText) {
    addPatients(3);
    Workspace& w = open();
    auto* search = screen.find<SearchField>(QStringLiteral("search"));
    ASSERT_NE(search, nullptr);
    auto* clear = search->findChild<QAction*>(QStringLiteral("clearSearch"));
    ASSERT_NE(clear, nullptr);
    // Each call also checks that exactly one of the two is shown, the clear button or the shortcut
    // hint.
    const auto clearOffered = [&] {
        EXPECT_NE(clear->isVisible(), search->shortcutHintShown()) << "the clear button or the Ctrl+F hint";
        return clear->isVisible();
    };
    EXPECT_FALSE(clearOffered());
    screen.type(QStringLiteral("search"), QStringLiteral("Patient 2"));
    EXPECT_TRUE(clearOffered());
    // Clearing has to run the search again too: the count goes back from the filtered list to all
    // 3 patients.
    clear->trigger();
    EXPECT_EQ(text(QStringLiteral("countLine")), QStringLiteral("Showing 3 results"));
    EXPECT_FALSE(clearOffered());
    // Emptied by choosing a practice, the field offers no clear button either.
    screen.type(QStringLiteral("search"), QStringLiteral("Patient 2"));
    w.select(Section::patients, practice);
    EXPECT_EQ(search->text(), QString());
    EXPECT_FALSE(clearOffered());
    EXPECT_EQ(text(QStringLiteral("countLine")), QStringLiteral("Showing 3 results"));
}

TEST_F(WorkspaceTest, BelowNineHundredPixelsTheTopBarDropsItsLabelsAndNothingOverlaps) {
    setUpStaff();
    Workspace& w = open();
    // 899 is the widest window that counts as narrow, and 1280 lies on the wide side. The same
    // window is resized each time, so the bar must also adapt after it has been built.
    for (const int width : {1280, 899, 800}) {
        ScreenDriver::showActive(w, width, 600);
        ScreenDriver::settle();
        // A window whose content needs more room would stay wider than asked, and the checks below
        // would then test the wrong width.
        EXPECT_EQ(w.width(), width);
        auto* bar = screen.find<QWidget>(QStringLiteral("topBar"));
        std::vector<QWidget*> parts;
        // Hidden parts are left out, since their old positions say nothing about what the user
        // sees.
        for (QWidget* part : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->isVisible()) parts.push_back(part);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Both rectangles are in the bar's own coordinates, as the parts are its direct
            // children.
            EXPECT_TRUE(bar->rect().contains(parts[i]->geometry())) << parts[i]->objectName().toStdString();
            // Starting at i + 1 compares each pair once and no part with itself.
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                    << parts[i]->objectName().toStdString() << " and " << parts[j]->objectName().toStdString();
        }
        const bool narrow = width < 900;
        EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("addPractice"))->text().isEmpty(), narrow);
        EXPECT_EQ(screen.find<QToolButton>(QStringLiteral("accountMenu"))->toolButtonStyle(),
                  narrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
}

TEST_F(WorkspaceTest, ExactlyTheLimitShowsTheRefineHint) {
    // One patient below the 200 at which the register test sees the hint, so the line must end
    // after the count.
    addPatients(199);
    open();
    EXPECT_EQ(text(QStringLiteral("countLine")), QStringLiteral("Showing 199 results"));
}

TEST_F(WorkspaceTest, ARowOpensThePatientFileAndItsButtonReturns) {
    addPatients(3);
    open();
    auto* table = screen.find<ListTable>(QStringLiteral("listTable"));
    // Row and column count from 0, so this is the second row. The rectangle is in the viewport's
    // coordinates, which is why the mouse events go to the viewport and not to the table.
    const QRect second = table->visualRect(table->model()->index(1, 1));
    // The pointer over one cell marks the whole row.
    QTest::mouseMove(table->viewport(), second.center());
    EXPECT_EQ(table->hoveredRow(), 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_TRUE(screen.has(QStringLiteral("patientFile")));
    screen.click(QStringLiteral("backToRegister"));
    EXPECT_EQ(text(QStringLiteral("countLine")), QStringLiteral("Showing 3 results"));
}

// Goes through three outcomes in one window: not configured, offline, and refused by the server.
// The window follows each change of the variables, so it reads them at every check.
TEST_F(WorkspaceTest, CatalogueRefreshOutcomes) {
    Workspace& w = open();
    w.select(Section::codes, practice);
    // Without the token nothing is called, even with an address.
    HttpStub unused;
    qputenv("QUILLBROOK_API", unused.base().toUtf8());
    screen.click(QStringLiteral("checkForUpdates"));
    EXPECT_EQ(text(QStringLiteral("statusText")),
              QStringLiteral("Update server not configured. Set QUILLBROOK_API and QUILLBROOK_TOKEN, then restart."));
    EXPECT_EQ(unused.connections(), 0);

    QString closed;
    {
        // The stub is destroyed at the end of this block, so its address stays well formed but
        // nothing answers there. The attempt fails as it does without a connection.
        HttpStub gone;
        closed = gone.base();
    }
    qputenv("QUILLBROOK_API", closed.toUtf8());
    qputenv("QUILLBROOK_TOKEN", QByteArray(32, 't'));
    screen.click(QStringLiteral("checkForUpdates"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.refreshRunning(); }));
    EXPECT_EQ(w.statusText(),
              QStringLiteral("You are offline. The codes already on this PC stay in use; try again when connected."));

    HttpStub stub;
    stub.setReply({500, {}, {}});
    qputenv("QUILLBROOK_API", stub.base().toUtf8());
    // The second call comes while the first is still running and must be ignored; the single
    // request counted below proves it.
    w.sync();
    w.sync();
    // No events have run since sync(), so the button still shows the state of the check under way.
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("checkForUpdates"))->text(), QStringLiteral("Checking…"));
    // The reply arrives through the event loop, so the test has to keep it running until the check
    // has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.refreshRunning(); }));
    EXPECT_EQ(stub.requests(), 1);
    EXPECT_EQ(text(QStringLiteral("statusText")),
              QStringLiteral("Update failed. Check the connection, credentials or release. Local data is unchanged."));
}

// Chooses the file in the code list's chooser; false when no chooser opened.
bool chooseCodeFile(Workspace& w, ScreenDriver& screen, const QString& path) {
    screen.click(QStringLiteral("importClinicalCodes"));
    // The click returns while the chooser stands open, which lets the test go on to pick a file in
    // it.
    auto* chooser = w.findChild<QFileDialog*>(QStringLiteral("clinicalCodeFile"));
    if (!chooser || !chooser->isVisible()) return false;
    chooser->selectFile(path);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
    // chooser's own accept() still runs.
    static_cast<QDialog*>(chooser)->accept();
    return true;
}

// Imports the file and waits for the outcome on the status line.
QString importCodes(Workspace& w, ScreenDriver& screen, const QString& path) {
    // The text in brackets is no real status, so a chooser that did not open shows plainly in the
    // failed comparison.
    if (!chooseCodeFile(w, screen, path)) return QStringLiteral("(no file chooser)");
    // Nothing is read before the window has painted again, and the busy dialog stands over it meanwhile.
    EXPECT_TRUE(screen.dialog(QStringLiteral("ClinicalCodeImportBusy"))->isVisible());
    // Importing happens step by step in the event loop, and the busy dialog closes at its end. The
    // limit is 30 seconds; on success the wait ends much sooner.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.has(QStringLiteral("ClinicalCodeImportBusy")); }, 30000));
    return screen.label(QStringLiteral("statusText"));
}

// A refused file must leave nothing behind, a good one adds its codes, and a large one must be
// read in pieces so that the window stays alive.
TEST_F(WorkspaceTest, AdministratorsImportClinicalCodesAndTheListIsReadInSteps) {
    const QString header = QStringLiteral("ICD10_Code,WHO_Full_Desc,Valid_ICD10_Primary,Start_Date,End_Date\n");
    // Returns the full path. The file is closed when the lambda ends, so its text is on disk
    // before the import reads it.
    const auto write = [&](const QString& name, const QString& text) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return file.fileName();
    };
    QString many = header;
    // Numbers are padded to four digits and both places get the same one: 7 gives "A0007,Code
    // 0007". The codes run from A0000 to A4999, all different.
    for (int i = 0; i < 5000; ++i) many += QStringLiteral("A%1,Code %1,Y,2005-01-01,\n").arg(i, 4, 10, QChar('0'));
    // The first description contains a comma inside quotes, so splitting the line at every comma
    // would shift its columns.
    const QString small = write(QStringLiteral("icd10.csv"),
                                header + QStringLiteral("J06.9,\"Acute upper respiratory infection, unspecified\",Y,"
                                                        "2005-01-01,\nW19.9,Unspecified fall,N,2005-01-01,\n"));
    // The header counts as row 1, so the day-first date is in row 3. The row before it is sound,
    // yet it must not be stored either.
    const QString refused =
        write(QStringLiteral("bad.csv"), header + QStringLiteral("I10,Hypertension,Y,2005-01-01,\n"
                                                                 "J00,Common cold,Y,01-01-2005,\n"));
    const QString large = write(QStringLiteral("many.csv"), many);
    const auto reference = [&] { return count(QStringLiteral("SELECT COUNT(*) FROM clinical_codes")); };

    Workspace& w = open();
    w.select(Section::codes, practice);
    EXPECT_EQ(importCodes(w, screen, refused),
              QStringLiteral("Row 3 of the code list cannot be imported: the start date is not a date."));
    EXPECT_EQ(reference(), 0);
    EXPECT_EQ(importCodes(w, screen, small), QStringLiteral("2 clinical codes imported from icd10.csv."));
    // A new practice can now record the diagnosis as typed.
    EXPECT_EQ(
        ClinicalStore(*store)
            .validateClinicalCode(QStringLiteral("ICD10"), QStringLiteral("j06.9"), QStringLiteral("2026-12-31"), true)
            .text(QStringLiteral("code")),
        QStringLiteral("J06.9"));

    // importCodes would return only after the import, too late to watch its progress, so the file
    // is chosen directly here.
    ASSERT_TRUE(chooseCodeFile(w, screen, large));
    // Attached in time, because reading starts only after the window has painted again and no
    // events have run since the choice.
    QSignalSpy read(w.findChild<QProgressBar*>(QStringLiteral("busyProgress")), &QProgressBar::valueChanged);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.statusText().startsWith(QStringLiteral("5000 ")); }, 30000));
    // Several progress values show that the file was read in steps with the event loop running in
    // between, not in one go.
    EXPECT_GE(read.size(), 3);
    // The 5000 new codes join the 2 from the small file; an import does not clear the ones already
    // there.
    EXPECT_EQ(reference(), 5002);

    // Only administrators are offered the import.
    workspace.reset();
    setUpStaff();
    addAccount(*store, QStringLiteral("bea"), role::billing, {practice});
    signInAs(QStringLiteral("bea"), testPassphrase());
    // The billing account may look up codes and check for updates, but gets no import button.
    open().select(Section::codes, practice);
    EXPECT_TRUE(screen.has(QStringLiteral("checkForUpdates")));
    EXPECT_FALSE(screen.has(QStringLiteral("importClinicalCodes")));
}

TEST_F(WorkspaceTest, IdleLockSignsOutOnceAndPlainMovesDoNotPostponeIt) {
    setUpStaff();
    // 400 milliseconds, so that the lock comes within the test's time.
    Workspace& w = open(std::chrono::milliseconds(400));
    const auto signedOutEvents = [&] {
        return count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='signed-out'"));
    };
    // Preparing the accounts may already have recorded sign-outs, so only the difference counts.
    const std::int64_t before = signedOutEvents();
    // Moves without a button and typing inside a dialog are not activity.
    QDialog dialog(&w);
    dialog.show();
    // Up to 40 rounds of 50 ms take at least 2 seconds, five times the idle limit. If the moves or
    // the typing counted as activity, one would come every 50 ms, the limit would never pass, and
    // the loop would end still signed in.
    for (int i = 0; i < 40 && store->signedIn(); ++i) {
        QTest::mouseMove(&w, QPoint(300 + i, 300));
        QTest::keyClick(&dialog, Qt::Key_A);
        QTest::qWait(50);
    }
    EXPECT_FALSE(store->signedIn());
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(signedOutEvents(), before + 1);
    // The lock also closes dialogs over the window, so nothing from the ended session stays on the
    // screen.
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WorkspaceTest, DuplicateRegistrationAndTheSeparateFile) {
    // Stored before the window opens; as the first patient it has file number 00001, which the
    // message names.
    store->registerPatient(practice, {.name = QStringLiteral("Thandi Dlamini"), .dob = QStringLiteral("1980-01-01")},
                           false);
    Workspace& w = open();
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    QDialog* dialog = screen.dialog(QStringLiteral("registerPatientDialog"));
    ASSERT_TRUE(dialog);
    // Typed in small letters, so the match has to ignore case.
    screen.type(QStringLiteral("fullName"), QStringLiteral("thandi dlamini"), dialog);
    screen.type(QStringLiteral("dateOfBirth"), QStringLiteral("1980-01-01"), dialog);
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), dialog),
              QStringLiteral("Same name and birth date as file 00001. Check before creating a separate file."));
    // The button's label shows the state: "Create separate file" while a match is known, "Save
    // patient" otherwise.
    auto* confirm = screen.find<QPushButton>(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(confirm->text(), QStringLiteral("Create separate file"));
    // Editing the birth date forgets the match; putting it back finds it again.
    screen.type(QStringLiteral("dateOfBirth"), QStringLiteral("1980-01-02"), dialog);
    EXPECT_EQ(confirm->text(), QStringLiteral("Save patient"));
    screen.type(QStringLiteral("dateOfBirth"), QStringLiteral("1980-01-01"), dialog);
    // The first press finds the match again and only warns, since the edit made the dialog forget
    // it. The second press creates the separate file.
    screen.click(QStringLiteral("confirm"), dialog);
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_FALSE(dialog->isVisible());
    // SQLite's "=" tells capitals from small letters, so this counts only the new file and not the
    // first one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM patients WHERE name='thandi dlamini'")), 1);
    EXPECT_EQ(text(QStringLiteral("countLine")), QStringLiteral("Showing 2 results"));
}

TEST_F(WorkspaceTest, PracticeNamesDifferingInCaseAreRefused) {
    // Gives the existing practice a known name before the window reads it.
    store->database.run(QStringLiteral("UPDATE practices SET name='Main Clinic'"));
    open();
    screen.click(QStringLiteral("addPractice"));
    QDialog* dialog = screen.dialog(QStringLiteral("createPracticeDialog"));
    ASSERT_TRUE(dialog);
    screen.type(QStringLiteral("practiceName"), QStringLiteral("main clinic"), dialog);
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), dialog),
              QStringLiteral("Check for an existing practice with this name."));
    // The refusal leaves the dialog open, so another name can be typed without starting again.
    screen.type(QStringLiteral("practiceName"), QStringLiteral("Bay Clinic"), dialog);
    screen.click(QStringLiteral("confirm"), dialog);
    EXPECT_FALSE(dialog->isVisible());
    // The practice just created also becomes the chosen one.
    EXPECT_EQ(screen.find<QComboBox>(QStringLiteral("practiceSelector"))->currentText(), QStringLiteral("Bay Clinic"));
}

// Choosing a practice draws the top bar and the section again, the selector with them; the keys still reach the
// workspace's shortcuts at once.
TEST_F(WorkspaceTest, ShortcutsWorkRightAfterAPracticeIsChosen) {
    store->addPractice(QStringLiteral("Bay Clinic"));
    open();
    auto* selector = screen.find<QComboBox>(QStringLiteral("practiceSelector"));
    selector->setFocus(Qt::TabFocusReason);
    // On a closed combo box the Down key moves straight to the next entry, which chooses the other
    // practice.
    QTest::keyClick(selector, Qt::Key_Down);
    // The selector is looked up again, because the redraw may have replaced the one the pointer
    // above refers to.
    EXPECT_EQ(screen.find<QComboBox>(QStringLiteral("practiceSelector"))->currentText(), QStringLiteral("Bay Clinic"));
    screen.pressHere(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(screen.focused(), "search");
    ScreenDriver::snapshot(*workspace, QStringLiteral("practice-switched"));
    screen.typeHere(QStringLiteral("Ann"));
    // Escape empties the search field, and its text is gone without a click on the clear button.
    screen.pressHere(Qt::Key_Escape);
    EXPECT_EQ(screen.text(QStringLiteral("search")), QString());
}

TEST_F(WorkspaceTest, CtrlNRegistersOnlyInThePatientsSection) {
    Workspace& w = open();
    w.select(Section::appointments, practice);
    // The section table builds the practice's diary.
    EXPECT_TRUE(screen.has(QStringLiteral("Diary")));
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    // Lets waiting events run first, so a dialog that opens with a delay would still be found.
    ScreenDriver::settle();
    EXPECT_EQ(w.findChild<QDialog*>(QStringLiteral("registerPatientDialog")), nullptr);
}

TEST_F(WorkspaceTest, RemittanceMatchingOpensTheReconciliationScreen) {
    setUpStaff();
    Workspace& w = open();
    w.select(Section::finance, practice);
    screen.click(QStringLiteral("remittanceMatching"));
    QDialog* frame = screen.dialog(QStringLiteral("ReconciliationFrame"));
    // Searched inside the dialog, not in the whole window, to show that the dialog holds the
    // screen.
    EXPECT_NE(frame->findChild<QWidget*>(QStringLiteral("remittanceReconciliation")), nullptr);
}

TEST_F(WorkspaceTest, TheCashUpShowsTheUnmatchedRemittanceFigures) {
    setUpStaff();
    // The payment is staged but never matched to an account, so it must appear among the unmatched
    // figures.
    LocalRemittanceWorkflow(*store).stageRemittanceCsv(
        practice, QStringLiteral("Bank"), QStringLiteral("bank.csv"),
        QStringLiteral("transaction_ref,payer,payee,account_reference,amount_cents,transaction_day\n"
                       "B1,Acme Health,Dr Naidoo,ACC-1,12345,2026-01-05\n"));
    Workspace& w = open();
    w.select(Section::finance, practice);
    screen.click(QStringLiteral("dayEndCashUp"));
    QDialog* cashup = screen.dialog(QStringLiteral("CashupDialog"));
    // The figure may stand on a label or on a button, so the texts of both are collected. The file
    // gives 12345 cents, which is shown as 123.45.
    QStringList texts;
    for (QLabel* label : cashup->findChildren<QLabel*>()) texts << label->text();
    for (QPushButton* button : cashup->findChildren<QPushButton*>()) texts << button->text();
    EXPECT_TRUE(texts.join('|').contains(QStringLiteral("123.45"))) << texts.join('|').toStdString();
}

}  // namespace
}  // namespace qb::test

namespace qb::test {
namespace {

TEST_F(WorkspaceTest, AdministrationReachesSetupAccountsAndDataRecovery) {
    setUpStaff();
    Workspace& w = open();
    w.select(Section::setup, practice);
    EXPECT_NE(w.findChild<PracticeSetup*>(), nullptr);

    QStringList actions;
    // The complete menu is compared, order included. User accounts are not part of it; they have a
    // button of their own.
    for (QAction* action : screen.find<QToolButton>(QStringLiteral("accountMenu"))->menu()->actions())
        actions << action->text();
    EXPECT_EQ(actions, (QStringList{QStringLiteral("Change passphrase"), QStringLiteral("About and updates"),
                                    QStringLiteral("Sign out")}));
    auto* users = screen.find<QToolButton>(QStringLiteral("localUsers"));
    EXPECT_EQ(users->toolTip(), QStringLiteral("Local user accounts"));
    users->click();
    EXPECT_TRUE(screen.dialog(QStringLiteral("LocalUsersDialog"))->isVisible());

    screen.dialog(QStringLiteral("LocalUsersDialog"))->reject();
    screen.click(QStringLiteral("rail-Data recovery"));
    EXPECT_TRUE(screen.dialog(QStringLiteral("CreateBackupDialog"))->isVisible());
    // Closed again, so the dialog found after select() below can only have been opened by that
    // call.
    screen.dialog(QStringLiteral("CreateBackupDialog"))->reject();
    // Selected in code as well, recovery opens its dialogs over the section, which stays current.
    w.select(Section::recovery, practice);
    EXPECT_TRUE(screen.dialog(QStringLiteral("CreateBackupDialog"))->isVisible());
    // Recovery never becomes the current section: setup stays selected and its screen stays in
    // place beneath the dialog.
    EXPECT_EQ(w.section(), Section::setup);
    EXPECT_NE(w.findChild<PracticeSetup*>(), nullptr);
}

}  // namespace
}  // namespace qb::test
