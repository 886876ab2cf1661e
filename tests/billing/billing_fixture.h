#pragma once

#include "billing/billing_store.h"
#include "support/accounts_fixture.h"
#include "support/test_clock.h"

#include <QString>
#include <optional>
#include <vector>

namespace qb::test {

// One billable line: units × unit cents.
struct Line {
    std::int64_t units = 1;
    std::int64_t unitCents = 0;
};

// The practice of StaffTest with its staff (admin signed in) and one patient file; the posting rows that other
// billing operations write are inserted directly, so balances can be tested before those operations exist.
class BillingTest : public StaffTest {
protected:
    void SetUp() override;

    Id addEncounter(std::optional<Id> inPractice = std::nullopt);
    // The visit's consultation note, signed as its first version.
    void signNote(Id encounter);
    void addService(Id encounter, const QString& description, bool confirmed);
    // A verified membership of the patient from the day, with the given plan.
    void addMembership(const QString& plan, const QString& validFrom = QStringLiteral("2026-01-01"));
    // A clinical reference code (ICD10 or NAPPI) and a medical-aid catalogue code, each valid from the day.
    void addClinicalCode(const QString& system, const QString& code, const QString& validFrom);
    void addCatalogueCode(const QString& system, const QString& code, const QString& validFrom,
                          const std::optional<QString>& validTo = std::nullopt);
    // A tariff row as no operation writes it: with qualifiers, a percent and a price step.
    Id addTariffRow(const QString& code, std::int64_t amountCents, const QString& validFrom,
                    const std::optional<QString>& validTo = std::nullopt, const QString& practitioner = {},
                    const QString& payer = {}, std::int64_t percentAdjust = 0, std::int64_t roundingCents = 1);
    // An issued invoice for a visit of its own (a draft when number is none).
    Id addInvoice(const std::vector<Line>& lines, std::int64_t rateBasisPoints = 0,
                  std::optional<std::int64_t> number = std::nullopt, std::optional<Id> inPractice = std::nullopt);
    Id addCreditNote(Id invoice, const std::vector<Line>& lines, std::int64_t rateBasisPoints, const QString& issuedAt);
    // A receipt of the patient file, allocated in part or whole to the invoice.
    void addPayment(Id invoice, std::int64_t allocatedCents, const QString& receivedDay,
                    const QString& source = QStringLiteral("Patient"));
    Id addClaim(Id invoice, const QString& createdAt);
    Id addClaimLine(Id claim, std::int64_t chargedCents);
    // Each response arrives on a submission of its own.
    void addResponse(Id claim, Id line, const QString& decision, std::optional<std::int64_t> approvedCents,
                     const QString& recordedAt);
    void addAssessment(Id line, std::int64_t patientDueCents, const QString& recordedAt);
    void addAdjustment(Id claim, std::int64_t amountCents, const QString& recordedAt);
    // A write-off request, decided ("Approved" or "Declined") on the day when a status is given.
    void addWriteOff(Id invoice, std::int64_t amountCents, const QString& status = {}, const QString& decidedOn = {});
    // Local date-times without a zone, as disputes keep them.
    void addDispute(Id invoice, std::int64_t amountCents, const QString& createdAt,
                    const std::optional<QString>& resolvedAt = std::nullopt);

    BillingStore billing() { return BillingStore(*store); }

    TestClock clock{QStringLiteral("2026-03-02T07:00:00Z")};
    Id file = 0;

private:
    Id _run(const QString& sql, const Params& params);
    std::int64_t _keys = 0;
};

}  // namespace qb::test
