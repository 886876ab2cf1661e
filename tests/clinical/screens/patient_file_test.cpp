/*
 * Drives the patient file screen over a store with seeded rows: a test writes them through the
 * store classes or plain SQL, signs a role in, builds the screen with showFile and then reads
 * labels and buttons by object name. The clock is set by hand where an age, a revision time or the
 * split of appointments is compared as exact text. Rows and sign-in come before showFile, because
 * the screen is composed for whoever is signed in. Two tests build no screen: one calls the static
 * text helpers, the other asks the diary for its rows.
 */
#include "clinical/screens/patient_file.h"
#include "billing/billing_store.h"
#include "claims/coverage_store.h"
#include "clinical/screens/diary_screen_fixture.h"
#include "store/formatters.h"
#include "store/permissions.h"
#include "support/accounts_fixture.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace qb::test {
namespace {

// Ann's file as the patients section shows it, on the clinical fixture's Monday.
class PatientFileTest : public DiaryScreenTest {
protected:
    // Builds the screen anew on each call, so a test that changes the role or the width calls it
    // again. The previous screen is deleted first; otherwise two widgets of the same object name
    // would sit in one window and a lookup by name could meet the old one. On the first call the
    // pointer is null and the delete does nothing.
    PatientFile& showFile(Id file, int width = 1280) {
        ScreenDriver::showActive(*window, width, 720);
        delete fileScreen;
        fileScreen = new PatientFile(
            *store, practice, file, [this] { ++backs; }, [this] { ++bookings; });
        // The layout makes the screen a child of the window, which then deletes the last one; no
        // test has to clean up after itself.
        window->layout()->addWidget(fileScreen);
        ScreenDriver::settle();
        return *fileScreen;
    }
    // An issued invoice of one consultation at the price, on a visit of its own.
    Id issuedInvoice(std::int64_t cents, int start) {
        // The service is confirmed under the same description that is invoiced, because billing
        // refuses a service that the clinician has not confirmed. The note is signed before the
        // invoice is issued, in the order that the checkout follows on screen.
        const Id visit = openVisit(ann, start);
        clinical().confirmEncounterService(visit, QStringLiteral("Consultation"));
        clinical().signNote(visit, QStringLiteral("Seen."), 0);
        BillingStore billing(*store);
        billing.issuePrivateInvoice(visit, {{.description = QStringLiteral("Consultation"), .unitCents = cents}});
        // The invoice is found again through its visit, which is why every call needs a visit of
        // its own.
        return billing.invoiceForEncounter(visit)->integer(QStringLiteral("id"));
    }
    // Texts of all labels of that name at any depth below the widget, in the order of the object
    // tree. Tests rely on that order when they pick a label by position, such as at(1) for the
    // second fact of the contact card.
    QStringList labels(const QString& name, QWidget* within) {
        QStringList texts;
        for (QLabel* label : within->findChildren<QLabel*>(name)) texts.append(label->text());
        return texts;
    }
    QWidget* card(const char* name) { return screen.find<QWidget>(QLatin1String(name)); }

    PatientFile* fileScreen = nullptr;
    // Calls of the two callbacks given to the screen. They belong to the test and not to the
    // screen, so they keep counting when showFile replaces it.
    int backs = 0;
    int bookings = 0;
};

TEST_F(PatientFileTest, BadgesAndAccountSummaries) {
    // The badge takes the first letter of the first and of the last word, in capitals: "anna van
    // der berg" gives A and B, and the words between and the extra spaces are passed over. A
    // single word gives one letter, and an empty name gives a question mark.
    const std::pair<QString, QString> badges[] = {
        {QStringLiteral("  anna  van   der berg "), QStringLiteral("AB")},
        {QStringLiteral("Cher"), QStringLiteral("C")},
        {QString(), QStringLiteral("?")},
    };
    for (const auto& [name, initials] : badges) EXPECT_EQ(PatientFile::initials(name), initials) << name.toStdString();
    // Amounts are whole cents and the sign chooses the wording: 12345 is owed and reads R 123.45,
    // -500 is credit with the minus set before the R, and zero has a word of its own without an
    // amount.
    const std::pair<std::int64_t, QString> sums[] = {
        {0, QStringLiteral("Settled")},
        {12345, QStringLiteral("R 123.45 outstanding")},
        {-500, QStringLiteral("-R 5.00 in credit")},
    };
    for (const auto& [cents, text] : sums) EXPECT_EQ(PatientFile::accountSummary(cents), text) << cents;
}

TEST_F(PatientFileTest, TheHeaderAndEveryCardOfAnAdministrator) {
    // Pins the day from which the age is counted: someone born on 1980-01-01 is 46 on any day of
    // 2026, so the expected facts line would change with a running clock.
    clock.setLocal(kMonday + QStringLiteral("T12:00"));
    store->updatePatient(practice, ann,
                         {.name = QStringLiteral("Ann Smith"),
                          .dob = QStringLiteral("1980-01-01"),
                          .phone = QStringLiteral("082 555 0101"),
                          .identityNumber = QStringLiteral("8001015009087"),
                          .identityType = QStringLiteral("South African ID"),
                          .provisional = true});
    clinical().addAllergy(practice, ann, QStringLiteral("Penicillin"));
    // No end date is given, so the card shows the period as open and the membership as active.
    CoverageStore(*store).addMembership(practice, ann,
                                        {.scheme = QStringLiteral("Medisure"),
                                         .plan = QStringLiteral("Core"),
                                         .memberNumber = QStringLiteral("M123"),
                                         .dependantCode = QStringLiteral("01"),
                                         .validFrom = QStringLiteral("2025-01-01"),
                                         .verificationReference = QStringLiteral("Card seen"),
                                         .verificationSource = QStringLiteral("Front desk")});
    // One invoice stays unpaid and the other is overpaid by the same amount, so that the account
    // as a whole comes to nothing while neither invoice does.
    const Id owing = issuedInvoice(10000, 600);
    const Id credit = issuedInvoice(10000, 660);
    // A scheme paid the second invoice twice over, which leaves it in credit.
    store->database.run(QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                                       "received_day,received_at,source) VALUES(?,?,20000,'EFT','','k',?,?,'Scheme')"),
                        {practice, ann, kMonday, kMonday});
    // last_insert_rowid() is the receipt written just above, so no other insert may come between
    // the two statements. Allocating 20000 cents to an invoice of 10000 leaves its balance at
    // -10000.
    store->database.run(QStringLiteral("INSERT INTO receipt_allocations VALUES(last_insert_rowid(),?,20000)"),
                        {credit});
    signInAs(role::administrator);
    showFile(ann);

    EXPECT_EQ(screen.label(QStringLiteral("initials")), "AS");
    EXPECT_EQ(screen.label(QStringLiteral("patientName")), "Ann Smith");
    EXPECT_TRUE(screen.has(QStringLiteral("provisionalChip")));
    EXPECT_EQ(screen.label(QStringLiteral("facts")),
              QStringLiteral("File %1   ·   46 years   ·   Born 1980-01-01   ·   082 555 0101").arg(fileNo(ann)));
    EXPECT_EQ(screen.label(QStringLiteral("allergyChip")), "Allergy: Penicillin");
    QWidget* contact = card("contactCard");
    // The label of the second fact is the identity type itself, not a fixed caption. The third
    // fact was not filled in above, and a dash holds its place.
    EXPECT_EQ(labels(QStringLiteral("FactLabel"), contact).at(1), "South African ID");
    EXPECT_EQ(labels(QStringLiteral("FactValue"), contact).at(2), "—");
    EXPECT_EQ(screen.label(QStringLiteral("membershipTitle"), card("medicalAidCard")), "Medisure · Core");
    EXPECT_EQ(screen.label(QStringLiteral("membershipDetail"), card("medicalAidCard")),
              "Member M123  /  dependant 01\n2025-01-01 – open");
    EXPECT_EQ(screen.label(QStringLiteral("membershipChip"), card("medicalAidCard")), "Active");
    // The chip sums the account: 10000 owing and -10000 in credit make 0, which reads as settled
    // although both invoices below still show a balance.
    EXPECT_EQ(screen.label(QStringLiteral("accountChip")), "Settled");
    // Both invoice rows hold a label of the same name, so the search starts from the row that
    // carries the invoice id.
    EXPECT_EQ(
        screen.label(QStringLiteral("invoiceBalance"), screen.find<QWidget>(QStringLiteral("invoice-%1").arg(owing))),
        "R 100.00");
    EXPECT_EQ(
        screen.label(QStringLiteral("invoiceBalance"), screen.find<QWidget>(QStringLiteral("invoice-%1").arg(credit))),
        "-R 100.00");
    // The single updatePatient call above makes the single revision; the allergy, the membership
    // and the invoices add none.
    EXPECT_EQ(labels(QStringLiteral("revision"), card("historyCard")).size(), 1);
    EXPECT_TRUE(screen.has(QStringLiteral("bookVisit")));
    EXPECT_TRUE(screen.has(QStringLiteral("editDetails")));
    snapshot(QStringLiteral("patient-file-wide"));
    // Replaces the wide screen, so the clicks below reach the buttons of the narrow one. Each
    // counter ending at one shows that neither button calls the other's callback.
    showFile(ann, 800);
    snapshot(QStringLiteral("patient-file-narrow"));
    screen.click(QStringLiteral("backToRegister"));
    screen.click(QStringLiteral("bookVisit"));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(bookings, 1);
}

TEST_F(PatientFileTest, EachRoleSeesItsCardsAndButtons) {
    // Ann has an allergy in every case, so a missing chip is due to the role and not to an empty
    // chart.
    clinical().addAllergy(practice, ann, QStringLiteral("Penicillin"));
    struct Case {
        QString role;
        std::vector<const char*> cards;
        bool chips, book, edit;
    };
    // Booking and editing are separate rights: a clinician may book but not edit, reception may do
    // both, billing neither. The administrator, who sees all of it, is covered by the test above.
    const Case cases[] = {
        {QString(role::clinician), {"contactCard", "appointmentsCard", "historyCard"}, true, true, false},
        {QString(role::billing), {"contactCard", "medicalAidCard", "accountCard", "historyCard"}, false, false, false},
        {QString(role::reception),
         {"contactCard", "medicalAidCard", "appointmentsCard", "historyCard"},
         false,
         true,
         true},
    };
    for (const Case& c : cases) {
        signInAs(c.role);
        showFile(ann);
        std::vector<const char*> shown;
        // findChild also finds hidden widgets, so a null result means that the card was not built
        // for this role at all, not merely hidden.
        for (const char* name : {"contactCard", "medicalAidCard", "appointmentsCard", "accountCard", "historyCard"})
            if (fileScreen->findChild<QWidget*>(QLatin1String(name))) shown.push_back(name);
        EXPECT_EQ(shown, c.cards) << c.role.toStdString();
        EXPECT_EQ(fileScreen->findChild<QWidget*>(QStringLiteral("allergyChip")) != nullptr, c.chips);
        EXPECT_EQ(fileScreen->findChild<QWidget*>(QStringLiteral("bookVisit")) != nullptr, c.book);
        EXPECT_EQ(fileScreen->findChild<QWidget*>(QStringLiteral("editDetails")) != nullptr, c.edit);
    }
}

TEST_F(PatientFileTest, AppointmentsSplitIntoUpcomingAndHistory) {
    clock.setLocal(kMonday + QStringLiteral("T12:00"));
    // The evening visit is booked before the morning one, so the expected order can only come from
    // sorting by time and not from the order of booking.
    const Id evening = bookVisit(branchVisit(ann, QStringLiteral("2026-03-03"), 16 * 60));
    const Id morning = bookVisit(branchVisit(ann, QStringLiteral("2026-03-03"), 9 * 60));
    // At 08:00 this visit already lies before the clock's noon, yet it is expected first among the
    // upcoming ones: a visit still booked for today does not move to the history during the day.
    const Id earlierToday = bookVisit(branchVisit(ann, kMonday, 8 * 60));
    // Lies in the future but counts as history once cancelled, so the status decides here and not
    // the date alone.
    const Id cancelled = bookVisit(branchVisit(ann, QStringLiteral("2026-03-04"), 9 * 60));
    setStatus(cancelled, QStringLiteral("Cancelled"));
    const Id missed = bookVisit(branchVisit(ann, kMonday, 9 * 60));
    setStatus(missed, QStringLiteral("NoShow"));
    showFile(ann);
    QWidget* appointments = card("appointmentsCard");
    QStringList order;
    // The hyphen in the prefix matters: it keeps the rows, named by visit id, and leaves out
    // labels such as appointmentWhen and appointmentStatus inside them.
    for (QWidget* line : appointments->findChildren<QWidget*>())
        if (line->objectName().startsWith(QStringLiteral("appointment-"))) order.append(line->objectName());
    // Upcoming visits run from the earliest on, Monday 08:00, then Tuesday 09:00 and 16:00. The
    // history runs backwards, so the cancelled visit of Wednesday stands before the one missed on
    // Monday.
    EXPECT_EQ(
        order,
        (QStringList{QStringLiteral("appointment-%1").arg(earlierToday), QStringLiteral("appointment-%1").arg(morning),
                     QStringLiteral("appointment-%1").arg(evening), QStringLiteral("appointment-%1").arg(cancelled),
                     QStringLiteral("appointment-%1").arg(missed)}));
    // The stored status NoShow is shown as Missed; the other two read as they are stored.
    EXPECT_EQ(labels(QStringLiteral("appointmentStatus"), appointments),
              (QStringList{"Booked", "Booked", "Booked", "Cancelled", "Missed"}));
    EXPECT_EQ(screen.label(QStringLiteral("appointmentWhen"),
                           screen.find<QWidget>(QStringLiteral("appointment-%1").arg(morning))),
              "2026-03-03  09:00");
    EXPECT_EQ(screen.label(QStringLiteral("appointmentWhere"),
                           screen.find<QWidget>(QStringLiteral("appointment-%1").arg(morning))),
              "Dr A Moyo / Room 1");
    EXPECT_EQ(screen.label(QStringLiteral("upcomingHeading")), "UPCOMING");
    EXPECT_EQ(screen.label(QStringLiteral("historyHeading")), "HISTORY");
}

TEST_F(PatientFileTest, OnlyTheFiftyLatestAppointmentsAreRead) {
    std::vector<Id> booked;
    // Mornings and afternoons of the weekdays from the Monday on.
    for (int n = 0; n < 51; ++n)
        booked.push_back(bookVisit(branchVisit(
            ben, QDate::fromString(kMonday, Qt::ISODate).addDays(n / 10 * 7 + n % 10 / 2).toString(Qt::ISODate),
            n % 2 ? 14 * 60 : 9 * 60)));
    const Rows latest = diary().patientAppointments(practice, ben);
    ASSERT_EQ(latest.size(), 50U);
    // The newest comes first, so the list runs from booked[50] down to booked[1], and the oldest
    // of the 51 is the one left out.
    EXPECT_EQ(latest.front().integer(QStringLiteral("id")), booked.back());
    EXPECT_EQ(latest.back().integer(QStringLiteral("id")), booked[1]);
}

TEST_F(PatientFileTest, CorrectingTheDetails) {
    // A separate account is used because the revision line names the user who made the change.
    addAccount(*store, QStringLiteral("reception1"), QString(role::reception), {practice});
    ASSERT_TRUE(store->signIn(QStringLiteral("reception1"), testPassphrase()));
    clock.set(QStringLiteral("2025-03-04T07:15:30Z"));
    // Name and date of birth are the ones Ann already has, so the revision lists only the phone
    // and the two identity fields. Its time is cut to the minute: 07:15:30 reads 07:15.
    store->updatePatient(practice, ann,
                         {.name = QStringLiteral("Ann Smith"),
                          .dob = QStringLiteral("1980-01-01"),
                          .phone = QStringLiteral("082 555 0101"),
                          .identityNumber = QStringLiteral("P1234567"),
                          .identityType = QStringLiteral("Passport")});
    showFile(ann);
    EXPECT_EQ(labels(QStringLiteral("revision"), card("historyCard")),
              QStringList{"2025-03-04 07:15 UTC · reception1 changed phone, identity number, identity type"});

    screen.click(QStringLiteral("editDetails"));
    QDialog* dialog = screen.dialog(QStringLiteral("patientEditDialog"));
    EXPECT_EQ(screen.label(QStringLiteral("dialogTitle"), dialog), QStringLiteral("Edit file ") + fileNo(ann));
    EXPECT_EQ(screen.focused(), "name");
    EXPECT_EQ(screen.find<QComboBox>(QStringLiteral("identityType"), dialog)->currentText(), "Passport");
    // Saving without a change is accepted and reports success, but the history stays at one
    // revision.
    screen.click(QStringLiteral("saveChanges"), dialog);
    EXPECT_EQ(screen.label(QStringLiteral("fileStatus")), "Patient details saved.");
    EXPECT_EQ(labels(QStringLiteral("revision"), card("historyCard")).size(), 1);

    screen.click(QStringLiteral("editDetails"));
    dialog = screen.dialog(QStringLiteral("patientEditDialog"));
    // The date is well formed but lies after the clock's day. The refused save leaves the dialog
    // open with the typed text, so the same dialog is corrected below.
    screen.type(QStringLiteral("dob"), QStringLiteral("2099-01-01"), dialog);
    screen.click(QStringLiteral("saveChanges"), dialog);
    EXPECT_EQ(screen.label(QStringLiteral("dialogError"), dialog),
              "Check the name, date of birth (YYYY-MM-DD) and field lengths.");
    EXPECT_EQ(screen.text(QStringLiteral("dob"), dialog), "2099-01-01");
    screen.type(QStringLiteral("dob"), QStringLiteral("1980-01-01"), dialog);
    // Emptying the number also empties the stored type, although the box still says Passport. The
    // contact card then falls back to its general caption, and the next dialog starts from the
    // first-choice type again instead of Passport.
    screen.type(QStringLiteral("identity_number"), QString(), dialog);
    screen.click(QStringLiteral("saveChanges"), dialog);
    EXPECT_EQ(store->patient(practice, ann).text(QStringLiteral("identity_type")), QString());
    EXPECT_EQ(labels(QStringLiteral("FactLabel"), card("contactCard")).at(1), "ID / passport");
    screen.click(QStringLiteral("editDetails"));
    dialog = screen.dialog(QStringLiteral("patientEditDialog"));
    EXPECT_EQ(screen.find<QComboBox>(QStringLiteral("identityType"), dialog)->currentText(), "South African ID");
}

TEST_F(PatientFileTest, AFileOfAnotherPracticeIsNotShown) {
    // No file is created under this id, so the lookup within the practice fails. The screen is
    // still built and carries the reason in a label of its own.
    showFile(ann + 100);
    EXPECT_EQ(screen.label(QStringLiteral("fileError")), "Patient was not found in this practice.");
}

}  // namespace
}  // namespace qb::test
