// The debtors ageing of a practice of a tenth of, as many as and three times a busy practice's ten years (50,000,
// 500,000 and 1,500,000 issued invoices), a tenth of them still owing and a third with a scheme claim, beside one
// bare aggregate query over the same tables. The ageing should grow no faster than the invoices.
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

// The set-based read the ageing stands on, in one plain statement over the whole practice: each issued invoice's
// total with its tax, less what was allocated, credited, adjusted and written off by the day, with the allocations
// by source, the open disputes, the patient's name, the claim and its lines' charge, for the invoices that still owe.
void BM_BareAgeingAggregate(benchmark::State& state, int invoices) {
    auto& d = bench::ofSize<AgeingData>(invoices);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.store->database.rows(QStringLiteral(R"(WITH
lines AS (SELECT invoice_id, SUM(units*unit_cents) AS subtotal FROM invoice_lines GROUP BY invoice_id),
paid AS (SELECT x.invoice_id, SUM(CASE WHEN r.source='Scheme' THEN x.amount_cents ELSE 0 END) AS by_scheme,
    SUM(CASE WHEN r.source='Scheme' THEN 0 ELSE x.amount_cents END) AS by_patient
  FROM receipt_allocations x JOIN receipts r ON r.id=x.receipt_id WHERE r.received_day<=?2 GROUP BY x.invoice_id),
credited AS (SELECT n.invoice_id, SUM(s.subtotal+(s.subtotal*n.tax_rate_basis_points+5000)/10000) AS cents
  FROM credit_notes n JOIN (SELECT credit_note_id, SUM(units*unit_cents) AS subtotal FROM credit_note_lines
    GROUP BY credit_note_id) s ON s.credit_note_id=n.id WHERE substr(n.issued_at,1,10)<=?2 GROUP BY n.invoice_id),
adjusted AS (SELECT c.invoice_id, SUM(j.amount_cents) AS cents FROM claim_adjustments j JOIN claims c ON c.id=j.claim_id
  WHERE substr(j.recorded_at,1,10)<=?2 GROUP BY c.invoice_id),
written AS (SELECT q.invoice_id, SUM(q.amount_cents) AS cents FROM debtor_writeoff_requests q
  JOIN debtor_writeoff_decisions d ON d.request_id=q.id WHERE d.status='Approved' AND d.decided_on<=?2
  GROUP BY q.invoice_id),
disputed AS (SELECT invoice_id, SUM(amount_cents) AS cents FROM debtor_disputes WHERE substr(created_at,1,10)<=?2
  AND (resolved_at IS NULL OR substr(resolved_at,1,10)>?2) GROUP BY invoice_id),
balances AS (SELECT i.id, i.practice, i.file, i.number, i.prefix_snapshot, i.issued_at, i.issued_on, i.due_on,
    l.subtotal+(l.subtotal*i.tax_rate_basis_points+5000)/10000-COALESCE(pa.by_scheme,0)-COALESCE(pa.by_patient,0)
      -COALESCE(cr.cents,0)-COALESCE(ad.cents,0)-COALESCE(w.cents,0) AS balance,
    COALESCE(pa.by_scheme,0) AS by_scheme, COALESCE(pa.by_patient,0) AS by_patient, COALESCE(w.cents,0) AS written_off,
    COALESCE(ds.cents,0) AS disputed
  FROM invoices i JOIN lines l ON l.invoice_id=i.id LEFT JOIN paid pa ON pa.invoice_id=i.id
  LEFT JOIN credited cr ON cr.invoice_id=i.id LEFT JOIN adjusted ad ON ad.invoice_id=i.id
  LEFT JOIN written w ON w.invoice_id=i.id LEFT JOIN disputed ds ON ds.invoice_id=i.id
  WHERE i.practice=?1 AND i.state='Issued')
SELECT b.*, p.name, c.id AS claim_id, c.created_at AS claim_created_at,
  (SELECT SUM(charged_cents) FROM claim_lines WHERE claim_id=c.id) AS charged_cents
FROM balances b LEFT JOIN patients p ON p.practice=b.practice AND p.file=b.file LEFT JOIN claims c ON c.invoice_id=b.id
WHERE b.balance>0)"),
                                                        {d.practice, kDay}));
}

const bool registered = (bench::registerBySize({50000, 500000, 1500000},
                                               {{"BM_InvoiceAging", BM_InvoiceAging},
                                                {"BM_BareAgeingAggregate", BM_BareAgeingAggregate},
                                                {"BM_OneInvoiceRow", BM_OneInvoiceRow}},
                                               benchmark::kMillisecond),
                         true);

}  // namespace
