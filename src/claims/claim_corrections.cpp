/*
 * Records what follows a scheme's decision on a claim: corrected codes for rejected lines, a
 * reversal request and its outcome, and money paid back after a confirmed reversal. The writing
 * methods give _claimGated a query for the row they act on, and do their checks, writes and audit
 * entry in the lambda that receives it. The reversal methods build on each other:
 * requestClaimReversal adds a request, confirmClaimReversal settles it and may open a recovery
 * case, and recordClaimRecovery books payments against that case. Corrections are kept as numbered
 * versions beside the claim, whose own lines stay unchanged.
 */
#include "claims/claim_corrections.h"
#include "claims/claim_lookups.h"
#include "claims/claim_rules.h"
#include "store/permissions.h"
#include "store/text_length.h"

#include <algorithm>

namespace qb {

// Stores a new version holding a row for every line of the claim, not just the corrected ones. The
// keys of codes are claim line ids. The returned id is that of the version row, which
// correctionLines expects, and not the version number within the claim.
Id ClaimCorrections::createClaimCorrection(Id claim, const std::map<Id, LineCode>& codes, const QString& reason) {
    return _claimGated(
        _store, QStringLiteral("SELECT practice, service_day, state FROM claims WHERE id=?"), claim,
        QStringLiteral("Claim was not found."), [&](const Row& found) -> Id {
            Database& db = _store.database;
            const QString why = reason.trimmed();
            if (!correctableClaim(found.text(QStringLiteral("state"))) || !lengthWithin(why, 1, 500))
                throw UserError(
                    QStringLiteral("Only rejected claim lines can be corrected; enter a correction reason."));
            // The resolved submission with the highest version is the one being corrected; its id
            // is stored with the new version as its predecessor.
            const Value previous = db.scalar(QStringLiteral("SELECT id FROM claim_submissions WHERE claim_id=? AND "
                                                            "state='Resolved' ORDER BY version DESC LIMIT 1"),
                                             {claim});
            if (previous.isNull())
                throw UserError(QStringLiteral("Resolve the prior payer submission before correcting it."));
            const Rows lines = ClaimsStore(_store).claimLines(claim);
            const auto isRejected = [](const Row& line) {
                return line.text(QStringLiteral("decision")) == QLatin1String("Rejected");
            };
            const auto rejected = static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), isRejected));
            const bool everyRejectedCoded = std::all_of(lines.begin(), lines.end(), [&](const Row& line) {
                return !isRejected(line) || codes.count(line.integer(QStringLiteral("id"))) > 0;
            });
            // Equal counts together with a code for every rejected line mean that the keys are
            // exactly the rejected ids. With two rejected lines, three codes fail on the count,
            // and two codes of which one names an approved line fail because a rejected line is
            // left without one.
            if (rejected == 0 || codes.size() != rejected || !everyRejectedCoded)
                throw UserError(QStringLiteral(
                    "Provide one corrected code for every rejected line and leave approved lines unchanged."));

            // Versions are numbered per claim: the first gets 1, and after 1 and 2 the next gets
            // 3.
            db.run(QStringLiteral("INSERT INTO claim_correction_versions(claim_id,version,previous_submission_id,"
                                  "reason,created_by,created_at) VALUES(?1,(SELECT COALESCE(MAX(version),0)+1 FROM "
                                  "claim_correction_versions WHERE claim_id=?1),?2,?3,?4,?5)"),
                   {claim, previous, why, _store.actor(), utcNow()});
            // Must be read before the lines are inserted, since those inserts change the last row
            // id.
            const Id version = db.lastInsertRowId();
            const QString day = found.text(QStringLiteral("service_day"));
            // The lookup and the prepared insert are created once and serve all lines of the loop.
            CatalogueLookup catalogue(db);
            Statement insert =
                db.prepare(QStringLiteral("INSERT INTO claim_correction_lines(correction_id,claim_line_id,system,code,"
                                          "description,charged_cents) VALUES(?,?,?,?,?,?)"));
            for (const Row& line : lines) {
                // For a rejected line at() finds its entry, because the check above has made sure
                // that one was given.
                const Id id = line.integer(QStringLiteral("id"));
                // Approved lines are carried with the code stored at creation, never an earlier version's.
                const LineCode given = isRejected(line) ? codes.at(id)
                                                        : LineCode{.system = line.text(QStringLiteral("system")),
                                                                   .code = line.text(QStringLiteral("code"))};
                const QString system = given.system.trimmed(), code = given.code.trimmed();
                // Validity is judged on the day of service, not on today. Carried codes are
                // checked as well, so an approved line whose stored code is not valid for that day
                // also stops the correction.
                if (system.isEmpty() || code.isEmpty() || !catalogue.valid(system, code, day))
                    throw UserError(QStringLiteral("Corrected code %1:%2 is invalid for the service date.")
                                        .arg(given.system, given.code));
                // Description and charge come from the claim line, so a correction changes nothing
                // but the code and its system.
                insert.run({version, id, system, code, line.value(QStringLiteral("description")),
                            line.value(QStringLiteral("charged_cents"))});
            }
            _store._audit(found.integer(QStringLiteral("practice")), QStringLiteral("correction-prepared"),
                          QStringLiteral("claim"), claim);
            return version;
        });
}

Rows ClaimCorrections::correctionLines(Id version) {
    Database& db = _store.database;
    // The version is followed to its claim to learn the practice, because the permission is
    // required per practice; the lines are read only after that check.
    const Value practice = db.scalar(QStringLiteral("SELECT c.practice FROM claim_correction_versions v JOIN claims c "
                                                    "ON c.id=v.claim_id WHERE v.id=?"),
                                     {version});
    _store.requirePermission(permission::claims, practice.optInteger());
    return db.rows(QStringLiteral("SELECT l.*, v.claim_id FROM claim_correction_lines l JOIN claim_correction_versions "
                                  "v ON v.id=l.correction_id WHERE l.correction_id=? ORDER BY l.id"),
                   {version});
}

// Adds the request only. The claim keeps its state until confirmClaimReversal records the scheme's
// answer.
Id ClaimCorrections::requestClaimReversal(Id claim, const QString& payerReference, const QString& reason) {
    return _claimGated(
        _store, QStringLiteral("SELECT practice, state, external_reference FROM claims WHERE id=?"), claim,
        QStringLiteral("Claim was not found."), [&](const Row& found) -> Id {
            Database& db = _store.database;
            const QString reference = payerReference.trimmed(), why = reason.trimmed();
            // The test for an empty reference is needed beside the comparison: without it, a blank
            // entry would match a claim whose stored reference is empty. A request is also refused
            // while another is pending, so that an answer from the scheme belongs to one request.
            if (!reversibleClaim(found.text(QStringLiteral("state"))) || reference.isEmpty() ||
                reference != found.text(QStringLiteral("external_reference")) || !lengthWithin(why, 1, 500) ||
                hasPendingReversal(db, claim))
                throw UserError(QStringLiteral(
                    "Use the original payer reference and a reason; resolve any pending reversal first."));
            db.run(QStringLiteral("INSERT INTO claim_reversals(claim_id,original_reference,reason,requested_at,"
                                  "requested_by) VALUES(?,?,?,?,?)"),
                   {claim, reference, why, utcNow(), _store.actor()});
            const Id reversal = db.lastInsertRowId();
            _store._audit(found.integer(QStringLiteral("practice")), QStringLiteral("reversal-requested"),
                          QStringLiteral("claim"), claim);
            return reversal;
        });
}

// Settles a pending request either way. A rejection changes only the request's own row, while a
// confirmation also moves the claim to the reversed state and may open a recovery case.
void ClaimCorrections::confirmClaimReversal(Id reversal, bool confirmed, const QString& confirmationReference,
                                            const QString& evidence) {
    _claimGated(
        _store,
        QStringLiteral("SELECT r.claim_id, r.status, c.practice FROM claim_reversals r JOIN claims c ON "
                       "c.id=r.claim_id WHERE r.id=?"),
        reversal, QStringLiteral("Reversal request was not found."), [&](const Row& found) {
            Database& db = _store.database;
            const QString reference = confirmationReference.trimmed(), proof = evidence.trimmed();
            // Requiring Pending means that an outcome is recorded once, as the update below
            // replaces that status. Evidence is needed for both outcomes, a reference only for a
            // confirmation, so a rejection may be stored with an empty one.
            if (found.text(QStringLiteral("status")) != QLatin1String("Pending") || proof.isEmpty() ||
                (confirmed && reference.isEmpty()))
                throw UserError(QStringLiteral("Record the scheme confirmation or rejection evidence and reference."));
            // One instant serves as the time of the answer and as the creation time of the
            // recovery case.
            const QString now = utcNow();
            const Id claim = found.integer(QStringLiteral("claim_id"));
            db.run(QStringLiteral("UPDATE claim_reversals SET status=?, confirmation_reference=?, evidence=?, "
                                  "confirmed_at=? WHERE id=?"),
                   {confirmed ? QStringLiteral("Confirmed") : QStringLiteral("Rejected"), reference, proof, now,
                    reversal});
            if (confirmed) {
                db.run(QStringLiteral("UPDATE claims SET state=? WHERE id=?"), {QString(claim_state::reversed), claim});
                // What the scheme paid on the claim is owed back.
                const std::int64_t paid =
                    db.scalar(QStringLiteral("SELECT COALESCE(SUM(total_cents),0) FROM remittance_imports WHERE "
                                             "claim_id=?"),
                              {claim})
                        .integer();
                // Remittances of 30000 and 20000 cents open a case for 50000. Where nothing was
                // paid no case is opened, and recordClaimRecovery then finds no row and answers
                // that no recovery is open.
                if (paid > 0)
                    db.run(QStringLiteral("INSERT INTO claim_recovery_cases(reversal_id,expected_cents,created_at) "
                                          "VALUES(?,?,?)"),
                           {reversal, paid, now});
            }
            // The entry is filed under the claim, as for the request, so both steps of a reversal
            // appear in the history of the same claim.
            _store._audit(found.integer(QStringLiteral("practice")),
                          confirmed ? QStringLiteral("reversal-confirmed") : QStringLiteral("reversal-rejected"),
                          QStringLiteral("claim"), claim);
        });
}

// Books one payment from the scheme. It can be called again for further part payments until the
// expected amount is reached.
void ClaimCorrections::recordClaimRecovery(Id reversal, std::int64_t amountCents, const QString& reference,
                                           const QString& evidence) {
    _claimGated(
        _store,
        QStringLiteral("SELECT k.expected_cents, r.status, c.practice FROM claim_recovery_cases k JOIN "
                       "claim_reversals r ON r.id=k.reversal_id JOIN claims c ON c.id=r.claim_id "
                       "WHERE k.reversal_id=?"),
        reversal, QStringLiteral("No settled-claim recovery is open."), [&](const Row& found) {
            Database& db = _store.database;
            const QString bankReference = reference.trimmed(), proof = evidence.trimmed();
            // Summed from the stored recoveries on each call, so the case itself holds no running
            // total to keep in step. With 50000 expected and 20000 booked, 30000 is outstanding.
            const std::int64_t recovered =
                db.scalar(
                      QStringLiteral("SELECT COALESCE(SUM(amount_cents),0) FROM claim_recoveries WHERE reversal_id=?"),
                      {reversal})
                    .integer();
            const std::int64_t outstanding = found.integer(QStringLiteral("expected_cents")) - recovered;
            // The bounds keep the booked total from passing the expected amount. Once nothing is
            // outstanding no amount fits, since it would have to be at least 1 and at most 0, so a
            // fully recovered case needs no test of its own state.
            if (found.text(QStringLiteral("status")) != QLatin1String("Confirmed") || amountCents < 1 ||
                amountCents > outstanding || bankReference.isEmpty() || proof.isEmpty())
                throw UserError(
                    QStringLiteral("Check the confirmed reversal, recovery amount, reference and evidence."));
            // A reference any recovery already uses fails at the table's uniqueness.
            db.run(QStringLiteral("INSERT INTO claim_recoveries(reversal_id,amount_cents,reference,received_at,"
                                  "evidence) VALUES(?,?,?,?,?)"),
                   {reversal, amountCents, bankReference, utcNow(), proof});
            // outstanding was computed before this payment, so equality means that the payment
            // closes the case. With 30000 outstanding, a payment of 30000 sets Recovered, while
            // 10000 sets Partial and leaves 20000 for later calls.
            db.run(QStringLiteral("UPDATE claim_recovery_cases SET state=? WHERE reversal_id=?"),
                   {amountCents == outstanding ? QStringLiteral("Recovered") : QStringLiteral("Partial"), reversal});
            // Unlike the entries above, this one is filed under the reversal, whose id also
            // identifies the recovery case.
            _store._audit(found.integer(QStringLiteral("practice")), QStringLiteral("recovery-recorded"),
                          QStringLiteral("claim-reversal"), reversal);
        });
}

}  // namespace qb
