// Memberships, family accounts, coverage decisions and medical-scheme claims.
#include "store/schema/schema_catalog.h"

namespace qb::schema {

namespace {

// The date checks compare text, which works for ISO dates, and let a period start and end on one
// day. Because valid_from is part of the unique keys, the same membership or role can be recorded
// again from another date. UNIQUE(practice,id) on family_accounts must stay: family_roles refers
// to that pair, which keeps account and patient in the same practice.
constexpr TableDefinition kTables[] = {
    // The open sequence appends verification_source and verified_at.
    {"memberships", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL,
  file INTEGER NOT NULL,
  scheme TEXT NOT NULL,
  plan TEXT NOT NULL,
  member_number TEXT NOT NULL,
  dependant_code TEXT NOT NULL,
  valid_from TEXT NOT NULL,
  valid_to TEXT,
  verification_reference TEXT NOT NULL DEFAULT '',
  CHECK(valid_to IS NULL OR valid_to>=valid_from),
  FOREIGN KEY(practice,file) REFERENCES patients(practice,file),
  UNIQUE(practice,file,scheme,member_number,dependant_code,valid_from)))"},
    {"family_accounts", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL REFERENCES practices(id),
  account_number TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE(practice,account_number),
  UNIQUE(practice,id)))"},
    {"family_roles", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL,
  account_id INTEGER NOT NULL,
  file INTEGER NOT NULL,
  role TEXT NOT NULL CHECK(role IN ('Account holder','Main member','Beneficiary')),
  valid_from TEXT NOT NULL,
  valid_to TEXT,
  CHECK(valid_to IS NULL OR valid_to>=valid_from),
  FOREIGN KEY(practice,account_id) REFERENCES family_accounts(practice,id),
  FOREIGN KEY(practice,file) REFERENCES patients(practice,file),
  UNIQUE(account_id,file,role,valid_from)))"},
};

}  // namespace

// The empty lists stand where practiceArea() passes its guards and indexes; this area has tables
// only.
SchemaArea claimArea() { return {kTables, {}, {}}; }

}  // namespace qb::schema
