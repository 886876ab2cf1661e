// Local remittance reconciliation: ERA, bank and card-terminal files, their staged rows and the matches between
// them. The remittance workflow creates these on first use, not the open sequence.
#include "store/schema/schema_catalog.h"

namespace qb::schema {

namespace {

// The sha256 keys stop a practice from importing the same content twice under one kind, even if
// the file was renamed. Transaction references are unique per kind, so an ERA advice and a bank
// line may share one. Links to receipts, claims and claim lines may be null until a match is
// found. Those parent tables belong to other areas: SQLite creates these tables without them, but
// with foreign keys enforced it fails on writing rows while a parent is missing. A practice
// receipt with a null file skips the patient check, which is what lets a scheme receipt stand
// without a patient.
constexpr TableDefinition kTables[] = {
    {"remittance_files", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL REFERENCES practices(id),
  kind TEXT NOT NULL CHECK(kind IN ('ERA','Bank')),
  source_name TEXT NOT NULL,
  sha256 TEXT NOT NULL,
  imported_at TEXT NOT NULL,
  UNIQUE(practice,kind,sha256)))"},
    {"remittance_transactions", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL REFERENCES practices(id),
  file_id INTEGER NOT NULL REFERENCES remittance_files(id),
  kind TEXT NOT NULL CHECK(kind IN ('ERA','Bank')),
  reference TEXT NOT NULL,
  payer TEXT NOT NULL,
  payee TEXT NOT NULL,
  account_reference TEXT NOT NULL DEFAULT '',
  amount_cents INTEGER NOT NULL,
  offset_cents INTEGER NOT NULL DEFAULT 0,
  transaction_day TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'Unmatched'
    CHECK(state IN ('Unmatched','Partial','Matched','Held','Member follow-up')),
  receipt_id INTEGER REFERENCES receipts(id),
  row_digest TEXT NOT NULL,
  UNIQUE(practice,kind,reference)))"},
    {"remittance_advice_lines", R"((
  id INTEGER PRIMARY KEY,
  transaction_id INTEGER NOT NULL REFERENCES remittance_transactions(id),
  row_number INTEGER NOT NULL,
  claim_reference TEXT NOT NULL,
  line_reference TEXT NOT NULL,
  paid_cents INTEGER NOT NULL CHECK(paid_cents>=0),
  offset_cents INTEGER NOT NULL,
  claim_id INTEGER REFERENCES claims(id),
  claim_line_id INTEGER REFERENCES claim_lines(id),
  state TEXT NOT NULL DEFAULT 'Unmatched' CHECK(state IN ('Unmatched','Matched','Held','Member follow-up')),
  details TEXT NOT NULL DEFAULT '',
  review_evidence TEXT NOT NULL DEFAULT '',
  UNIQUE(transaction_id,row_number)))"},
    {"remittance_reconciliations", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL REFERENCES practices(id),
  bank_transaction_id INTEGER NOT NULL REFERENCES remittance_transactions(id),
  advice_transaction_id INTEGER NOT NULL REFERENCES remittance_transactions(id),
  amount_cents INTEGER NOT NULL CHECK(amount_cents>0),
  created_at TEXT NOT NULL))"},
    {"remittance_exceptions", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL REFERENCES practices(id),
  transaction_id INTEGER REFERENCES remittance_transactions(id),
  line_id INTEGER REFERENCES remittance_advice_lines(id),
  kind TEXT NOT NULL,
  reference TEXT NOT NULL,
  details TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'Open' CHECK(state IN ('Open','Resolved')),
  resolution_evidence TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL))"},
    {"remittance_followups", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL REFERENCES practices(id),
  transaction_id INTEGER NOT NULL REFERENCES remittance_transactions(id),
  claim_id INTEGER REFERENCES claims(id),
  reason TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'Open',
  created_at TEXT NOT NULL))"},
    {"terminal_batch_files", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL REFERENCES practices(id),
  source_name TEXT NOT NULL,
  sha256 TEXT NOT NULL,
  imported_at TEXT NOT NULL,
  UNIQUE(practice,sha256)))"},
    {"card_terminal_batches", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL REFERENCES practices(id),
  file_id INTEGER NOT NULL REFERENCES terminal_batch_files(id),
  batch_reference TEXT NOT NULL,
  merchant_id TEXT NOT NULL,
  deposit_reference TEXT NOT NULL,
  net_cents INTEGER NOT NULL CHECK(net_cents>0),
  transaction_day TEXT NOT NULL,
  UNIQUE(practice,batch_reference)))"},
    {"terminal_deposit_matches", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL REFERENCES practices(id),
  batch_id INTEGER NOT NULL REFERENCES card_terminal_batches(id),
  bank_transaction_id INTEGER NOT NULL REFERENCES remittance_transactions(id),
  amount_cents INTEGER NOT NULL CHECK(amount_cents>0),
  evidence TEXT NOT NULL,
  matched_by TEXT NOT NULL,
  matched_at TEXT NOT NULL))"},
    // Billing's receipts once a receipt may belong to the practice (a scheme receipt) rather than to one patient.
    {"practice_receipts", R"((
  id INTEGER PRIMARY KEY,
  practice INTEGER NOT NULL,
  file INTEGER,
  amount_cents INTEGER NOT NULL CHECK(amount_cents>0),
  method TEXT NOT NULL,
  reference TEXT NOT NULL,
  operation_key TEXT NOT NULL UNIQUE,
  received_day TEXT NOT NULL,
  received_at TEXT NOT NULL,
  source TEXT NOT NULL DEFAULT 'Patient' CHECK(source IN ('Patient','Scheme')),
  payer_name TEXT NOT NULL DEFAULT '',
  receipt_number INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY(practice,file) REFERENCES patients(practice,file)))"},
};

// A batch and its deposit matches cannot be changed or deleted once stored. A batch therefore has
// no state column, and how much of it is matched has to be worked out from the amounts in
// terminal_deposit_matches: a batch of 50000 cents with one match of 30000 has 20000 left. The
// remittance transactions, advice lines and exceptions have no guard here because their state
// moves on, for example from Unmatched to Matched or from Open to Resolved, and an update guard
// like these would block that.
constexpr GuardDefinition kGuards[] = {
    {"card_terminal_batches_immutable_update", "card_terminal_batches", "UPDATE", "",
     "Terminal batch records are immutable"},
    {"card_terminal_batches_immutable_delete", "card_terminal_batches", "DELETE", "",
     "Terminal batch records are immutable"},
    {"terminal_deposit_matches_immutable_update", "terminal_deposit_matches", "UPDATE", "",
     "Terminal deposit matches are immutable"},
    {"terminal_deposit_matches_immutable_delete", "terminal_deposit_matches", "DELETE", "",
     "Terminal deposit matches are immutable"},
};

// The worklists' orders, so a year of items is read in order rather than sorted at every read.
constexpr IndexDefinition kIndexes[] = {
    {"ix_remittance_worklist",
     "CREATE INDEX IF NOT EXISTS ix_remittance_worklist ON remittance_transactions(practice,id)"},
    {"ix_terminal_worklist",
     "CREATE INDEX IF NOT EXISTS ix_terminal_worklist ON card_terminal_batches(practice,transaction_day,id)"},
};

}  // namespace

// Both indexes start with practice, so one practice's rows are found together and already in
// order: transactions by id, terminal batches by day and then by id within a day. A worklist query
// that sorts in another order loses that benefit and needs its own index.
SchemaArea remittanceArea() { return {kTables, kGuards, kIndexes}; }

}  // namespace qb::schema
