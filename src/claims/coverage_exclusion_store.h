#pragma once

#include "store/store.h"

#include <QString>
#include <optional>

namespace qb {

// A code a membership period does not cover over a period, with where that came from.
struct CoverageExclusionDetails {
    Id membershipId = 0;
    QString system{};
    QString code{};
    QString description{};
    QString validFrom{};
    std::optional<QString> validTo{};  // none: open-ended
    QString source{};
    QString reference{};
    QString evidence{};
};

// Evidence-backed exclusions of a patient's medical-scheme cover. An exclusion never changes; a withdrawal with its
// own evidence is appended once, and the exclusion counts as "Withdrawn" from then on.
class CoverageExclusionStore {
public:
    explicit CoverageExclusionStore(Store& store) : _store(store) {}

    // With scheme and plan of the membership and the status, "Active" or "Withdrawn"; newest start first.
    Rows coverageExclusions(Id practice, Id file);
    Id addCoverageExclusion(Id practice, Id file, const CoverageExclusionDetails& details);
    void withdrawCoverageExclusion(Id practice, Id exclusion, const QString& evidence);

private:
    Store& _store;
};

}  // namespace qb
