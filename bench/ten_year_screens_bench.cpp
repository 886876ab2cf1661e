// The first draw of every workspace section and of every finance tool's dialog on a busy practice's ten years
// (bench/ten_year_practice.h), offscreen at 1280 x 720, each beside the bare reads it stands on. The practice is
// made at a tenth of its size unless QB_TEN_YEAR_SCALE names another scale; QB_TEN_YEAR_BASE names a data folder
// base that make_ten_year_practice made, to draw on that instead, and QB_TEN_YEAR_PROTECTION the protection folder it
// was made with.
#include "shell/startup.h"
#include "shell/workspace.h"
#include "shell/workspace_sections.h"
#include "support/test_clock.h"
#include "ten_year_practice.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <iostream>

using namespace qb;

namespace {

struct TenYears {
    QTemporaryDir base;
    QTemporaryDir protection;
    StartupOutcome outcome;
    Id practice = 0;

    TenYears() {
        const QString given = qEnvironmentVariable("QB_TEN_YEAR_BASE");
        qputenv("QUILLBROOK_PROTECTION_DIR",
                given.isEmpty() ? protection.path().toUtf8() : qgetenv("QB_TEN_YEAR_PROTECTION"));
        outcome = openPracticeData(given.isEmpty() ? base.path() : given);
        if (outcome.screen != FirstScreen::Desktop) {
            std::cerr << "the data folder did not open for the desktop (" << static_cast<int>(outcome.screen) << ")\n";
            std::exit(1);
        }
        Store& s = *outcome.session.store;
        if (given.isEmpty()) {
            s.setupFirstAdministrator(bench::kTenYearAdmin, bench::kTenYearPassphrase);
            practice = s.addPractice(QStringLiteral("Busy Practice"));
            const QString scale = qEnvironmentVariable("QB_TEN_YEAR_SCALE", QStringLiteral("0.1"));
            std::cerr << "making the ten-year practice at scale " << scale.toStdString() << "\n";
            bench::makeTenYearPractice(s, practice, scale.toDouble());
        } else {
            s.signIn(bench::kTenYearAdmin, bench::kTenYearPassphrase);
            practice = s.database.scalar(QStringLiteral("SELECT MIN(id) FROM practices")).integer();
        }
    }
    Store& store() { return *outcome.session.store; }
};

TenYears& tenYears() {
    static TenYears instance;
    return instance;
}

// The last day of the ten years.
test::TestClock& clock() {
    static test::TestClock instance{QStringLiteral("2026-12-31T07:00:00Z")};
    return instance;
}

struct Shown {
    Section section;
    const char* name;
};
constexpr Shown kSections[] = {
    {Section::appointments, "Appointments"}, {Section::patients, "Patients"},
    {Section::coverage, "Medical cover"},    {Section::clinical, "Clinical follow-up"},
    {Section::disclosure, "Disclosure"},     {Section::finance, "Finance"},
    {Section::claims, "Medical claims"},     {Section::codes, "Medical aid codes"},
    {Section::setup, "Practice setup"},      {Section::operations, "Operations status"},
    {Section::recovery, "Data recovery"},    {Section::legacy, "Migration preview"},
};

constexpr const char* kFinanceTools[] = {"tariffs",      "remittanceMatching", "debtorsAgeing", "activity",
                                         "dayEndCashUp", "accountingPeriods",  "billingQueue"};

std::unique_ptr<Workspace> workspace() {
    TenYears& d = tenYears();
    auto shown = std::make_unique<Workspace>(
        d.store(), [] {}, *d.outcome.session.updates);
    shown->resize(1280, 720);
    shown->show();
    QApplication::processEvents();
    return shown;
}

// From choosing the section to its first frame; another section is shown between draws, so each is built anew.
void BM_Section(benchmark::State& state, Section section) {
    clock();
    TenYears& d = tenYears();
    const auto shown = workspace();
    for (auto _ : state) {
        shown->select(section == Section::setup ? Section::recovery : Section::setup, d.practice);
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        shown->select(section, d.practice);
        benchmark::DoNotOptimize(shown->grab());
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

// From pressing the finance tool to its dialog's first frame.
void BM_FinanceTool(benchmark::State& state, const char* tool) {
    clock();
    TenYears& d = tenYears();
    const auto shown = workspace();
    shown->select(Section::finance, d.practice);
    QApplication::processEvents();
    auto* button = shown->findChild<QPushButton*>(QLatin1String(tool));
    if (!button) {
        state.SkipWithError("no such finance tool");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        button->click();
        QDialog* dialog = nullptr;
        // The finance dialogs are drawn over the window, as its children.
        for (QDialog* candidate : shown->findChildren<QDialog*>())
            if (candidate->isVisible()) dialog = candidate;
        if (dialog) benchmark::DoNotOptimize(dialog->grab());
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!dialog) {
            state.SkipWithError("the tool opened no dialog");
            return;
        }
        dialog->reject();
        delete dialog;
        QApplication::processEvents();
    }
}

const int kRegistered = [] {
    for (const Shown& shown : kSections)
        benchmark::RegisterBenchmark((std::string("BM_Section/") + shown.name).c_str(), BM_Section, shown.section)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    for (const char* tool : kFinanceTools)
        benchmark::RegisterBenchmark((std::string("BM_FinanceTool/") + tool).c_str(), BM_FinanceTool, tool)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    return 0;
}();

}  // namespace
