// One keystroke in the finance screen's search with a chosen file of ten years (1,500 invoices, each paid by a
// receipt) among 100,000 patient files: the search, the chooser and the ledger read and drawn again, beside the
// bare patient search and the bare ledger read.
#include "billing/screens/finance_screen.h"
#include "billing/statement_store.h"
#include "busy_practice.h"
#include "ui/text_field.h"

#include <benchmark/benchmark.h>
#include <QComboBox>

using namespace qb;

namespace {

constexpr int kPatients = 100000;
constexpr int kHistory = 1500;
constexpr Id kFile = 99999;

struct FinanceData : bench::BusyPractice {
    FinanceData() {
        Database& db = store->database;
        store->transaction([&] {
            bench::Seeder seed(*this);
            seed.patients(kPatients, QStringLiteral("0821234567"));
            // The one file the search finds.
            db.run(QStringLiteral("UPDATE patients SET name='Thandi Mokoena' WHERE practice=? AND file=?"),
                   {practice, kFile});
            const QDate first(2016, 3, 2);
            for (int n = 0; n < kHistory; ++n) {
                const QDate day = first.addDays(n * 3650 / kHistory);
                const QString at = day.toString(Qt::ISODate) + QStringLiteral("T08:00:00.000Z");
                seed.consultationLine(
                    seed.invoice(kFile, seed.encounter(kFile, QStringLiteral("2020-01-01")), n + 1, at));
                seed.cardReceipt(kFile, QStringLiteral("receipt-%1").arg(n), day.toString(Qt::ISODate), at);
            }
            db.run(QStringLiteral("UPDATE invoices SET state='Issued'"));
        });
        db.exec(QStringLiteral("ANALYZE"));
    }
};

FinanceData& data() {
    static FinanceData instance;
    return instance;
}

void BM_SearchKeystroke(benchmark::State& state) {
    auto& d = data();
    Finance finance(*d.store, d.practice, [] {});
    finance.resize(1280, 800);
    finance.show();
    auto* chooser = finance.findChild<QComboBox*>(QStringLiteral("patient"));
    auto* search = finance.findChild<TextField*>(QStringLiteral("patientSearch"));
    search->setText(QStringLiteral("Mokoen"));
    const int index = chooser->findData(QVariant::fromValue<qlonglong>(kFile));
    emit chooser->activated(index);
    bool longer = false;
    for (auto _ : state) {
        // Typing and taking back the last letter keep the chosen file among the results.
        search->setText(longer ? QStringLiteral("Mokoen") : QStringLiteral("Mokoena"));
        longer = !longer;
        benchmark::DoNotOptimize(finance.grab());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_BareSearchAndLedger(benchmark::State& state) {
    auto& d = data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.store->patients(d.practice, QStringLiteral("Mokoena")));
        benchmark::DoNotOptimize(d.store->database.rows(
            QStringLiteral("SELECT i.number, i.issued_at, (SELECT SUM(units*unit_cents) FROM invoice_lines WHERE "
                           "invoice_id=i.id) FROM invoices i WHERE i.practice=?1 AND i.file=?2 AND i.state='Issued' "
                           "UNION ALL SELECT id, received_at, amount_cents FROM receipts WHERE practice=?1 AND "
                           "file=?2"),
            {d.practice, kFile}));
    }
}
BENCHMARK(BM_BareSearchAndLedger)->Unit(benchmark::kMillisecond);

}  // namespace
