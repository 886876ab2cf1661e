#pragma once

#include "store/store.h"

#include <QString>

namespace qb {

// Dated work on a claim assigned to an active local user of its practice; follow-ups only accumulate.
class ClaimFollowups {
public:
    explicit ClaimFollowups(Store& store) : _store(store) {}

    // Active accounts assigned to the practice, of any role, by username ignoring case: id, username, role.
    Rows claimOwners(Id practice);
    Id recordClaimFollowup(Id claim, Id owner, const QString& dueOn, const QString& reason, const QString& evidence);
    // With the owner's and the creator's usernames; latest due day first, then the newest.
    Rows claimFollowups(Id claim);

private:
    Store& _store;
};

}  // namespace qb
