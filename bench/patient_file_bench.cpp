// Drawing the patient file of a long-standing patient with 300 issued invoices, their balances read together, in a
// practice of ten busy years (100,000 invoices), beside the plain reads it stands on; and the account card's read of
// the balances beside one bare aggregate query of the same balances.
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

// The set-based read the account card stands on: every invoice of the file with its balance, from each posting
// the balance takes (lines with tax, receipt allocations, credit notes with tax, claim adjustments, approved
// write-offs).
Rows bareBalanceRows(FileData& d) {
    return d.store->database.rows(QStringLiteral(R"(
SELECT id, total - paid - credited - adjusted - written_off AS balance FROM (SELECT i.id,
  (SELECT s + (s*i.tax_rate_basis_points+5000)/10000 FROM (SELECT COALESCE(SUM(units*unit_cents),0) AS s
     FROM invoice_lines WHERE invoice_id=i.id)) AS total,
  (SELECT COALESCE(SUM(amount_cents),0) FROM receipt_allocations WHERE invoice_id=i.id) AS paid,
  (SELECT COALESCE(SUM(s + (s*rate+5000)/10000),0) FROM (SELECT c.tax_rate_basis_points AS rate,
     (SELECT COALESCE(SUM(units*unit_cents),0) FROM credit_note_lines WHERE credit_note_id=c.id) AS s
     FROM credit_notes c WHERE c.invoice_id=i.id)) AS credited,
  (SELECT COALESCE(SUM(j.amount_cents),0) FROM claims c JOIN claim_adjustments j ON j.claim_id=c.id
     WHERE c.invoice_id=i.id) AS adjusted,
  (SELECT COALESCE(SUM(q.amount_cents),0) FROM debtor_writeoff_requests q
     JOIN debtor_writeoff_decisions w ON w.request_id=q.id AND w.status='Approved' WHERE q.invoice_id=i.id)
     AS written_off
FROM invoices i WHERE i.practice=? AND i.file=?))"),
                                  {d.practice, kFile});
}

double bareBalances(FileData& d, int repeats) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) benchmark::DoNotOptimize(bareBalanceRows(d));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

// The plain reads the drawn file stands on: the patient, allergies, memberships, the latest appointments, the issued
// invoices, their balances and the change history.
double bareFileReads(FileData& d, int repeats) {
    Database& db = d.store->database;
    const Params file{d.practice, kFile};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        benchmark::DoNotOptimize(db.rows(QStringLiteral("SELECT * FROM patients WHERE practice=? AND file=?"), file));
        benchmark::DoNotOptimize(db.rows(QStringLiteral("SELECT * FROM allergies WHERE practice=? AND file=?"), file));
        benchmark::DoNotOptimize(db.rows(
            QStringLiteral("SELECT * FROM memberships WHERE practice=? AND file=? ORDER BY valid_from DESC"), file));
        benchmark::DoNotOptimize(db.rows(QStringLiteral("SELECT * FROM appointments WHERE practice=? AND file=? "
                                                        "ORDER BY day DESC, start DESC LIMIT 50"),
                                         file));
        benchmark::DoNotOptimize(
            db.rows(QStringLiteral(
                        "SELECT * FROM invoices WHERE practice=? AND file=? AND state='Issued' ORDER BY number DESC"),
                    file));
        benchmark::DoNotOptimize(bareBalanceRows(d));
        benchmark::DoNotOptimize(db.rows(
            QStringLiteral("SELECT * FROM patient_revisions WHERE practice=? AND file=? ORDER BY id DESC"), file));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

// The counters of an operation timed since start, beside the bare work it stands on (timed after it).
template <class Bare>
void besideBare(benchmark::State& state, std::chrono::steady_clock::time_point start, const char* counter,
                const Bare& bareSeconds) {
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    const double bare = bareSeconds();
    state.counters[counter] = bare * 1000;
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
    besideBare(state, start, "bare_reads_ms", [&] { return bareFileReads(d, 20); });
}
BENCHMARK(BM_DrawPatientFile)->Unit(benchmark::kMillisecond);

// The account card's read by itself: every invoice's balance of the file in one pass.
void BM_PatientInvoiceBalances(benchmark::State& state) {
    auto& d = data();
    BillingStore billing(*d.store);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(billing.patientInvoiceBalances(d.practice, kFile));
    besideBare(state, start, "bare_aggregate_ms", [&] { return bareBalances(d, 20); });
    // The bare aggregate must stand for the same work: the same balance of every invoice.
    const auto balances = billing.patientInvoiceBalances(d.practice, kFile);
    for (const Row& bare : bareBalanceRows(d))
        if (balances.at(bare.integer(QStringLiteral("id"))) != bare.integer(QStringLiteral("balance")))
            state.SkipWithError("the bare aggregate gives another balance");
}
BENCHMARK(BM_PatientInvoiceBalances)->Unit(benchmark::kMillisecond);

void BM_BareBalanceAggregate(benchmark::State& state) {
    auto& d = data();
    for (auto _ : state) benchmark::DoNotOptimize(bareBalances(d, 1));
}
BENCHMARK(BM_BareBalanceAggregate)->Unit(benchmark::kMillisecond);

}  // namespace
