// The first draw of every workspace section and of every finance tool's dialog on a busy practice's ten years
// (bench/ten_year_practice.h), offscreen at 1280 x 720, each beside the bare reads it stands on: the plain statements
// of what it shows, run after each draw (bare_ms) and the draw's ratio to them. The practice is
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
#include <vector>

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

// What a screen shows, as plain statements of the practice ?1 and the day ?2, where they name them.
using BareReads = std::vector<const char*>;

// The first page of the patient list that the patient, cover and finance sections show.
const char* const kPatientPage = "SELECT * FROM patients WHERE practice=?1 ORDER BY file DESC LIMIT 1000";

// The claim whose card the claims screen shows first: the newest.
#define NEWEST_CLAIM "(SELECT id FROM claims WHERE practice=?1 ORDER BY created_at DESC, id DESC LIMIT 1)"
// The claims screen: its counts, the first page of the queue, the newest claim's card, the claims due within a
// week and the first page of the unclaimed invoices.
const BareReads kClaimsReads = {
    "SELECT state, claims FROM claim_state_tallies WHERE practice=?1",
    "SELECT invoices FROM issued_invoice_tallies WHERE practice=?1",
    "SELECT COUNT(DISTINCT claim_id) FROM claim_timeline_events WHERE practice=?1 AND kind='ReturnedForCorrection'",
    "SELECT c.*, p.name, i.number, i.prefix_snapshot FROM claims c JOIN patients p ON p.practice=c.practice AND "
    "p.file=c.file JOIN invoices i ON i.id=c.invoice_id WHERE c.practice=?1 ORDER BY c.created_at DESC, c.id DESC "
    "LIMIT 50",
    "SELECT * FROM claim_timeline_events WHERE claim_id=" NEWEST_CLAIM " ORDER BY event_day, id DESC",
    "SELECT * FROM claim_submissions WHERE claim_id=" NEWEST_CLAIM,
    "SELECT * FROM claim_lines WHERE claim_id=" NEWEST_CLAIM " ORDER BY id",
    "SELECT COUNT(*), MIN(deadline) FROM claims WHERE practice=?1 AND state IN ('Ready','Unknown','Submitted') AND "
    "deadline<=date(?2,'+7 days')",
    "SELECT i.id, i.number, i.prefix_snapshot, i.file, p.name, e.service_day FROM invoices i JOIN encounters e ON "
    "e.id=i.encounter_id JOIN patients p ON p.practice=i.practice AND p.file=i.file WHERE i.practice=?1 AND "
    "i.state='Issued' AND NOT EXISTS(SELECT 1 FROM claims c WHERE c.invoice_id=i.id) ORDER BY i.number DESC "
    "LIMIT 25",
};
#undef NEWEST_CLAIM

// The day-end figures of the day and the reconciliation's open amounts as at it.
const BareReads kCashUpReads = {
    "SELECT method, SUM(amount_cents) FROM receipts WHERE practice=?1 AND received_day=?2 GROUP BY method",
    "SELECT COUNT(*) FROM encounters WHERE practice=?1 AND service_day=?2",
    "SELECT i.id, (SELECT SUM(units*unit_cents) FROM invoice_lines WHERE invoice_id=i.id) FROM invoices i WHERE "
    "i.practice=?1 AND i.state='Issued' AND i.issued_on=?2",
    "SELECT COUNT(*) FROM appointments WHERE practice=?1 AND day=?2 AND status='NoShow'",
    "SELECT COUNT(*) FROM claims WHERE practice=?1 AND service_day=?2 AND state='Rejected'",
    "SELECT COUNT(*) FROM claims INDEXED BY ix_day_end_claims_overdue WHERE practice=?1 AND state IN "
    "('Ready','Unknown','Submitted','PartiallyApproved') AND deadline<?2 AND service_day<=?2",
    "SELECT * FROM cashups WHERE practice=?1 AND day=?2",
    "SELECT kind, COUNT(*), SUM(open) FROM (SELECT t.kind, t.amount_cents-COALESCE(r.cents,0) AS open FROM "
    "remittance_transactions t LEFT JOIN (SELECT bank_transaction_id AS id, SUM(amount_cents) AS cents FROM "
    "remittance_reconciliations GROUP BY bank_transaction_id) r ON r.id=t.id WHERE t.practice=?1) WHERE open>0 "
    "GROUP BY kind",
    "SELECT COUNT(*), SUM(net_cents) FROM card_terminal_batches WHERE practice=?1 AND transaction_day<=?2",
};

struct Shown {
    Section section;
    const char* name;
    BareReads bare;
};
const Shown kSections[] = {
    {Section::appointments,
     "Appointments",
     {"SELECT a.*, p.name FROM appointments a JOIN patients p ON p.practice=a.practice AND p.file=a.file WHERE "
      "a.practice=?1 AND a.day=?2 ORDER BY a.start, a.id"}},
    {Section::patients, "Patients", {kPatientPage}},
    {Section::coverage, "Medical cover", {kPatientPage}},
    {Section::clinical,
     "Clinical follow-up",
     {kPatientPage,
      "SELECT r.*, p.name FROM clinical_records r JOIN patients p ON p.practice=r.practice AND p.file=r.file WHERE "
      "r.practice=?1 ORDER BY CASE r.status WHEN 'Pending' THEN 0 WHEN 'Reviewed' THEN 1 ELSE 2 END, "
      "COALESCE(r.due_on,'9999-12-31'), r.occurred_on DESC, r.id DESC LIMIT 201",
      "SELECT * FROM unmatched_results WHERE practice=?1 AND status='Unmatched'"}},
    {Section::disclosure,
     "Disclosure",
     {"SELECT q.*, d.name, h.name FROM access_requests q JOIN patients d ON d.practice=q.practice AND "
      "d.file=q.dependant_file JOIN patients h ON h.practice=q.practice AND h.file=q.requester_file WHERE "
      "q.practice=?1 ORDER BY q.id DESC LIMIT 200",
      "SELECT a.*, d.name, r.name FROM disclosure_authorities a JOIN patients d ON d.practice=a.practice AND "
      "d.file=a.dependant_file JOIN patients r ON r.practice=a.practice AND r.file=a.representative_file WHERE "
      "a.practice=?1 ORDER BY a.id DESC LIMIT 200"}},
    {Section::finance, "Finance", {kPatientPage}},
    {Section::claims, "Medical claims", kClaimsReads},
    {Section::codes,
     "Medical aid codes",
     {"SELECT * FROM codes WHERE version=(SELECT MAX(version) FROM editions) ORDER BY system, code LIMIT 200"}},
    {Section::setup,
     "Practice setup",
     {"SELECT * FROM branches WHERE practice=?1 ORDER BY name", "SELECT * FROM practitioners WHERE practice=?1",
      "SELECT * FROM rooms WHERE practice=?1"}},
    {Section::operations,
     "Operations status",
     {"SELECT state, COUNT(*) FROM claims WHERE practice=?1 AND state IN ('Ready','Unknown','Submitted') GROUP BY "
      "state",
      "SELECT COUNT(*) FROM unmatched_results WHERE practice=?1 AND status='Unmatched'"}},
    // Its dialogs open over the current section and read nothing before they are used.
    {Section::recovery, "Data recovery", {}},
    {Section::legacy, "Migration preview", {}},
};

struct Tool {
    const char* name;
    BareReads bare;
};
// The ageing is read in steps after the dialog shows; its run beside its bare aggregate is debtor_ageing_bench's.
const Tool kFinanceTools[] = {
    {"tariffs", {}},
    {"remittanceMatching",
     {"SELECT t.*, f.source_name FROM remittance_transactions t JOIN remittance_files f ON f.id=t.file_id WHERE "
      "t.practice=?1 ORDER BY t.id DESC",
      "SELECT * FROM remittance_exceptions WHERE practice=?1 AND state='Open' ORDER BY id DESC",
      "SELECT b.*, f.source_name FROM card_terminal_batches b JOIN terminal_batch_files f ON f.id=b.file_id WHERE "
      "b.practice=?1 ORDER BY b.transaction_day DESC, b.id DESC"}},
    {"debtorsAgeing", {}},
    {"activity", {"SELECT * FROM audit_events WHERE practice=?1 ORDER BY id DESC LIMIT 200"}},
    {"dayEndCashUp", kCashUpReads},
    {"accountingPeriods", {"SELECT * FROM accounting_period_locks WHERE practice=?1 ORDER BY period DESC"}},
    {"billingQueue",
     {"SELECT e.*, p.name FROM unbilled_visits u JOIN encounters e ON e.id=u.encounter_id JOIN patients p ON "
      "p.practice=e.practice AND p.file=e.file WHERE e.practice=?1 ORDER BY e.service_day, e.id"}},
};

// Runs the bare reads once, in seconds.
double bareSeconds(const BareReads& reads) {
    TenYears& d = tenYears();
    QElapsedTimer timer;
    timer.start();
    for (const char* sql : reads) {
        const QLatin1String statement(sql);
        Params params;
        if (statement.contains(QLatin1String("?1"))) params.push_back(d.practice);
        if (statement.contains(QLatin1String("?2"))) params.push_back(QStringLiteral("2026-12-31"));
        benchmark::DoNotOptimize(d.store().database.rows(statement, params));
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The bare reads' mean beside the draw's, after the last iteration.
void reportBare(benchmark::State& state, double drawn, double bare) {
    if (bare <= 0) return;
    const auto n = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bare * 1000 / n;
    state.counters["ratio"] = drawn / bare;
}

// Handles what the event loop would before the next press, the parts replaced by a draw going with it.
void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<Workspace> workspace() {
    TenYears& d = tenYears();
    auto shown = std::make_unique<Workspace>(
        d.store(), [] {}, *d.outcome.session.updates);
    shown->resize(1280, 720);
    shown->show();
    settle();
    return shown;
}

// From choosing the section to its first frame; another section is shown between draws, so each is built anew.
void BM_Section(benchmark::State& state, const Shown* screen) {
    clock();
    TenYears& d = tenYears();
    const auto shown = workspace();
    const Section section = screen->section;
    double drawn = 0;
    double bare = 0;
    for (auto _ : state) {
        shown->select(section == Section::setup ? Section::recovery : Section::setup, d.practice);
        settle();
        QElapsedTimer timer;
        timer.start();
        shown->select(section, d.practice);
        benchmark::DoNotOptimize(shown->grab());
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        drawn += seconds;
        if (!screen->bare.empty()) bare += bareSeconds(screen->bare);
    }
    reportBare(state, drawn, bare);
}

// From pressing the finance tool to its dialog's first frame.
void BM_FinanceTool(benchmark::State& state, const Tool* tool) {
    clock();
    TenYears& d = tenYears();
    const auto shown = workspace();
    shown->select(Section::finance, d.practice);
    settle();
    auto* button = shown->findChild<QPushButton*>(QLatin1String(tool->name));
    if (!button) {
        state.SkipWithError("no such finance tool");
        return;
    }
    double drawn = 0;
    double bare = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        button->click();
        QDialog* dialog = nullptr;
        // The finance dialogs are drawn over the window, as its children.
        for (QDialog* candidate : shown->findChildren<QDialog*>())
            if (candidate->isVisible()) dialog = candidate;
        if (dialog) benchmark::DoNotOptimize(dialog->grab());
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        drawn += seconds;
        if (!dialog) {
            state.SkipWithError("the tool opened no dialog");
            return;
        }
        dialog->reject();
        delete dialog;
        settle();
        if (!tool->bare.empty()) bare += bareSeconds(tool->bare);
    }
    reportBare(state, drawn, bare);
}

const int kRegistered = [] {
    for (const Shown& shown : kSections)
        benchmark::RegisterBenchmark((std::string("BM_Section/") + shown.name).c_str(), BM_Section, &shown)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    for (const Tool& tool : kFinanceTools)
        benchmark::RegisterBenchmark((std::string("BM_FinanceTool/") + tool.name).c_str(), BM_FinanceTool, &tool)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    return 0;
}();

}  // namespace
