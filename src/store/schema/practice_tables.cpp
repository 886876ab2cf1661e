// Practices, branches, rooms, practitioners, accounts, patients, audit trail and code catalogue.
#include "store/schema/schema_catalog.h"

namespace qb::schema {

namespace {

// UNIQUE(practice,id) looks needless beside the primary key, but SQLite accepts a pair of columns
// as a foreign key's target only if the pair is unique. Rooms and practitioners use it to refuse a
// branch of another practice. Names under NOCASE clash whatever the case of their ASCII letters,
// so one branch cannot hold both "Room 1" and "ROOM 1", while two branches can each have a "Room
// 1". Patients are keyed by practice and file together, so two practices may use the same file
// number. Parent tables are listed before those that refer to them.
constexpr TableDefinition kTables[] = {
    {"practices", R"((
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE))"},
    {"branches", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL REFERENCES practices(id),
  name TEXT NOT NULL,
  address TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  active INTEGER NOT NULL DEFAULT 1 CHECK(active IN (0,1)),
  UNIQUE(practice,name COLLATE NOCASE),
  UNIQUE(practice,id)))"},
    {"branch_hours", R"((
  branch_id INTEGER NOT NULL REFERENCES branches(id),
  weekday INTEGER NOT NULL CHECK(weekday BETWEEN 1 AND 7),
  opens_minute INTEGER,
  closes_minute INTEGER,
  CHECK((opens_minute IS NULL AND closes_minute IS NULL) OR
        (opens_minute BETWEEN 0 AND 1439 AND closes_minute BETWEEN 1 AND 1440 AND closes_minute>opens_minute)),
  PRIMARY KEY(branch_id,weekday)))"},
    {"practitioners", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL,
  branch_id INTEGER NOT NULL,
  display_name TEXT NOT NULL,
  discipline TEXT NOT NULL,
  registration_number TEXT NOT NULL,
  pcns_number TEXT NOT NULL DEFAULT '',
  group_number TEXT NOT NULL DEFAULT '',
  active INTEGER NOT NULL DEFAULT 1 CHECK(active IN (0,1)),
  UNIQUE(practice,registration_number),
  UNIQUE(practice,id),
  FOREIGN KEY(practice,branch_id) REFERENCES branches(practice,id)))"},
    {"practitioner_registrations", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL,
  practitioner_id INTEGER NOT NULL,
  registration_number TEXT NOT NULL,
  pcns_number TEXT NOT NULL DEFAULT '',
  group_number TEXT NOT NULL DEFAULT '',
  valid_from TEXT NOT NULL,
  valid_to TEXT,
  CHECK(valid_to IS NULL OR valid_to>=valid_from),
  UNIQUE(practitioner_id,valid_from),
  FOREIGN KEY(practice,practitioner_id) REFERENCES practitioners(practice,id)))"},
    {"rooms", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL,
  branch_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1 CHECK(active IN (0,1)),
  UNIQUE(branch_id,name COLLATE NOCASE),
  UNIQUE(practice,id),
  FOREIGN KEY(practice,branch_id) REFERENCES branches(practice,id)))"},
    // The open sequence appends password_changed_at, password_iterations and must_change_password.
    {"user_accounts", R"((
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  role TEXT NOT NULL CHECK(role IN ('Administrator','Reception','Clinician','Billing')),
  salt TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1 CHECK(active IN (0,1)),
  created_at TEXT NOT NULL))"},
    {"user_practices", R"((
  user_id INTEGER NOT NULL REFERENCES user_accounts(id),
  practice_id INTEGER NOT NULL REFERENCES practices(id),
  PRIMARY KEY(user_id,practice_id)))"},
    {"auth_attempts", R"((
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL,
  attempted_at TEXT NOT NULL,
  succeeded INTEGER NOT NULL CHECK(succeeded IN (0,1))))"},
    {"remembered_devices", R"((
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES user_accounts(id),
  token_hash TEXT NOT NULL UNIQUE,
  pin_salt TEXT NOT NULL,
  pin_hash TEXT NOT NULL,
  pin_iterations INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  last_used_at TEXT,
  expires_at TEXT NOT NULL,
  failed_pins INTEGER NOT NULL DEFAULT 0,
  revoked_at TEXT))"},
    {"patients", R"((
  practice INTEGER NOT NULL REFERENCES practices(id),
  file INTEGER NOT NULL,
  name TEXT NOT NULL,
  dob TEXT NOT NULL,
  phone TEXT NOT NULL,
  identity_number TEXT NOT NULL DEFAULT '',
  identity_type TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  emergency_contact TEXT NOT NULL DEFAULT '',
  preferred_language TEXT NOT NULL DEFAULT '',
  communication_choices TEXT NOT NULL DEFAULT '',
  provisional INTEGER NOT NULL DEFAULT 0 CHECK(provisional IN (0,1)),
  PRIMARY KEY(practice,file)))"},
    {"patient_revisions", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL,
  file INTEGER NOT NULL,
  previous TEXT NOT NULL,
  changed_by TEXT NOT NULL,
  changed_at TEXT NOT NULL,
  FOREIGN KEY(practice,file) REFERENCES patients(practice,file)))"},
    {"audit_events", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER REFERENCES practices(id),
  actor TEXT NOT NULL DEFAULT 'workstation',
  action TEXT NOT NULL,
  entity TEXT NOT NULL,
  entity_id TEXT NOT NULL DEFAULT '',
  occurred_at TEXT NOT NULL))"},
    {"editions", R"((
  version INTEGER PRIMARY KEY,
  digest TEXT NOT NULL,
  installed TEXT NOT NULL))"},
    {"codes", R"((
  version INTEGER NOT NULL REFERENCES editions(version),
  system TEXT NOT NULL,
  code TEXT NOT NULL,
  description TEXT NOT NULL,
  valid_from TEXT NOT NULL,
  valid_to TEXT,
  PRIMARY KEY(version,system,code)))"},
    {"appointment_types", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL REFERENCES practices(id),
  name TEXT NOT NULL,
  duration_minutes INTEGER NOT NULL CHECK(duration_minutes BETWEEN 5 AND 240),
  UNIQUE(practice,name COLLATE NOCASE)))"},
};

// The registration guard names the columns that must stay as they were and leaves out valid_to,
// because recordRegistration() has to end the period in force when new numbers arrive. Setting
// valid_to from null to 2025-02-28 therefore passes, while changing the registration number is
// refused. Adding valid_to to the list would block every change of numbers that follows a period
// still in force. IS NOT is used rather than <> because it gives a plain true or false even when a
// side is null. Patient revisions and audit events must be corrected by adding a row.
constexpr GuardDefinition kGuards[] = {
    {"practitioner_registration_identity_immutable", "practitioner_registrations", "UPDATE",
     "NEW.practice IS NOT OLD.practice OR NEW.practitioner_id IS NOT OLD.practitioner_id OR "
     "NEW.registration_number IS NOT OLD.registration_number OR NEW.pcns_number IS NOT OLD.pcns_number OR "
     "NEW.group_number IS NOT OLD.group_number OR NEW.valid_from IS NOT OLD.valid_from",
     "Practitioner registration history is immutable"},
    {"practitioner_registration_no_delete", "practitioner_registrations", "DELETE", "",
     "Practitioner registration history is immutable"},
    {"patient_revisions_immutable_update", "patient_revisions", "UPDATE", "", "Patient revisions are append-only"},
    {"patient_revisions_immutable_delete", "patient_revisions", "DELETE", "", "Patient revisions are append-only"},
    {"audit_events_immutable_update", "audit_events", "UPDATE", "", "Audit events are append-only"},
    {"audit_events_immutable_delete", "audit_events", "DELETE", "", "Audit events are append-only"},
};

// In the sign-in index the columns matched by equality come first and the time last, so the recent
// attempts for one name and outcome lie together. The username column of auth_attempts compares
// case-sensitively by default, so a query must ask for NOCASE itself to use this index.
// ensureLookupIndexes() also creates it by name, so a rename has to be made in both places. The
// codes table's primary key starts with version and cannot serve a search across editions, hence
// the second index.
constexpr IndexDefinition kIndexes[] = {
    {"ix_auth_attempts_recent",
     "CREATE INDEX IF NOT EXISTS ix_auth_attempts_recent ON auth_attempts(username COLLATE NOCASE,succeeded,"
     "attempted_at)"},
    // Invoice validation looks a line's code up in every installed edition by system and code.
    {"ix_codes_code", "CREATE INDEX IF NOT EXISTS ix_codes_code ON codes(system,code,valid_from)"},
};

}  // namespace

// Every guard and index passed here is on a table in this area's own list, so a table that is
// renamed or removed must be changed in all three.
SchemaArea practiceArea() { return {kTables, kGuards, kIndexes}; }

}  // namespace qb::schema
