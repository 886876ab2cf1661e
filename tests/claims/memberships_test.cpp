/*
 * Checks how memberships are saved, when two periods collide and which one covers a given day.
 * Tests add periods through the coverage store and read them back with listed() and coverOn(),
 * which reduce rows to ids so that order and choice can be compared directly. Tables of cases use
 * a new patient file for each case, because a membership left by an earlier case could otherwise
 * overlap the next. The membership stored by the set-up, for file 1 in 2024, is the usual
 * counterpart.
 */
#include "claims/coverage_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::refusal;

namespace {

const QString kOverlap = QStringLiteral("Coverage periods for this patient cannot overlap.");
const QString kFields = QStringLiteral("Check scheme, plan, member number, dependant code and coverage dates.");

class MembershipsTest : public test::CoverageTest {
protected:
    std::vector<Id> listed(Id onFile) {
        std::vector<Id> ids;
        for (const Row& row : coverage().memberships(practice, onFile)) ids.push_back(row.integer("id"));
        return ids;
    }
    // No cover on the day becomes an empty optional, so tests can tell it from a membership id.
    std::optional<Id> coverOn(const QString& day, Id onFile = file) {
        auto row = coverage().coverageAt(practice, onFile, day);
        return row ? std::optional<Id>(row->integer("id")) : std::nullopt;
    }
};

TEST_F(MembershipsTest, SavesTrimmedTextAndAuditsTheNewPeriod) {
    MembershipDetails d = acme();
    d.scheme = QStringLiteral("  Bright Cover \t");
    d.memberNumber = QStringLiteral(" 0012 ");
    d.validFrom = QStringLiteral("2025-01-01");
    d.validTo.reset();
    const Id id = coverage().addMembership(practice, file, d);
    const Row row = *store->database.one("SELECT * FROM memberships WHERE id=?", {id});
    EXPECT_EQ(row.text("scheme"), "Bright Cover");
    // The number must stay text: stored as an integer, "0012" would become 12 and lose its leading
    // zeros.
    EXPECT_TRUE(row.value("member_number").isText());
    EXPECT_EQ(row.text("member_number"), "0012");
    EXPECT_TRUE(row.isNull("valid_to"));
    EXPECT_EQ(row.text("verification_source"), "Scheme portal");
    EXPECT_EQ(row.text("verified_at"), "2026-03-02T07:00:00.000Z");
    // The list runs from the latest start to the earliest, so the period from 2025 precedes the
    // stored one from 2024.
    EXPECT_EQ(listed(file), (std::vector<Id>{id, stored}));
    const Row event = lastEvent();
    // A newly added period is logged under the action "updated", which anyone searching the audit
    // events has to know.
    EXPECT_EQ(event.text("action"), "updated");
    EXPECT_EQ(event.text("entity"), "coverage");
    EXPECT_EQ(event.integer("entity_id"), id);
}

TEST_F(MembershipsTest, OverlapFoldsSchemeCaseAndCountsBothEnds) {
    // `to` ends the second membership and `storedTo` the first; an empty value means no end.
    struct Case {
        const char* scheme;
        const char* member;
        const char* dependant;
        const char* from;
        std::optional<QString> to;
        std::optional<QString> storedTo;
        QString expected;
    };
    const QString end = QStringLiteral("2024-12-31");
    // Two periods collide when scheme, member number and dependant code agree and they share at
    // least one day. A start on 2024-12-31 meets a period that ends that day, while 2025-01-01
    // does not. With an open end on the stored side, a start in 2031 still collides, but a period
    // that ended on 2023-12-31 lies wholly before it.
    const std::vector<Case> cases{
        {"ACME HEALTH", "00123", "01", "2024-12-31", std::nullopt, end, kOverlap},
        {"ACME HEALTH", "00123", "01", "2025-01-01", std::nullopt, end, test::kAccepted},
        {"Acme Health", "00123", "02", "2024-03-01", QStringLiteral("2024-04-01"), end, test::kAccepted},
        {"Acme Health", "123", "01", "2024-03-01", QStringLiteral("2024-04-01"), end, test::kAccepted},
        {"acme health", "00123", "01", "2023-01-01", QStringLiteral("2024-01-01"), end, kOverlap},
        {"Acme Health", "00123", "01", "2023-01-01", QStringLiteral("2023-12-31"), end, test::kAccepted},
        {"Acme Health", "00123", "01", "2031-01-01", std::nullopt, std::nullopt, kOverlap},
        {"Acme Health", "00123", "01", "2023-01-01", QStringLiteral("2023-12-31"), std::nullopt, test::kAccepted},
    };
    // Files 1 and 2 are taken by the set-up.
    Id next = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 from %4").arg(c.scheme, c.member, c.dependant, c.from).toStdString());
        const Id onFile = next++;
        addFile(onFile);
        MembershipDetails first = acme();
        first.validTo = c.storedTo;
        coverage().addMembership(practice, onFile, first);
        MembershipDetails second = acme();
        second.scheme = c.scheme;
        second.memberNumber = c.member;
        second.dependantCode = c.dependant;
        second.validFrom = c.from;
        second.validTo = c.to;
        EXPECT_EQ(refusal([&] { coverage().addMembership(practice, onFile, second); }), c.expected);
        // A refused period leaves the file with the first membership alone.
        EXPECT_EQ(listed(onFile).size(), c.expected == test::kAccepted ? 2u : 1u);
    }
}

TEST_F(MembershipsTest, FieldRulesRefuseWithOneSentence) {
    // The base period starts on 2025-01-01 and has no end, so the case that ends on 2024-12-31 is
    // one day short of its own start.
    const auto with = [](auto change) {
        MembershipDetails d = acme();
        d.validFrom = QStringLiteral("2025-01-01");
        d.validTo.reset();
        change(d);
        return d;
    };
    const struct {
        const char* name;
        MembershipDetails details;
        QString expected;
    } cases[] = {
        {"unpadded month", with([](auto& d) { d.validFrom = "2025-2-01"; }), kFields},
        {"leading blank", with([](auto& d) { d.validFrom = " 2025-01-01"; }), kFields},
        {"no such day", with([](auto& d) { d.validFrom = "2025-02-30"; }), kFields},
        {"end before start", with([](auto& d) { d.validTo = "2024-12-31"; }), kFields},
        {"end not a date", with([](auto& d) { d.validTo = "2025-13-01"; }), kFields},
        {"empty plan", with([](auto& d) { d.plan = "   "; }), kFields},
        {"empty reference", with([](auto& d) { d.verificationReference = ""; }), kFields},
        {"source of 121", with([](auto& d) { d.verificationSource = QString(121, 'x'); }), kFields},
        {"scheme of 101", with([](auto& d) { d.scheme = QString(101, 'x'); }), kFields},
        {"dependant of 17", with([](auto& d) { d.dependantCode = QString(17, '1'); }), kFields},
        {"scheme of 100 and dependant of 16", with([](auto& d) {
             // Both fields sit at their longest allowed length; the two cases above go one
             // character over.
             d.scheme = QString(100, 'x');
             d.dependantCode = QString(16, '1');
         }),
         test::kAccepted},
        {"source of 120 after trimming", with([](auto& d) { d.verificationSource = " " + QString(120, 's') + " "; }),
         test::kAccepted},
    };
    Id next = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is added before expectWrite takes its counts, so they cover the membership
        // write alone.
        const Id onFile = next++;
        addFile(onFile);
        expectWrite(
            "memberships", [&] { coverage().addMembership(practice, onFile, c.details); }, c.expected);
    }
}

TEST_F(MembershipsTest, UnknownFileIsRefusedOnceTheFieldsPass) {
    MembershipDetails d = acme();
    EXPECT_EQ(refusal([&] { coverage().addMembership(practice, 99, d); }),
              "Patient file was not found in this practice.");
    // With both a blank plan and an unknown file, the answer is about the fields, which shows that
    // they are checked first.
    d.plan.clear();
    EXPECT_EQ(refusal([&] { coverage().addMembership(practice, 99, d); }), kFields);
    EXPECT_EQ(rowsIn("memberships"), 1);
}

TEST_F(MembershipsTest, CoverOnADayIsTheLatestStartInForce) {
    // Dependant 02 may overlap the stored dependant 01. On 2024-07-01 both are in force and the
    // later start wins; on 2024-05-31 the new period has not begun, so the stored one is found.
    MembershipDetails dependant = acme();
    dependant.dependantCode = QStringLiteral("02");
    dependant.validFrom = QStringLiteral("2024-06-01");
    dependant.validTo.reset();
    const Id second = coverage().addMembership(practice, file, dependant);
    EXPECT_EQ(coverOn("2024-07-01"), second);
    EXPECT_EQ(coverOn("2024-05-31"), stored);
    EXPECT_EQ(coverOn("2023-12-31"), std::nullopt);
    // An empty day finds no cover and raises no refusal.
    EXPECT_EQ(coverOn(""), std::nullopt);
    EXPECT_EQ(listed(file), (std::vector<Id>{second, stored}));

    EXPECT_EQ(coverOn("2024-12-31", otherFile), std::nullopt);
    const Id onOther = addAcme(otherFile);
    // The last day still counts as covered and the day after does not.
    EXPECT_EQ(coverOn("2024-12-31", otherFile), onOther);
    EXPECT_EQ(coverOn("2025-01-01", otherFile), std::nullopt);
}

TEST_F(MembershipsTest, EqualStartsGoToTheHigherId) {
    MembershipDetails other = acme();
    // Another member number lets this period share the dates of the stored one. With both starting
    // on 2024-01-01, the start cannot decide, so the higher id does, both for the cover on a day
    // and for the order of the list.
    other.memberNumber = QStringLiteral("77");
    const Id later = coverage().addMembership(practice, file, other);
    EXPECT_EQ(coverOn("2024-03-01"), later);
    EXPECT_EQ(listed(file), (std::vector<Id>{later, stored}));
}

}  // namespace
