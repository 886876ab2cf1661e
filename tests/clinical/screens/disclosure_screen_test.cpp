/*
 * Checks the disclosure screen from both sides: the account that asks for a dependant's notes and
 * the one that decides on the request. SetUp leaves one verified authority and one pending
 * request, whose ids name the cards and buttons the tests look for. A test picks its account with
 * as(), then calls open(), and follows each step through the status line. The later tests approve,
 * revoke or let time pass, and check that the notes open only under a current approval.
 */
#include "clinical/clinical_fixture.h"
#include "clinical/disclosure_store.h"
#include "clinical/screens/disclosure.h"
#include "store/permissions.h"
#include "support/accounts_fixture.h"
#include "support/screen_test.h"
#include "ui/theme.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace qb::test {
namespace {

// Ann's notes, with one signed version, are asked for by Ben. Carol (Clinician) verified the authority, Alice
// (Reception) recorded a pending request, and Dave (Clinician) is the independent reviewer.
class DisclosureScreenTest : public ClinicalTest {
protected:
    void SetUp() override {
        applyTheme(*qApp);
        ClinicalTest::SetUp();
        // The note has to be signed for there to be a version to disclose; its text is what the
        // reviewer reads later in the notes dialog.
        clinical().signNote(openVisit(ann), QStringLiteral("Seen for asthma."), 0);
        store->setupFirstAdministrator(QStringLiteral("admin"), adminPassphrase());
        for (const auto& [name, role] : std::vector<std::pair<const char*, QLatin1String>>{
                 {"carol", role::clinician}, {"alice", role::reception}, {"dave", role::clinician}})
            addAccount(*store, QLatin1String(name), role, {practice});
        as("carol");
        // With no end date given, the authority card reads "to open". It starts before the
        // fixture's Monday, so it is already current when the tests run.
        authority = DisclosureStore(*store).verifyDisclosureAuthority(practice, ann, ben, QStringLiteral("Court order"),
                                                                      QStringLiteral("2026-01-01"), std::nullopt);
        // Alice stays signed in after this, which is why the reception test opens the screen
        // without calling as().
        as("alice");
        request = DisclosureStore(*store).requestDependentNotes(practice, ann, ben, QStringLiteral("School forms"));
    }
    void TearDown() override {
        // The screen is destroyed before the fixture's store, to which it was given a reference.
        screen_.reset();
        ScreenDriver::settle();
    }
    void as(const char* name) {
        // Call this before open(), so that the screen is built for the right account. A failed
        // sign-in ends only this helper, not the test that called it.
        store->signOut();
        ASSERT_TRUE(store->signIn(QLatin1String(name), testPassphrase()));
    }
    void open() {
        screen_ = std::make_unique<Disclosure>(*store, practice);
        ScreenDriver::showActive(*screen_, 1000, 760);
    }
    // The same label names appear on every card, so the search is limited to one card's children.
    QString cardText(const QString& card, const char* line) {
        return ui.label(QLatin1String(line), ui.find<QWidget>(card));
    }
    // Before the first message there may be no status line at all, which reads as empty text
    // rather than as a failed lookup.
    QString status() {
        return ui.has(QStringLiteral("statusLine")) ? ui.label(QStringLiteral("statusLine")) : QString();
    }

    std::unique_ptr<Disclosure> screen_;
    // The screen is fetched at each use, so the driver can exist before open() has made one.
    ScreenDriver ui{[this] { return screen_.get(); }};
    Id authority = 0, request = 0;
};

TEST_F(DisclosureScreenTest, ReceptionRecordsRequestsAndSeesOnlyTheirStatus) {
    open();
    EXPECT_EQ(ui.label(QStringLiteral("heading")), "Dependant note disclosure");
    EXPECT_TRUE(ui.has(QStringLiteral("requestNotes")));
    // Reception sees neither the list of authorities nor the card of the one recorded in SetUp,
    // though its own request depends on such a check.
    EXPECT_FALSE(ui.has(QStringLiteral("addAuthority")));
    EXPECT_FALSE(ui.has(QStringLiteral("authorities")));
    EXPECT_FALSE(ui.has(QStringLiteral("authority-%1").arg(authority)));
    const QString card = QStringLiteral("request-%1").arg(request);
    EXPECT_EQ(cardText(card, "cardTitle"), "Ann Smith · account holder Ben Brown");
    EXPECT_EQ(ui.label(QStringLiteral("StatusChip"), ui.find<QWidget>(card)), "Pending");
    // No buttons at all on the card: reception can follow a request but not decide it or open the
    // notes.
    EXPECT_TRUE(ui.find<QWidget>(card)->findChildren<QPushButton*>().isEmpty());

    ui.click(QStringLiteral("requestNotes"));
    QDialog* dialog = ui.dialog(QStringLiteral("requestDialog"));
    // A number with a stray letter must be refused as a whole, not read as 1, which could be
    // another patient's file.
    ui.type(QStringLiteral("dependantFile"), QStringLiteral("1a"), dialog);
    ui.type(QStringLiteral("holderFile"), QString::number(ben), dialog);
    QTest::keyClicks(ui.find<QPlainTextEdit>(QStringLiteral("purpose"), dialog), QStringLiteral("Camp forms"));
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Check the file numbers and dates. \"1a\" is not a whole number.");
    EXPECT_TRUE(ui.dialog(QStringLiteral("requestDialog")));
    // The dialog stays open with its other fields intact, so only the wrong number has to be typed
    // again.
    EXPECT_EQ(ui.text(QStringLiteral("holderFile"), dialog), QString::number(ben));
    ui.type(QStringLiteral("dependantFile"), QString::number(ann), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Request recorded for independent review.");
    EXPECT_FALSE(ui.has(QStringLiteral("requestDialog")));
    // One request comes from SetUp and one from here, so the refused first attempt recorded
    // nothing.
    EXPECT_EQ(DisclosureStore(*store).disclosureRequests(practice).size(), 2u);
}

TEST_F(DisclosureScreenTest, AReviewerDecidesRevokesAndReadsTheNotes) {
    as("dave");
    open();
    EXPECT_TRUE(ui.has(QStringLiteral("requestNotes")));
    EXPECT_TRUE(ui.has(QStringLiteral("addAuthority")));
    const QString authorityCard = QStringLiteral("authority-%1").arg(authority);
    EXPECT_EQ(cardText(authorityCard, "cardTitle"), "Ann Smith  /  Ben Brown");
    EXPECT_EQ(cardText(authorityCard, "cardDetail"), "Reference Court order · 2026-01-01 to open");
    EXPECT_TRUE(ui.has(QStringLiteral("revoke-%1").arg(authority)));
    EXPECT_TRUE(ui.has(QStringLiteral("deny-%1").arg(request)));

    ui.click(QStringLiteral("approve-%1").arg(request));
    QDialog* dialog = ui.dialog(QStringLiteral("decisionDialog"));
    // The suggested expiry is 30 days after the clock's day: 2026-03-02 plus 30 days is
    // 2026-04-01.
    EXPECT_EQ(ui.text(QStringLiteral("expiresOn"), dialog), "2026-04-01");
    // Confirmed without a reason on purpose. The refusal leaves the dialog open, so the same
    // pointer is used for the second try.
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "This request needs a current authority and an independent reviewer with a recorded reason.");
    QTest::keyClicks(ui.find<QPlainTextEdit>(QStringLiteral("reason"), dialog), QStringLiteral("Mother's request"));
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Time-limited disclosure approved.");
    const QString requestCard = QStringLiteral("request-%1").arg(request);
    EXPECT_EQ(cardText(requestCard, "cardDetail"),
              "School forms\nApproved · requested 2026-03-02 09:00 · expires 2026-04-01");

    ui.click(QStringLiteral("notes-%1").arg(request));
    dialog = ui.dialog(QStringLiteral("notesDialog"));
    EXPECT_EQ(ui.label(QStringLiteral("noteContent"), dialog), "Seen for asthma.");
    // Signed instants read as the local minute.
    EXPECT_EQ(ui.label(QStringLiteral("noteTitle"), dialog), "Version 1 · 2026-03-02 09:00");
    ui.click(QStringLiteral("close"), dialog);
    // Reading the notes adds no message of its own; the line still shows the approval.
    EXPECT_EQ(status(), "Time-limited disclosure approved.");

    ui.click(QStringLiteral("revoke-%1").arg(authority));
    dialog = ui.dialog(QStringLiteral("revokeDialog"));
    ui.type(QStringLiteral("reason"), QStringLiteral("Order set aside"), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Authority revoked; pending and approved access closed.");
    EXPECT_EQ(ui.label(QStringLiteral("StatusChip"), ui.find<QWidget>(authorityCard)), "Revoked");
    EXPECT_TRUE(cardText(authorityCard, "cardDetail").endsWith(" · revoked"));
    // The request was approved and readable a moment ago. Revoking the authority it rests on takes
    // the notes button away too.
    EXPECT_FALSE(ui.has(QStringLiteral("notes-%1").arg(request)));
}

TEST_F(DisclosureScreenTest, ALapsedApprovalOpensNoNotes) {
    as("dave");
    // The approval is made directly in the store and runs out on Monday itself, so moving the
    // clock one day is enough to end it.
    DisclosureStore(*store).decideDisclosureRequest(request, true, kMonday, QStringLiteral("Mother"));
    clock.advanceDays(1);
    open();
    // The button is still offered for the lapsed approval; the expiry is enforced when the notes
    // are asked for, and no dialog opens.
    ui.click(QStringLiteral("notes-%1").arg(request));
    EXPECT_EQ(status(), "This disclosure approval is no longer active.");
    EXPECT_FALSE(ui.has(QStringLiteral("notesDialog")));
    // The refused reading must leave exactly one denied event in the audit trail.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='denied' AND "
                                   "entity='access:disclosure.read'")),
              1);

    ui.click(QStringLiteral("addAuthority"));
    QDialog* dialog = ui.dialog(QStringLiteral("authorityDialog"));
    // The suggested start follows the moved clock, one day after the fixture's Monday.
    EXPECT_EQ(ui.text(QStringLiteral("validFrom"), dialog), "2026-03-03");
    ui.type(QStringLiteral("dependantFile"), QString::number(ann), dialog);
    ui.type(QStringLiteral("holderFile"), QString::number(ben), dialog);
    ui.type(QStringLiteral("reference"), QStringLiteral("Birth certificate"), dialog);
    // Spaces alone count as no end date rather than as a badly written one, so the authority is
    // accepted and stored with a null end.
    ui.type(QStringLiteral("validTo"), QStringLiteral("  "), dialog);
    ui.click(QStringLiteral("confirm"), dialog);
    EXPECT_EQ(status(), "Authority check recorded.");
    EXPECT_TRUE(DisclosureStore(*store).disclosureAuthorities(practice).at(0).isNull(QStringLiteral("valid_to")));
}

}  // namespace
}  // namespace qb::test
