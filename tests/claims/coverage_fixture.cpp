/*
 * Builds the state that the coverage tests share: staff accounts, two patient files in one
 * practice and a membership on the first. It also supplies valid membership and authorisation
 * details, of which tests change a field or two, and counters for rows and audit events.
 */
#include "claims/coverage_fixture.h"

namespace qb::test {

// The order matters: the patient files must exist before addAcme, because addMembership refuses a
// file that the practice does not hold. The second file is left without cover.
void CoverageTest::SetUp() {
    StaffTest::SetUp();
    setUpStaff();
    addFile(file);
    addFile(otherFile);
    stored = addAcme(file);
}

void CoverageTest::addFile(Id number) {
    store->database.run(QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) "
                                       "VALUES(?,?,'Someone','1990-01-01','')"),
                        {practice, number});
}

MembershipDetails CoverageTest::acme() {
    return {.scheme = QStringLiteral("Acme Health"),
            .plan = QStringLiteral("Gold"),
            .memberNumber = QStringLiteral("00123"),
            .dependantCode = QStringLiteral("01"),
            .validFrom = QStringLiteral("2024-01-01"),
            .validTo = QStringLiteral("2024-12-31"),
            .verificationReference = QStringLiteral("VR-1"),
            .verificationSource = QStringLiteral("Scheme portal")};
}

// The service day lies inside both the approval's own month and the 2024 membership.
AuthorisationDetails CoverageTest::approval() {
    return {.serviceDay = QStringLiteral("2024-03-10"),
            .reference = QStringLiteral("AUTH-1"),
            .system = QStringLiteral("TARIFF"),
            .code = QStringLiteral("0190"),
            .approvedCents = 50000,
            .approvedUnits = 3,
            .validFrom = QStringLiteral("2024-03-01"),
            .validTo = QStringLiteral("2024-03-31"),
            .source = QStringLiteral("Scheme portal"),
            .evidence = QStringLiteral("Approval letter on file")};
}

// The clinician stays signed in afterwards, so a test must do its administrator's work first.
void CoverageTest::signInAsClinician() {
    addAccount(*store, QStringLiteral("doc"), QStringLiteral("Clinician"), {practice});
    signInAs(QStringLiteral("doc"), testPassphrase());
}

Id CoverageTest::addAcme(Id onFile) { return coverage().addMembership(practice, onFile, acme()); }

// SQL cannot bind a table name as a parameter, so it is joined into the text.
std::int64_t CoverageTest::rowsIn(const char* table) {
    return count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
}

std::int64_t CoverageTest::auditEvents(const QString& action) {
    return count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action=?"), {action});
}

}  // namespace qb::test
