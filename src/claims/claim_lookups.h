#pragma once

#include "store/database.h"

#include <QString>
#include <optional>

// Look-ups that claim validation, creation, submission and reversal share.
namespace qb {

// The issued invoice with its visit's service_day; none for a draft or an unknown id.
std::optional<Row> issuedInvoice(Database& db, std::int64_t invoice);

// Whether the claim has a reversal request the scheme has not answered yet; while it has, the claim is not resubmitted.
bool hasPendingReversal(Database& db, std::int64_t claim);

// Active authorisations in force on the day with their unreserved room_units and room_cents, by id; the code
// system and code match A-Z folded, in validation and creation alike. Parameters: ?1 practice, ?2 file,
// ?3 membership, ?4 system, ?5 code, ?6 day, ?7 the invoice's practitioner registration.
QString authorisationRoomSql();

}  // namespace qb
