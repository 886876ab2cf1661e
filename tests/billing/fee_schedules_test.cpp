/*
 * Checks how billing prices a visit from stored tariffs, saves tariffs and records price
 * overrides, each test running on the shared billing fixture. Pricing tests put tariff rows in
 * through the fixture, so they can hold states that saveTariff refuses, then query them with
 * visit(). Saving tests start from consultation() and change one part of it. Refusals are compared
 * as text through refusal(), where "(accepted)" stands for a call that went through. Tests that
 * switch to another account do so last or for the whole test, because the sign-in stays in force
 * for the calls that follow.
 */
#include "billing/billing_fixture.h"
#include "store/permissions.h"

#include <functional>
#include <limits>

namespace qb::test {
namespace {

using FeeSchedules = BillingTest;

// The service day that visit() asks for. Tariff dates in the tests are chosen around it: a period
// ending on this day still matches, one starting on the 3rd does not.
const QString kDay = QStringLiteral("2026-03-02");

// Builds a query that differs between tests only in code and practitioner. The pricing tests never
// add an encounter for the 7; it matters only as the value a rate review must carry.
FeeScheduleQuery visit(const QString& code, const QString& practitioner = QStringLiteral("Dr Naidoo")) {
    return {.system = QStringLiteral("RPL"),
            .code = code,
            .serviceDay = kDay,
            .encounter = 7,
            .practitioner = practitioner};
}

TEST_F(FeeSchedules, TheDefaultFeeComesFromTheSettingsRowMadeWhenMissing) {
    // Counted before the first read, so that the later comparison shows that making the missing
    // settings row writes no audit event.
    const std::int64_t events = rowCount(QStringLiteral("audit_events"));
    // This read is what creates the row: it returns 0 and leaves exactly one row behind for the
    // practice.
    EXPECT_EQ(billing().defaultFeeForBilling(practice), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM practice_finance_settings WHERE practice=?"), {practice}), 1);
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), events);
    billing().savePracticeFinanceSettings(practice, {.defaultFeeCents = 65000});
    EXPECT_EQ(billing().defaultFeeForBilling(practice), 65000);
    // From here on the signed-in account lacks finance access, so the same read that just returned
    // 65000 must be refused.
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refusal([&] { billing().defaultFeeForBilling(practice); }),
              QStringLiteral("Your local account does not have access to this action."));
}

// The percent is added to the amount and the result is rounded to a multiple of the step, a half
// step going up. With a step of 500, 12249 is 24.498 steps and falls to 12000, while 12250 is
// exactly 24.5 steps and rises to 12500. With a step of 1, 999 plus 5 percent is 1048.95 and
// becomes 1049. A percent of -100 gives a price of 0, which is a valid result and not a refusal.
TEST_F(FeeSchedules, ThePriceAddsThePercentThenGoesToTheNearestStep) {
    struct Case {
        std::int64_t amount, percent, step, price;
    };
    const std::vector<Case> cases = {
        {10000, 10, 1, 11000}, {12345, 0, 500, 12500}, {12249, 0, 500, 12000}, {12250, 0, 500, 12500},
        {12345, 0, 1, 12345},  {999, 5, 1, 1049},      {12345, -100, 1, 0},    {1000000000, 0, 1, 1000000000},
    };
    int code = 100;
    for (const Case& c : cases) {
        // Each case gets its own code, 101 onwards. Under a shared code the rows of earlier cases
        // would match too, and the selection would be refused as ambiguous.
        const QString name = QString::number(++code);
        const Id tariff =
            addTariffRow(name, c.amount, QStringLiteral("2026-01-01"), std::nullopt, {}, {}, c.percent, c.step);
        const FeeScheduleSelection selection = billing().selectFeeSchedule(practice, visit(name));
        EXPECT_EQ(selection.amountCents, c.price) << c.amount << " " << c.percent << " " << c.step;
        EXPECT_EQ(selection.tariffId, tariff);
        EXPECT_EQ(selection.description, QStringLiteral("Consultation ") + name);
        // The rule text names the rate that was used: system, code and the tariff's first day.
        EXPECT_EQ(selection.rule, QStringLiteral("RPL:%1 · 2026-01-01").arg(name));
    }
}

// A stored percent is priced exactly up to 64-bit cents and refused beyond, never wrapped.
TEST_F(FeeSchedules, APricePastSixtyFourBitCentsIsRefused) {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t amount, percent, step;
        std::optional<std::int64_t> price;
    };
    // The limit is on the amount times (100 + percent), before the division by 100. For 1000000000
    // and 9223371936 that product is 9223372036000000000, just within 64 bits, and the price is a
    // hundredth of it. One percent more passes the limit, although the price itself would still
    // fit. In the last two cases adding 100 to the percent already overflows, in the very last by
    // exactly one.
    const std::vector<Case> cases = {
        {1000000000, 9223371936, 1, 92233720360000000},
        {1000000000, 9223371937, 1, std::nullopt},
        {1000000000, most, 1, std::nullopt},
        {1, most - 99, 1, std::nullopt},
    };
    int code = 200;
    for (const Case& c : cases) {
        const QString name = QString::number(++code);
        addTariffRow(name, c.amount, QStringLiteral("2026-01-01"), std::nullopt, {}, {}, c.percent, c.step);
        // A refusal leaves the lambda before the inner comparison is made, so an empty price is
        // never compared in a passing run. If such a call did return, the comparison with the
        // empty price would fail as well as the outcome below.
        const QString outcome = refusal([&] {
            EXPECT_EQ(billing().selectFeeSchedule(practice, visit(name)).amountCents, c.price) << name.toStdString();
        });
        EXPECT_EQ(outcome, c.price ? QStringLiteral("(accepted)") : QStringLiteral("This amount is too large."))
            << name.toStdString();
    }
}

TEST_F(FeeSchedules, ATariffMatchesFromItsFirstToItsLastDayWithTheCodeTrimmedButCaseAsTyped) {
    // The first tariff ends on the service day itself and the second starts the day after it, so
    // the two rows test both ends of the inclusive period.
    addTariffRow(QStringLiteral("0190"), 50000, QStringLiteral("2026-01-01"), kDay);
    addTariffRow(QStringLiteral("0191"), 50000, QStringLiteral("2026-03-03"));
    // Both system and code are padded here, and the row stored without spaces must still be found.
    FeeScheduleQuery padded = visit(QStringLiteral(" 0190 "));
    padded.system = QStringLiteral(" RPL ");
    EXPECT_EQ(billing().selectFeeSchedule(practice, padded).amountCents, 50000);
    const QString missing = QStringLiteral("No matching rate. Review is required before pricing this visit.");
    EXPECT_EQ(refusal([&] { billing().selectFeeSchedule(practice, visit(QStringLiteral("0191"))); }), missing);
    // Only the case of the system differs from the stored row, and that is enough for no match.
    FeeScheduleQuery lower = visit(QStringLiteral("0190"));
    lower.system = QStringLiteral("rpl");
    EXPECT_EQ(refusal([&] { billing().selectFeeSchedule(practice, lower); }), missing);
    // One day past the last day of the first tariff, which is no longer in force.
    FeeScheduleQuery later = visit(QStringLiteral("0190"));
    later.serviceDay = QStringLiteral("2026-03-03");
    EXPECT_EQ(refusal([&] { billing().selectFeeSchedule(practice, later); }), missing);
}

TEST_F(FeeSchedules, ThePractitionersOwnTariffBeatsTheGeneralOneAndAPayerQualifiedOneNeverMatches) {
    addTariffRow(QStringLiteral("0190"), 50000, QStringLiteral("2026-01-01"));
    // Same code and same period as the general row, so only the practitioner can decide between
    // them. This is not treated as ambiguous: the qualified row wins for its own practitioner, and
    // anyone else falls back to the general 50000.
    const Id own = addTariffRow(QStringLiteral("0190"), 60000, QStringLiteral("2026-01-01"), std::nullopt,
                                QStringLiteral("Dr Naidoo"));
    EXPECT_EQ(billing().selectFeeSchedule(practice, visit(QStringLiteral("0190"))).tariffId, own);
    EXPECT_EQ(
        billing().selectFeeSchedule(practice, visit(QStringLiteral("0190"), QStringLiteral("Dr Botha"))).amountCents,
        50000);
    // The last argument ties this row to a payer. The query built by visit() names none, so the
    // row does not count even though it is the only one with this code, and the visit is reported
    // as having no rate.
    addTariffRow(QStringLiteral("0192"), 50000, QStringLiteral("2026-01-01"), std::nullopt, {},
                 QStringLiteral("Acme Health"));
    EXPECT_EQ(refusal([&] { billing().selectFeeSchedule(practice, visit(QStringLiteral("0192"))); }),
              QStringLiteral("No matching rate. Review is required before pricing this visit."));
}

TEST_F(FeeSchedules, NoSingleBestRateLeavesACommittedReviewForEachCall) {
    addTariffRow(QStringLiteral("0190"), 50000, QStringLiteral("2026-01-01"));
    // Both rows are open-ended and cover the service day. The later start does not make the second
    // one win; two equally qualified rows are ambiguous.
    addTariffRow(QStringLiteral("0190"), 55000, QStringLiteral("2026-02-01"));
    FeeScheduleQuery padded = visit(QStringLiteral(" 0190"));
    // Asking again does not reuse the open review: the first call leaves one row and the second
    // call two.
    for (int call = 1; call <= 2; ++call) {
        EXPECT_EQ(refusal([&] { billing().selectFeeSchedule(practice, padded); }),
                  QStringLiteral("More than one rate matches. Review is required before pricing."));
        EXPECT_EQ(rowCount(QStringLiteral("rate_reviews")), call);
    }
    EXPECT_EQ(refusal([&] { billing().selectFeeSchedule(practice, visit(QStringLiteral("0199"))); }),
              QStringLiteral("No matching rate. Review is required before pricing this visit."));

    // A count on the same connection would also see uncommitted rows. Being back in autocommit
    // shows that no transaction is left open, so the reviews outlive the refusal that was thrown.
    ASSERT_TRUE(store->database.autocommit());
    const Rows reviews = store->database.rows(QStringLiteral("SELECT * FROM rate_reviews ORDER BY id"));
    ASSERT_EQ(reviews.size(), 3u);
    EXPECT_EQ(reviews[0].integer(QStringLiteral("practice")), practice);
    EXPECT_EQ(reviews[0].integer(QStringLiteral("encounter_id")), 7);
    EXPECT_EQ(reviews[0].text(QStringLiteral("system")), QStringLiteral("RPL"));
    // The review keeps the code as it was typed, with its leading space, although the matching
    // itself trims it.
    EXPECT_EQ(reviews[0].text(QStringLiteral("code")), QStringLiteral(" 0190"));
    EXPECT_EQ(reviews[0].text(QStringLiteral("reason")), QStringLiteral("Ambiguous rates for the selected schedule."));
    EXPECT_EQ(reviews[0].text(QStringLiteral("status")), QStringLiteral("Open"));
    // Compares with a fresh reading of the clock, so the test relies on the time standing still
    // between the call and this line.
    EXPECT_EQ(reviews[0].text(QStringLiteral("created_at")), utcNow());
    // The first two rows are the ambiguous calls; the third comes from code 0199, which has no
    // tariff at all.
    EXPECT_EQ(reviews[2].text(QStringLiteral("reason")), QStringLiteral("Missing rate for the selected schedule."));

    FeeScheduleQuery badDay = visit(QStringLiteral("0190"));
    // A day that does not exist is refused before any rate is looked up, so the number of reviews
    // stays at 3.
    badDay.serviceDay = QStringLiteral("2026-02-30");
    EXPECT_EQ(refusal([&] { billing().selectFeeSchedule(practice, badDay); }),
              QStringLiteral("Enter a valid service date."));
    EXPECT_EQ(rowCount(QStringLiteral("rate_reviews")), 3);
}

// A valid tariff with padded texts, no last day and no practitioner. The percent and rounding step
// are left to their defaults, which are stored as 0 and 1.
TariffDetails consultation() {
    return {.system = QStringLiteral(" RPL "),
            .code = QStringLiteral(" 0190 "),
            .description = QStringLiteral(" Consultation "),
            .amountCents = 50000,
            .validFrom = QStringLiteral("2026-01-01")};
}

TEST_F(FeeSchedules, SavingATariffTrimsItAndAuditsIt) {
    TariffDetails tariff = consultation();
    tariff.practitioner = QStringLiteral(" Dr Naidoo ");
    const Id id = billing().saveTariff(practice, tariff);
    const Row row = *store->database.one(QStringLiteral("SELECT * FROM tariffs WHERE id=?"), {id});
    EXPECT_EQ(row.text(QStringLiteral("system")), QStringLiteral("RPL"));
    EXPECT_EQ(row.text(QStringLiteral("code")), QStringLiteral("0190"));
    EXPECT_EQ(row.text(QStringLiteral("description")), QStringLiteral("Consultation"));
    EXPECT_EQ(row.text(QStringLiteral("practitioner")), QStringLiteral("Dr Naidoo"));
    // No last day is stored as null, which is how an open-ended period is told from one with an
    // end.
    EXPECT_TRUE(row.isNull(QStringLiteral("valid_to")));
    EXPECT_EQ(row.integer(QStringLiteral("percent_adjust")), 0);
    EXPECT_EQ(row.integer(QStringLiteral("rounding_cents")), 1);
    const Row event = lastEvent();
    EXPECT_EQ(event.text(QStringLiteral("action")), QStringLiteral("saved"));
    EXPECT_EQ(event.text(QStringLiteral("entity")), QStringLiteral("tariff"));
    EXPECT_EQ(event.text(QStringLiteral("entity_id")), QString::number(id));
}

TEST_F(FeeSchedules, ATariffNeedsACodeAnAmountAndRealDaysAndNoDiagnosisOrProductSystem) {
    const QString check = QStringLiteral("Check the tariff code, amount and effective dates.");
    const QString separate = QStringLiteral("Tariff items stay separate from ICD-10 diagnoses and NAPPI products.");
    struct Case {
        const char* name;
        std::function<void(TariffDetails&)> change;
        QString outcome;
    };
    const QString accepted = QStringLiteral("(accepted)");
    // Each case changes a tariff that would otherwise be accepted, so the outcome belongs to that
    // change alone. Texts are trimmed before they are judged, which makes a blank one missing, but
    // a date with a trailing space is refused. The two separate systems are recognised in lower
    // case and with a leading space.
    const std::vector<Case> cases = {
        {"valid-from with a trailing space", [](auto& t) { t.validFrom = "2025-01-01 "; }, check},
        {"no such day", [](auto& t) { t.validFrom = "2025-02-29"; }, check},
        {"blank system", [](auto& t) { t.system = "  "; }, check},
        {"blank code", [](auto& t) { t.code = ""; }, check},
        {"blank description", [](auto& t) { t.description = " "; }, check},
        {"description of 201", [](auto& t) { t.description = QString(201, 'd'); }, check},
        {"amount -1", [](auto& t) { t.amountCents = -1; }, check},
        {"amount 1,000,000,001", [](auto& t) { t.amountCents = 1'000'000'001; }, check},
        {"valid-to before valid-from", [](auto& t) { t.validTo = "2025-12-31"; }, check},
        {"valid-to no day", [](auto& t) { t.validTo = "2026-13-01"; }, check},
        {"icd10", [](auto& t) { t.system = "icd10"; }, separate},
        {"NAPPI", [](auto& t) { t.system = " NAPPI"; }, separate},
        {"description of 200, amount 1,000,000,000, one day",
         [](auto& t) {
             // The largest values allowed together: 200 characters, 1,000,000,000 cents and a
             // period that starts and ends on the same day.
             t.description = QString(200, 'd');
             t.amountCents = 1'000'000'000;
             t.validTo = t.validFrom;
         },
         accepted},
    };
    for (const Case& c : cases) {
        TariffDetails tariff = consultation();
        c.change(tariff);
        EXPECT_EQ(refusal([&] { billing().saveTariff(practice, tariff); }), c.outcome) << c.name;
    }
    // Only the last case may leave a row; a refused save must store nothing.
    EXPECT_EQ(rowCount(QStringLiteral("tariffs")), 1);
}

TEST_F(FeeSchedules, TariffPeriodsOfOneCodeAndQualifiersCannotOverlap) {
    const QString overlap = QStringLiteral("Tariff periods for this code cannot overlap.");
    // The stored period runs from 2026-01-01 without an end, so any later period for the same code
    // and qualifiers collides with it.
    billing().saveTariff(practice, consultation());
    struct Case {
        const char* name;
        std::function<void(TariffDetails&)> change;
        QString outcome;
    };
    // The cases share one table and accepted rows stay in it, so their order matters. Both ends of
    // a period are inclusive: ending on 2026-01-01 shares that day with the stored tariff, ending
    // on 2025-12-31 does not. A practitioner or another code puts the tariff in a separate series
    // that may cover the same days.
    const std::vector<Case> cases = {
        {"a second open-ended period", [](auto&) {}, overlap},
        {"a later period", [](auto& t) { t.validFrom = "2027-01-01", t.validTo = "2027-12-31"; }, overlap},
        {"a period ending on the first day", [](auto& t) { t.validFrom = "2025-01-01", t.validTo = "2026-01-01"; },
         overlap},
        {"a period ending the day before", [](auto& t) { t.validFrom = "2025-01-01", t.validTo = "2025-12-31"; },
         "(accepted)"},
        {"the same period for one practitioner", [](auto& t) { t.practitioner = "Dr Naidoo"; }, "(accepted)"},
        {"the same period for another code", [](auto& t) { t.code = "0191"; }, "(accepted)"},
    };
    for (const Case& c : cases) {
        TariffDetails tariff = consultation();
        c.change(tariff);
        EXPECT_EQ(refusal([&] { billing().saveTariff(practice, tariff); }), c.outcome) << c.name;
    }
}

TEST_F(FeeSchedules, AnOverrideIsRecordedWithItsReasonByAnAuthorisedUser) {
    const Id encounter = addEncounter();
    const Id id = billing().overrideVisitPrice(encounter, 65000, 50000, QStringLiteral(" Pensioner discount "));
    const Row row = *store->database.one(QStringLiteral("SELECT * FROM price_overrides WHERE id=?"), {id});
    EXPECT_EQ(row.integer(QStringLiteral("encounter_id")), encounter);
    EXPECT_EQ(row.integer(QStringLiteral("original_cents")), 65000);
    EXPECT_EQ(row.integer(QStringLiteral("override_cents")), 50000);
    EXPECT_EQ(row.text(QStringLiteral("reason")), QStringLiteral("Pensioner discount"));
    EXPECT_EQ(row.text(QStringLiteral("authorised_by")), QStringLiteral("admin"));
    EXPECT_EQ(row.text(QStringLiteral("authorised_at")), utcNow());
    const Row event = lastEvent();
    EXPECT_EQ(event.text(QStringLiteral("action")), QStringLiteral("overrode"));
    EXPECT_EQ(event.text(QStringLiteral("entity")), QStringLiteral("visit-price"));
    // The audit event points to the encounter, not to the id of the override row that was just
    // returned.
    EXPECT_EQ(event.text(QStringLiteral("entity_id")), QString::number(encounter));

    // A blank reason and a negative amount get the same message, so the text alone does not tell
    // which one was wrong.
    const QString incomplete = QStringLiteral("Enter an override amount and reason.");
    EXPECT_EQ(refusal([&] { billing().overrideVisitPrice(encounter, 65000, 50000, QStringLiteral("  ")); }),
              incomplete);
    EXPECT_EQ(refusal([&] { billing().overrideVisitPrice(encounter, 65000, -1, QStringLiteral("Discount")); }),
              incomplete);
    EXPECT_EQ(refusal([&] { billing().overrideVisitPrice(999, 65000, 0, QStringLiteral("Discount")); }),
              QStringLiteral("Consultation was not found."));
    // A free visit is an override too; the original amount is not checked.
    EXPECT_EQ(refusal([&] { billing().overrideVisitPrice(encounter, -5, 0, QStringLiteral("Courtesy")); }),
              QStringLiteral("(accepted)"));

    // The billing role in this practice is enough to override a price; it does not take the
    // administrator.
    addAccount(*store, QStringLiteral("bongani"), role::billing, {practice});
    signInAs(QStringLiteral("bongani"), testPassphrase());
    EXPECT_EQ(refusal([&] { billing().overrideVisitPrice(encounter, 65000, 0, QStringLiteral("Courtesy")); }),
              QStringLiteral("(accepted)"));
    signInAs(QStringLiteral("alice"), testPassphrase());
    EXPECT_EQ(refusal([&] { billing().overrideVisitPrice(encounter, 65000, 0, QStringLiteral("Courtesy")); }),
              QStringLiteral("Your local account does not have access to this action."));
    // Three calls were accepted: the discount, the free visit by the administrator and the free
    // visit by the billing account. The refused ones left no row.
    EXPECT_EQ(rowCount(QStringLiteral("price_overrides")), 3);
}

TEST_F(FeeSchedules, PricingAndTariffsNeedFinance) {
    signInAs(QStringLiteral("alice"), testPassphrase());
    const QString refused = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { billing().selectFeeSchedule(practice, visit(QStringLiteral("0190"))); }), refused);
    EXPECT_EQ(refusal([&] { billing().saveTariff(practice, consultation()); }), refused);
    // No tariff exists in this test, so a lookup would have left a review for the missing rate.
    // None is there because access is checked first.
    EXPECT_EQ(rowCount(QStringLiteral("rate_reviews")), 0);
}

}  // namespace
}  // namespace qb::test
