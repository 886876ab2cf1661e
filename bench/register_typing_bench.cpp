// Typing into the patient register of a busy practice (bench/busy_register.h): from the key press to the redrawn
// list, in a 1280×720 workspace, beside the bare search that keystroke runs. Time is the keystroke's; the counters
// give the bare search's time and the keystroke's ratio to it.
#include "busy_register.h"
#include "shell/list_pane.h"
#include "shell/workspace.h"
#include "ui/text_field.h"
#include "update/update_controller.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QKeyEvent>
#include <chrono>

using namespace qb;
using namespace qb::bench;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Types the last character of the text after the rest of it, and redraws the register.
void typeLastKey(benchmark::State& state, const char* typed) {
    BusyRegister& r = busyRegister();
    UpdateController updates(r.folder.filePath(QStringLiteral("Backups")), std::nullopt);
    Workspace workspace(
        *r.store, [] {}, updates);
    workspace.resize(1280, 720);
    workspace.show();
    QApplication::processEvents();  // the window is exposed, so that a repaint draws
    auto* search = workspace.findChild<TextField*>(QStringLiteral("search"));
    auto* pane = workspace.findChild<ListPane*>(QStringLiteral("patientRegister"));
    const QString text = QString::fromUtf8(typed);
    const QChar last = text.back();
    double keystroke = 0, bare = 0;
    for (auto _ : state) {
        search->setText(text.chopped(1));
        const auto start = Clock::now();
        QKeyEvent press(QEvent::KeyPress, last.toUpper().unicode(), Qt::NoModifier, QString(last));
        QApplication::sendEvent(search, &press);
        QKeyEvent release(QEvent::KeyRelease, last.toUpper().unicode(), Qt::NoModifier, QString(last));
        QApplication::sendEvent(search, &release);
        pane->repaint();
        const auto drawn = Clock::now();
        benchmark::DoNotOptimize(r.store->patients(r.practice, text));
        const auto searched = Clock::now();
        if (search->text() != text) state.SkipWithError("the key did not reach the search field");
        keystroke += seconds(start, drawn);
        bare += seconds(drawn, searched);
        state.SetIterationTime(seconds(start, drawn));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bare_search_ms"] = bare / n * 1000;
    state.counters["ratio"] = keystroke / bare;
}

const bool registered = [] {
    for (const SearchCase& c : kSearchCases)
        if (*c.text)
            benchmark::RegisterBenchmark((std::string("BM_TypeLastKey/") + c.name).c_str(), typeLastKey, c.text)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
