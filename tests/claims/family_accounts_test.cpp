/*
 * Checks how a family account is opened, how patients are linked to it by role and who may do so.
 * Creating an account also gives the named patient the "Account holder" role, and further roles
 * are added through link(). Both helpers turn the outcome into a sentence, so a refusal and a
 * success are compared in the same way. The lists are read back through the store, while row and
 * audit counts come from the database.
 */
#include "claims/coverage_fixture.h"
#include "claims/family_account_store.h"

#include <gtest/gtest.h>

using namespace qb;
using qb::test::kAccepted;
using qb::test::refusal;

namespace {

const QString kEnter = QStringLiteral("Enter an account reference and valid start date.");
const QString kCheckRole = QStringLiteral("Check the family role and effective dates.");
const QString kOverlap = QStringLiteral("This family role overlaps an existing effective period.");

class FamilyAccountsTest : public test::CoverageTest {
protected:
    FamilyAccountStore families() { return FamilyAccountStore(*store); }
    // An account id is not returned here, so tests that go on to link patients call the store
    // directly.
    QString create(const QString& number, Id onFile = file, const QString& from = QStringLiteral("2026-03-01")) {
        return refusal([&] { families().createFamilyAccount(practice, number, onFile, from); });
    }
    // Links the second file by default, because the first already belongs to the account as its
    // holder. No end date is passed.
    QString link(Id account, const QString& role, const QString& from, Id onFile = otherFile) {
        return refusal([&] { families().assignFamilyRole(practice, account, onFile, role, from); });
    }
};

TEST_F(FamilyAccountsTest, CreatingMakesThePatientTheAccountHolder) {
    // The length limit of 40 applies after trimming: the last reference is 42 characters long with
    // its blanks and is accepted. The start date is not trimmed, so one leading blank is enough to
    // refuse it.
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {QString(41, 'A'), QStringLiteral("2026-03-01"), kEnter},
        {QStringLiteral("   "), QStringLiteral("2026-03-01"), kEnter},
        {QStringLiteral("FAM-1"), QStringLiteral("2024-02-30"), kEnter},
        {QStringLiteral("FAM-1"), QStringLiteral(" 2026-03-01"), kEnter},
        {QStringLiteral(" ") + QString(40, 'A') + QStringLiteral(" "), QStringLiteral("2026-03-01"), kAccepted},
    };
    for (const auto& [number, from, expected] : cases) {
        SCOPED_TRACE(number.toStdString());
        EXPECT_EQ(create(number, file, from), expected);
    }
    // Of the five cases the last alone wrote an account.
    EXPECT_EQ(rowsIn("family_accounts"), 1);
    // The reference and date are valid here, so the unknown file 99 is what gets refused.
    EXPECT_EQ(create(QStringLiteral("FAM-2"), 99), "Patient file was not found in this practice.");
    EXPECT_EQ(rowsIn("family_accounts"), 1);

    const Rows rows = families().familyAccounts(practice, file);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(QStringLiteral("account_number")), QString(40, 'A'));
    EXPECT_EQ(rows[0].text(QStringLiteral("role")), "Account holder");
    EXPECT_EQ(rows[0].text(QStringLiteral("valid_from")), "2026-03-01");
    // A null end means that the role has no last day.
    EXPECT_TRUE(rows[0].isNull(QStringLiteral("valid_to")));
    EXPECT_EQ(rows[0].text(QStringLiteral("name")), "Someone");
    // Six attempts were made and one accepted, so the refused ones left no event for a family
    // account.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='family-account'")), 1);
}

TEST_F(FamilyAccountsTest, LinkingRefusesAnOverlappingRoleAndListsEveryMember) {
    const Id account = families().createFamilyAccount(practice, QStringLiteral("FAM-1"), file, "2026-03-01");
    // This role runs on from 2026-03-05 without an end. A second one from 2026-03-01 would run
    // into it, and one from 2027-01-01 would start inside it, so both are refused below.
    EXPECT_EQ(link(account, QStringLiteral("Beneficiary"), QStringLiteral("2026-03-05")), kAccepted);
    EXPECT_EQ(link(account, QStringLiteral("Beneficiary"), QStringLiteral("2026-03-01")), kOverlap);
    EXPECT_EQ(link(account, QStringLiteral("Beneficiary"), QStringLiteral("2027-01-01")), kOverlap);
    // Overlap is judged for one patient in one role: the same patient may hold other roles from
    // the same day, and a second patient may be an account holder beside the first.
    EXPECT_EQ(link(account, QStringLiteral("Main member"), QStringLiteral("2026-03-05")), kAccepted);
    EXPECT_EQ(link(account, QStringLiteral("Account holder"), QStringLiteral("2026-03-05")), kAccepted);
    // Role names are compared with their case, so the lower-case form is not a known role.
    EXPECT_EQ(link(account, QStringLiteral("beneficiary"), QStringLiteral("2026-03-05")), kCheckRole);
    EXPECT_EQ(link(account, QStringLiteral("Beneficiary"), QStringLiteral("2024-02-30")), kCheckRole);
    EXPECT_EQ(link(account, QStringLiteral("Beneficiary"), QStringLiteral("2026-03-05"), 99),
              "Patient file was not found in this practice.");
    const Id elsewhere = test::addPracticeRow(*store, QStringLiteral("Other practice"));
    store->database.run(QStringLiteral("INSERT INTO family_accounts(practice,account_number,created_at) "
                                       "VALUES(?,'FAM-9','2026-03-01T07:00:00.000Z')"),
                        {elsewhere});
    // Read straight after the insert, before a later one can change it. The link that follows is
    // valid apart from the account's practice.
    const Id foreign = store->database.lastInsertRowId();
    EXPECT_EQ(link(foreign, QStringLiteral("Beneficiary"), QStringLiteral("2026-03-05")),
              "Family account was not found in this practice.");
    // The event's id joins account, file and role, for example "1:2:Beneficiary" for account 1. A
    // count of one shows that the two overlapping attempts were not logged as assigned.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='assigned' AND entity_id=?"),
                    {QStringLiteral("%1:%2:Beneficiary").arg(account).arg(otherFile)}),
              1);

    // Either member sees the whole account, in start-day and role order.
    for (const Id member : {file, otherFile}) {
        QStringList seen;
        for (const Row& row : families().familyAccounts(practice, member))
            seen << QStringLiteral("%1 %2 %3")
                        .arg(row.integer(QStringLiteral("file")))
                        .arg(row.text("role"), row.text("valid_from"));
        // The roles that start on 2026-03-05 come in alphabetical order, not in the order in which
        // they were linked, where "Account holder" came last.
        EXPECT_EQ(seen, QStringList({"1 Account holder 2026-03-01", "2 Account holder 2026-03-05",
                                     "2 Beneficiary 2026-03-05", "2 Main member 2026-03-05"}));
    }
}

TEST_F(FamilyAccountsTest, BillingMayNotCreateOrLink) {
    // Opened by the administrator, so that the link below is refused for the account's role and
    // not for a missing family account.
    const Id account = families().createFamilyAccount(practice, QStringLiteral("FAM-1"), file, "2026-03-01");
    test::addAccount(*store, QStringLiteral("bill"), QStringLiteral("Billing"), {practice});
    signInAs(QStringLiteral("bill"), test::testPassphrase());
    const QString noAccess = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(create(QStringLiteral("FAM-2")), noAccess);
    EXPECT_EQ(link(account, QStringLiteral("Beneficiary"), QStringLiteral("2026-03-05")), noAccess);
    EXPECT_EQ(rowsIn("family_accounts"), 1);
    // The one role is the holder's, written together with the account.
    EXPECT_EQ(rowsIn("family_roles"), 1);
}

}  // namespace
