// Start-up to the first painted frame on a busy practice's database (100,000 files, 500,000 audit events),
// beside the bare keyed open that it stands on.
#include "shell/desktop.h"
#include "shell/startup.h"
#include "store/key_vault.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QTemporaryDir>

using namespace qb;

namespace {

constexpr int kPatients = 100000;
constexpr int kAuditEvents = 500000;

// Fills one encrypted database through the program's own start-up and keeps what the benchmarks
// need to open it again. The outcome of that first opening is local to the constructor, so the
// path and the key are copied into members.
struct BusyInstallation {
    QTemporaryDir base;
    QTemporaryDir protection;
    QString databasePath;
    QString key;

    BusyInstallation() {
        // Set before the first opening and left set for the process, so that later openings of the
        // same base use the same protection folder.
        qputenv("QUILLBROOK_PROTECTION_DIR", protection.path().toUtf8());
        StartupOutcome first = openPracticeData(base.path());
        Store& store = *first.session.store;
        databasePath = first.databasePath;
        key = store.databaseKey;
        const Id practice = store.addPractice(QStringLiteral("Busy Practice"));
        // One transaction covers all 600,000 inserts; otherwise SQLite would commit each row by
        // itself.
        store.transaction([&] {
            Statement patient = store.database.prepare(
                QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone,identity_number,identity_type) "
                               "VALUES(?,?,?,'1980-01-01','082 000 0000',?,'South African ID')"));
            for (int file = 1; file <= kPatients; ++file) {
                // The identity numbers are distinct and keep 13 digits, from 7000000104729 for
                // file 1 to 7010472900000 for file 100,000. The LL factor matters because the
                // product passes the range of a 32-bit int.
                patient.bind({practice, file, QStringLiteral("Patient %1").arg(file),
                              QString::number(7000000000000LL + file * 104729LL)});
                while (patient.step()) {
                }
            }
            Statement audit = store.database.prepare(
                QStringLiteral("INSERT INTO audit_events(practice,actor,action,entity,entity_id,occurred_at) "
                               "VALUES(?,'reception','updated','patient',?,'2024-05-01T08:00:00.000Z')"));
            for (int event = 0; event < kAuditEvents; ++event) {
                // Events go round the patients, five for each: events 0 and 100,000 both name
                // patient 1.
                audit.bind({practice, QString::number(1 + event % kPatients)});
                while (audit.step()) {
                }
            }
        });
    }
};

// Built on the first call, before the caller's timed loop, and shared by both benchmarks.
BusyInstallation& busy() {
    static BusyInstallation instance;
    return instance;
}

// The whole road as the program runs it: key unprotect, keyed open, full schema sequence, first screen painted.
void BM_StartupToFirstPaintedFrame(benchmark::State& state) {
    auto& installation = busy();
    for (auto _ : state) {
        // The outcome lives for one pass, so each opening starts anew and its closing is part of
        // the measured time.
        StartupOutcome outcome = openPracticeData(installation.base.path());
        if (outcome.screen != FirstScreen::Desktop) state.SkipWithError("the practice data did not open");
        // Declared after the outcome and so destroyed before it, while the store it refers to
        // still exists.
        Desktop desktop(*outcome.session.store, *outcome.session.devices, *outcome.session.updates);
        desktop.resize(1280, 720);
        benchmark::DoNotOptimize(desktop.grab());
    }
}
BENCHMARK(BM_StartupToFirstPaintedFrame)->Unit(benchmark::kMillisecond);

// What the road stands on: one keyed open proved by a read of the schema.
void BM_BareKeyedOpen(benchmark::State& state) {
    auto& installation = busy();
    for (auto _ : state) {
        Database database = Database::open(installation.databasePath);
        database.exec(QStringLiteral("PRAGMA hexkey='%1'").arg(installation.key));
        benchmark::DoNotOptimize(database.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")));
    }
}
BENCHMARK(BM_BareKeyedOpen)->Unit(benchmark::kMillisecond);

}  // namespace
