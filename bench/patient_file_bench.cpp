// Drawing the patient file of a long-standing patient with 300 issued invoices, their balances read together, in a
// practice of ten busy years (100,000 invoices), beside one bare aggregate query of the same balances.
#include "billing/billing_store.h"
#include "busy_practice.h"
#include "clinical/screens/patient_file.h"
#include "support/test_clock.h"

#include <benchmark/benchmark.h>
#include <QDate>
#include <chrono>

using namespace qb;

namespace {

constexpr int kPatients = 5000;
constexpr int kInvoices = 100000;
constexpr int kFileInvoices = 300;
// The patient whose file is drawn.
constexpr Id kFile = 1;

struct FileData : bench::BusyPractice {
    FileData() {
        Database& db = store->database;
        store->transaction([&] {
            bench::Seeder seed(*this);
            seed.patients(kPatients);
            const QDate first(2016, 3, 2);
            for (int n = 0; n < kInvoices; ++n) {
                // The drawn file's visits come first; the rest spread over the other patients.
                const int file = n < kFileInvoices ? int(kFile) : 2 + n % (kPatients - 1);
                const QString day = first.addDays(n * 3650 / kInvoices).toString(Qt::ISODate);
                const QString at = day + QStringLiteral("T08:00:00.000Z");
                const Id id = seed.invoice(file, seed.encounter(file, day), n + 1, at, day);
                seed.consultationLine(id);
                if (n % 4 != 0) seed.allocate(seed.cardReceipt(file, QStringLiteral("key-%1").arg(n), day, at), id);
            }
            // Lines go only onto drafts.
            db.run(QStringLiteral("UPDATE invoices SET state='Issued'"));
        });
        db.exec(QStringLiteral("ANALYZE"));
    }
};

FileData& data() {
    static FileData instance;
    return instance;
}

// The set-based read the account card stands on: every issued invoice of the file with its open balance.
double bareBalances(FileData& d, int repeats) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        benchmark::DoNotOptimize(d.store->database.rows(
            QStringLiteral("SELECT i.id, (SELECT SUM(units*unit_cents) FROM invoice_lines WHERE invoice_id=i.id) - "
                           "(SELECT COALESCE(SUM(amount_cents),0) FROM receipt_allocations WHERE invoice_id=i.id) "
                           "AS balance FROM invoices i WHERE i.practice=? AND i.file=? AND i.state='Issued' "
                           "ORDER BY i.number DESC"),
            {d.practice, kFile}));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

// The counters of an operation timed since start, beside the bare aggregate.
void besideBare(benchmark::State& state, FileData& d, std::chrono::steady_clock::time_point start) {
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    const double bare = bareBalances(d, 20);
    state.counters["bare_aggregate_ms"] = bare * 1000;
    state.counters["ratio"] = each / bare;
}

void BM_DrawPatientFile(benchmark::State& state) {
    auto& d = data();
    test::TestClock clock{QStringLiteral("2026-03-02T07:00:00Z")};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        PatientFile file(
            *d.store, d.practice, kFile, [] {}, [] {});
        file.resize(1280, 720);
        benchmark::DoNotOptimize(file.grab());
    }
    besideBare(state, d, start);
}
BENCHMARK(BM_DrawPatientFile)->Unit(benchmark::kMillisecond);

// The account card's read by itself: every invoice's balance of the file in one pass.
void BM_PatientInvoiceBalances(benchmark::State& state) {
    auto& d = data();
    BillingStore billing(*d.store);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(billing.patientInvoiceBalances(d.practice, kFile));
    besideBare(state, d, start);
}
BENCHMARK(BM_PatientInvoiceBalances)->Unit(benchmark::kMillisecond);

void BM_BareBalanceAggregate(benchmark::State& state) {
    auto& d = data();
    for (auto _ : state) benchmark::DoNotOptimize(bareBalances(d, 1));
}
BENCHMARK(BM_BareBalanceAggregate)->Unit(benchmark::kMillisecond);

}  // namespace
