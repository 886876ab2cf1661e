// Drawing the diary of a busy practice (bench/busy_diary.h): one busy day and its week, read and laid out in a
// 1280×720 window, beside the bare read of the same rows.
#include "busy_diary.h"
#include "clinical/screens/diary.h"
#include "support/test_clock.h"

#include <QPushButton>
#include <chrono>

using namespace qb;
using namespace qb::bench;

namespace {

// Builds the diary on the busy Monday, in the day or the week view, and paints it once; the counters give the
// bare read of the same days and the drawing as a multiple of it.
void drawDiary(benchmark::State& state, bool week) {
    auto& b = busy();
    test::TestClock clock{QStringLiteral("2024-06-03T06:00:00Z")};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Diary diary(*b.store, b.practice, {});
        diary.resize(1280, 720);
        if (week) diary.findChild<QPushButton*>(QStringLiteral("viewSwitch"))->click();
        benchmark::DoNotOptimize(diary.grab());
    }
    const double drawn = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
    const double bare = BareDiaryRead(kBusyDay, week ? kBusySunday : kBusyDay).seconds();
    state.counters["bare_read_ms"] = bare * 1000;
    state.counters["ratio"] = drawn / bare;
}

void BM_DrawBusyDay(benchmark::State& state) { drawDiary(state, false); }
void BM_DrawBusyWeek(benchmark::State& state) { drawDiary(state, true); }
void BM_BareReadBusyDay(benchmark::State& state) { bareDiaryRead(state, kBusyDay, kBusyDay); }
void BM_BareReadBusyWeek(benchmark::State& state) { bareDiaryRead(state, kBusyDay, kBusySunday); }

}  // namespace

BENCHMARK(BM_DrawBusyDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadBusyDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBusyWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadBusyWeek)->Unit(benchmark::kMillisecond);
