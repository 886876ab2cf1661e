// The remittance worklists, the exact-match preview and the cash-up's unmatched figures over a year of items,
// beside the bare reads they stand on.
#include "remittance_year.h"

#include <benchmark/benchmark.h>

using namespace qb;

namespace {

// Times the remittance workflow's reads on one shared year of items, with the plain SQL reads of
// both worklists as the baseline. The year is built on the first call and kept until exit; each
// case fetches it before its loop, so the filling is never timed. The cases only ask for results,
// handed to DoNotOptimize so that the calls are not optimised away.
bench::RemittanceYear& year() {
    static bench::RemittanceYear instance;
    return instance;
}

void BM_Worklists(benchmark::State& state) {
    auto& y = year();
    LocalRemittanceWorkflow workflow(*y.store);
    for (auto _ : state) {
        benchmark::DoNotOptimize(workflow.remittanceWorklist(y.practice));
        benchmark::DoNotOptimize(workflow.terminalBatchWorklist(y.practice));
    }
}

void BM_ExactMatchPreview(benchmark::State& state) {
    auto& y = year();
    LocalRemittanceWorkflow workflow(*y.store);
    for (auto _ : state) benchmark::DoNotOptimize(workflow.exactRemittanceMatchPreview(y.practice));
}

void BM_DayEndFigures(benchmark::State& state) {
    auto& y = year();
    LocalRemittanceWorkflow workflow(*y.store);
    // The last day the items carry, 364 days after 2026-01-01, so none is dated after it.
    const QString day = QStringLiteral("2026-12-31");
    for (auto _ : state) {
        benchmark::DoNotOptimize(workflow.dayEndUnmatchedRemittances(y.practice, day));
        benchmark::DoNotOptimize(workflow.dayEndTerminalBatchSummary(y.practice, day));
    }
}

void BM_BareWorklistReads(benchmark::State& state) {
    auto& y = year();
    for (auto _ : state) bench::bareWorklistReads(y.store->database, y.practice);
}

BENCHMARK(BM_Worklists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactMatchPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayEndFigures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWorklistReads)->Unit(benchmark::kMillisecond);

}  // namespace
