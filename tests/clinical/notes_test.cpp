/*
 * Exercises the life of a consultation note: drafts, sign-off and amendments. A draft is saved
 * against the version the caller last saw, and a stale version is refused. Signing stores the
 * final text as version 1 and removes the draft, after which the note grows through amendments,
 * each a whole new version with a reason. Drafts are not audited, while signing and amending are.
 */
#include "clinical/clinical_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::refusal;

namespace {

// Used for saving over a newer draft. Sign-off has its own wording for the same kind of conflict.
const QString kConflict = QStringLiteral("This draft changed on another save. Reload the chart and try again.");
const QString kLength = QStringLiteral("Enter a note of up to 20,000 characters.");
// One message covers a blank text, a blank reason and a reason that is too long.
const QString kAmendment = QStringLiteral("Enter an amendment and its reason.");

class NotesTest : public test::ClinicalTest {
protected:
    // GoogleTest calls only this override, so the base setup must be run by hand, and first, since
    // openVisit needs the store and patient it prepares.
    void SetUp() override {
        ClinicalTest::SetUp();
        encounter = openVisit(ann);
    }
    std::int64_t draftVersion() {
        const auto draft = clinical().noteDraft(encounter);
        return draft ? draft->integer(QStringLiteral("version")) : 0;
    }
    Id encounter = 0;
};

TEST_F(NotesTest, DraftVersionsAreOptimistic) {
    // Zero stands for "no draft yet". Each save names the version it replaces and returns the
    // next, so 0 gives 1 and 1 gives 2. The third save still names 1 while the draft is at 2, so
    // it is refused and the text stays as it was.
    EXPECT_EQ(clinical().saveNoteDraft(encounter, QStringLiteral("  Cough for three days. "), 0), 1);
    EXPECT_EQ(clinical().saveNoteDraft(encounter, QStringLiteral("Cough, no fever."), 1), 2);
    EXPECT_EQ(refusal([&] { clinical().saveNoteDraft(encounter, QStringLiteral("stale"), 1); }), kConflict);
    const Row draft = *clinical().noteDraft(encounter);
    EXPECT_EQ(draft.integer(QStringLiteral("version")), 2);
    EXPECT_EQ(draft.text(QStringLiteral("content")), QStringLiteral("Cough, no fever."));
    EXPECT_EQ(draft.text(QStringLiteral("author")), QStringLiteral("workstation"));
    // Only one visit has been opened, so the next id has no consultation.
    EXPECT_EQ(refusal([&] { clinical().saveNoteDraft(encounter + 1, QString(), 0); }),
              QStringLiteral("Consultation was not found."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='clinical-note'")), 0);
}

TEST_F(NotesTest, DraftLengths) {
    EXPECT_EQ(refusal([&] {
                  // The text is trimmed before it is measured: 20,000 letters and two spaces still
                  // fit.
                  clinical().saveNoteDraft(encounter, QString(20000, QLatin1Char('a')) + QStringLiteral("  "), 0);
              }),
              QStringLiteral("(accepted)"));
    // Passes the current version, so length is the only reason left to refuse.
    EXPECT_EQ(refusal([&] { clinical().saveNoteDraft(encounter, QString(20001, QLatin1Char('a')), 1); }), kLength);
    // A blank draft is allowed, though a blank note cannot be signed. Getting 2 here also shows
    // that the refused save did not raise the version.
    EXPECT_EQ(clinical().saveNoteDraft(encounter, QStringLiteral("   "), 1), 2);
    EXPECT_EQ(clinical().noteDraft(encounter)->text(QStringLiteral("content")), QString());
}

TEST_F(NotesTest, SigningTakesTheTextAndEndsTheDraft) {
    clinical().saveNoteDraft(encounter, QStringLiteral("draft"), 0);
    // The draft is at version 1, so signing against 0 is refused and, as the next check shows,
    // stores nothing.
    EXPECT_EQ(refusal([&] { clinical().signNote(encounter, QStringLiteral("Final"), 0); }),
              QStringLiteral("This draft changed before sign-off. Reload the chart and try again."));
    EXPECT_TRUE(clinical().noteVersions(encounter).empty());
    EXPECT_EQ(refusal([&] { clinical().signNote(encounter, QStringLiteral("   "), 1); }), kLength);
    // The text passed in is what gets signed, trimmed. The saved draft text is dropped, not
    // merged.
    clinical().signNote(encounter, QStringLiteral(" Final note. "), 1);

    const Rows versions = clinical().noteVersions(encounter);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].integer(QStringLiteral("version")), 1);
    EXPECT_EQ(versions[0].text(QStringLiteral("content")), QStringLiteral("Final note."));
    // The first version has no reason; reasons belong to amendments.
    EXPECT_EQ(versions[0].text(QStringLiteral("reason")), QString());
    EXPECT_EQ(versions[0].text(QStringLiteral("author")), QStringLiteral("workstation"));
    EXPECT_EQ(clinical().noteDraft(encounter), std::nullopt);
    // With the draft gone, version 0 would normally start a new one, but a signed note blocks
    // that.
    EXPECT_EQ(refusal([&] { clinical().saveNoteDraft(encounter, QStringLiteral("more"), 0); }),
              QStringLiteral("Signed notes are amended, not drafted."));
    EXPECT_EQ(refusal([&] { clinical().signNote(encounter, QStringLiteral("again"), 0); }),
              QStringLiteral("This note is already signed."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='signed' AND "
                                   "entity='clinical-note' AND entity_id=?"),
                    {QStringLiteral("%1:1").arg(encounter)}),
              1);
}

TEST_F(NotesTest, SigningWithoutADraftTakesAnyVersion) {
    // With no draft there is nothing to conflict with, so the version number is not compared.
    clinical().signNote(encounter, QStringLiteral("Seen and examined."), 42);
    EXPECT_EQ(clinical().noteVersions(encounter).size(), 1u);
    // Here the failure surfaces as a DatabaseError, unlike saving a draft for a missing visit,
    // which is refused with a message.
    EXPECT_THROW(clinical().signNote(encounter + 1, QStringLiteral("No such visit."), 0), DatabaseError);
}

TEST_F(NotesTest, AmendmentsAreNewWholeVersions) {
    // An amendment needs a signed version to follow.
    EXPECT_EQ(refusal([&] { clinical().amendNote(encounter, QStringLiteral("text"), QStringLiteral("why")); }),
              QStringLiteral("Sign the first note before amending it."));
    clinical().signNote(encounter, QStringLiteral("First."), 0);
    EXPECT_EQ(
        refusal([&] { clinical().amendNote(encounter, QStringLiteral("text"), QString(1001, QLatin1Char('r'))); }),
        kAmendment);
    EXPECT_EQ(refusal([&] { clinical().amendNote(encounter, QStringLiteral("text"), QStringLiteral("  ")); }),
              kAmendment);
    EXPECT_EQ(refusal([&] { clinical().amendNote(encounter, QStringLiteral(" "), QStringLiteral("why")); }),
              kAmendment);
    // A reason of 1,000 characters is the longest accepted; 1,001 was refused above.
    clinical().amendNote(encounter, QStringLiteral(" Second. "), QString(1000, QLatin1Char('r')));
    clock.advanceSeconds(60);
    clinical().amendNote(encounter, QStringLiteral("Third."), QStringLiteral(" Added the allergy. "));
    // The text need not differ from the previous version, so a new reason alone makes version 4.
    clinical().amendNote(encounter, QStringLiteral("Third."), QStringLiteral("Same text, new reason."));

    const Rows versions = clinical().noteVersions(encounter);
    ASSERT_EQ(versions.size(), 4u);
    // Versions come back oldest first and without gaps, so the refused amendments used up no
    // numbers.
    for (int v = 0; v < 4; ++v) EXPECT_EQ(versions[v].integer(QStringLiteral("version")), v + 1);
    EXPECT_EQ(versions[1].text(QStringLiteral("content")), QStringLiteral("Second."));
    EXPECT_EQ(versions[2].text(QStringLiteral("reason")), QStringLiteral("Added the allergy."));
    // Version 3 was signed after the clock moved by 60 seconds, so it carries its own signing time
    // and not that of the first note.
    EXPECT_EQ(versions[2].text(QStringLiteral("signed_at")), utcNow());
    // Starts at 2 because version 1 was signed, not amended.
    for (int v = 2; v <= 4; ++v)
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='amended' AND entity_id=?"),
                        {QStringLiteral("%1:%2").arg(encounter).arg(v)}),
                  1);

    // Signed versions cannot change, whatever writes to the table.
    for (const char* sql :
         {"UPDATE note_versions SET content='edited' WHERE version=1", "DELETE FROM note_versions WHERE version=4"}) {
        try {
            store->database.run(QLatin1String(sql));
            ADD_FAILURE() << sql;
        } catch (const DatabaseError& refused) {
            EXPECT_THAT(refused.message().toStdString(), ::testing::HasSubstr("Signed note versions are immutable"));
        }
    }
    // The oldest version still reads as it did when signed, after three amendments and the refused
    // edit.
    EXPECT_EQ(clinical().noteVersions(encounter)[0].text(QStringLiteral("content")), QStringLiteral("First."));
}

}  // namespace
