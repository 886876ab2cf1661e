#pragma once

#include "store/store.h"

#include <QString>
#include <optional>

namespace qb {

// The last day an approval given now may run to: the local date 30 days (2,592,000 seconds) after now.
QString disclosureLimitDay();

// Disclosure of a dependant's signed notes to the representative (the account holder) through recorded steps taken
// by different people: a reviewer verifies the authority, staff record the holder's request, a third person decides
// it for a limited time, and every read while approved is audited.
class DisclosureStore {
public:
    explicit DisclosureStore(Store& store) : _store(store) {}

    // Newest first, at most 200, with dependant_name and representative_name. Needs "disclosure.review".
    Rows disclosureAuthorities(Id practice);
    // Newest first, at most 200, with dependant_name and requester_name. Needs "disclosure.review" for those who
    // hold it, else "disclosure.request".
    Rows disclosureRequests(Id practice);
    // Needs "disclosure.review". Returns the new authority id.
    Id verifyDisclosureAuthority(Id practice, Id dependantFile, Id representativeFile, const QString& reference,
                                 const QString& validFrom, const std::optional<QString>& validTo);
    // Needs "disclosure.request"; under the newest authority current today. Returns the new request id.
    Id requestDependentNotes(Id practice, Id dependantFile, Id holderFile, const QString& purpose);
    // Needs "disclosure.review", from someone who neither verified the authority nor recorded the request.
    void decideDisclosureRequest(Id request, bool approve, const QString& expiresOn, const QString& reason);
    // Needs "disclosure.review"; closes the authority's pending and approved requests.
    void revokeDisclosureAuthority(Id authority, const QString& reason);
    // Needs "disclosure.read"; every signed note version of the dependant while the approval is active, audited.
    // Any other read is recorded as a denied access and refused.
    Rows disclosedNoteVersions(Id request);

private:
    Store& _store;
};

}  // namespace qb
