#pragma once

#include "store/store.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace qb {

// One dated period of medical-scheme cover as the add-cover dialog records it.
struct MembershipDetails {
    QString scheme{};
    QString plan{};
    QString memberNumber{};
    QString dependantCode{};
    QString validFrom{};
    std::optional<QString> validTo{};  // none: open-ended
    QString verificationReference{};
    QString verificationSource{};
};

// What the scheme returned for a service day, with where the answer came from.
struct MembershipCheckDetails {
    QString serviceDay{};
    QString scheme{};
    QString plan{};
    QString memberNumber{};
    QString dependantCode{};
    QString source{};
    QString reference{};
    QString evidence{};
};

// A scheme's approval of units and an amount for one code over a validity period.
struct AuthorisationDetails {
    QString serviceDay{};  // finds the membership; not stored
    QString reference{};
    QString system{};
    QString code{};
    QString providerRegistration{};  // empty: any provider
    std::int64_t approvedCents = 0;
    std::int64_t approvedUnits = 0;
    QString validFrom{};
    QString validTo{};
    QString source{};
    QString evidence{};
};

// What a scheme indicated it would pay for a service; never an approval or a payment.
struct BenefitEstimateDetails {
    QString serviceDay{};
    QString system{};
    QString code{};
    std::int64_t estimatedCents = 0;
    std::int64_t units = 0;
    QString source{};
    QString evidence{};
    std::optional<QString> expiresOn{};
};

// Medical-scheme cover of a practice's patients: memberships and the cover on a day, manual membership checks,
// service authorisations with their decisions and reservations, and benefit estimates.
class CoverageStore {
public:
    explicit CoverageStore(Store& store) : _store(store) {}

    // --- memberships ---
    Id addMembership(Id practice, Id file, const MembershipDetails& details);
    // Newest start first, equal starts by descending id.
    Rows memberships(Id practice, Id file);
    // The membership in force on the day with the latest start; on equal starts the higher id.
    std::optional<Row> coverageAt(Id practice, Id file, const QString& day);

    // --- manual membership checks ---
    // Returns "Matched" or "Mismatch".
    QString recordMembershipCheck(Id practice, Id file, const MembershipCheckDetails& details);
    Rows membershipChecks(Id practice, Id file);

    // --- service authorisations ---
    // With scheme and plan of the membership and the units and cents still reserved.
    Rows serviceAuthorisations(Id practice, Id file);
    Id recordServiceAuthorisation(Id practice, Id file, const AuthorisationDetails& details);
    // Cancels or reverses an active authorisation and releases its reservations; status "Cancelled" or "Reversed".
    void decideAuthorisation(Id authorisation, const QString& status, const QString& evidence);

    // --- benefit estimates ---
    Rows benefitEstimates(Id practice, Id file);
    Id recordBenefitEstimate(Id practice, Id file, const BenefitEstimateDetails& details);

private:
    // The cover on a service day that passes validDate, else none.
    std::optional<Row> _coverOnServiceDay(Id practice, Id file, const QString& day);

    Store& _store;
};

}  // namespace qb
