#pragma once

#include "claims/coverage_store.h"
#include "support/accounts_fixture.h"
#include "support/test_clock.h"

namespace qb::test {

// What refusal() gives for a call that raised nothing.
inline const QString kAccepted = QStringLiteral("(accepted)");

// Two patient files of one practice, the administrator signed in, and a stored membership to build on:
// Acme Health, plan Gold, member 00123, dependant 01, from 2024-01-01 to 2024-12-31.
class CoverageTest : public StaffTest {
protected:
    void SetUp() override;

    CoverageStore coverage() { return CoverageStore(*store); }
    void addFile(Id file);
    static MembershipDetails acme();
    Id addAcme(Id onFile);
    // Three units and R 500.00 of code TARIFF 0190 for March 2024, seen on 2024-03-10.
    static AuthorisationDetails approval();
    Id addAuthorisation() { return coverage().recordServiceAuthorisation(practice, file, approval()); }
    // A clinician of the practice, who may not read or write cover.
    void signInAsClinician();
    std::int64_t rowsIn(const char* table);
    std::int64_t auditEvents(const QString& action);
    // Expects the write to give the sentence, or "(accepted)" with one new row in the table and one audit event.
    template <class Write>
    void expectWrite(const char* table, Write&& write, const QString& expected) {
        const auto rows = rowsIn(table), events = rowsIn("audit_events");
        EXPECT_EQ(refusal(write), expected);
        const int written = expected == kAccepted ? 1 : 0;
        EXPECT_EQ(rowsIn(table) - rows, written) << table;
        EXPECT_EQ(rowsIn("audit_events") - events, written) << "audit events";
    }

    TestClock clock{QStringLiteral("2026-03-02T07:00:00Z")};
    static constexpr Id file = 1;
    static constexpr Id otherFile = 2;
    Id stored = 0;
};

}  // namespace qb::test
