/*
 * Checks what a coverage exclusion may contain, how it is withdrawn and which accounts may do
 * either. The tests start from the membership that the base fixture stores for file 1, and its id
 * goes into the details that knee() builds. Additions in the field test run through expectAdd,
 * which compares the sentence returned and the change in exclusion rows and audit events.
 * Withdrawals are read through refusal() alone, so their rows are counted separately. The access
 * test adds its exclusion as the administrator before it signs in as a clinician.
 */
#include "claims/coverage_exclusion_store.h"
#include "claims/coverage_fixture.h"

#include <gtest/gtest.h>

using namespace qb;
using qb::test::kAccepted;
using qb::test::refusal;

namespace {

// The same sentence answers a bad date, an overlong text, a blank field and a membership of
// another file, so a case must alter one thing at a time to show which rule refused it.
const QString kCheck = QStringLiteral("Check the membership, exclusion code, dates, source and evidence.");

// Exclusions on the fixture's membership of 2024 and on an open-ended one of file 2.
class CoverageExclusionsTest : public test::CoverageTest {
protected:
    CoverageExclusionStore exclusions() { return CoverageExclusionStore(*store); }
    // Valid as it stands, with no end date. The blanks around the code are there to be trimmed,
    // and the start of 2024-02-01 leaves a month of the membership before it for the date cases to
    // use.
    static CoverageExclusionDetails knee(Id membership) {
        return {.membershipId = membership,
                .system = QStringLiteral("tariff"),
                .code = QStringLiteral(" 0190 "),
                .description = QStringLiteral("Knee arthroscopy"),
                .validFrom = QStringLiteral("2024-02-01"),
                .source = QStringLiteral("Scheme letter"),
                .reference = QStringLiteral("EX-7"),
                .evidence = QStringLiteral("Letter of 2024-01-20 on file")};
    }
    // An accepted addition must leave one new exclusion and one audit event, and a refused one
    // neither.
    void expectAdd(const CoverageExclusionDetails& details, const QString& expected, Id onFile = file) {
        expectWrite(
            "coverage_exclusions", [&] { exclusions().addCoverageExclusion(practice, onFile, details); }, expected);
    }
};

TEST_F(CoverageExclusionsTest, AddingHoldsTheExclusionWithinItsMembership) {
    // The 0 is a placeholder for the membership id, which the loop below replaces with the stored
    // one.
    const auto with = [](auto change) {
        CoverageExclusionDetails d = knee(0);
        change(d);
        return d;
    };
    const QString blanks = QStringLiteral("   ");
    // Both ends of the membership, 2024-01-01 and 2024-12-31, count as inside it: a start on the
    // first day passes and one on 2023-12-31 does not. The accepted cases pile up on one
    // membership with the same code and overlapping dates, so this also shows that repeats are not
    // refused.
    const std::vector<std::tuple<const char*, CoverageExclusionDetails, QString>> cases{
        {"starts on the membership's first day", with([](auto& d) { d.validFrom = "2024-01-01"; }), kAccepted},
        {"starts the day before", with([](auto& d) { d.validFrom = "2023-12-31"; }), kCheck},
        {"ends on the membership's last day", with([](auto& d) { d.validTo = "2024-12-31"; }), kAccepted},
        {"ends the day after", with([](auto& d) { d.validTo = "2025-01-01"; }), kCheck},
        {"open end on an ended membership", with([](auto& d) { d.validTo = std::nullopt; }), kAccepted},
        {"ends before it starts", with([](auto& d) { d.validTo = "2024-01-31"; }), kCheck},
        {"impossible end", with([](auto& d) { d.validTo = "2024-02-30"; }), kCheck},
        {"240-character description", with([](auto& d) { d.description = QString(240, 'd'); }), kAccepted},
        {"241-character description", with([](auto& d) { d.description = QString(241, 'd'); }), kCheck},
        {"120-character source", with([](auto& d) { d.source = QString(120, 's'); }), kAccepted},
        {"121-character reference", with([](auto& d) { d.reference = QString(121, 'r'); }), kCheck},
        {"1001-character evidence", with([&](auto& d) { d.evidence = QString(1001, 'e'); }), kCheck},
        {"blank evidence", with([&](auto& d) { d.evidence = blanks; }), kCheck},
        {"blank code", with([&](auto& d) { d.code = blanks; }), kCheck},
    };
    // Taken by value, because the list is const and the membership id has to be set on each copy.
    for (auto [name, details, expected] : cases) {
        SCOPED_TRACE(name);
        details.membershipId = stored;
        expectAdd(details, expected);
    }
    // The membership must be the patient's own.
    const Id others = addAcme(otherFile);
    // One id belongs to file 2 and the other to no membership; the caller gets the same sentence
    // for both.
    expectAdd(knee(others), kCheck);
    expectAdd(knee(others + 100), kCheck);

    // The last row listed is the first case added, which also has the earliest start. Its scheme
    // name comes from the membership, as the details carry none.
    const Row first = exclusions().coverageExclusions(practice, file).back();
    EXPECT_EQ(first.text(QStringLiteral("code")), "0190");
    EXPECT_EQ(first.text(QStringLiteral("system")), "tariff");
    EXPECT_EQ(first.text(QStringLiteral("scheme")), "Acme Health");
    EXPECT_EQ(first.text(QStringLiteral("recorded_by")), "admin");
    EXPECT_EQ(first.text(QStringLiteral("status")), "Active");
}

TEST_F(CoverageExclusionsTest, AWithdrawalIsRecordedOnceWithItsEvidence) {
    const Id older = exclusions().addCoverageExclusion(practice, file, knee(stored));
    CoverageExclusionDetails later = knee(stored);
    later.validFrom = QStringLiteral("2024-06-01");
    const Id newer = exclusions().addCoverageExclusion(practice, file, later);
    const auto withdraw = [&](Id exclusion, const QString& evidence, Id inPractice) {
        return refusal([&] { exclusions().withdrawCoverageExclusion(inPractice, exclusion, evidence); });
    };
    // The same exclusion recorded in another practice cannot be withdrawn from this one.
    const Id elsewhere = test::addPracticeRow(*store, QStringLiteral("Other practice"));
    // The other practice gets a patient with the same file number, so that the practice is what
    // tells the copied exclusion from the original.
    store->database.run(QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) "
                                       "VALUES(?,?,'Someone','1990-01-01','')"),
                        {elsewhere, file});
    store->database.run(
        QStringLiteral("INSERT INTO coverage_exclusions(practice,file,membership_id,system,code,"
                       "description,valid_from,source,reference,evidence,recorded_by,recorded_at) "
                       "SELECT ?,file,membership_id,system,code,description,valid_from,source,"
                       "reference,evidence,recorded_by,recorded_at FROM coverage_exclusions WHERE id=?"),
        {elsewhere, older});
    // The new row's id has to be read here, before another insert replaces it.
    EXPECT_EQ(withdraw(store->database.lastInsertRowId(), QStringLiteral("Scheme email"), practice),
              "Select an exclusion and enter withdrawal evidence.");
    EXPECT_EQ(withdraw(older, QStringLiteral("  "), practice), "Select an exclusion and enter withdrawal evidence.");
    // The blanks around the evidence are trimmed, as the count by exact text below confirms.
    EXPECT_EQ(withdraw(older, QStringLiteral(" Scheme email "), practice), kAccepted);
    EXPECT_EQ(withdraw(older, QStringLiteral("Again"), practice), "This exclusion has already been withdrawn.");
    // Four attempts leave a single decision row, so the three refused ones wrote nothing.
    EXPECT_EQ(rowsIn("coverage_exclusion_decisions"), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coverage_exclusion_decisions WHERE evidence='Scheme email'")),
              1);

    // A withdrawn exclusion stays in the list with a changed status, and the copy in the other
    // practice does not appear.
    const Rows listed = exclusions().coverageExclusions(practice, file);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].integer(QStringLiteral("id")), newer);
    EXPECT_EQ(listed[0].text(QStringLiteral("status")), "Active");
    EXPECT_EQ(listed[1].text(QStringLiteral("status")), "Withdrawn");
}

TEST_F(CoverageExclusionsTest, OnlyCoverWritersRecordAndWithdraw) {
    const Id exclusion = exclusions().addCoverageExclusion(practice, file, knee(stored));
    signInAsClinician();
    const QString noAccess = QStringLiteral("Your local account does not have access to this action.");
    // The details are the ones accepted above for the administrator, so the account is the one
    // thing left to refuse. Reading the list is refused as well.
    EXPECT_EQ(refusal([&] { exclusions().addCoverageExclusion(practice, file, knee(stored)); }), noAccess);
    EXPECT_EQ(refusal([&] { exclusions().withdrawCoverageExclusion(practice, exclusion, QStringLiteral("x")); }),
              noAccess);
    EXPECT_EQ(refusal([&] { exclusions().coverageExclusions(practice, file); }), noAccess);
}

}  // namespace
