#pragma once

#include "claims/claims_store.h"
#include "claims/coverage_fixture.h"

#include <utility>
#include <vector>

namespace qb::test {

// The cover of CoverageTest with a catalogue edition listing TARIFF 0190 from 2024-01-01, and invoices of visits
// on 2024-03-10 by a practitioner with registration MP0123.
class ClaimsTest : public CoverageTest {
protected:
    static inline const QString kDay = QStringLiteral("2024-03-10");

    void SetUp() override;

    ClaimsStore claims() { return ClaimsStore(*store); }
    static LineCode tariff() { return {.system = QStringLiteral("TARIFF"), .code = QStringLiteral("0190")}; }
    void addCatalogueCode(const QString& system, const QString& code);
    // Lines of units × unit cents; a draft unless issued.
    Id addInvoice(const std::vector<std::pair<int, int>>& lines, bool issued = true,
                  const QString& registration = QStringLiteral("MP0123"), const QString& day = kDay);
    // Two lines of one unit at R 100.00 each.
    Id twoLineInvoice() { return addInvoice({{1, 10000}, {1, 10000}}); }
    void addActivePractitioner();
    Id addRule(bool referral, bool authorisation, const QString& validFrom = QStringLiteral("2024-01-01"),
               const std::optional<QString>& validTo = std::nullopt);
    static ClaimPayerRuleDetails rule(Id practice);
    // A Ready claim of a two-line invoice.
    Id readyClaim() { return claims().createClaim(twoLineInvoice(), {tariff(), tariff()}); }
    // A claim row of a one-line invoice written as it stands, in any state and with any submission deadline.
    Id claimRow(const QString& state, const QString& deadline = QStringLiteral("2024-04-09"));
    // A scheme event of the claim as the timeline records it.
    void addEvent(Id claim, const QString& kind, const QString& day);
};

}  // namespace qb::test
