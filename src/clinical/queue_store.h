#pragma once

#include "store/store.h"

#include <optional>

namespace qb {

// The waiting room: every arrival of a practice from check-in or walk-in until check-out. Needs "appointments",
// except opening a walk-in's visit, which needs "clinical".
class QueueStore {
public:
    explicit QueueStore(Store& store) : _store(store) {}

    // Every entry not yet checked out, with the patient's name, dob and phone, by arrival then id.
    Rows waitingRoom(Id practice);
    // Only what a screen patients can see may show: id, file, name, practitioner, status and arrival, of the
    // waiting and called entries.
    Rows publicWaitingDisplay(Id practice);
    // Calls the longest-waiting entry; none when nobody is waiting.
    std::optional<Row> callNext(Id practice);
    void routeToConsultation(Id practice, Id entry);
    // The walk-in entry's visit, opened once: its key is "queue-<entry id>".
    Row startWalkInFromQueue(Id practice, Id entry);
    // Also completes the entry's Arrived appointment.
    void checkoutVisit(Id practice, Id entry);

private:
    Store& _store;
};

}  // namespace qb
