// A verified backup of a database of a few hundred MB beside the bare online backup copy of the same file.
#include "store/key_vault.h"
#include "support/completion.h"
#include "support/store_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qb;

namespace {

// About 300 MB: ten years of notes and documents are what makes a practice database large.
constexpr int kNotes = 75000;
// The payload alone is 75000 * 4000 = 300,000,000 bytes; the file is larger by its page and row
// overhead.
constexpr int kNoteBytes = 4000;

// The folder is declared first because live is built from its path, and because members are
// destroyed in reverse order: the store closes its file before the folder is removed.
struct BenchData {
    QTemporaryDir folder;
    QString live = folder.filePath(QStringLiteral("practice.sqlite3"));
    std::unique_ptr<Store> store;
    qint64 bytes = 0;
    int next = 0;

    BenchData() {
        store = test::openTestStore(live);
        store->transaction([&] {
            store->database.run(QStringLiteral("INSERT INTO practices(name) VALUES('Bench practice')"));
            store->database.exec(QStringLiteral("CREATE TABLE bench_notes(id INTEGER PRIMARY KEY, body BLOB)"));
            // The recursion starts at 1 and adds a row while i is below the first parameter, so it
            // ends at exactly 75000 rows without a loop of single inserts.
            store->database.run(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                               "INSERT INTO bench_notes(body) SELECT randomblob(?) FROM n"),
                {kNotes, kNoteBytes});
        });
        // Pages still waiting in a write-ahead log are moved into the main file, so that the size
        // read next covers the seeded notes.
        store->database.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        bytes = QFileInfo(live).size();
    }

    // The counter rises before it is used, so the names run copy-1, copy-2 and on. Both benchmarks
    // draw from it and therefore never write to the same target.
    QString target() { return folder.filePath(QStringLiteral("copy-%1.sqlite3").arg(++next)); }
};

// Built on the first call. Both benchmarks call it ahead of their loops, which keeps the seeding
// out of the measured time.
BenchData& data() {
    static BenchData bench;
    return bench;
}

// Deleting a file of this size takes time of its own, so the timer stands still meanwhile. It also
// keeps only one copy on the disk at a time.
void removeCopy(benchmark::State& state, const QString& path) {
    state.PauseTiming();
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    state.ResumeTiming();
}

void BM_CreateVerifiedBackup(benchmark::State& state) {
    BenchData& bench = data();
    for (auto _ : state) {
        const QString path = bench.target();
        const auto failure =
            test::awaitCompletion([&](Completion done) { bench.store->createBackup(path, std::move(done)); });
        if (failure) state.SkipWithError(test::failureText(failure).toUtf8().constData());
        removeCopy(state, path);
    }
    state.SetBytesProcessed(state.iterations() * bench.bytes);
}

// The bare work the backup stands on: a keyed target, one online backup pass and the integrity check of the copy.
void BM_BareCopyAndIntegrityCheck(benchmark::State& state) {
    BenchData& bench = data();
    for (auto _ : state) {
        const QString path = bench.target();
        {
            // The inner block closes the copy before removeCopy deletes it; an open handle would
            // block the deletion on Windows.
            Database copy = Database::open(path);
            copy.exec(QStringLiteral("PRAGMA hexkey='%1'").arg(test::testKey()));
            sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", bench.store->database.handle(), "main");
            // A page count of -1 copies all remaining pages in one call. Finishing the backup ends
            // its hold on the target before the integrity check reads it.
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            benchmark::DoNotOptimize(copy.scalar(QStringLiteral("PRAGMA integrity_check")));
        }
        removeCopy(state, path);
    }
    state.SetBytesProcessed(state.iterations() * bench.bytes);
}

}  // namespace

BENCHMARK(BM_CreateVerifiedBackup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareCopyAndIntegrityCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
