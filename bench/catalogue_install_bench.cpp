// Installing an edition of 50,000 medical-aid codes, beside the bare insert of the same rows in one transaction.
#include "support/catalogue_release.h"
#include "support/store_fixture.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

using namespace qb;

namespace {

constexpr int kCodes = 50000;

// The version counter is shared by both benchmarks, so each iteration writes an edition number not
// used before. Run once each in order, the installs take versions 1 to 8 and the bare inserts 9 to
// 16.
struct Catalogue {
    QTemporaryDir folder;
    std::unique_ptr<Store> store = test::openTestStore(folder.filePath(QStringLiteral("practice.sqlite3")));
    int version = 0;
};

Catalogue& catalogue() {
    static Catalogue instance;
    return instance;
}

QString system(int i) { return i % 3 == 0 ? QStringLiteral("ICD10") : QStringLiteral("NAPPI"); }
// Padded to six digits, so i = 42 gives C000042 and each code is distinct within an edition.
QString code(int i) { return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')); }
QString description(int i) { return QStringLiteral("Medicine or condition number %1, 10 mg tablets").arg(i); }

// Odd items end on 2026-12-31 and even ones stay open. The bare insert below repeats the same rule
// and the same start date; change both together or the two no longer write the same rows.
QByteArray release(int version) {
    std::vector<QString> items;
    items.reserve(kCodes);
    for (int i = 0; i < kCodes; ++i)
        items.push_back(test::codeItem(system(i), code(i), description(i), QStringLiteral("2024-01-01"),
                                       i % 2 ? std::optional<QString>(QStringLiteral("2026-12-31")) : std::nullopt));
    return test::releaseBody(version, items);
}

void BM_InstallEdition(benchmark::State& state) {
    auto& c = catalogue();
    for (auto _ : state) {
        // Building the body and its digest is preparation, so the timed part is the install call
        // alone.
        state.PauseTiming();
        const QByteArray body = release(++c.version);
        const QString digest = test::sha256Hex(body);
        state.ResumeTiming();
        benchmark::DoNotOptimize(c.store->install(body, digest));
    }
    state.counters["codes"] = kCodes;
}
BENCHMARK(BM_InstallEdition)->Unit(benchmark::kMillisecond)->Iterations(8);

// The engine work an install stands on: the edition row and every code through one prepared insert.
void BM_BareInsertOfSameRows(benchmark::State& state) {
    auto& c = catalogue();
    for (auto _ : state) {
        const int version = ++c.version;
        c.store->transaction([&] {
            // Neither this insert nor the one into codes names its columns, so the values follow
            // the tables' column order and a column added to either table makes its statement
            // fail.
            c.store->database.run(QStringLiteral("INSERT INTO editions VALUES (?,?,?)"),
                                  {version, QStringLiteral("digest"), QStringLiteral("2026-01-01T00:00:00.000Z")});
            Statement insert = c.store->database.prepare(QStringLiteral("INSERT INTO codes VALUES (?,?,?,?,?,?)"));
            // The texts of each row are built inside the timed loop here, so this figure includes
            // some string work beside the engine's. An empty Value marks an open end date.
            for (int i = 0; i < kCodes; ++i)
                insert.run({version, system(i), code(i), description(i), QStringLiteral("2024-01-01"),
                            i % 2 ? Value(QStringLiteral("2026-12-31")) : Value()});
        });
    }
    state.counters["codes"] = kCodes;
}
// The count is fixed at 8 as in the install benchmark, so both add the same number of editions to
// the shared store.
BENCHMARK(BM_BareInsertOfSameRows)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
