/*
 * Follows the clinical half of the visit dialog: chart entries, the note's draft, signing and
 * amendments. Typing starts a timer, the end of the pause saves a draft with a rising version
 * number, and signing turns the text into a numbered version and removes the draft. Tests type
 * real keys where the timer matters, end the pause with firePause instead of waiting, and compare
 * the dialog with what the clinical store holds. Conflicts are made by saving a draft through the
 * store behind an open dialog.
 */
#include "clinical/screens/visit_dialog_fixture.h"

#include "store/permissions.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace qb::test {
namespace {

// Shown when the stored draft has moved past the version that the dialog last knew.
const QString kConflict = QStringLiteral("This draft changed on another save. Reload the chart and try again.");

class VisitNoteTest : public VisitDialogTest {
protected:
    // Zero stands for no draft, which is also the version to pass when saving the first one; that
    // save makes it 1.
    std::int64_t draftVersion() {
        const auto draft = clinical().noteDraft(encounter);
        return draft ? draft->integer(QStringLiteral("version")) : 0;
    }
    // Empty when there is no draft, so a test that must tell the two apart looks at the version or
    // the table.
    QString draftText() {
        const auto draft = clinical().noteDraft(encounter);
        return draft ? draft->text(QStringLiteral("content")) : QString();
    }
};

TEST_F(VisitNoteTest, OpensOnTheChartWithItsStartingFields) {
    // A second visit on the same day. The list of earlier encounters shows this one alone and
    // leaves out the visit that the dialog is open on.
    const Id earlier = openVisit(ann, 540);
    clinical().addAllergy(practice, ann, QStringLiteral("Penicillin"));
    clinical().addAllergy(practice, ann, QStringLiteral("Latex"));
    clinical().addPatientMedicine(practice, ann, QStringLiteral("Metformin"), QStringLiteral("500 mg"));
    clinical().saveNoteDraft(encounter, QStringLiteral("Cough for three days."), 0);
    QDialog* dialog = openDialog();
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), dialog),
              QStringLiteral("Visit  /  Ann Smith  /  #%1  /  1980-01-01").arg(ann));
    EXPECT_EQ(screen.label(QStringLiteral("serviceDate"), dialog),
              QStringLiteral("Service date %1  ·  Dr A Moyo").arg(kMonday));
    EXPECT_EQ(screen.label(QStringLiteral("earlierEncounters"), dialog),
              QStringLiteral("Earlier encounters: %1 Dr A Moyo").arg(kMonday));
    EXPECT_NE(earlier, encounter);
    EXPECT_EQ(screen.label(QStringLiteral("allergies"), dialog), "Allergies: Penicillin, Latex");
    EXPECT_EQ(screen.label(QStringLiteral("medicines"), dialog), "Medicines: Metformin 500 mg");
    EXPECT_EQ(screen.text(QStringLiteral("observationName"), dialog), "Blood pressure");
    EXPECT_EQ(screen.text(QStringLiteral("observationUnit"), dialog), "mmHg");
    for (const char* empty : {"allergyField", "medicineField", "observationValue", "diagnosis", "serviceToConfirm"})
        EXPECT_EQ(screen.text(QLatin1String(empty), dialog), QString()) << empty;
    EXPECT_EQ(screen.label(QStringLiteral("noteHeading"), dialog), "Consultation note");
    EXPECT_EQ(note(dialog)->toPlainText(), "Cough for three days.");
    // Filling the note from the draft does not count as typing, so merely opening a visit saves
    // nothing.
    EXPECT_FALSE(draftTimer(dialog)->isActive());
    EXPECT_FALSE(screen.find<QWidget>(QStringLiteral("amendmentReason"), dialog)->isVisible());
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("signNote"), dialog)->text(), "Sign note");
    EXPECT_EQ(status(dialog), QString());
}

TEST_F(VisitNoteTest, ChartEntriesClearTheirFieldOnlyWhenSaved) {
    QDialog* dialog = openDialog();
    EXPECT_EQ(screen.label(QStringLiteral("earlierEncounters"), dialog), "No earlier encounters on this chart.");
    EXPECT_EQ(screen.label(QStringLiteral("allergies"), dialog), "Allergies: none recorded");
    EXPECT_EQ(screen.label(QStringLiteral("medicines"), dialog), "Medicines: none recorded");
    screen.type(QStringLiteral("allergyField"), QStringLiteral("   "), dialog);
    screen.click(QStringLiteral("saveAllergy"), dialog);
    EXPECT_EQ(status(dialog), "Enter the allergy substance.");
    // The spaces are refused as blank but stay in the field, since a field is cleared only after a
    // save.
    EXPECT_EQ(screen.text(QStringLiteral("allergyField"), dialog), "   ");
    screen.type(QStringLiteral("allergyField"), QStringLiteral("Sulfa"), dialog);
    screen.click(QStringLiteral("saveAllergy"), dialog);
    EXPECT_EQ(status(dialog), "Saved on this PC.");
    EXPECT_EQ(screen.text(QStringLiteral("allergyField"), dialog), QString());
    EXPECT_EQ(screen.label(QStringLiteral("allergies"), dialog), "Allergies: Sulfa");

    // Saved without a dose, the medicine is listed by its name alone, with no trailing space.
    screen.type(QStringLiteral("medicineField"), QStringLiteral("Aspirin"), dialog);
    screen.click(QStringLiteral("saveMedicine"), dialog);
    EXPECT_EQ(screen.label(QStringLiteral("medicines"), dialog), "Medicines: Aspirin");

    EXPECT_EQ(screen.label(QStringLiteral("observations"), dialog), QString());
    // Name and unit survive the save, so the second reading needs only its value. Both readings
    // are kept side by side, in the order they were entered.
    for (const char* value : {"120/80", "118/76"}) {
        screen.type(QStringLiteral("observationValue"), QLatin1String(value), dialog);
        screen.click(QStringLiteral("saveObservation"), dialog);
    }
    EXPECT_EQ(screen.text(QStringLiteral("observationName"), dialog), "Blood pressure");
    EXPECT_EQ(screen.text(QStringLiteral("observationUnit"), dialog), "mmHg");
    EXPECT_EQ(screen.text(QStringLiteral("observationValue"), dialog), QString());
    EXPECT_EQ(screen.label(QStringLiteral("observations"), dialog),
              "Blood pressure 120/80 mmHg · Blood pressure 118/76 mmHg");

    // The code is checked against the day of the visit. The refused code stays in its field.
    screen.type(QStringLiteral("diagnosis"), QStringLiteral("Z99.9"), dialog);
    screen.click(QStringLiteral("recordDiagnosis"), dialog);
    EXPECT_EQ(status(dialog), QStringLiteral("ICD10 code Z99.9 is not valid on %1.").arg(kMonday));
    EXPECT_EQ(screen.text(QStringLiteral("diagnosis"), dialog), "Z99.9");

    screen.type(QStringLiteral("serviceToConfirm"), QStringLiteral("Consultation"), dialog);
    screen.click(QStringLiteral("confirmService"), dialog);
    EXPECT_EQ(screen.text(QStringLiteral("serviceToConfirm"), dialog), QString());
    EXPECT_EQ(screen.label(QStringLiteral("confirmedServices"), dialog), "Confirmed services: Consultation");
}

TEST_F(VisitNoteTest, TheDraftIsSavedOncePerPauseInTypingAndNeverAfterSigning) {
    QDialog* dialog = openDialog();
    // Two bursts of keys without a pause between them belong to one save: the version is still 0
    // before the timer fires and 1 after it, with both parts in the text.
    QTest::keyClicks(note(dialog), QStringLiteral("Cough"));
    QTest::keyClicks(note(dialog), QStringLiteral(" for three days."));
    EXPECT_TRUE(draftTimer(dialog)->isActive());
    EXPECT_EQ(draftVersion(), 0);
    firePause(dialog);
    EXPECT_EQ(draftVersion(), 1);
    EXPECT_EQ(draftText(), "Cough for three days.");
    EXPECT_FALSE(draftTimer(dialog)->isActive());
    QTest::keyClicks(note(dialog), QStringLiteral(" No fever."));
    firePause(dialog);
    EXPECT_EQ(draftVersion(), 2);
    // A draft save that succeeds says nothing; the status line is left for what was asked for by a
    // click, and for failures.
    EXPECT_EQ(status(dialog), QString());

    screen.click(QStringLiteral("signNote"), dialog);
    EXPECT_EQ(status(dialog), "Saved on this PC.");
    // Typing after the signature is the start of an amendment, which has no draft: the timer stays
    // off, and the draft row went with the signing.
    QTest::keyClicks(note(dialog), QStringLiteral(" Amended."));
    EXPECT_FALSE(draftTimer(dialog)->isActive());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM note_drafts")), 0);
}

TEST_F(VisitNoteTest, ClosingWithinThePauseKeepsTheLastTyping) {
    QDialog* dialog = openDialog();
    QTest::keyClicks(note(dialog), QStringLiteral("Sore throat"));
    // The timer has not fired yet, so the text can only have been saved by the closing itself.
    screen.click(QStringLiteral("close"), dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(draftText(), "Sore throat");

    // A draft that cannot be saved keeps the dialog open with the reason; closing again leaves.
    QDialog* again = openDialog();
    // The first closing left version 1, which the reopened dialog has read. Saving on top of it
    // here makes version 2, so the dialog's own save comes with an outdated version.
    clinical().saveNoteDraft(encounter, QStringLiteral("Elsewhere"), 1);
    QTest::keyClicks(note(again), QStringLiteral(", red tonsils"));
    screen.click(QStringLiteral("close"), again);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(status(again), kConflict);
    // The second click leaves although the text is still unsaved; the first has already shown the
    // reason.
    screen.click(QStringLiteral("close"), again);
    EXPECT_FALSE(again->isVisible());
}

TEST_F(VisitNoteTest, AConflictOrADatabaseFailureStaysOnTheStatusLine) {
    QDialog* dialog = openDialog();
    // The dialog opened when there was no draft, so its first save expects version 0 and meets
    // version 1.
    clinical().saveNoteDraft(encounter, QStringLiteral("Saved elsewhere"), 0);
    QTest::keyClicks(note(dialog), QStringLiteral("Mine"));
    firePause(dialog);
    EXPECT_EQ(status(dialog), kConflict);
    // The dialog does not take over the newer version after a conflict. Each further pause is
    // refused as well, and the text saved elsewhere is not overwritten.
    QTest::keyClicks(note(dialog), QStringLiteral(" again"));
    firePause(dialog);
    EXPECT_EQ(status(dialog), kConflict);
    EXPECT_EQ(draftText(), "Saved elsewhere");
    screen.click(QStringLiteral("close"), dialog);

    QDialog* reopened = openDialog();
    EXPECT_EQ(note(reopened)->toPlainText(), "Saved elsewhere");
    // Makes the database refuse every update of a draft, as a failing disk would. It acts on
    // updates only, so it needs the draft that already exists here.
    store->database.run(
        QStringLiteral("CREATE TEMP TRIGGER refuse_draft BEFORE UPDATE ON note_drafts "
                       "BEGIN SELECT RAISE(ABORT,'disk trouble'); END"));
    // The loaded text leaves the cursor at the start, and the keys would otherwise go in front of
    // it.
    note(reopened)->moveCursor(QTextCursor::End);
    QTest::keyClicks(note(reopened), QStringLiteral(" and mine"));
    firePause(reopened);
    EXPECT_EQ(status(reopened), "Unable to save. Check the local database.");
    store->database.run(QStringLiteral("DROP TRIGGER refuse_draft"));
    // The failed save lost nothing: one more key starts a new pause, and the whole text is saved,
    // including the part refused before.
    QTest::keyClicks(note(reopened), QStringLiteral("."));
    firePause(reopened);
    EXPECT_EQ(draftText(), "Saved elsewhere and mine.");
}

TEST_F(VisitNoteTest, SigningAndAttributedAmendments) {
    clinical().addAllergy(practice, ann, QStringLiteral("Penicillin"));
    QDialog* dialog = openDialog();
    // A note of spaces alone is refused by the sentence that also covers the length, and no
    // version is written.
    QTest::keyClicks(note(dialog), QStringLiteral("   "));
    screen.click(QStringLiteral("signNote"), dialog);
    EXPECT_EQ(status(dialog), "Enter a note of up to 20,000 characters.");
    EXPECT_EQ(clinical().noteVersions(encounter).size(), 0U);

    note(dialog)->setPlainText(QStringLiteral("Viral pharyngitis. Fluids, rest."));
    screen.click(QStringLiteral("signNote"), dialog);
    EXPECT_EQ(status(dialog), "Saved on this PC.");
    EXPECT_EQ(screen.label(QStringLiteral("noteHeading"), dialog), "Signed note · version 1");
    // At version 1 the original stands alone, so there is no amendment to report.
    EXPECT_EQ(screen.label(QStringLiteral("amendments"), dialog), QString());
    EXPECT_FALSE(screen.find<QPushButton>(QStringLiteral("insertTemplate"), dialog)->isEnabled());
    EXPECT_TRUE(screen.find<QWidget>(QStringLiteral("amendmentReason"), dialog)->isVisible());
    EXPECT_EQ(screen.find<QPushButton>(QStringLiteral("signNote"), dialog)->text(), "Save attributed amendment");

    // From the first signature on, a reason is required. Without one the text is refused but stays
    // in the editor, so only the reason has to be added.
    note(dialog)->setPlainText(QStringLiteral("Viral pharyngitis. Fluids, rest. Review in a week."));
    screen.click(QStringLiteral("signNote"), dialog);
    EXPECT_EQ(status(dialog), "Enter an amendment and its reason.");
    EXPECT_EQ(note(dialog)->toPlainText(), "Viral pharyngitis. Fluids, rest. Review in a week.");
    screen.type(QStringLiteral("amendmentReason"), QStringLiteral("Follow-up added"), dialog);
    screen.click(QStringLiteral("signNote"), dialog);
    EXPECT_EQ(status(dialog), "Saved on this PC.");
    EXPECT_EQ(screen.text(QStringLiteral("amendmentReason"), dialog), QString());
    EXPECT_EQ(screen.label(QStringLiteral("noteHeading"), dialog), "Signed note · version 2");
    // The count leaves out the original: version 2 means one amendment.
    EXPECT_EQ(screen.label(QStringLiteral("amendments"), dialog),
              "Original note and 1 attributed amendment(s) retained.");
    // Each version has labels of the same names, so the search starts inside the version's own
    // widget.
    QWidget* second = screen.find<QWidget>(QStringLiteral("version-2"), dialog);
    EXPECT_EQ(screen.label(QStringLiteral("versionReason"), second), "Reason: Follow-up added");
    EXPECT_EQ(screen.label(QStringLiteral("versionContent"), second),
              "Viral pharyngitis. Fluids, rest. Review in a week.");
    // The original has no reason label at all, not an empty one.
    EXPECT_FALSE(
        screen.find<QWidget>(QStringLiteral("version-1"), dialog)->findChild<QLabel*>(QStringLiteral("versionReason")));
    snapshot(QStringLiteral("visit-signed-amended"));

    screen.click(QStringLiteral("close"), dialog);
    QDialog* reopened = openDialog();
    // With the draft gone, the editor opens on the text of the latest version.
    EXPECT_EQ(note(reopened)->toPlainText(), "Viral pharyngitis. Fluids, rest. Review in a week.");
    EXPECT_EQ(screen.label(QStringLiteral("noteHeading"), reopened), "Signed note · version 2");
}

TEST_F(VisitNoteTest, TheTemplateGoesOnlyIntoABlankNote) {
    QDialog* dialog = openDialog();
    // Spaces alone count as a blank note. The template replaces them, as the text then starts with
    // its first heading.
    QTest::keyClicks(note(dialog), QStringLiteral("  "));
    screen.click(QStringLiteral("insertTemplate"), dialog);
    const QString text = note(dialog)->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Subjective / reason for visit:\n\nRelevant history:\n\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Assessment:\n\nPlan, advice and follow-up:\n")));
    EXPECT_EQ(note(dialog)->textCursor().position(), text.size());
    // Inserting the template starts the pause just as typing does, and firePause would fail if it
    // had not. The draft is stored trimmed, so the line break at the template's end is missing
    // from it.
    firePause(dialog);
    EXPECT_EQ(draftText(), text.trimmed());
    // The note now holds the headings, so a second insertion is refused and changes nothing.
    screen.click(QStringLiteral("insertTemplate"), dialog);
    EXPECT_EQ(status(dialog), "The template can only be inserted into a blank note.");
    EXPECT_EQ(note(dialog)->toPlainText(), text);
}

TEST_F(VisitNoteTest, AClinicianSeesNoBillingDetails) {
    signInAs(role::clinician);
    QDialog* dialog = openDialog();
    // The notice stands where the checkout would be, while the clinical part of the dialog stays
    // available to the role.
    EXPECT_EQ(screen.label(QStringLiteral("billingNotice"), dialog),
              "Billing details require the Billing or Administrator role.");
    EXPECT_TRUE(screen.has(QStringLiteral("recordDiagnosis")));
    EXPECT_FALSE(screen.has(QStringLiteral("checkout")));
}

}  // namespace
}  // namespace qb::test
