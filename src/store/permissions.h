/*
 * Holds the permission keys and role names as compile-time text; being inline, each constant is
 * one object shared by the source files that include it.
 */
#pragma once

#include <QLatin1String>

// Permission keys and role names, named once for the Store, the screens and the tests.
namespace qb::permission {
// Reading and writing are separate keys: Store::patients needs this one, registerPatient the next,
// and updatePatient both.
inline constexpr QLatin1String patientsRead{"patients.read"};
inline constexpr QLatin1String patientsWrite{"patients.write"};
inline constexpr QLatin1String appointments{"appointments"};
inline constexpr QLatin1String clinical{"clinical"};
inline constexpr QLatin1String coverageRead{"coverage.read"};
inline constexpr QLatin1String coverageWrite{"coverage.write"};
inline constexpr QLatin1String disclosureRequest{"disclosure.request"};
inline constexpr QLatin1String disclosureReview{"disclosure.review"};
inline constexpr QLatin1String disclosureRead{"disclosure.read"};
inline constexpr QLatin1String finance{"finance"};
inline constexpr QLatin1String claims{"claims"};
// refreshCodes requires this before it sends a request.
inline constexpr QLatin1String codes{"codes"};
inline constexpr QLatin1String audit{"audit"};
inline constexpr QLatin1String practiceManage{"practice.manage"};
inline constexpr QLatin1String usersManage{"users.manage"};
}  // namespace qb::permission

namespace qb::role {
// QLatin1String compares with regard to case, so stored role names must match these capitals
// exactly.
inline constexpr QLatin1String administrator{"Administrator"};
inline constexpr QLatin1String reception{"Reception"};
inline constexpr QLatin1String clinician{"Clinician"};
inline constexpr QLatin1String billing{"Billing"};
}  // namespace qb::role
