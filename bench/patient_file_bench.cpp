// Drawing the patient file of a long-standing patient with 300 issued invoices, a balance read for each, in a
// practice of ten busy years (100,000 invoices), beside one bare aggregate query of the same balances.
#include "clinical/screens/patient_file.h"
#include "offscreen_application.h"
#include "support/accounts_fixture.h"
#include "support/store_fixture.h"
#include "support/test_clock.h"

#include <benchmark/benchmark.h>
#include <QDate>
#include <QTemporaryDir>
#include <chrono>

using namespace qb;

namespace {

constexpr int kPatients = 5000;
constexpr int kInvoices = 100000;
constexpr int kFileInvoices = 300;
// The patient whose file is drawn.
constexpr Id kFile = 1;

struct FileData {
    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    Id practice = 0;

    FileData() {
        store = test::openTestStore(folder.filePath(QStringLiteral("practice.sqlite3")));
        store->setupFirstAdministrator(QStringLiteral("admin"), test::adminPassphrase());
        practice = store->addPractice(QStringLiteral("Busy Practice"));
        Database& db = store->database;
        store->transaction([&] {
            Statement patient = db.prepare(
                QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) VALUES(?,?,?,'1980-01-01','')"));
            for (int file = 1; file <= kPatients; ++file)
                patient.run({practice, file, QStringLiteral("Patient %1").arg(file)});
            Statement encounter =
                db.prepare(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) "
                                          "VALUES(?,?,?,'Dr A Moyo','2020-01-01T08:00:00.000Z')"));
            Statement invoice =
                db.prepare(QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,state,issued_at,"
                                          "issued_on) VALUES(?,?,?,?,'Draft',?,?)"));
            Statement line = db.prepare(QStringLiteral(
                "INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) VALUES(?,'Consultation',1,65000)"));
            Statement receipt = db.prepare(
                QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                               "received_day,received_at) VALUES(?,?,65000,'Card','',?,?,?)"));
            Statement allocation = db.prepare(QStringLiteral(
                "INSERT INTO receipt_allocations(receipt_id,invoice_id,amount_cents) VALUES(?,?,65000)"));
            const QDate first(2016, 3, 2);
            for (int n = 0; n < kInvoices; ++n) {
                // The drawn file's visits come first; the rest spread over the other patients.
                const int file = n < kFileInvoices ? int(kFile) : 2 + n % (kPatients - 1);
                const QString day = first.addDays(n * 3650 / kInvoices).toString(Qt::ISODate);
                const QString at = day + QStringLiteral("T08:00:00.000Z");
                encounter.run({practice, file, day});
                invoice.run({practice, file, db.lastInsertRowId(), n + 1, at, day});
                const Id id = db.lastInsertRowId();
                line.run({id});
                if (n % 4 != 0) {
                    receipt.run({practice, file, QStringLiteral("key-%1").arg(n), day, at});
                    allocation.run({db.lastInsertRowId(), id});
                }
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

void BM_DrawPatientFile(benchmark::State& state) {
    bench::offscreenApplication();
    auto& d = data();
    test::TestClock clock{QStringLiteral("2026-03-02T07:00:00Z")};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        PatientFile file(
            *d.store, d.practice, kFile, [] {}, [] {});
        file.resize(1280, 720);
        benchmark::DoNotOptimize(file.grab());
    }
    const double drawn = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
    const double bare = bareBalances(d, 20);
    state.counters["bare_aggregate_ms"] = bare * 1000;
    state.counters["ratio"] = drawn / bare;
}
BENCHMARK(BM_DrawPatientFile)->Unit(benchmark::kMillisecond);

void BM_BareBalanceAggregate(benchmark::State& state) {
    auto& d = data();
    for (auto _ : state) benchmark::DoNotOptimize(bareBalances(d, 1));
}
BENCHMARK(BM_BareBalanceAggregate)->Unit(benchmark::kMillisecond);

}  // namespace
