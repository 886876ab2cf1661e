/*
 * Covers recording a benefit estimate for a patient file and listing what was recorded. Both tests
 * start from one valid estimate and change single fields, so an outcome can be traced to the field
 * that differs. The first walks the accepted and refused edges of the rules, and the second reads
 * the rows back in listing order with the audit event of the last write.
 */
#include "claims/coverage_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::refusal;

namespace {

// The refused cases below share this one sentence, so only the case name in the trace tells which
// rule failed.
const QString kInvalid =
    QStringLiteral("Enter a valid service date, covered service, estimate, source, evidence and expiry.");

class BenefitEstimatesTest : public test::CoverageTest {
protected:
    // Must stay valid on its own, since the cases rely on their one change being the only reason
    // for a refusal. It is static so that record can use it as a default argument.
    static BenefitEstimateDetails estimate() {
        return {.serviceDay = QStringLiteral("2024-03-10"),
                .system = QStringLiteral("TARIFF"),
                .code = QStringLiteral("0190"),
                .estimatedCents = 45000,
                .units = 1,
                .source = QStringLiteral("Scheme benefit line"),
                .evidence = QStringLiteral("Quoted on the call"),
                .expiresOn = QStringLiteral("2024-04-10")};
    }
    Id record(const BenefitEstimateDetails& d = estimate()) {
        return coverage().recordBenefitEstimate(practice, file, d);
    }
};

TEST_F(BenefitEstimatesTest, RecordingRules) {
    // Works on a fresh estimate per call, so a change made for one case never reaches the next.
    const auto with = [](auto change) {
        BenefitEstimateDetails d = estimate();
        change(d);
        return d;
    };
    // The edges come in pairs: expiry on the service day passes and the day before fails, a source
    // of 120 characters passes and 121 fails, evidence of 500 passes and 501 fails. Zero cents is
    // a valid estimate, but zero units is not. A code of one blank counts as empty, and a service
    // day with a trailing blank is refused, not trimmed.
    const struct {
        const char* name;
        BenefitEstimateDetails details;
        QString expected;
    } cases[] = {
        {"no cents", with([](auto& d) { d.estimatedCents = 0; }), test::kAccepted},
        {"negative cents", with([](auto& d) { d.estimatedCents = -1; }), kInvalid},
        {"no units", with([](auto& d) { d.units = 0; }), kInvalid},
        {"expiry on the service day", with([](auto& d) { d.expiresOn = "2024-03-10"; }), test::kAccepted},
        {"expiry a day earlier", with([](auto& d) { d.expiresOn = "2024-03-09"; }), kInvalid},
        {"expiry not a date", with([](auto& d) { d.expiresOn = "2024-02-30"; }), kInvalid},
        {"no expiry", with([](auto& d) { d.expiresOn.reset(); }), test::kAccepted},
        {"service without cover", with([](auto& d) { d.serviceDay = "2025-03-10"; }), kInvalid},
        {"service with a trailing blank", with([](auto& d) { d.serviceDay = "2024-03-10 "; }), kInvalid},
        {"empty code", with([](auto& d) { d.code = " "; }), kInvalid},
        {"source of 120", with([](auto& d) { d.source = QString(120, 's'); }), test::kAccepted},
        {"source of 121", with([](auto& d) { d.source = QString(121, 's'); }), kInvalid},
        {"evidence of 500", with([](auto& d) { d.evidence = QString(500, 'e'); }), test::kAccepted},
        {"evidence of 501", with([](auto& d) { d.evidence = QString(501, 'e'); }), kInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectWrite(
            "benefit_estimates", [&] { record(c.details); }, c.expected);
    }
}

TEST_F(BenefitEstimatesTest, SameCodeAndDayAreBothListedLaterFirst) {
    BenefitEstimateDetails earlierDay = estimate();
    earlierDay.serviceDay = QStringLiteral("2024-03-01");
    const Id onEarlierDay = record(earlierDay);
    const Id first = record();
    BenefitEstimateDetails open = estimate();
    open.expiresOn.reset();
    const Id second = record(open);
    const Rows rows = coverage().benefitEstimates(practice, file);
    ASSERT_EQ(rows.size(), 3u);
    // Two estimates share 2024-03-10, and the one recorded last comes first; the row for
    // 2024-03-01 ends the list.
    EXPECT_EQ(rows[0].integer("id"), second);
    EXPECT_TRUE(rows[0].isNull("expires_on"));
    EXPECT_EQ(rows[1].integer("id"), first);
    EXPECT_EQ(rows[1].text("expires_on"), "2024-04-10");
    EXPECT_EQ(rows[2].integer("id"), onEarlierDay);
    // The caller passes no scheme, plan or membership when recording; the listing has to supply
    // them from the file's cover.
    EXPECT_EQ(rows[1].text("scheme"), "Acme Health");
    EXPECT_EQ(rows[1].text("plan"), "Gold");
    EXPECT_EQ(rows[1].integer("membership_id"), stored);
    EXPECT_EQ(rows[1].text("checked_at"), "2026-03-02T07:00:00.000Z");
    EXPECT_EQ(lastEvent().text("entity"), "benefit-estimate");
    EXPECT_EQ(lastEvent().integer("entity_id"), second);
}

}  // namespace
