#pragma once

#include "billing/billing_store.h"

#include <vector>

namespace qb {

// The debtors ageing of a practice read one span of invoice ids at a time, so a screen can show how far it has
// come and keep painting in between. Each step reads the span's invoices that still owe, then the claim lines of
// those alone; the rows are those of BillingStore::invoiceAging once every step has run.
class AgeingRun {
public:
    // A span small enough that reading it never holds the window up noticeably.
    static constexpr std::int64_t kIdsPerStep = 10000;

    // Refuses a day that is not YYYY-MM-DD, then requires finance for the practice.
    AgeingRun(Store& store, Id practice, const QString& day, std::int64_t idsPerStep = kIdsPerStep);

    // Reads the next span; true once every invoice has been read.
    bool step();
    // Invoice ids read so far, of all there are to read.
    std::int64_t done() const { return _next - _first; }
    std::int64_t total() const { return _past - _first; }
    // By issue instant and number; every row once step has returned true.
    std::vector<AgeingRow> rows() const;

    // The rows of the invoices with ids from first up to but not including past.
    static std::vector<AgeingRow> rowsBetween(Database& db, Id practice, const QString& day, Id first, Id past);

private:
    struct Found {
        QString issuedAt;
        AgeingRow row;
    };
    static void _read(Database& db, Id practice, const QString& day, Id first, Id past, std::vector<Found>& found);

    Store& _store;
    Id _practice;
    QString _day;
    std::int64_t _idsPerStep;
    Id _first = 0;
    Id _next = 0;
    Id _past = 0;
    std::vector<Found> _found;
};

}  // namespace qb
