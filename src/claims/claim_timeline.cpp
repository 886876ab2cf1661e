/*
 * Appends dated scheme events to a claim, writing each with its audit entry in one gated
 * transaction. A return for correction needs a receipt dated no later than itself, and a
 * resubmission needs such a return, so the events have to be entered in that order. The claim's
 * own state is not changed here; the returned queue finds its claims through these rows.
 */
#include "claims/claim_timeline.h"

#include "claims/claim_rules.h"
#include "store/text_length.h"

namespace qb {

const QStringList& claimEventKinds() {
    // These strings are stored as they stand and matched as literals in SQL and in the checks
    // below, so renaming one means changing those places and the stored rows.
    static const QStringList kinds{QStringLiteral("Received"), QStringLiteral("ReturnedForCorrection"),
                                   QStringLiteral("Resubmitted"), QStringLiteral("Settled"),
                                   QStringLiteral("LateCaseReview")};
    return kinds;
}

Id ClaimTimeline::recordClaimTimelineEvent(Id claim, const QString& kind, const QString& eventDay,
                                           const QString& schemeReference, const QString& reason,
                                           const QString& evidence) {
    return _claimGated(
        _store, QStringLiteral("SELECT practice FROM claims WHERE id=?"), claim, QStringLiteral("Claim was not found."),
        [&](const Row& found) -> Id {
            Database& db = _store.database;
            const QString reference = schemeReference.trimmed(), why = reason.trimmed(), proof = evidence.trimmed();
            // Evidence is required, while the reason and the scheme reference may be blank.
            if (!claimEventKinds().contains(kind) || !validDate(eventDay) || !lengthWithin(proof, 1, 500) ||
                !lengthWithin(why, 0, 500) || !lengthWithin(reference, 0, 120))
                throw UserError(QStringLiteral("Enter a valid claim event, date and evidence reference."));
            // Compares event days, not the order of entry, and the same day counts. A receipt on
            // 2024-03-05 allows a return on 2024-03-05 but not on 2024-03-04.
            const auto earlier = [&](const char* before) {
                return db
                    .one(QStringLiteral("SELECT 1 FROM claim_timeline_events WHERE claim_id=? AND kind=? AND "
                                        "event_day<=? LIMIT 1"),
                         {claim, QString::fromLatin1(before), eventDay})
                    .has_value();
            };
            if (kind == QLatin1String("ReturnedForCorrection") && !earlier("Received"))
                throw UserError(QStringLiteral("Record the scheme receipt before the return-for-correction date."));
            if (kind == QLatin1String("Resubmitted") && !earlier("ReturnedForCorrection"))
                throw UserError(QStringLiteral("Record the return-for-correction before resubmission."));
            const Id practice = found.integer(QStringLiteral("practice"));
            // The practice comes from the claim's own row, which lets the queue filter events by
            // practice without joining claims.
            db.run(
                QStringLiteral("INSERT INTO claim_timeline_events(practice,claim_id,kind,event_day,external_reference,"
                               "reason,evidence,recorded_by,recorded_at) VALUES(?,?,?,?,?,?,?,?,?)"),
                {practice, claim, kind, eventDay, reference, why, proof, _store.actor(), utcNow()});
            const Id event = db.lastInsertRowId();
            _store._audit(practice, QStringLiteral("claim-") + kind, QStringLiteral("claim"), claim);
            return event;
        });
}

}  // namespace qb
