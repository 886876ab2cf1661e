/*
 * Creates claims from issued invoices and reads them back as queues, counts and lines. createClaim
 * validates, then copies the cover and invoice details into a claim, adds its lines and reserves
 * authorisation room for them, all in one transaction. The queue readers share one builder for
 * their filter condition, so a page and a single-claim look-up agree on which claims a filter
 * takes; the counts come from separate queries that must be kept in step with it. The permission
 * gate comes before a claim's data is returned.
 */
#include "billing/billing_store.h"
#include "claims/claim_lookups.h"
#include "claims/claims_store.h"
#include "claims/coverage_store.h"
#include "store/permissions.h"

#include <QDate>
#include <QStringList>
#include <algorithm>

namespace qb {

namespace {

// Every issue as its field, " line n" when it has one, ": " and its message.
QString joinedIssues(const std::vector<ClaimDataIssue>& issues) {
    QStringList parts;
    for (const ClaimDataIssue& i : issues)
        parts << i.field + (i.line ? QStringLiteral(" line %1").arg(*i.line) : QString()) + QStringLiteral(": ") +
                     i.message;
    return parts.join(QLatin1Char(' '));
}

// Claims are due at the scheme within thirty calendar days of the service day.
QString deadlineFor(const QString& serviceDay) {
    // A service day of 2024-01-15 gives 2024-02-14.
    return QDate::fromString(serviceDay, Qt::ISODate).addDays(30).toString(Qt::ISODate);
}

}  // namespace

// Nothing is returned for an unknown claim, whereas a claim in a practice the user may not act for
// is refused by the gate. Callers must handle the empty result themselves.
std::optional<Id> ClaimsStore::_claimPractice(Id claim) {
    const auto practice = _store.database.scalar(QStringLiteral("SELECT practice FROM claims WHERE id=?"), {claim});
    if (practice.isNull()) return std::nullopt;
    _store.requirePermission(permission::claims, practice.integer());
    return practice.integer();
}

Id ClaimsStore::createClaim(Id invoice, const std::vector<LineCode>& codes) {
    return _store.transaction([&]() -> Id {
        Database& db = _store.database;
        // An invoice has at most one claim, so asking again returns the first one. The codes
        // passed with the repeat are ignored.
        if (const auto existing = db.scalar(QStringLiteral("SELECT id FROM claims WHERE invoice_id=?"), {invoice});
            !existing.isNull()) {
            // Called for its permission check; the practice it returns is not needed.
            _claimPractice(existing.integer());
            return existing.integer();
        }
        const auto found = issuedInvoice(db, invoice);
        if (!found) throw UserError(QStringLiteral("Issue an invoice before creating a claim."));
        const Row& inv = *found;
        const Id practice = inv.integer(QStringLiteral("practice")), file = inv.integer(QStringLiteral("file"));
        const QString day = inv.text(QStringLiteral("service_day"));
        _store.requirePermission(permission::claims, practice);
        // Must come before the reads below: an empty issue list means that cover exists, so it can
        // be dereferenced, and that there is one code per line, so codes can be indexed by line
        // position.
        if (const auto issues = validateClaim(invoice, codes); !issues.empty()) throw UserError(joinedIssues(issues));
        const Row cover = *CoverageStore(_store).coverageAt(practice, file, day);
        const Rows lines = BillingStore(_store).invoiceLines(invoice);

        // Scheme, plan, member and practitioner details are copied into the claim's own columns,
        // so they can be read without going back to the cover. The claim starts as ready, the
        // state beginClaimSubmission accepts without a correction version.
        db.run(QStringLiteral("INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,"
                              "dependant_code,service_day,deadline,branch_name,practitioner,practitioner_registration,"
                              "practitioner_pcns,practitioner_group,state,created_at) "
                              "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {practice, file, invoice, inv.value(QStringLiteral("encounter_id")),
                cover.value(QStringLiteral("scheme")), cover.value(QStringLiteral("plan")),
                cover.value(QStringLiteral("member_number")), cover.value(QStringLiteral("dependant_code")), day,
                deadlineFor(day), inv.value(QStringLiteral("branch_name")), inv.value(QStringLiteral("practitioner")),
                inv.value(QStringLiteral("practitioner_registration")), inv.value(QStringLiteral("practitioner_pcns")),
                inv.value(QStringLiteral("practitioner_group")), QString(claim_state::ready), utcNow()});
        const Id claim = db.lastInsertRowId();
        _store._audit(practice, QStringLiteral("created"), QStringLiteral("claim"), claim);

        Statement insertLine = db.prepare(
            QStringLiteral("INSERT INTO claim_lines(claim_id,invoice_line_id,system,code,description,charged_cents) "
                           "VALUES(?,?,?,?,?,?)"));
        Statement candidates = db.prepare(authorisationRoomSql());
        Statement reserve = db.prepare(
            QStringLiteral("INSERT INTO authorisation_reservations(authorisation_id,claim_line_id,units,amount_cents) "
                           "VALUES(?,?,?,?)"));
        for (std::size_t position = 0; position < lines.size(); ++position) {
            const Row& line = lines[position];
            const QString system = codes[position].system.trimmed(), code = codes[position].code.trimmed();
            const std::int64_t units = line.integer(QStringLiteral("units"));
            // Stored as the line's charge, which is later the most a payer decision may approve.
            const std::int64_t charged = units * line.integer(QStringLiteral("unit_cents"));
            insertLine.run({claim, line.value(QStringLiteral("id")), system, code,
                            line.value(QStringLiteral("description")), charged});
            const Id claimLine = db.lastInsertRowId();
            // Asked anew for each line, after the reservations of the lines before it have been
            // inserted.
            const Rows room = candidates
                                  .bind({practice, file, cover.value(QStringLiteral("id")), system, code, day,
                                         inv.value(QStringLiteral("practitioner_registration"))})
                                  .all();
            // Having no matching authorisation is no error here: validateClaim has already refused
            // the lines whose payer rule demands one. The line is kept without a reservation.
            if (room.empty()) continue;
            // Takes the first authorisation with room for the whole line; a line is never split
            // over two. For 2 units costing 60000 cents, room of 2 units and 50000 cents is passed
            // over, and room of 5 units and 80000 cents is taken.
            const auto fits = std::find_if(room.begin(), room.end(), [&](const Row& r) {
                return r.integer(QStringLiteral("room_units")) >= units &&
                       r.integer(QStringLiteral("room_cents")) >= charged;
            });
            // Matching authorisations without enough room stop the claim even when no payer rule
            // asks for one. The error undoes the claim, its earlier lines and their reservations.
            if (fits == room.end())
                throw UserError(
                    QStringLiteral("Authorisation limits are exhausted for %1/%2 on %3.").arg(system, code, day));
            reserve.run({fits->value(QStringLiteral("id")), claimLine, units, charged});
        }
        return claim;
    });
}

namespace {

// The claims of a practice that a queue filter matches, as a condition on a claim `c` with its parameters; later
// parameters written as a bare ? follow them.
struct QueueCondition {
    QString sql;
    Params params;
    // The index that reads the matching claims newest first, so a page stops after its last claim; the planner
    // would otherwise take any index on the practice and sort ten years of claims.
    QString order = QStringLiteral("ix_claims_queue");
};

// The states "Awaiting response" takes.
constexpr QLatin1String kAwaiting[] = {claim_state::unknown, claim_state::submitted};

// No filter means the whole practice. Text other than the two named queues is taken as a state, so
// an unknown one matches no claim.
QueueCondition queueCondition(Id practice, const std::optional<QString>& filter) {
    const QString practiceOnly = QStringLiteral("c.practice=?1");
    if (!filter) return {practiceOnly, {practice}};
    if (*filter == claim_queue::awaiting)
        return {practiceOnly + QStringLiteral(" AND c.state IN (?2,?3)"),
                {practice, QString(kAwaiting[0]), QString(kAwaiting[1])}};
    // Goes by recorded events, not by state, so a claim stays in this queue after it has been
    // resubmitted. The count in claimQueueCounts uses the same test and must change with it.
    if (*filter == claim_queue::returned)
        return {practiceOnly + QStringLiteral(" AND c.id IN (SELECT claim_id FROM claim_timeline_events WHERE "
                                              "practice=?1 AND kind='ReturnedForCorrection')"),
                {practice}};
    return {
        practiceOnly + QStringLiteral(" AND c.state=?2"), {practice, *filter}, QStringLiteral("ix_claims_queue_state")};
}

// The queue's columns from claims `c`, read through the index given.
QString queueColumns(const QString& index = {}) {
    // SQLite refuses a statement whose INDEXED BY index is missing or cannot be used, so dropping
    // or renaming an index named here breaks the queue. The joins are inner ones: a claim without
    // its patient or invoice row would not appear.
    return QStringLiteral(
               "SELECT c.*, p.name, i.number AS invoice_number, i.prefix_snapshot AS invoice_prefix FROM "
               "claims c ") +
           (index.isEmpty() ? QString() : QStringLiteral("INDEXED BY ") + index) +
           QStringLiteral(
               " JOIN patients p ON p.practice=c.practice AND p.file=c.file JOIN invoices i ON "
               "i.id=c.invoice_id WHERE ");
}

}  // namespace

// A negative LIMIT means no limit in SQLite, so this returns all of the practice's claims.
Rows ClaimsStore::claims(Id practice) { return claimQueue(practice, std::nullopt, 0, -1); }

Rows ClaimsStore::claimQueue(Id practice, const std::optional<QString>& filter, int offset, int limit) {
    _store.requirePermission(permission::claims, practice);
    QueueCondition matching = queueCondition(practice, filter);
    // SQLite numbers a bare ? one above the highest number used so far. The awaiting filter uses
    // ?1 to ?3, so the limit becomes ?4 and the offset ?5; the values must be appended in that
    // order.
    matching.params.insert(matching.params.end(), {limit, offset});
    return _store.database.rows(queueColumns(matching.order) + matching.sql +
                                    QStringLiteral(" ORDER BY c.created_at DESC, c.id DESC LIMIT ? OFFSET ?"),
                                matching.params);
}

std::map<QString, std::int64_t> ClaimsStore::claimQueueCounts(Id practice) {
    _store.requirePermission(permission::claims, practice);
    std::map<QString, std::int64_t> counts;
    // The total is kept under a default-constructed key. The reference stays valid while the loop
    // adds states, because inserting into a std::map does not move its elements.
    std::int64_t& all = counts[QString()];
    for (const Row& state : _store.database.rows(
             QStringLiteral("SELECT state, claims FROM claim_state_tallies WHERE practice=?"), {practice})) {
        const std::int64_t claims = state.integer(QStringLiteral("claims"));
        counts[state.text(QStringLiteral("state"))] = claims;
        all += claims;
    }
    // A state without a tally counts as 0, so 2 unknown and 5 submitted claims give 7. Such claims
    // are also counted under their own state and in the total, so the map's values must not be
    // added together.
    for (const QLatin1String awaiting : kAwaiting) counts[claim_queue::awaiting] += counts[awaiting];
    // A claim's events are recorded under its practice.
    counts[claim_queue::returned] =
        _store.database
            .scalar(QStringLiteral("SELECT COUNT(DISTINCT claim_id) FROM claim_timeline_events WHERE practice=? AND "
                                   "kind='ReturnedForCorrection'"),
                    {practice})
            .integer();
    return counts;
}

// Returns nothing when the claim exists but does not match the filter, which tells a caller that
// it has left that queue. No index is named, since the id already picks out one row.
std::optional<Row> ClaimsStore::queuedClaim(Id practice, Id claim, const std::optional<QString>& filter) {
    _store.requirePermission(permission::claims, practice);
    QueueCondition matching = queueCondition(practice, filter);
    matching.params.push_back(claim);
    return _store.database.one(queueColumns() + matching.sql + QStringLiteral(" AND c.id=?"), matching.params);
}

// An unknown claim gives an empty list. The order by id matters: resolveClaimSubmission pairs the
// payer's decisions with these rows by position.
Rows ClaimsStore::claimLines(Id claim) {
    if (!_claimPractice(claim)) return {};
    return _store.database.rows(QStringLiteral("SELECT * FROM claim_lines WHERE claim_id=? ORDER BY id"), {claim});
}

}  // namespace qb
