// Building the reconciliation screen over a year of items (20,000 transactions, 8,000 batches) and painting it
// once, beside the bare worklist reads it stands on.
#include "claims/screens/remittance_reconciliation.h"
#include "remittance_year.h"

#include <benchmark/benchmark.h>

using namespace qb;

namespace {

bench::RemittanceYear& year() {
    static bench::RemittanceYear instance;
    return instance;
}

void BM_BuildReconciliationScreen(benchmark::State& state) {
    auto& y = year();
    for (auto _ : state) {
        RemittanceReconciliation screen(*y.store, y.practice);
        screen.resize(1180, 760);
        benchmark::DoNotOptimize(screen.grab());
    }
}

void BM_BareWorklistReads(benchmark::State& state) {
    auto& y = year();
    for (auto _ : state) {
        // The screen reads the remittance worklist and the batches once each, the columns it shows.
        bench::bareShownWorklistReads(y.store->database, y.practice);
    }
}

BENCHMARK(BM_BuildReconciliationScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWorklistReads)->Unit(benchmark::kMillisecond);

}  // namespace
