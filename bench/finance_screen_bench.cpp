// One keystroke in the finance screen's search with a chosen file of ten years (1,500 invoices, each paid by a
// receipt) among 100,000 patient files: the search, the chooser and the ledger read and drawn again, beside the
// bare patient search and the bare ledger read.
#include "billing/screens/finance_screen.h"
#include "billing/statement_store.h"
#include "offscreen_application.h"
#include "support/accounts_fixture.h"
#include "support/store_fixture.h"
#include "ui/text_field.h"

#include <benchmark/benchmark.h>
#include <QComboBox>
#include <QTemporaryDir>

using namespace qb;

namespace {

constexpr int kPatients = 100000;
constexpr int kHistory = 1500;
constexpr Id kFile = 99999;

struct FinanceData {
    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    Id practice = 0;

    FinanceData() {
        store = test::openTestStore(folder.filePath(QStringLiteral("practice.sqlite3")));
        store->setupFirstAdministrator(QStringLiteral("admin"), test::adminPassphrase());
        practice = store->addPractice(QStringLiteral("Busy Practice"));
        Database& db = store->database;
        store->transaction([&] {
            Statement patient = db.prepare(QStringLiteral(
                "INSERT INTO patients(practice,file,name,dob,phone) VALUES(?,?,?,'1980-01-01','0821234567')"));
            for (int file = 1; file <= kPatients; ++file)
                patient.run(
                    {practice, file,
                     file == kFile ? QStringLiteral("Thandi Mokoena") : QStringLiteral("Patient %1").arg(file)});
            Statement encounter =
                db.prepare(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) "
                                          "VALUES(?,?,'2020-01-01','Dr A Moyo','2020-01-01T08:00:00.000Z')"));
            Statement invoice = db.prepare(
                QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,issued_at) VALUES(?,?,?,?,?)"));
            Statement line = db.prepare(QStringLiteral(
                "INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) VALUES(?,'Consultation',1,65000)"));
            Statement receipt = db.prepare(
                QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                               "received_day,received_at) VALUES(?,?,65000,'Card','',?,?,?)"));
            const QDate first(2016, 3, 2);
            for (int n = 0; n < kHistory; ++n) {
                const QDate day = first.addDays(n * 3650 / kHistory);
                const QString at = day.toString(Qt::ISODate) + QStringLiteral("T08:00:00.000Z");
                encounter.run({practice, kFile});
                invoice.run({practice, kFile, db.lastInsertRowId(), n + 1, at});
                line.run({db.lastInsertRowId()});
                receipt.run({practice, kFile, QStringLiteral("receipt-%1").arg(n), day.toString(Qt::ISODate), at});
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
    bench::offscreenApplication();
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
