#pragma once

#include "store/database.h"

namespace qb {

// Every claim_lines column of the claim, by id, with what the scheme had said of each line by the end of the day:
// response_decision and as_at_approved_cents of its latest response (null without one), as_at_decision (that
// response's decision, else the line's own) and as_at_patient_due_cents of its latest assessment (null without one).
// Responses and assessments count by the UTC date of their recording.
Rows claimLinesAsAt(Database& db, Id claim, const QString& day);

}  // namespace qb
