#pragma once

#include "store/store.h"

#include <QString>
#include <QStringList>

namespace qb {

// The kinds of dated scheme event, in the order they are offered.
const QStringList& claimEventKinds();

// The dated scheme events of a claim (received, returned for correction, resubmitted, settled, late-case review),
// appended with the scheme's reference and proof; the regulatory clocks read them.
class ClaimTimeline {
public:
    explicit ClaimTimeline(Store& store) : _store(store) {}

    Id recordClaimTimelineEvent(Id claim, const QString& kind, const QString& eventDay, const QString& schemeReference,
                                const QString& reason, const QString& evidence);

private:
    Store& _store;
};

}  // namespace qb
