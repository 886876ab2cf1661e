// Register search on a busy practice (bench/busy_register.h), each case beside the bare scan of the same columns on
// the same database: warm, on the open connection, and cold, as the first search of a fresh connection. Time is
// the search's; the counters give the bare scan's time and the search's ratio to it.
#include "busy_register.h"

#include <benchmark/benchmark.h>
#include <QRegularExpression>
#include <chrono>

using namespace qb;
using namespace qb::bench;

namespace {

using Clock = std::chrono::steady_clock;

// The engine work every search case stands on: one plain pass over the files and one over the memberships, with the
// search's tests on the same columns, counted, with no order, limit or rows.
std::int64_t bareScan(Store& store, Id practice, const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return store.database
        .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM patients WHERE +practice=?1 AND (name LIKE ?4 ESCAPE '\\' "
                               "OR instr(phone,?2)>0 OR instr(identity_number,?2)>0 OR instr(dob,?2)>0 "
                               "OR (?3 AND instr(printf('%05d',file),?2)>0))) + (SELECT COUNT(*) FROM memberships "
                               "WHERE +practice=?1 AND (instr(member_number,?2)>0 OR instr(dependant_code,?2)>0))"),
                {practice, text, digits.match(text).hasMatch(), store.database.likeContaining(text)})
        .integer();
}

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Times the search and the bare scan in turn, each on the connection that connection() gives for it.
template <class Connection>
void searchBesideBareScan(benchmark::State& state, const QString& text, Connection connection) {
    BusyRegister& r = busyRegister();
    double search = 0, bare = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        Store& first = connection(r);
        const auto start = Clock::now();
        rows = first.patients(r.practice, text).size();
        const auto searched = Clock::now();
        Store& second = connection(r);
        const auto bareStart = Clock::now();
        benchmark::DoNotOptimize(bareScan(second, r.practice, text));
        const auto bared = Clock::now();
        search += seconds(start, searched);
        bare += seconds(bareStart, bared);
        state.SetIterationTime(seconds(start, searched));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["bare_ms"] = bare / n * 1000;
    state.counters["ratio"] = search / bare;
}

void warm(benchmark::State& state, const char* text) {
    searchBesideBareScan(state, QString::fromUtf8(text), [](BusyRegister& r) -> Store& { return *r.store; });
}

// Each measured call is the first on a connection opened just before it, its page cache empty.
void cold(benchmark::State& state, const char* text) {
    std::unique_ptr<Store> fresh;
    searchBesideBareScan(state, QString::fromUtf8(text), [&fresh](BusyRegister& r) -> Store& {
        fresh.reset();
        fresh = test::openTestStore(r.path());
        return *fresh;
    });
}

void BM_RegisterPatient(benchmark::State& state) {
    BusyRegister& r = busyRegister();
    static int n = 0;
    for (auto _ : state) {
        ++n;
        benchmark::DoNotOptimize(r.store->registerPatient(r.practice,
                                                          {.name = QStringLiteral("Bench Patient %1").arg(n),
                                                           .dob = QStringLiteral("1985-06-15"),
                                                           .phone = QStringLiteral("082 000 0000"),
                                                           .identityNumber = QStringLiteral("B%1").arg(n),
                                                           .identityType = QStringLiteral("Passport")},
                                                          false));
    }
}

const bool registered = [] {
    for (const SearchCase& c : kSearchCases) {
        benchmark::RegisterBenchmark((std::string("BM_SearchWarm/") + c.name).c_str(), warm, c.text)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_SearchCold/") + c.name).c_str(), cold, c.text)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
    }
    // Registration last: it adds files the search cases would otherwise see.
    benchmark::RegisterBenchmark("BM_RegisterPatient", BM_RegisterPatient)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
