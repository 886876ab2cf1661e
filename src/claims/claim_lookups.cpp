/*
 * Holds the queries that other claim code shares: two run against the database they are given,
 * while the authorisation one is returned as text for the caller to bind and run.
 */
#include "claims/claim_lookups.h"

namespace qb {

std::optional<Row> issuedInvoice(Database& db, std::int64_t invoice) {
    return db.one(QStringLiteral("SELECT i.*, e.service_day FROM invoices i JOIN encounters e ON e.id=i.encounter_id "
                                 "WHERE i.id=? AND i.state='Issued'"),
                  {invoice});
}

bool hasPendingReversal(Database& db, std::int64_t claim) {
    return db.one(QStringLiteral("SELECT 1 FROM claim_reversals WHERE claim_id=? AND status='Pending'"), {claim})
        .has_value();
}

// The state test sits in the LEFT JOIN, so an authorisation without reservations keeps its row and
// full room. With 10 units approved and 3 and 2 reserved, room_units is 5.
QString authorisationRoomSql() {
    // Released reservations count for nothing.
    return QStringLiteral(
        "SELECT a.id, a.approved_units-COALESCE(SUM(r.units),0) AS room_units, "
        "a.approved_cents-COALESCE(SUM(r.amount_cents),0) AS room_cents FROM service_authorisations a "
        "LEFT JOIN authorisation_reservations r ON r.authorisation_id=a.id AND r.state='Reserved' "
        "WHERE a.practice=?1 AND a.file=?2 AND a.membership_id=?3 AND lower(a.system)=lower(?4) AND "
        "lower(a.code)=lower(?5) AND a.status='Active' AND a.valid_from<=?6 AND a.valid_to>=?6 "
        "AND (a.provider_registration='' OR a.provider_registration=?7) GROUP BY a.id ORDER BY a.id");
}

}  // namespace qb
