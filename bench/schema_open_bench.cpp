// Opening a practice database of a busy practice's ten years: the whole open sequence beside a bare keyed open.
#include "store/key_vault.h"
#include "support/store_fixture.h"

#include <benchmark/benchmark.h>
#include <QDate>
#include <QTemporaryDir>

using namespace qb;

namespace {

// Splits the cost of opening a filled database into its parts: the full open, the keyed open alone
// and the schema sequence alone. The cases share one file in a temporary folder, filled by
// whichever case runs first and before its timed loop. Filling goes through a full open, so the
// timed opens find the schema already in place. Each iteration opens a connection of its own and
// drops it again.
constexpr int kPatients = 12000;
constexpr int kAppointments = 120000;
constexpr int kInvoices = 90000;

// Fills a new database once, in one transaction, with prepared statements reused for every row.
void fill(Store& store) {
    Database& db = store.database;
    store.transaction([&] {
        // The first row of a new database gets id 1, the practice the inserts below name
        // literally.
        db.run(QStringLiteral("INSERT INTO practices(name) VALUES('Bench practice')"));
        Statement patient =
            db.prepare(QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) VALUES(1,?,?,?,?)"));
        for (int file = 1; file <= kPatients; ++file) {
            patient.bind({file, QStringLiteral("Patient %1").arg(file), QStringLiteral("1970-01-01"),
                          QStringLiteral("082%1").arg(file, 7, 10, QLatin1Char('0'))});
            patient.step();
        }
        Statement appointment = db.prepare(
            QStringLiteral("INSERT INTO appointments(id,practice,file,day,start,finish,practitioner,room,status) "
                           "VALUES(?,1,?,?,?,?,'Dr Bench','Room 1',?)"));
        Statement encounter = db.prepare(QStringLiteral(
            "INSERT INTO encounters(id,practice,file,appointment_id,service_day,practitioner,created_at) "
            "VALUES(?,1,?,?,?,'Dr Bench','2020-01-01T08:00:00.000Z')"));
        Statement invoice =
            db.prepare(QStringLiteral("INSERT INTO invoices(id,practice,file,encounter_id,number,issued_at) "
                                      "VALUES(?,1,?,?,?,'2020-01-01T08:00:00.000Z')"));
        Statement line = db.prepare(QStringLiteral(
            "INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) VALUES(?,'Consultation',1,45000)"));
        Statement receipt = db.prepare(QStringLiteral(
            "INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,received_day,received_at) "
            "VALUES(1,?,45000,'Card','',?,'2020-01-01','2020-01-01T08:00:00.000Z')"));
        // Spreads the appointments evenly: 40 slots a day and ten appointments a patient. Id 41
        // goes to file 42 on 2015-01-02, in slot 1, from 495 to 510.
        for (int id = 1; id <= kAppointments; ++id) {
            const int file = 1 + id % kPatients;
            const QString day = QDate(2015, 1, 1).addDays(id / 40).toString(Qt::ISODate);
            const int start = 480 + (id % 40) * 15;
            appointment.bind({id, file, day, start, start + 15, id <= kInvoices ? "Completed" : "Booked"});
            appointment.step();
            // Ids above 90000 stay booked visits with nothing billed. Those up to it use the same
            // id for appointment, encounter and invoice, so no row id has to be read back.
            if (id > kInvoices) continue;
            encounter.bind({id, file, id, day});
            encounter.step();
            // The number is a negative placeholder until the update below: invoice 7 holds -7 and
            // then gets 7. No two invoices share a number at any moment while that update runs.
            invoice.bind({id, file, id, -id});
            invoice.step();
            line.bind({id});
            line.step();
            // The receipt's 45000 equals the invoice's single line, and the operation key differs
            // for each id.
            receipt.bind({file, QStringLiteral("bench-%1").arg(id)});
            receipt.step();
        }
        db.run(
            QStringLiteral("UPDATE invoices SET state='Issued',number=id,issued_on='2020-01-01',due_on='2020-01-31'"));
    });
}

const QString& benchDatabase() {
    // Declared before the path, whose initialiser uses it; the folder and the database in it are
    // removed at exit.
    static QTemporaryDir folder;
    static const QString path = [] {
        QString file = folder.filePath(QStringLiteral("practice.sqlite3"));
        // The store is a temporary that ends with this statement, so the filling connection is
        // gone before a case opens the file.
        fill(*test::openTestStore(file));
        return file;
    }();
    return path;
}

void BM_OpenWithSchemaSequence(benchmark::State& state) {
    const QString& path = benchDatabase();
    for (auto _ : state) {
        // The store goes out of scope within the iteration, so the time includes closing it.
        auto store = test::openTestStore(path);
        benchmark::DoNotOptimize(store->accountsExist());
    }
}

// Keys the connection and reads the first page, as every open does before the sequence runs.
Database keyedOpen(const QString& path) { return KeyVault::openEncrypted(path, test::testKey()); }

void BM_BareKeyedOpen(benchmark::State& state) {
    const QString& path = benchDatabase();
    // The returned connection is dropped at once, so closing counts here too.
    for (auto _ : state) keyedOpen(path);
}

// The open sequence alone, on a connection that is already keyed and has read its first page.
void BM_SchemaSequenceOnly(benchmark::State& state) {
    const QString& path = benchDatabase();
    for (auto _ : state) {
        state.PauseTiming();
        Database db = keyedOpen(path);
        state.ResumeTiming();
        // Takes over the connection opened while the clock was paused, so the keyed open is left
        // out of the time.
        Store store(std::move(db), test::testKey());
        benchmark::DoNotOptimize(store.accountsExist());
    }
}

}  // namespace

// A fixed count makes all three cases average over ten opens, instead of a number the library
// picks from the elapsed time.
BENCHMARK(BM_OpenWithSchemaSequence)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareKeyedOpen)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SchemaSequenceOnly)->Unit(benchmark::kMillisecond)->Iterations(10);
