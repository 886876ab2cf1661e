// Finance settings, fee schedules, invoices, credit notes, receipts, refunds, cash-ups and debtor management.
#include "store/schema/schema_catalog.h"

namespace qb::schema {

namespace {

constexpr TableDefinition kTables[] = {
    // The open sequence appends next_receipt_number.
    {"practice_finance_settings", R"((
  practice INTEGER PRIMARY KEY REFERENCES practices(id),
  invoice_prefix TEXT NOT NULL DEFAULT '',
  next_invoice_number INTEGER NOT NULL DEFAULT 1 CHECK(next_invoice_number>0),
  bank_name TEXT NOT NULL DEFAULT '',
  bank_account_name TEXT NOT NULL DEFAULT '',
  bank_account_number TEXT NOT NULL DEFAULT '',
  bank_branch_code TEXT NOT NULL DEFAULT '',
  default_fee_cents INTEGER NOT NULL DEFAULT 0 CHECK(default_fee_cents>=0),
  tax_registered INTEGER NOT NULL DEFAULT 0 CHECK(tax_registered IN (0,1)),
  tax_rate_basis_points INTEGER NOT NULL DEFAULT 0 CHECK(tax_rate_basis_points BETWEEN 0 AND 10000),
  payment_terms_days INTEGER NOT NULL DEFAULT 30 CHECK(payment_terms_days BETWEEN 0 AND 365)))"},
};

}  // namespace

SchemaArea billingArea() { return {kTables, {}, {}}; }

}  // namespace qb::schema
