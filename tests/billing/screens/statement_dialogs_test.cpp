/*
 * Drives the statement export dialog and the recipients dialog through their named widgets.
 * Authorities come either from grant(), which writes through StatementStore before a dialog opens,
 * or from the form itself. Results are read back from the recipient choices, the listed entries,
 * the path handed to the viewer and the status messages. The expected texts rest on 2026-03-02
 * being the current day.
 */
#include "billing/billing_fixture.h"
#include "billing/document_folder.h"
#include "billing/screens/recording_application.h"
#include "billing/screens/recording_status_sink.h"
#include "billing/screens/statement_pdf_dialog.h"
#include "billing/screens/statement_recipients_dialog.h"
#include "billing/statement_store.h"
#include "support/screen_test.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace qb::test {
namespace {

class StatementScreens : public BillingTest {
protected:
    void SetUp() override {
        BillingTest::SetUp();
        ScreenDriver::showActive(window, 1280, 720);
    }
    // Adds a patient file beside the account holder's, so that there is somebody else to
    // authorise.
    Id patient(const QString& name) {
        return store->registerPatient(practice, {.name = name, .dob = QStringLiteral("1975-02-01")}, true);
    }
    // Goes past the dialog straight to the store. Leaving out the last argument gives an authority
    // without an end date.
    Id grant(Id recipient, const QString& reference, const QString& from, const std::optional<QString>& to = {}) {
        return StatementStore(*store).grantStatementRecipient(practice, file,
                                                              {.recipientFile = recipient,
                                                               .authorityReference = reference,
                                                               .evidence = QStringLiteral("Signed consent"),
                                                               .validFrom = from,
                                                               .validTo = to});
    }
    // Settles first, so that a list changed by the last click is read in its new state, then gives
    // each entry as "title / detail". The recipients dialog must be open, since its pointer is
    // used unchecked.
    QStringList entries() {
        ScreenDriver::settle();
        QStringList shown;
        for (QWidget* entry : recipients->findChildren<QWidget*>(QStringLiteral("authorityEntry")))
            shown << entry->findChild<QLabel*>(QStringLiteral("entryTitle"))->text() + " / " +
                         entry->findChild<QLabel*>(QStringLiteral("entryDetail"))->text();
        return shown;
    }
    void openRecipients() { recipients = StatementRecipientsDialog::open(window, *store, practice, file, status); }

    // Gives the path at which an exported statement is expected.
    DocumentFolder documents;
    RecordingApplication viewer;
    QWidget window;
    ScreenDriver screen{[this] { return &window; }};
    RecordingStatusSink status;
    // Set by openRecipients(), which has to run before entries() or any search limited to this
    // dialog.
    QPointer<StatementRecipientsDialog> recipients;
};

TEST_F(StatementScreens, TheStatementGoesToTheHolderOrAnActiveRepresentativeOnce) {
    const Id parent = patient(QStringLiteral("Lerato Mokoena"));
    const Id former = patient(QStringLiteral("Sipho Dlamini"));
    // Two authorities for one person, both active on 2026-03-02, must still give a single choice.
    grant(parent, QStringLiteral("POA-1"), QStringLiteral("2026-01-01"));
    grant(parent, QStringLiteral("POA-2"), QStringLiteral("2026-02-01"));
    // Ended on 2026-03-01, one day before the current day, so this person is not offered. The
    // choices are therefore two: the holder and Lerato Mokoena.
    grant(former, QStringLiteral("OLD"), QStringLiteral("2025-01-01"), QStringLiteral("2026-03-01"));
    auto* dialog = StatementPdfDialog::open(window, *store, practice, file, status);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export account statement"));
    auto* choice = screen.find<QComboBox>(QStringLiteral("recipient"));
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(0), QStringLiteral("Patient account holder"));
    EXPECT_EQ(choice->itemText(1), QStringLiteral("Lerato Mokoena · authorised representative"));
    EXPECT_EQ(choice->currentIndex(), 0);
    choice->setCurrentIndex(1);
    screen.click(QStringLiteral("saveStatement"));
    ASSERT_EQ(viewer.opened.size(), 1);
    // The name is built from the practice, the account's file and the day. It carries the
    // account's file even though the representative was chosen as recipient.
    EXPECT_EQ(viewer.opened[0],
              documents.document(QStringLiteral("statement-%1-%2-2026-03-02.pdf").arg(practice).arg(file)));
    EXPECT_EQ(status.messages, QStringList{QStringLiteral("PDF saved locally and opened for printing.")});
    ScreenDriver::settle();
    EXPECT_FALSE(screen.has(QStringLiteral("StatementPdfDialog")));
}

TEST_F(StatementScreens, CancellingTheStatementSavesNothing) {
    StatementPdfDialog::open(window, *store, practice, file, status);
    screen.click(QStringLiteral("cancel"));
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_TRUE(status.messages.isEmpty());
}

TEST_F(StatementScreens, AnAuthorityIsRecordedWithEvidenceAndListed) {
    const Id parent = patient(QStringLiteral("Lerato Mokoena"));
    openRecipients();
    ASSERT_TRUE(recipients);
    EXPECT_EQ(recipients->windowTitle(), QStringLiteral("Authorised statement recipients"));
    auto* choice = screen.find<QComboBox>(QStringLiteral("recipientFile"));
    // The practice now has two files, but the holder's own is not a candidate, which leaves one.
    ASSERT_EQ(choice->count(), 1);
    EXPECT_EQ(choice->itemText(0), QStringLiteral("Lerato Mokoena · #%1").arg(parent));
    EXPECT_EQ(screen.text(QStringLiteral("validFrom")), QStringLiteral("2026-03-02"));

    // Only the reference is typed and the evidence stays empty, so the authority is refused. The
    // form must then still hold POA-7, because the next attempt adds the evidence without typing
    // the reference again.
    screen.type(QStringLiteral("authorityReference"), QStringLiteral("POA-7"));
    screen.click(QStringLiteral("recordAuthority"));
    EXPECT_EQ(status.messages.last(),
              QStringLiteral(
                  "Select a different patient recipient and provide valid dates, authority reference and evidence."));
    EXPECT_EQ(screen.refusal(recipients), status.messages.last());
    ScreenDriver::snapshot(window, QStringLiteral("recipients-refusal"));
    EXPECT_EQ(screen.text(QStringLiteral("authorityReference")), QStringLiteral("POA-7"));

    screen.find<QPlainTextEdit>(QStringLiteral("verificationEvidence"))->setPlainText(QStringLiteral("Certified copy"));
    // The padding tells the typed text from the stored one: the entry below shows the date
    // trimmed, while the field keeps its spaces.
    screen.type(QStringLiteral("validTo"), QStringLiteral("  2026-12-31 "));
    screen.click(QStringLiteral("recordAuthority"));
    EXPECT_EQ(status.messages.last(), QStringLiteral("Statement recipient authority recorded with evidence."));
    // A success clears the reference and the evidence but leaves the end date, so a further
    // authority can be entered for the same period.
    EXPECT_EQ(screen.text(QStringLiteral("authorityReference")), QString());
    EXPECT_TRUE(screen.find<QPlainTextEdit>(QStringLiteral("verificationEvidence"))->toPlainText().isEmpty());
    EXPECT_EQ(screen.text(QStringLiteral("validTo")), QStringLiteral("  2026-12-31 "));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Lerato Mokoena · #%1 / Authorised · 2026-03-02 – 2026-12-31 · "
                                                    "Ref POA-7 · Certified copy")
                                         .arg(parent)});

    // The same reference again breaks the table's uniqueness; its message reaches the status line.
    screen.type(QStringLiteral("authorityReference"), QStringLiteral("POA-7"));
    screen.find<QPlainTextEdit>(QStringLiteral("verificationEvidence"))->setPlainText(QStringLiteral("Again"));
    screen.click(QStringLiteral("recordAuthority"));
    // Pins only that the message is not the one for success; the entry count below shows that no
    // second authority was listed.
    EXPECT_NE(status.messages.last(), QStringLiteral("Statement recipient authority recorded with evidence."));
    EXPECT_EQ(entries().size(), 1);
}

TEST_F(StatementScreens, RevokingAsksForEvidenceAndShowsTheAuthorityRevoked) {
    const Id parent = patient(QStringLiteral("Lerato Mokoena"));
    // This authority ran out on 2025-12-31, yet it is listed as "Authorised" and can be revoked:
    // the word follows the revocation, not the dates.
    grant(parent, QStringLiteral("OLD"), QStringLiteral("2025-03-01"), QStringLiteral("2025-12-31"));
    openRecipients();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Lerato Mokoena · #%1 / Authorised · 2025-03-01 – 2025-12-31 · "
                                                    "Ref OLD · Signed consent")
                                         .arg(parent)});
    auto* revoke = screen.find<QToolButton>(QStringLiteral("revokeAuthority"));
    EXPECT_EQ(revoke->toolTip(), QStringLiteral("Revoke authority"));
    revoke->click();
    QDialog* ask = screen.dialog(QStringLiteral("RevokeStatementAuthorityDialog"));
    EXPECT_EQ(ask->windowTitle(), QStringLiteral("Revoke statement authority"));
    // The search is limited to the question's own dialog. Its evidence is still empty, so the
    // revocation is refused.
    screen.click(QStringLiteral("revoke"), ask);
    EXPECT_EQ(status.messages.last(), QStringLiteral("Select an authorization and enter revocation evidence."));

    screen.click(QStringLiteral("revokeAuthority"));
    // The dialog is looked up again after the second click, since the earlier pointer need not be
    // the one now shown.
    ask = screen.dialog(QStringLiteral("RevokeStatementAuthorityDialog"));
    screen.type(QStringLiteral("revocationEvidence"), QStringLiteral("Letter of withdrawal"), ask);
    screen.click(QStringLiteral("revoke"), ask);
    // Only the status word changes. The entry keeps its dates, its reference and the evidence of
    // the grant; the letter typed for the revocation does not appear in it.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Lerato Mokoena · #%1 / Revoked · 2025-03-01 – 2025-12-31 · "
                                                    "Ref OLD · Signed consent")
                                         .arg(parent)});
    EXPECT_TRUE(screen.has(QStringLiteral("revoked")));
    // There is a single entry, so finding no such button anywhere shows that a revoked authority
    // cannot be revoked again from the list.
    EXPECT_FALSE(screen.has(QStringLiteral("revokeAuthority")));
}

// The program's own window is 720 px tall: the dialog scrolls its form and list inside it, and its buttons stay in
// view.
TEST_F(StatementScreens, TheRecipientsDialogKeepsItsButtonsInsideTheWindow) {
    const Id parent = patient(QStringLiteral("Lerato Mokoena"));
    // Four authorities for one recipient make four entries, since the list shows authorities and
    // not people.
    for (const char* reference : {"POA-1", "POA-2", "POA-3", "POA-4"})
        grant(parent, QString::fromLatin1(reference), QStringLiteral("2026-01-01"));
    openRecipients();
    ScreenDriver::settle();
    EXPECT_TRUE(ScreenDriver::wholeInView(*screen.find<QPushButton>(QStringLiteral("close"), recipients)));
    EXPECT_TRUE(ScreenDriver::wholeInView(*screen.find<QPushButton>(QStringLiteral("recordAuthority"), recipients)));
    // Being in view is not enough: the dialog must also stay the theme's margin away from the
    // window's lower edge.
    EXPECT_LE(recipients->geometry().bottom(), window.height() - theme().size.dialogMargin);
    ScreenDriver::snapshot(window, QStringLiteral("recipients-720"));
}

TEST_F(StatementScreens, WithoutAnotherFileThereIsNoForm) {
    // No further patient was registered, so the holder's file is the only one and there is nobody
    // to select.
    openRecipients();
    EXPECT_EQ(screen.label(QStringLiteral("noCandidates")), QStringLiteral("No other patient files can be selected."));
    EXPECT_FALSE(screen.has(QStringLiteral("recordAuthority")));
}

}  // namespace
}  // namespace qb::test
