// The debtors ageing of a practice of a tenth of, as many as and three times a busy practice's ten years (50,000,
// 500,000 and 1,500,000 issued invoices), a tenth of them still owing and a third with a scheme claim, beside one
// bare aggregate query over the same posting tables. The ageing should grow no faster than the invoices.
#include "billing/billing_store.h"
#include "busy_practice.h"
#include "growth.h"

#include <benchmark/benchmark.h>

using namespace qb;

namespace {

constexpr int kPatients = 20000;
const QString kDay = QStringLiteral("2026-03-02");

struct AgeingData : bench::BusyPractice {
    explicit AgeingData(int invoices) {
        Database& db = store->database;
        store->transaction([&] {
            bench::Seeder seed(*this);
            seed.patients(kPatients);
            Statement receipt = db.prepare(
                QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                               "received_day,received_at,source) VALUES(?,?,?,'EFT','',?,?,?,?)"));
            Statement claim = db.prepare(
                QStringLiteral("INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,"
                               "dependant_code,service_day,deadline,state,created_at) VALUES(?,?,?,?,'Acme Health',"
                               "'Core','12345','00',?,?,'Submitted',?)"));
            Statement claimLine =
                db.prepare(QStringLiteral("INSERT INTO claim_lines(claim_id,invoice_line_id,system,code,description,"
                                          "charged_cents) VALUES(?,?,'RPL','0190','Consultation',65000)"));
            const QDate first(2016, 3, 2);
            for (int n = 0; n < invoices; ++n) {
                const int file = 1 + n % kPatients;
                const QString day = first.addDays(n * 3650LL / invoices).toString(Qt::ISODate);
                const QString at = day + QStringLiteral("T08:00:00.000Z");
                const Id visit = seed.encounter(file, day);
                const Id id = seed.invoice(file, visit, n + 1, at, day,
                                           QDate::fromString(day, Qt::ISODate).addDays(30).toString(Qt::ISODate));
                const Id lineId = seed.consultationLine(id);
                const bool scheme = n % 3 == 0;
                if (scheme) {
                    claim.run({practice, file, id, visit, day, day, at});
                    claimLine.run({db.lastInsertRowId(), lineId});
                }
                // Nine in ten are settled in full.
                if (n % 10 != 0) {
                    receipt.run({practice, file, 65000, QStringLiteral("key-%1").arg(n), day, at,
                                 scheme ? QStringLiteral("Scheme") : QStringLiteral("Patient")});
                    seed.allocate(db.lastInsertRowId(), id);
                }
            }
            // Lines go only onto drafts.
            db.run(QStringLiteral("UPDATE invoices SET state='Issued'"));
        });
        db.exec(QStringLiteral("ANALYZE"));
    }
};

void BM_InvoiceAging(benchmark::State& state, int invoices) {
    auto& d = bench::ofSize<AgeingData>(invoices);
    BillingStore billing(*d.store);
    std::size_t rows = 0;
    for (auto _ : state) rows = billing.invoiceAging(d.practice, kDay).size();
    state.counters["rows"] = static_cast<double>(rows);
}

// The one invoice's row that a payment reminder reads, for an open invoice with a claim.
void BM_OneInvoiceRow(benchmark::State& state, int invoices) {
    auto& d = bench::ofSize<AgeingData>(invoices);
    BillingStore billing(*d.store);
    for (auto _ : state) benchmark::DoNotOptimize(billing.invoiceAgingRow(d.practice, 1, kDay));
}

// The set-based read the ageing stands on: each issued invoice's total less what was allocated to it by the day.
void BM_BareAgeingAggregate(benchmark::State& state, int invoices) {
    auto& d = bench::ofSize<AgeingData>(invoices);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.store->database.rows(
            QStringLiteral("SELECT i.id, t.total - COALESCE(a.paid,0) AS balance FROM invoices i "
                           "JOIN (SELECT invoice_id, SUM(units*unit_cents) AS total FROM invoice_lines "
                           "GROUP BY invoice_id) t ON t.invoice_id=i.id "
                           "LEFT JOIN (SELECT x.invoice_id, SUM(x.amount_cents) AS paid FROM receipt_allocations x "
                           "JOIN receipts r ON r.id=x.receipt_id WHERE r.received_day<=?2 GROUP BY x.invoice_id) a "
                           "ON a.invoice_id=i.id LEFT JOIN claims c ON c.invoice_id=i.id "
                           "WHERE i.practice=?1 AND i.state='Issued' AND t.total - COALESCE(a.paid,0) > 0"),
            {d.practice, kDay}));
}

const bool registered = (bench::registerBySize({50000, 500000, 1500000},
                                               {{"BM_InvoiceAging", BM_InvoiceAging},
                                                {"BM_BareAgeingAggregate", BM_BareAgeingAggregate},
                                                {"BM_OneInvoiceRow", BM_OneInvoiceRow}},
                                               benchmark::kMillisecond),
                         true);

}  // namespace
