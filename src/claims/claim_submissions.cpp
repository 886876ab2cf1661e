/*
 * Opens submission attempts for a claim and records the payer's answer to them.
 * beginClaimSubmission adds a 'Submitted' attempt and moves the claim to submitted;
 * resolveClaimSubmission finds that attempt by its request key, stores one decision per line,
 * closes the attempt and sets the claim's state from the decisions. A claim has to be resolved
 * before it can be submitted again, and the next attempt then needs a correction version. Both
 * methods run in one transaction, so attempt, lines and claim state change together or not at all.
 */
#include "claims/claim_lookups.h"
#include "claims/claim_rules.h"
#include "claims/claims_store.h"
#include "store/permissions.h"
#include "store/text_length.h"

namespace qb {

Id ClaimsStore::beginClaimSubmission(Id claim, const QString& requestKey, std::optional<Id> correctionVersion) {
    return _store.transaction([&]() -> Id {
        Database& db = _store.database;
        const QString key = requestKey.trimmed();
        if (!lengthWithin(key, 1, 120)) throw UserError(QStringLiteral("Enter a submission request reference."));
        // The gate comes before the key and open-attempt look-ups, which would tell of other practices' claims.
        const auto practice = _claimPractice(claim);
        // A repeated key for the same claim returns the earlier attempt and writes nothing, so a
        // caller that lost the answer can ask again. This has to come before the open-attempt
        // test, which would otherwise refuse the repeat because of the very attempt it made. Keys
        // are looked up across all claims, so one key cannot serve two of them.
        if (const auto existing =
                db.one(QStringLiteral("SELECT id, claim_id FROM claim_submissions WHERE request_key=?"), {key})) {
            if (existing->integer(QStringLiteral("claim_id")) != claim)
                throw UserError(QStringLiteral("Submission key is already used by another claim."));
            return existing->integer(QStringLiteral("id"));
        }
        if (db.one(
                QStringLiteral("SELECT 1 FROM claim_submissions WHERE claim_id=? AND state IN ('Unknown','Submitted')"),
                {claim}))
            throw UserError(
                QStringLiteral("A prior submission may have reached the payer. Reconcile its reference before "
                               "retrying."));
        const auto notReady = [] { return UserError(QStringLiteral("Claim is not ready for submission.")); };
        // An unknown claim gets the same refusal as one in the wrong state.
        if (!practice) throw notReady();
        const QString state = db.scalar(QStringLiteral("SELECT state FROM claims WHERE id=?"), {claim}).text();
        // A ready claim may go with or without a correction version; a rejected or partially
        // approved one needs it. A pending reversal blocks both.
        if (!(state == claim_state::ready || (correctableClaim(state) && correctionVersion)) ||
            hasPendingReversal(db, claim))
            throw notReady();
        if (correctionVersion &&
            !db.one(QStringLiteral("SELECT 1 FROM claim_correction_versions WHERE id=? AND claim_id=?"),
                    {*correctionVersion, claim}))
            throw UserError(QStringLiteral("Corrected payload version does not belong to this claim."));
        const QString now = utcNow();
        // The version counts attempts within the claim: the first gets 1, and a claim whose
        // highest is 2 gets 3. One time serves as both creation and transmission.
        db.run(QStringLiteral("INSERT INTO claim_submissions(claim_id,request_key,state,created_at,version,"
                              "transmitted_at,correction_version_id) VALUES(?1,?2,'Submitted',?3,"
                              "(SELECT COALESCE(MAX(version),0)+1 FROM claim_submissions WHERE claim_id=?1),?3,?4)"),
               {claim, key, now, correctionVersion});
        const Id attempt = db.lastInsertRowId();
        db.run(QStringLiteral("UPDATE claims SET state=? WHERE id=?"), {QString(claim_state::submitted), claim});
        _store._audit(*practice, QStringLiteral("submitted"), QStringLiteral("claim"), claim);
        return attempt;
    });
}

void ClaimsStore::resolveClaimSubmission(Id claim, const QString& requestKey, const QString& payerReference,
                                         const std::vector<PayerLineDecision>& decisions) {
    _store.transaction([&] {
        Database& db = _store.database;
        const auto practice = _claimPractice(claim);
        const auto attempt = db.one(QStringLiteral("SELECT id, state, correction_version_id FROM claim_submissions "
                                                   "WHERE claim_id=? AND request_key=?"),
                                    {claim, requestKey});
        if (!attempt) throw UserError(QStringLiteral("Submission reference was not found."));
        // An answer already recorded is final: a repeat returns quietly, and its decisions are
        // neither compared nor stored.
        if (attempt->text(QStringLiteral("state")) == QLatin1String("Resolved")) return;
        const Rows lines = claimLines(claim);
        const QString reference = payerReference.trimmed();
        // Decisions carry no line id and are paired by position with claimLines, which orders by
        // id. The caller must supply them in that order, and a differing count is refused before
        // anything is written.
        if (lines.size() != decisions.size() || reference.isEmpty())
            throw UserError(QStringLiteral("Match every submitted line and provide the payer reference."));
        const bool correction = !attempt->isNull(QStringLiteral("correction_version_id"));
        const Id submission = attempt->integer(QStringLiteral("id"));
        const QString now = utcNow();
        // The response row keeps the answer under its submission, while the claim line is
        // overwritten and so shows the latest answer.
        Statement record = db.prepare(QStringLiteral(
            "INSERT INTO claim_submission_responses(submission_id,claim_line_id,decision,approved_cents,response,"
            "recorded_at) VALUES(?,?,?,?,?,?)"));
        Statement update =
            db.prepare(QStringLiteral("UPDATE claim_lines SET decision=?, approved_cents=?, response=? WHERE id=?"));
        std::size_t approved = 0;
        for (std::size_t position = 0; position < lines.size(); ++position) {
            const Row& line = lines[position];
            const PayerLineDecision& d = decisions[position];
            const bool approves = d.decision == QLatin1String("Approved");
            // In a correction, a line approved before at 5000 cents must come back approved at
            // 5000; a line rejected before may change. The stored decision comes from the rows
            // read before the loop, so the updates below do not affect this test.
            if (correction && line.text(QStringLiteral("decision")) == QLatin1String("Approved") &&
                !(approves && d.approvedCents == line.optInteger(QStringLiteral("approved_cents"))))
                throw UserError(
                    QStringLiteral("Previously approved claim lines must remain unchanged in a correction."));
            // An approval needs an amount from 0 up to the charge, and a rejection must have none.
            // For a line charged 10000 cents, 0 and 10000 pass while 10001 and a missing amount
            // fail. A refusal on a later line also undoes the lines already written.
            const bool sound = (approves ? d.approvedCents && *d.approvedCents >= 0 &&
                                               *d.approvedCents <= line.integer(QStringLiteral("charged_cents"))
                                         : d.decision == QLatin1String("Rejected") && !d.approvedCents) &&
                               lengthWithin(d.response, 0, 500);
            if (!sound) throw UserError(QStringLiteral("Check each payer decision and approved amount."));
            record.run({submission, line.value(QStringLiteral("id")), d.decision, d.approvedCents, d.response, now});
            update.run({d.decision, d.approvedCents, d.response, line.value(QStringLiteral("id"))});
            if (approves) ++approved;
        }
        // Lines are counted, not money, so a line approved below its charge still counts as
        // approved. Of three lines, none gives rejected, three give accepted, and one or two give
        // partially approved.
        const QString outcome = approved == 0              ? QString(claim_state::rejected)
                                : approved == lines.size() ? QString(claim_state::accepted)
                                                           : QString(claim_state::partiallyApproved);
        // Leaving 'Submitted' is what lets beginClaimSubmission open another attempt for this
        // claim.
        db.run(QStringLiteral("UPDATE claim_submissions SET state='Resolved', resolved_at=?, payer_reference=? "
                              "WHERE id=?"),
               {now, reference, submission});
        db.run(QStringLiteral("UPDATE claims SET state=?, external_reference=? WHERE id=?"),
               {outcome, reference, claim});
        _store._audit(*practice, QStringLiteral("payer-response-recorded"), QStringLiteral("claim"), claim);
    });
}

}  // namespace qb
