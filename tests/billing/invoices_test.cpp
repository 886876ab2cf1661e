/*
 * Exercises the invoice side of the billing store from draft to issue, running against the test
 * database that the shared billing fixture sets up. Most cases save a draft for a visit, then
 * check, preview or issue it, and read the result back through the billing calls or straight from
 * the tables. Failures are compared as exact sentences: `refusal` yields the refusal text, or
 * "(accepted)" when the call goes through. State builds up inside a test, since drafts, the
 * invoice counter, the clock and the signed-in account carry over from one step to the next, so
 * the order of statements matters.
 */
#include "billing/billing_fixture.h"
#include "clinical/clinical_store.h"
#include "store/permissions.h"

#include <QDate>
#include <functional>

namespace qb::test {
namespace {

class Invoices : public BillingTest {
protected:
    // The base SetUp has to run first because addEncounter works on the state it prepares. Tests
    // can then rely on one existing visit that has no invoice and no signed note.
    void SetUp() override {
        BillingTest::SetUp();
        visit = addEncounter();
    }
    // One line of one unit, so the untaxed total equals the cents passed in. Several expectations
    // rely on the 65000 default.
    static std::vector<ServiceLine> consultation(std::int64_t cents = 65000) {
        return {{.description = QStringLiteral("Consultation"), .units = 1, .unitCents = cents}};
    }
    // The query result is dereferenced without a check, so pass only the id of an invoice that
    // exists.
    Row invoiceRow(Id invoice) {
        return *store->database.one(QStringLiteral("SELECT * FROM invoices WHERE id=?"), {invoice});
    }
    // Counts draft events across all invoices, so the figure speaks for one invoice only in a test
    // that has just one.
    std::int64_t drafted() {
        return count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='drafted' AND entity='invoice'"));
    }

    Id visit = 0;
};

TEST_F(Invoices, SavingAgainReplacesTheDraftsLinesUnderOneInvoice) {
    // Set before the first save, so the values can be found again on the invoice row, which
    // carries its own branch and practitioner columns.
    store->database.run(QStringLiteral("UPDATE encounters SET branch_name='Main',practitioner_registration='MP123' "
                                       "WHERE id=?"),
                        {visit});
    const Id first = billing().saveDraftInvoice(visit, consultation());
    // Differs from the first save in every field, and pads several texts with spaces to show that
    // they are stored trimmed. The medicine is keyed by line position, counted from 0.
    const Id second = billing().saveDraftInvoice(
        visit, {{.description = QStringLiteral(" Follow-up "), .units = 2, .unitCents = 30000}},
        {{0,
          {.name = QStringLiteral(" Amoxicillin "),
           .quantity = QStringLiteral("20"),
           .dosage = QStringLiteral("1 tds"),
           .memberAmountCents = 5000}}},
        {.system = QStringLiteral(" RPL "),
         .code = QStringLiteral("0190"),
         .overrideReason = QStringLiteral(" Late ")});
    EXPECT_EQ(first, second);
    EXPECT_EQ(rowCount(QStringLiteral("invoices")), 1);
    const Row invoice = invoiceRow(first);
    // A draft holds the negated visit id as its number, so visit 7 would give -7. That keeps it
    // apart from issued numbers, which are positive and come from the practice counter.
    EXPECT_EQ(invoice.integer(QStringLiteral("number")), -visit);
    EXPECT_EQ(invoice.text(QStringLiteral("state")), QStringLiteral("Draft"));
    EXPECT_EQ(invoice.integer(QStringLiteral("tax_rate_basis_points")), 0);
    EXPECT_EQ(invoice.text(QStringLiteral("branch_name")), QStringLiteral("Main"));
    EXPECT_EQ(invoice.text(QStringLiteral("practitioner")), QStringLiteral("Dr Naidoo"));
    EXPECT_EQ(invoice.text(QStringLiteral("practitioner_registration")), QStringLiteral("MP123"));
    const Rows lines = billing().invoiceLines(first);
    // One line, not two, shows that the second save replaced the first save's line instead of
    // adding to it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text(QStringLiteral("description")), QStringLiteral("Follow-up"));
    EXPECT_EQ(lines[0].integer(QStringLiteral("units")), 2);
    EXPECT_EQ(lines[0].text(QStringLiteral("system")), QStringLiteral("RPL"));
    EXPECT_EQ(lines[0].text(QStringLiteral("override_reason")), QStringLiteral("Late"));
    EXPECT_EQ(lines[0].text(QStringLiteral("medicine_name")), QStringLiteral("Amoxicillin"));
    EXPECT_EQ(lines[0].integer(QStringLiteral("member_amount_cents")), 5000);
    // Each save records its own event, although only one invoice row remains.
    EXPECT_EQ(drafted(), 2);

    const InvoicePreview preview = billing().previewInvoice(first);
    // 2 units at 30000 cents with a tax rate of 0 gives 60000. The member amount of 5000 neither
    // adds to the total nor reduces it.
    EXPECT_EQ(preview.totalCents, 60000);
    EXPECT_EQ(preview.state, QStringLiteral("Draft"));
    EXPECT_EQ(preview.lines.size(), 1u);
    EXPECT_EQ(refusal([&] { billing().previewInvoice(999); }), QStringLiteral("Invoice draft was not found."));
}

TEST_F(Invoices, LinesAndMedicinesAreCheckedBeforeAnythingIsSaved) {
    const QString noLine = QStringLiteral("Add at least one service line.");
    const QString check = QStringLiteral("Check each service description, unit and amount.");
    const QString medicine =
        QStringLiteral("Medicine lines need a name, quantity, dosage and member amount within the line total.");
    // The member amount equals the default consultation total of 65000, which is the highest
    // allowed for that line. The case with a 64999 line therefore fails by a single cent.
    const MedicineInvoiceDetails pills{.name = QStringLiteral("Amoxicillin"),
                                       .quantity = QStringLiteral("20"),
                                       .dosage = QStringLiteral("1 tds"),
                                       .memberAmountCents = 65000};
    struct Case {
        const char* name;
        std::vector<ServiceLine> lines;
        MedicineByLine medicines;
        QString outcome;
    };
    // Most numeric cases sit one step outside a limit: 101 lines, 201 characters, 0 or 1001 units,
    // -1 or 100,000,001 cents, a medicine name of 121. Too many lines gives the same sentence as
    // no line at all. Medicine keys must name an existing line, so with one line only position 0
    // is valid.
    const std::vector<Case> cases = {
        {"no line", {}, {}, noLine},
        {"101 lines", std::vector<ServiceLine>(101, consultation()[0]), {}, noLine},
        {"blank description", {{.description = QStringLiteral("  "), .units = 1, .unitCents = 100}}, {}, check},
        {"description of 201", {{.description = QString(201, 'd'), .units = 1, .unitCents = 100}}, {}, check},
        {"no units", {{.description = QStringLiteral("Consultation"), .units = 0, .unitCents = 100}}, {}, check},
        {"1001 units", {{.description = QStringLiteral("Consultation"), .units = 1001, .unitCents = 100}}, {}, check},
        {"negative amount", {{.description = QStringLiteral("Consultation"), .units = 1, .unitCents = -1}}, {}, check},
        {"unit cents 100,000,001",
         {{.description = QStringLiteral("Consultation"), .units = 1, .unitCents = 100'000'001}},
         {},
         check},
        {"medicine at position 1 of one line", consultation(), {{1, pills}}, medicine},
        {"medicine at position -1", consultation(), {{-1, pills}}, medicine},
        {"member amount above the line", consultation(64999), {{0, pills}}, medicine},
        {"medicine without dosage",
         consultation(),
         {{0, {.name = "A", .quantity = "1", .memberAmountCents = 0}}},
         medicine},
        {"medicine name of 121",
         consultation(),
         {{0, {.name = QString(121, 'n'), .quantity = "1", .dosage = "d", .memberAmountCents = 0}}},
         medicine},
    };
    // The case name is printed on failure, as many cases share the same expected sentence.
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] { billing().saveDraftInvoice(visit, c.lines, c.medicines); }), c.outcome) << c.name;
    // Checked once after the loop, since a row left behind by any of the refused saves would still
    // be here.
    EXPECT_EQ(rowCount(QStringLiteral("invoices")), 0);

    // From here on the upper limits themselves are accepted, starting with exactly 100 lines.
    EXPECT_EQ(refusal([&] { billing().saveDraftInvoice(visit, std::vector<ServiceLine>(100, consultation()[0])); }),
              QStringLiteral("(accepted)"));
    // The description has 202 characters as passed but 200 once trimmed, so length is measured
    // after trimming. The line total is 1000 x 100,000,000 = 100,000,000,000 cents, which does not
    // fit in 32 bits, so amounts must stay 64-bit.
    const std::vector<ServiceLine> widest = {
        {.description = QStringLiteral(" ") + QString(200, 'd') + QStringLiteral(" "),
         .units = 1000,
         .unitCents = 100'000'000}};
    EXPECT_EQ(refusal([&] { billing().saveDraftInvoice(visit, widest, {{0, pills}}); }), QStringLiteral("(accepted)"));
    EXPECT_EQ(refusal([&] { billing().saveDraftInvoice(404, consultation()); }),
              QStringLiteral("Consultation was not found."));
}

// The restriction starts with the first service row on the visit. Until then the description is
// free text.
TEST_F(Invoices, OnlyConfirmedServicesAreChargedOnceAVisitListsAny) {
    // No service rows: any description.
    EXPECT_EQ(refusal([&] { billing().saveDraftInvoice(visit, {{.description = "Anything", .units = 1}}); }),
              QStringLiteral("(accepted)"));
    // One confirmed and one unconfirmed service, so the refusal below turns on confirmation and
    // not on the description being unknown to the visit.
    addService(visit, QStringLiteral("Consultation"), true);
    addService(visit, QStringLiteral("Follow-up"), false);
    // Matching ignores case and outer spaces, so " consultation " finds "Consultation".
    EXPECT_EQ(refusal([&] { billing().saveDraftInvoice(visit, {{.description = " consultation ", .units = 1}}); }),
              QStringLiteral("(accepted)"));
    EXPECT_EQ(refusal([&] { billing().saveDraftInvoice(visit, {{.description = "Follow-up", .units = 1}}); }),
              QStringLiteral("Only clinician-confirmed services can be invoiced."));
    // The refused save left the earlier draft's line in place. The stored text is trimmed but
    // keeps the caller's lower case; it is not replaced by the service's own spelling.
    EXPECT_EQ(billing().invoiceLines(billing().invoiceForEncounter(visit)->integer(QStringLiteral("id")))[0].text(
                  QStringLiteral("description")),
              QStringLiteral("consultation"));
}

TEST_F(Invoices, IssueTakesTheSettingsNumberPrefixRateAndTerms) {
    // The rate is in basis points, so 1500 means 15%: a line of 10000 cents gains 1500 tax and
    // totals 11500.
    billing().savePracticeFinanceSettings(practice, {.invoicePrefix = QStringLiteral("INV-"),
                                                     .nextInvoiceNumber = 42,
                                                     .taxRegistered = true,
                                                     .taxRateBasisPoints = 1500,
                                                     .paymentTermsDays = 30});
    signNote(visit);
    const Id invoice = billing().saveDraftInvoice(visit, consultation(10000));
    // Moved past the service day of 2 March to show that issue and due dates follow the day of
    // issue. Thirty days from 5 March is 4 April: 26 days reach 31 March, and 4 more follow.
    clock.setLocal(QStringLiteral("2026-03-05T10:00"));
    EXPECT_EQ(billing().issueDraftInvoice(invoice), 42);
    const Row issued = invoiceRow(invoice);
    EXPECT_EQ(issued.text(QStringLiteral("state")), QStringLiteral("Issued"));
    EXPECT_EQ(issued.text(QStringLiteral("prefix_snapshot")), QStringLiteral("INV-"));
    EXPECT_EQ(issued.integer(QStringLiteral("tax_rate_basis_points")), 1500);
    EXPECT_EQ(issued.text(QStringLiteral("issued_on")), QStringLiteral("2026-03-05"));
    EXPECT_EQ(issued.text(QStringLiteral("due_on")), QStringLiteral("2026-04-04"));
    EXPECT_EQ(issued.text(QStringLiteral("issued_at")), utcNow());
    EXPECT_EQ(billing().invoiceTotal(invoice), 11500);
    EXPECT_EQ(billing().practiceFinanceSettings(practice).integer(QStringLiteral("next_invoice_number")), 43);
    EXPECT_EQ(lastEvent().text(QStringLiteral("action")), QStringLiteral("issued"));

    // Issuing again is harmless: it returns the number already given, uses no new one and records
    // no second event.
    const std::int64_t events = rowCount(QStringLiteral("audit_events"));
    EXPECT_EQ(billing().issueDraftInvoice(invoice), 42);
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events);
    // Once issued, the visit's invoice can no longer be replaced by saving a draft.
    EXPECT_EQ(refusal([&] { billing().saveDraftInvoice(visit, consultation()); }),
              QStringLiteral("This visit already has an issued invoice."));

    // Not registered: no tax, whatever rate is stored.
    billing().savePracticeFinanceSettings(
        practice, {.nextInvoiceNumber = 43, .taxRegistered = false, .taxRateBasisPoints = 1500, .paymentTermsDays = 0});
    // A second visit is needed because the first one already has its issued invoice. The clock
    // still stands at 5 March, so terms of 0 days make the invoice due on that same day.
    const Id next = addEncounter();
    signNote(next);
    const Id untaxed = billing().saveDraftInvoice(next, consultation());
    EXPECT_EQ(billing().issueDraftInvoice(untaxed), 43);
    EXPECT_EQ(invoiceRow(untaxed).integer(QStringLiteral("tax_rate_basis_points")), 0);
    EXPECT_EQ(invoiceRow(untaxed).text(QStringLiteral("due_on")), QStringLiteral("2026-03-05"));
}

// Both refusals must leave the draft as a draft and use no number, or the invoice sequence would
// get a gap.
TEST_F(Invoices, AnUnsignedVisitOrAClosedMonthRefusesIssueAndKeepsTheCounter) {
    const Id invoice = billing().saveDraftInvoice(visit, consultation());
    EXPECT_EQ(refusal([&] { billing().issueDraftInvoice(invoice); }),
              QStringLiteral("Sign the consultation note before invoicing."));
    // Signing removes the first obstacle, so the closed month is the reason left for the next
    // refusal.
    signNote(visit);
    // March is closed from 1 April, then the clock goes back to 31 March so that the day of issue
    // falls inside the closed month.
    clock.setLocal(QStringLiteral("2026-04-01T08:00"));
    billing().closeAccountingPeriod(practice, QStringLiteral("2026-03"), QStringLiteral("March reconciled"));
    clock.setLocal(QStringLiteral("2026-03-31T17:00"));
    EXPECT_EQ(refusal([&] { billing().issueDraftInvoice(invoice); }),
              QStringLiteral("This date belongs to a closed accounting period. Record new activity in an open period "
                             "and preserve its original reference."));
    EXPECT_EQ(invoiceRow(invoice).text(QStringLiteral("state")), QStringLiteral("Draft"));
    // Still 1, the number the next successful issue will take.
    EXPECT_EQ(billing().practiceFinanceSettings(practice).integer(QStringLiteral("next_invoice_number")), 1);
    EXPECT_EQ(refusal([&] { billing().issueDraftInvoice(999); }), QStringLiteral("Invoice draft was not found."));
}

TEST_F(Invoices, ValidationCollectsEverySentenceInOneRefusal) {
    signNote(visit);
    // The blank plan supplies the second problem, next to the unknown line code.
    addMembership(QStringLiteral(" "));
    const Id invoice = billing().saveDraftInvoice(visit, consultation(), {},
                                                  {.system = QStringLiteral("RPL"), .code = QStringLiteral("X1")});
    // Issuing joins the sentences with a space into one message, the line problem before the
    // scheme problem, so the user sees everything to correct at once.
    EXPECT_EQ(refusal([&] { billing().issueDraftInvoice(invoice); }),
              QStringLiteral("Line code RPL:X1 is not valid on the service date. Scheme plan is required."));
    EXPECT_EQ(billing().practiceFinanceSettings(practice).integer(QStringLiteral("next_invoice_number")), 1);
}

TEST_F(Invoices, ALineCodeIsKnownByTheCatalogueOrAPracticeTariffOnTheServiceDayExactly) {
    // Saves over the same visit's draft each time, so every check sees only the codes just passed.
    // Validation needs no signed note here.
    const auto sentences = [&](const InvoiceLineCodes& codes) {
        return billing().validateInvoiceForIssue(billing().saveDraftInvoice(visit, consultation(), {}, codes));
    };
    // The service day is 2 March. A tariff starting that day already counts, while one starting on
    // 3 March does not.
    addTariffRow(QStringLiteral("0190"), 50000, QStringLiteral("2026-03-02"));
    addTariffRow(QStringLiteral("0191"), 50000, QStringLiteral("2026-03-03"));
    // The end date is inclusive as well: 99213 ends on the service day and still holds, 99214
    // ended the day before and does not.
    addCatalogueCode(QStringLiteral("CPT"), QStringLiteral("99213"), QStringLiteral("2020-01-01"),
                     QStringLiteral("2026-03-02"));
    addCatalogueCode(QStringLiteral("CPT"), QStringLiteral("99214"), QStringLiteral("2020-01-01"),
                     QStringLiteral("2026-03-01"));
    EXPECT_EQ(sentences({.system = "RPL", .code = "0190"}), QStringList());
    EXPECT_EQ(sentences({.system = "CPT", .code = "99213"}), QStringList());
    // The code system is matched with its case, so "rpl" does not find the "RPL" tariff.
    EXPECT_EQ(sentences({.system = "rpl", .code = "0190"}),
              QStringList({"Line code rpl:0190 is not valid on the service date."}));
    EXPECT_EQ(sentences({.system = "RPL", .code = "0191"}),
              QStringList({"Line code RPL:0191 is not valid on the service date."}));
    EXPECT_EQ(sentences({.system = "CPT", .code = "99214"}),
              QStringList({"Line code CPT:99214 is not valid on the service date."}));
    // A half-filled pair gets its own sentence and is not looked up as a code.
    EXPECT_EQ(sentences({.system = "RPL"}), QStringList({"Line code system and code must both be supplied."}));
}

TEST_F(Invoices, ClinicalCodesAndMedicineLinesAreCheckedPerLine) {
    // The diagnosis comes from the imported ICD-10 sample list.
    ClinicalStore(*store).importClinicalCodes(QStringLiteral(QB_CLINICAL_TEST_DATA "/icd10_sample.csv"));
    addClinicalCode(QStringLiteral("NAPPI"), QStringLiteral("700123"), QStringLiteral("2020-01-01"));
    // A member amount of 0 counts as supplied.
    const MedicineInvoiceDetails pills{
        .name = "Amoxicillin", .quantity = "20", .dosage = "1 tds", .memberAmountCents = 0};
    // The codes given to one save go onto both lines, which is why a bad code is reported twice
    // below. Medicine details belong to single lines, by position.
    const auto sentences = [&](const InvoiceLineCodes& codes, const MedicineByLine& medicines) {
        const std::vector<ServiceLine> two = {consultation()[0], consultation()[0]};
        return billing().validateInvoiceForIssue(billing().saveDraftInvoice(visit, two, medicines, codes));
    };
    // Unlike the line code system, the diagnosis code is matched regardless of case and outer
    // spaces.
    EXPECT_EQ(sentences({.diagnosisCode = " j06.9 ", .nappiCode = "700123"}, {{0, pills}, {1, pills}}), QStringList());
    const QString nappiWithout =
        QStringLiteral("NAPPI invoice lines need medicine name, quantity, dosage and member amount.");
    // Only the second line has medicine details, so the sentence appears once, for the first line.
    EXPECT_EQ(sentences({.nappiCode = "700123"}, {{1, pills}}), QStringList({nappiWithout}));
    // Sentences come line by line and repeats are kept. The first line has its medicine and gives
    // two; the second lacks it and gives three, ordered NAPPI code, medicine details, diagnosis.
    EXPECT_EQ(sentences({.diagnosisCode = "Z99.9", .nappiCode = "999"}, {{0, pills}}),
              QStringList({"NAPPI code 999 is not valid on 2026-03-02.", "ICD10 code Z99.9 is not valid on 2026-03-02.",
                           "NAPPI code 999 is not valid on 2026-03-02.", nappiWithout,
                           "ICD10 code Z99.9 is not valid on 2026-03-02."}));
}

TEST_F(Invoices, TheSchemeRulesAskForACompleteVerifiedMembershipAndARegisteredPractitioner) {
    const Id invoice = billing().saveDraftInvoice(visit, consultation());
    // Without a membership the invoice is private, and none of the scheme rules apply.
    EXPECT_EQ(billing().validateInvoiceForIssue(invoice), QStringList());
    // Inserted directly so that every checked field is blank. Fields holding a single space count
    // as missing, just like empty ones. Verification reference and date are left out of the insert
    // altogether.
    store->database.run(QStringLiteral("INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,"
                                       "valid_from,verification_source) VALUES(?,?,' ','',' ','','2026-01-01','')"),
                        {practice, file});
    const Id branch = store->addBranch(practice, QStringLiteral("Main"), QString(), QString());
    // Carries the same name as the practitioner on the draft, with an empty registration number.
    store->database.run(QStringLiteral("INSERT INTO practitioners(practice,branch_id,display_name,discipline,"
                                       "registration_number) VALUES(?,?,'Dr Naidoo','GP','')"),
                        {practice, branch});
    EXPECT_EQ(
        billing().validateInvoiceForIssue(invoice),
        QStringList({"Scheme membership number is required.", "Scheme name is required.", "Scheme plan is required.",
                     "Scheme dependant code is required.", "Scheme cover verification reference is required.",
                     "Scheme cover verification source and date are required.",
                     "Practitioner registration is required for scheme billing."}));
    // A membership that starts after the service day does not cover it.
    store->database.run(QStringLiteral("UPDATE memberships SET valid_from='2026-03-03'"));
    // The practitioner still has no registration, yet that sentence is gone too: it is asked for
    // only when a membership covers the service day, here 2 March.
    EXPECT_EQ(billing().validateInvoiceForIssue(invoice), QStringList());
    // Validation reports an unknown invoice as a sentence in its list, whereas issuing one is a
    // refusal.
    EXPECT_EQ(billing().validateInvoiceForIssue(999), QStringList({"Invoice was not found."}));
}

TEST_F(Invoices, OfTwoMembershipsStartingTheSameDayTheLaterRecordedIsTheOneChecked) {
    const Id invoice = billing().saveDraftInvoice(visit, consultation());
    // Only the member number varies. Both rows are otherwise complete and start on the same day,
    // so the order of recording is all that can decide between them.
    const QString add = QStringLiteral(
        "INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,valid_from,"
        "verification_reference,verification_source,verified_at) VALUES(?,?,'Acme Health','Gold',?,'01','2026-01-01',"
        "'REF-1','Portal','2026-01-01')");
    store->database.run(add, {practice, file, QStringLiteral(" ")});
    EXPECT_EQ(billing().validateInvoiceForIssue(invoice), QStringList({"Scheme membership number is required."}));
    // The blank-numbered row is still stored. An empty list therefore shows that the newer row was
    // the one checked.
    store->database.run(add, {practice, file, QStringLiteral("00123")});
    EXPECT_EQ(billing().validateInvoiceForIssue(invoice), QStringList());
}

TEST_F(Invoices, APrivateInvoiceRefusedAtIssueKeepsItsDraftAndLeavesTheQueue) {
    signNote(visit);
    EXPECT_EQ(billing().billingQueue(practice).size(), 1u);
    const InvoiceLineCodes unknown{.system = QStringLiteral("RPL"), .code = QStringLiteral("X1")};
    // This call saves the draft and then issues it. The save outlives the refused issue, so the
    // work entered is not lost.
    EXPECT_EQ(refusal([&] { billing().issuePrivateInvoice(visit, consultation(), {}, unknown); }),
              QStringLiteral("Line code RPL:X1 is not valid on the service date."));
    const auto draft = billing().invoiceForEncounter(visit);
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(draft->text(QStringLiteral("state")), QStringLiteral("Draft"));
    // The queue lists visits without any invoice, and a draft already counts as one.
    EXPECT_TRUE(billing().billingQueue(practice).empty());

    // The retry drops the unknown code and succeeds on the kept draft, taking number 1 because the
    // refusal used none.
    EXPECT_EQ(billing().issuePrivateInvoice(visit, consultation()), 1);
    // With the invoice already issued, a further call returns its number and ignores the new
    // amount, where saveDraftInvoice would refuse. The line stays at 65000 cents, not 99.
    EXPECT_EQ(billing().issuePrivateInvoice(visit, consultation(99)), 1);
    EXPECT_EQ(billing().invoiceLines(draft->integer(QStringLiteral("id")))[0].integer(QStringLiteral("unit_cents")),
              65000);
}

TEST_F(Invoices, TheQueueListsSignedVisitsWithoutAnyInvoiceByDayThenVisit) {
    const Id later = addEncounter();
    const Id earlier = addEncounter();
    addEncounter();  // not signed
    // Moves the visit created last to the day before the others, so creation order and day order
    // disagree.
    store->database.run(QStringLiteral("UPDATE encounters SET service_day='2026-03-01' WHERE id=?"), {earlier});
    // Signed in creation order, which the expected list does not follow: the 1 March visit comes
    // first, and the two on the same day are then ordered by visit id.
    for (const Id signedVisit : {visit, later, earlier}) signNote(signedVisit);
    std::vector<Id> listed;
    for (const Row& row : billing().billingQueue(practice)) {
        listed.push_back(row.integer(QStringLiteral("id")));
        EXPECT_EQ(row.text(QStringLiteral("name")), QStringLiteral("Thandi Mokoena"));
    }
    EXPECT_EQ(listed, std::vector<Id>({earlier, visit, later}));
    // Saving a draft is enough to take the visit out of the queue; it need not be issued.
    billing().saveDraftInvoice(later, consultation());
    EXPECT_EQ(billing().billingQueue(practice).size(), 2u);
}

TEST_F(Invoices, ThePatientsInvoicesAreTheIssuedOnesHighestNumberFirst) {
    // Issued in turn, so the two visits get numbers 1 and 2.
    for (const Id next : {visit, addEncounter()}) {
        signNote(next);
        billing().issuePrivateInvoice(next, consultation());
    }
    // A third visit with only a draft, which must not show up with its negative number.
    billing().saveDraftInvoice(addEncounter(), consultation());
    std::vector<std::int64_t> numbers;
    for (const Row& row : billing().invoicesForPatient(practice, file)) numbers.push_back(row.integer("number"));
    EXPECT_EQ(numbers, std::vector<std::int64_t>({2, 1}));
    // An unknown visit or invoice gives an empty result in these two lookups, not a refusal.
    EXPECT_FALSE(billing().invoiceForEncounter(404).has_value());
    EXPECT_TRUE(billing().invoiceLines(404).empty());
}

TEST_F(Invoices, InvoicesNeedFinance) {
    // Saved before the account changes, because saving needs finance access as well. The calls
    // below then use real ids, so access is the only reason left to refuse them.
    const Id invoice = billing().saveDraftInvoice(visit, consultation());
    signInAs(QStringLiteral("alice"), testPassphrase());
    const QString refused = QStringLiteral("Your local account does not have access to this action.");
    // Reads are guarded like writes. Validation refuses here too, although it otherwise returns
    // its findings as a list.
    const std::vector<std::function<void()>> calls = {
        [&] { billing().saveDraftInvoice(visit, consultation()); },
        [&] { billing().previewInvoice(invoice); },
        [&] { billing().validateInvoiceForIssue(invoice); },
        [&] { billing().issueDraftInvoice(invoice); },
        [&] { billing().issuePrivateInvoice(visit, consultation()); },
        [&] { billing().invoiceForEncounter(visit); },
        [&] { billing().invoiceLines(invoice); },
        [&] { billing().invoicesForPatient(practice, file); },
        [&] { billing().billingQueue(practice); },
    };
    // The calls have no names, so the index printed on failure tells which one was let through.
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(refusal(calls[i]), refused) << i;
}

}  // namespace
}  // namespace qb::test
