/*
 * Gives consultation tests a branch and takes a patient's visit from booking through check-in to
 * an open encounter.
 */
#include "clinical/clinical_fixture.h"

#include "support/accounts_fixture.h"

namespace qb::test {

void ClinicalTest::SetUp() {
    DiaryTest::SetUp();
    withBranch();
}

Id ClinicalTest::arrived(Id file, int start) {
    const Id id = bookVisit(branchVisit(file, kMonday, start));
    diary().updateBooking(practice, id, false);
    return id;
}

Id ClinicalTest::openVisit(Id file, int start) {
    return clinical().startEncounter(practice, arrived(file, start)).integer(QStringLiteral("id"));
}

void ClinicalTest::signInAs(const QString& role) {
    // Set up only once, so a test can call this again to switch roles.
    if (!store->accountsExist()) store->setupFirstAdministrator(QStringLiteral("admin"), adminPassphrase());
    const QString name = role.toLower();
    addAccount(*store, name, role, {practice});
    store->signOut();
    ASSERT_TRUE(store->signIn(name, testPassphrase()));
}

}  // namespace qb::test
