/*
 * Works the clinical inbox through clicks, typing and menus, then checks both what the screen
 * shows and what FollowUpStore holds. SetUp seeds three records and one unmatched result before
 * the screen is built, and the tests refer to them by the ids kept in the fixture. List rows are
 * found by entry kind and id through the model's roles, and clicks are aimed at the rectangles the
 * view and its delegate report. Dialogs are looked up by object name, so those names are part of
 * what the tests depend on.
 */
#include "clinical/screens/clinical_records.h"
#include "clinical/clinical_fixture.h"
#include "clinical/follow_up_store.h"
#include "clinical/screens/inbox_list.h"
#include "support/screen_test.h"
#include "ui/theme.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace qb::test {
namespace {

const QString kOwnerFirst = QStringLiteral("Assign a clinician owner before recording review or follow-up.");

// The inbox of a practice where Ann has a Pending result and a document and Ben a completed recall, with one
// result waiting in the unmatched queue.
class ClinicalRecordsTest : public ClinicalTest {
protected:
    void SetUp() override {
        applyTheme(*qApp);
        ClinicalTest::SetUp();
        // Due on 2026-02-20, before the tests' day of 2026-03-02, which makes this the one overdue
        // record; the other two have no due date.
        result = add(ann, QStringLiteral("Result"), QStringLiteral("FBC"), QStringLiteral("2026-02-20"));
        document = add(ann, QStringLiteral("Document"), QStringLiteral("Discharge letter"));
        recall = add(ben, QStringLiteral("Recall"), QStringLiteral("Annual review"));
        // The owner goes in before the status, the order that kOwnerFirst asks for.
        followUp().assignClinicalRecord(recall, QStringLiteral("Dr A Moyo"), QString());
        followUp().updateClinicalRecordStatus(recall, QStringLiteral("Completed"));
        unmatched = followUp().addUnmatchedResult(practice, QStringLiteral("Lipid panel"), QString(), kMonday);
        // Opened last, so that the screen's first load already finds the seeded rows.
        open();
    }
    void TearDown() override {
        // Destroys the screen while the store it was built on still exists.
        screen_.reset();
        ScreenDriver::settle();
    }
    FollowUpStore followUp() { return FollowUpStore(*store); }
    // Each record is dated 2026-02-16. Leaving out due stores a record with no follow-up date.
    Id add(Id file, const QString& kind, const QString& title, std::optional<QString> due = std::nullopt) {
        return followUp().addClinicalRecord(
            practice,
            {.file = file, .kind = kind, .title = title, .occurredOn = QStringLiteral("2026-02-16"), .dueOn = due});
    }
    void open() {
        screen_ = std::make_unique<ClinicalRecords>(*store, practice);
        ScreenDriver::showActive(*screen_, 1100, 800);
    }
    void choose(Id file) {
        // The file id is wrapped as a qlonglong so that findData compares it with the item data as
        // a 64-bit number.
        auto* patients = ui.find<QComboBox>(QStringLiteral("patientFile"));
        const int index = patients->findData(QVariant::fromValue(static_cast<qlonglong>(file)));
        ASSERT_GE(index, 0);
        patients->setCurrentIndex(index);
        // Qt emits activated only when a user picks an item, not on setCurrentIndex, so the signal
        // is sent by hand to stand for the user's choice.
        emit patients->activated(index);
    }
    InboxView* list() { return ui.find<InboxView>(QStringLiteral("inbox")); }
    // The list's row of a result or record, or -1 when it is not listed.
    int rowOf(InboxModel::Entry entry, Id id) {
        QAbstractItemModel* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // Kind and id are compared together, because an id alone does not tell a queued result
            // from a record.
            if (index.data(InboxModel::EntryRole).toInt() == static_cast<int>(entry) &&
                index.data(InboxModel::IdRole).toLongLong() == id)
                return row;
        }
        return -1;
    }
    bool listed(Id record) { return rowOf(InboxModel::Entry::record, record) >= 0; }
    QModelIndex at(InboxModel::Entry entry, Id id) {
        const int row = rowOf(entry, id);
        // An ASSERT cannot be used in a function that returns a value, so a missing row is
        // reported with its id and the test carries on with index -1.
        EXPECT_GE(row, 0) << id;
        return list()->model()->index(row, 0);
    }
    // Clicks a row of the list on its button or menu, or elsewhere on it.
    void tap(InboxModel::Entry entry, Id id, bool onAction) {
        InboxView* view = list();
        const QModelIndex index = at(entry, id);
        // The row has to be in view before its rectangle is taken, because the click is sent to
        // the viewport in viewport coordinates.
        view->scrollTo(index);
        const QRect row = view->visualRect(index);
        // The action area is found through InboxDelegate, so the click follows the delegate's own
        // layout. The other point lies 40 pixels right of and 20 below the row's top left corner,
        // and has to stay clear of that area.
        const QPoint point = onAction ? InboxDelegate::actionRect(index, row).center() : row.topLeft() + QPoint(40, 20);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    }
    void match(Id result) { tap(InboxModel::Entry::unmatched, result, true); }
    // Relies on the click returning while the menu is still open; a menu that blocked until closed
    // would hold the test here.
    QMenu* openMenu(Id record) {
        tap(InboxModel::Entry::record, record, true);
        return ui.find<QMenu>(QStringLiteral("recordActions"));
    }
    QStringList menu(Id record) {
        QStringList items;
        QMenu* shown = openMenu(record);
        // The texts are copied out before the menu closes, since the pointer need not stay valid
        // afterwards.
        for (QAction* action : shown->actions()) items << action->text();
        shown->close();
        return items;
    }
    // Looks the action up by object name, such as "assign", and not by its text "Assign owner".
    // The name must be one the record's menu offers in its current status, because findChild
    // returns null for any other and the result is used at once.
    void act(Id record, const char* value) { openMenu(record)->findChild<QAction*>(QLatin1String(value))->trigger(); }
    QString title(InboxModel::Entry entry, Id id) { return at(entry, id).data().toString(); }
    QString detail(Id record) { return at(InboxModel::Entry::record, record).data(InboxModel::FactsRole).toString(); }
    bool matchEnabled(Id result) {
        return at(InboxModel::Entry::unmatched, result).data(InboxModel::ActionEnabledRole).toBool();
    }
    QString status() { return ui.label(QStringLiteral("statusText")); }

    std::unique_ptr<ClinicalRecords> screen_;
    // The driver gets a function and not a pointer, so it follows along when open() replaces the
    // screen in the middle of a test.
    ScreenDriver ui{[this] { return screen_.get(); }};
    Id result = 0, document = 0, recall = 0, unmatched = 0;
};

TEST_F(ClinicalRecordsTest, StartsOnEveryPatientWithTheFileActionsDisabled) {
    EXPECT_EQ(ui.label(QStringLiteral("heading")), "Clinical follow-up");
    EXPECT_EQ(ui.text(QStringLiteral("patientSearch")), "");
    // Index -1 means no file is chosen, and the list then covers all patients.
    EXPECT_EQ(ui.find<QComboBox>(QStringLiteral("patientFile"))->currentIndex(), -1);
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(ui.find<QPushButton>(QStringLiteral("addRecord"))->isEnabled());
    EXPECT_FALSE(matchEnabled(unmatched));
    EXPECT_EQ(rowOf(InboxModel::Entry::unmatched, unmatched), 0);
    for (const Id id : {result, document, recall}) EXPECT_TRUE(listed(id));
    EXPECT_EQ(title(InboxModel::Entry::unmatched, unmatched), "Unmatched · Lipid panel");
    EXPECT_EQ(at(InboxModel::Entry::unmatched, unmatched).data(InboxModel::DetailsRole).toString(),
              "Human review is required before this result is linked.");
    EXPECT_EQ(title(InboxModel::Entry::record, result), "Result · FBC  /  Ann Smith");
    EXPECT_EQ(detail(recall), "Recorded 2026-02-16 · Completed · Owner Dr A Moyo");
    const QModelIndex first = at(InboxModel::Entry::record, result);
    EXPECT_EQ(list()->toolTipAt(InboxDelegate::actionRect(first, list()->visualRect(first)).center()),
              "Record actions");
    // Without a file the match button does nothing.
    match(unmatched);
    EXPECT_FALSE(ui.has(QStringLiteral("matchDialog")));

    // With no file chosen the refusal is about the file; once one is chosen, the same button gives
    // the sign-off message instead.
    ui.click(QStringLiteral("officialCertificate"));
    EXPECT_EQ(status(), "Patient file was not found in this practice.");
    // The button is disabled and would swallow a click, so the method is called directly to show
    // that it also opens nothing without a file.
    screen_->addRecord();
    EXPECT_FALSE(ui.has(QStringLiteral("addRecordDialog")));
}

// The recursive query counts i from 1 to 400, and 1+i%12 keeps the month between 01 and 12: i=11
// gives 12 and i=12 gives 01.
TEST_F(ClinicalRecordsTest, ALongInboxShowsAPageAndMoreOnRequest) {
    // Years of closed recalls behind the open work.
    store->database.run(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) "
                       "INSERT INTO clinical_records(practice,file,kind,title,details,status,occurred_on,created_by,"
                       "created_at) SELECT ?1,?2,'Recall','Old recall '||i,'','Completed',"
                       "printf('2020-%02d-01',1+i%12),'dr','2020-01-01T08:00:00.000Z' FROM n"),
        {practice, ben});
    // The rows went straight into the database, so a new screen is built to load them.
    open();
    QAbstractItemModel* model = list()->model();
    const auto shown = [&] {
        int records = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            records +=
                model->index(row, 0).data(InboxModel::EntryRole).toInt() == static_cast<int>(InboxModel::Entry::record);
        return records;
    };
    // Worked out afresh on each call, because the last row moves down as records are added to the
    // list.
    const auto more = [&] { return model->index(model->rowCount() - 1, 0); };
    // There are 403 records, 400 inserted and 3 seeded, and the first page holds 200. The two open
    // ones must be on it however many closed recalls there are.
    EXPECT_EQ(shown(), 200);
    EXPECT_TRUE(listed(result));
    EXPECT_TRUE(listed(document));
    ASSERT_EQ(more().data(InboxModel::EntryRole).toInt(), static_cast<int>(InboxModel::Entry::more));
    EXPECT_EQ(more().data().toString(), "Show more records");

    // The first click adds a full page, 200 + 200 = 400, and the second adds only the 3 that
    // remain.
    for (const int expected : {400, 403}) {
        list()->scrollTo(more());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(more()).center());
        EXPECT_EQ(shown(), expected);
    }
    // With nothing left to load, the last row is an ordinary record and the offer of more is gone.
    EXPECT_EQ(more().data(InboxModel::EntryRole).toInt(), static_cast<int>(InboxModel::Entry::record));
    EXPECT_TRUE(listed(recall));

    // Another patient starts again from the first page.
    choose(ben);
    // Ben owns 401 of the records, so a list that kept its grown length would show more than 200
    // here.
    EXPECT_EQ(shown(), 200);
}

TEST_F(ClinicalRecordsTest, MenusOfferTheMovesOfEachStatus) {
    // The menu depends on status and kind: a Pending record offers every move, a document adds its
    // version actions, and a Completed record keeps only the owner.
    EXPECT_EQ(menu(result), QStringList({"Assign owner", "Mark reviewed", "Complete", "Cancel"}));
    EXPECT_EQ(menu(document), QStringList({"Assign owner", "Add document version", "Earlier versions", "Mark reviewed",
                                           "Complete", "Cancel"}));
    EXPECT_EQ(menu(recall), QStringList({"Assign owner"}));

    // No owner is set yet, so the move is refused and the stored status stays Pending.
    act(result, "Reviewed");
    EXPECT_EQ(status(), kOwnerFirst);
    EXPECT_EQ(followUp().clinicalRecords(practice, ann).at(0).text(QStringLiteral("status")), "Pending");

    act(result, "assign");
    QDialog* dialog = ui.dialog(QStringLiteral("assignDialog"));
    // An owner made only of spaces counts as missing. The dialog stays open and keeps the next
    // action already typed.
    ui.type(QStringLiteral("owner"), QStringLiteral("  "), dialog);
    ui.type(QStringLiteral("nextAction"), QStringLiteral("Call"), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Assign a clinician owner.");
    EXPECT_EQ(ui.text(QStringLiteral("nextAction"), dialog), "Call");
    ui.type(QStringLiteral("owner"), QStringLiteral("Dr A Moyo"), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Clinician assigned.");
    EXPECT_FALSE(ui.has(QStringLiteral("assignDialog")));
    act(result, "Reviewed");
    EXPECT_EQ(status(), "Status updated.");
    // The move to the status the record already has is no longer offered.
    EXPECT_EQ(menu(result), QStringList({"Assign owner", "Complete", "Cancel"}));
    // The parts keep a fixed order, and one without a value is left out: the recall above has no
    // due date and so no "Follow-up due" part.
    EXPECT_EQ(detail(result),
              "Recorded 2026-02-16 · Follow-up due 2026-02-20 · Reviewed · Owner Dr A Moyo · Next Call");

    act(document, "versions");
    EXPECT_EQ(ui.label(QStringLiteral("EmptyNote"), ui.dialog(QStringLiteral("versionsDialog"))),
              "No earlier versions recorded.");
    ui.click(QStringLiteral("close"), ui.dialog(QStringLiteral("versionsDialog")));
    act(document, "version");
    dialog = ui.dialog(QStringLiteral("versionDialog"));
    ui.type(QStringLiteral("versionSummary"), QStringLiteral("Signed copy"), dialog);
    ui.type(QStringLiteral("localFileName"), QStringLiteral("letter.pdf"), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Document version saved.");
    act(document, "versions");
    dialog = ui.dialog(QStringLiteral("versionsDialog"));
    // Version numbers start at 1, so the first version added to a document without any is v1.
    EXPECT_EQ(ui.label(QStringLiteral("versionTitle"), dialog), "v1 · Signed copy");
    EXPECT_EQ(ui.label(QStringLiteral("versionDetail"), dialog), "letter.pdf · workstation");
}

TEST_F(ClinicalRecordsTest, TappingACardOpensItWithoutResolvingIt) {
    // The last argument, false, aims the click at the body of the row and away from its menu.
    tap(InboxModel::Entry::record, result, false);
    EXPECT_EQ(status(), "Opened for review. Opening does not resolve the record.");
    const Row opened = followUp().clinicalRecords(practice, ann).at(0);
    // The times can be compared exactly because the test clock stands still between the click and
    // this check.
    EXPECT_EQ(opened.text(QStringLiteral("opened_at")), utcNow());
    EXPECT_EQ(opened.text(QStringLiteral("status")), "Pending");
}

TEST_F(ClinicalRecordsTest, ASelectedPatientNarrowsTheRecordsAndTakesMatchedResults) {
    choose(ben);
    EXPECT_FALSE(listed(result));
    EXPECT_TRUE(listed(recall));
    // An unmatched result belongs to no patient yet, so choosing one does not hide it.
    EXPECT_EQ(rowOf(InboxModel::Entry::unmatched, unmatched), 0);
    // Typing keeps the choice, whatever the search finds, and the chosen file stays in sight first.
    ui.type(QStringLiteral("patientSearch"), QStringLiteral("Ann"));
    auto* patients = ui.find<QComboBox>(QStringLiteral("patientFile"));
    // The two entries are Ben, kept although "Ann" does not match him, and Ann, found by the
    // search.
    EXPECT_EQ(patients->count(), 2);
    EXPECT_EQ(patients->currentIndex(), 0);
    EXPECT_EQ(patients->currentText(), QStringLiteral("Ben Brown · #%1").arg(ben));
    EXPECT_TRUE(listed(recall));
    ui.type(QStringLiteral("patientSearch"), QString());

    ASSERT_TRUE(matchEnabled(unmatched));
    match(unmatched);
    QDialog* dialog = ui.dialog(QStringLiteral("matchDialog"));
    EXPECT_EQ(ui.label(QStringLiteral("line0"), dialog),
              "Link \"Lipid panel\" to the selected patient after checking identity?");
    // This button backs out: the result stays in the queue and can be matched again.
    ui.click(QStringLiteral("keep"), dialog);
    EXPECT_EQ(rowOf(InboxModel::Entry::unmatched, unmatched), 0);
    match(unmatched);
    ui.click(QStringLiteral("confirm"), ui.dialog(QStringLiteral("matchDialog")));
    EXPECT_EQ(status(), "Result matched after review.");
    // A confirmed match takes the result out of the queue and turns it into a record on the chosen
    // file, which the next lines read back.
    EXPECT_EQ(rowOf(InboxModel::Entry::unmatched, unmatched), -1);
    const Row matched = followUp().clinicalRecords(practice, ben).at(0);
    EXPECT_EQ(matched.text(QStringLiteral("title")), "Lipid panel");
    EXPECT_TRUE(listed(matched.integer(QStringLiteral("id"))));

    ui.click(QStringLiteral("officialCertificate"));
    EXPECT_EQ(status(), "Official certificates stay restricted until sign-off rules are verified.");
}

TEST_F(ClinicalRecordsTest, TheAddRecordDialogKeepsWhatWasTypedOnARefusal) {
    // The visit has to exist before the dialog opens, so that it is offered at index 1, after "No
    // encounter".
    const Id visit = openVisit(ann);
    choose(ann);
    ui.click(QStringLiteral("addRecord"));
    QDialog* dialog = ui.dialog(QStringLiteral("addRecordDialog"));
    EXPECT_EQ(ui.find<QComboBox>(QStringLiteral("recordType"), dialog)->currentText(), "Result");
    auto* encounter = ui.find<QComboBox>(QStringLiteral("linkedEncounter"), dialog);
    EXPECT_EQ(encounter->itemText(0), "No encounter");
    EXPECT_EQ(encounter->itemText(1), "2026-03-02 · Dr A Moyo");
    EXPECT_EQ(ui.text(QStringLiteral("recordedOn"), dialog), "2026-03-02");
    ui.find<QComboBox>(QStringLiteral("recordType"), dialog)->setCurrentText(QStringLiteral("Referral"));
    encounter->setCurrentIndex(1);
    ui.type(QStringLiteral("recordTitle"), QStringLiteral("Cardiology"), dialog);
    QTest::keyClicks(ui.find<QPlainTextEdit>(QStringLiteral("recordDetails"), dialog), QStringLiteral("Echo"));
    // The trailing space alone causes the refusal: this date is not trimmed, and correcting only
    // this field lets the save through.
    ui.type(QStringLiteral("recordedOn"), QStringLiteral("2026-03-02 "), dialog);
    // A due date of nothing but spaces is accepted as no date, and the column ends up null.
    ui.type(QStringLiteral("dueOn"), QStringLiteral("   "), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(ui.label(QStringLiteral("dialogError"), dialog), "Check the record type, title and dates.");
    EXPECT_EQ(ui.text(QStringLiteral("recordTitle"), dialog), "Cardiology");

    ui.type(QStringLiteral("recordedOn"), QStringLiteral("2026-03-02"), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Referral record saved.");
    EXPECT_FALSE(ui.has(QStringLiteral("addRecordDialog")));
    // Ann's seeded result holds index 0, so the new referral is read at 1.
    const Row saved = followUp().clinicalRecords(practice, ann).at(1);
    EXPECT_EQ(saved.text(QStringLiteral("kind")), "Referral");
    EXPECT_EQ(saved.integer(QStringLiteral("encounter_id")), visit);
    EXPECT_EQ(saved.text(QStringLiteral("details")), "Echo");
    EXPECT_TRUE(saved.isNull(QStringLiteral("due_on")));
}

TEST_F(ClinicalRecordsTest, OverdueRecordsAreEscalatedOnceAndResultsQueued) {
    EXPECT_EQ(detail(result), "Recorded 2026-02-16 · Follow-up due 2026-02-20 · Pending");
    ui.click(QStringLiteral("escalateOverdue"));
    EXPECT_EQ(status(), "1 overdue record(s) escalated.");
    // Escalation adds a mark beside the status and does not replace it; the record is still
    // Pending.
    EXPECT_EQ(detail(result), "Recorded 2026-02-16 · Follow-up due 2026-02-20 · Pending · Escalated");
    // The record is still overdue, but it is already marked and so is not counted a second time.
    ui.click(QStringLiteral("escalateOverdue"));
    EXPECT_EQ(status(), "0 overdue record(s) escalated.");

    ui.click(QStringLiteral("unmatchedQueue"));
    QDialog* dialog = ui.dialog(QStringLiteral("queueDialog"));
    EXPECT_EQ(ui.text(QStringLiteral("receivedOn"), dialog), "2026-03-02");
    // The date is filled in beforehand, so the empty title is what gets refused.
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(ui.label(QStringLiteral("dialogError"), dialog), "Enter the result title and received date.");
    ui.type(QStringLiteral("resultTitle"), QStringLiteral("HbA1c"), dialog);
    // Spaces around the date are accepted here, unlike in the dialog for adding a record.
    ui.type(QStringLiteral("receivedOn"), QStringLiteral(" 2026-03-01 "), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_FALSE(ui.has(QStringLiteral("queueDialog")));
    // HbA1c, received on 2026-03-01 and added last, is listed ahead of the lipid panel received on
    // 2026-03-02.
    EXPECT_EQ(followUp().unmatchedResults(practice).at(0).text(QStringLiteral("title")), "HbA1c");
    // Queueing a result writes no status message, so the one from the last escalation remains.
    EXPECT_EQ(status(), "0 overdue record(s) escalated.");
}

}  // namespace
}  // namespace qb::test
