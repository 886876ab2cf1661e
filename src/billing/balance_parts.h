#pragma once

#include "billing/billing_store.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace qb {

// What an invoice's balance and its split are made of, as at the end of a day or with every posting. One invoice
// and a whole practice's invoices are read by the same SQL, so the ageing and the single balance agree.
struct BalanceParts {
    std::int64_t total = 0;
    std::int64_t paidByScheme = 0;
    std::int64_t paidByPatient = 0;
    std::int64_t credited = 0;
    std::int64_t adjusted = 0;
    std::int64_t writtenOff = 0;
    // Disputes open at the end of the day; 0 with every posting.
    std::int64_t disputed = 0;
    // The invoice's claim, if any, and the instant it was made.
    std::optional<Id> claim;
    QString claimCreatedAt;

    // May be negative.
    std::int64_t balance() const { return total - paidByScheme - paidByPatient - credited - adjusted - writtenOff; }
};

// What a claim's lines expect of the scheme and of the patient from their latest answers by a day.
struct ClaimShares {
    std::int64_t fromScheme = 0;
    std::int64_t patientDue = 0;
};

// Which invoices a read of balance parts takes.
enum class BalanceScope {
    // Ids from ?3 up to but not including ?4.
    IdSpan,
    // Those of practice ?3's patient file ?4.
    PatientFile,
};

// The invoices of the scope that a filter on invoices i picks (none: every one; ?1 for the filter's own use), with
// their patient's name (patients p), and the parts of each as at ?2 (every posting when ?2 is null), by id; with
// owingOnly only those whose balance is positive.
Rows balancePartRows(Database& db, BalanceScope scope, const QString& filter, const Params& params,
                     bool owingOnly = false);
// The statement balancePartRows runs, for the caller to bind and step.
Statement balancePartStatement(Database& db, BalanceScope scope, const QString& filter, bool owingOnly = false);
// Where a result of balancePartRows holds each part, found once for reads of many rows.
class BalancePartColumns {
public:
    // Throws InvalidArgument for a part the columns lack.
    explicit BalancePartColumns(const QStringList& columns);
    BalanceParts of(const Row& row) const;
    BalanceParts of(const Statement& stmt) const;

private:
    template <class ValueAt>
    BalanceParts _of(const ValueAt& valueAt) const;
    std::array<int, 9> _at{};
};
// One row's parts.
BalanceParts balancePartsOf(const Row& row);
// Every claim_lines column, by id, with its latest response (response_decision, as_at_approved_cents, and
// as_at_decision falling back to the line's own) and latest assessment (as_at_patient_due_cents) recorded by the
// UTC date ?2, for the claims a filter on a claim id column picks ("=?1", or the practice's claims).
Rows claimLinesAsAt(Database& db, const QString& claimFilter, const Params& params);
// Per claim, from rows of claimLinesAsAt.
std::unordered_map<Id, ClaimShares> claimSharesOf(const Rows& lines);
// Per claim, as at the day, for the claims of rows of balancePartRows.
std::unordered_map<Id, ClaimShares> claimSharesOfInvoices(Database& db, const Rows& invoices, const QString& day);
// Per claim, as at the day, for the claims given.
std::unordered_map<Id, ClaimShares> claimSharesOfClaims(Database& db, const std::vector<Id>& claims,
                                                        const QString& day);
// The split of the parts' balance as at the day; shares are those of the invoice's claim when it has one.
InvoiceResponsibility splitBalance(const BalanceParts& parts, const QString& day, const ClaimShares& shares);

}  // namespace qb
