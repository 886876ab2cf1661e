// The diary of a busy practice (bench/busy_diary.h). Booking one visit, and reading one busy day and its week in
// diaries of a tenth of, as many as and three times the ten years' 1,000,000 appointments with their statistics
// gathered, each beside the bare engine work it stands on: the same statements, prepared once, without the gate or
// the row objects. A day's read should not grow with the diary.
#include "busy_diary.h"
#include "growth.h"

using namespace qb;
using namespace qb::bench;

namespace {

void BM_BookIntoBusyDiary(benchmark::State& state) {
    auto& b = busy();
    DiaryStore diary(*b.store);
    static int n = 0;
    for (auto _ : state) {
        const auto [day, start] = b.slot(n++);
        diary.book(b.practice, {.file = kPatients + 1,
                                .day = day,
                                .start = start,
                                .duration = 15,
                                .practitioner = QStringLiteral("Locum"),
                                .room = QStringLiteral("Pop-up"),
                                .appointmentType = QStringLiteral("Consultation")});
    }
}

// The statements a booking runs: leave check, slot check, the appointment, its event and its audit row.
void BM_BareBookingStatements(benchmark::State& state) {
    auto& b = busy();
    Database& db = b.store->database;
    Statement leave =
        db.prepare(QStringLiteral("SELECT 1 FROM practitioner_leave WHERE practice=?1 AND start_day<=?2 "
                                  "AND end_day>=?2 AND (practitioner=?3 OR practitioner_id=?4) LIMIT 1"));
    Statement taken = db.prepare(
        QStringLiteral("SELECT 1 FROM appointments WHERE practice=?1 AND day=?2 AND start<?4 AND finish>?3 "
                       "AND status IN ('Booked','Arrived') AND (?10 IS NULL OR id<>?10) "
                       "AND (file=?5 OR practitioner_id=?9 OR (branch_id IS ?8 AND (practitioner=?6 OR room=?7))) "
                       "LIMIT 1"));
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO appointments(practice,file,day,start,finish,practitioner,"
                                  "room,appointment_type) VALUES(?,?,?,?,?,?,?,?)"));
    Statement event =
        db.prepare(QStringLiteral("INSERT INTO appointment_events(practice,appointment_id,action,to_day,"
                                  "to_start,to_finish,actor,occurred_at) VALUES(?,?,'booked',?,?,?,?,?)"));
    Statement audit =
        db.prepare(QStringLiteral("INSERT INTO audit_events(practice,actor,action,entity,entity_id,"
                                  "occurred_at) VALUES(?,?,'booked','appointment',?,?)"));
    static int n = 0;
    for (auto _ : state) {
        const auto [day, start] = b.slot(n++);
        db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        leave.bind({b.practice, day, QStringLiteral("Locum 2"), Value()}).all();
        taken
            .bind({b.practice, day, start, start + 15, kPatients + 2, QStringLiteral("Locum 2"),
                   QStringLiteral("Pop-up 2"), Value(), Value(), Value()})
            .all();
        insert.run({b.practice, kPatients + 2, day, start, start + 15, QStringLiteral("Locum 2"),
                    QStringLiteral("Pop-up 2"), QStringLiteral("Consultation")});
        const Id id = db.lastInsertRowId();
        const QString now = utcNow();
        event.run({b.practice, id, day, start, start + 15, QStringLiteral("workstation"), now});
        audit.run({b.practice, QStringLiteral("workstation"), QString::number(id), now});
        db.exec(QStringLiteral("COMMIT"));
    }
}

// A diary of about the given number of appointments over the same ten years.
struct DiaryOfSize : BusyDiary {
    explicit DiaryOfSize(int appointments) : BusyDiary(appointments / kDays) {}
};

void readDiary(benchmark::State& state, int appointments, bool week) {
    auto& b = bench::ofSize<DiaryOfSize>(appointments);
    DiaryStore diary(*b.store);
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = (week ? diary.diaryWeek(b.practice, kBusyDay) : diary.diary(b.practice, kBusyDay)).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_ReadBusyDay(benchmark::State& state, int appointments) { readDiary(state, appointments, false); }
void BM_ReadBusyWeek(benchmark::State& state, int appointments) { readDiary(state, appointments, true); }

// The same query through the C interface, every column of every row read once.
void BM_BareReadBusyDay(benchmark::State& state, int appointments) {
    bareDiaryRead(state, kBusyDay, kBusyDay, bench::ofSize<DiaryOfSize>(appointments));
}
void BM_BareReadBusyWeek(benchmark::State& state, int appointments) {
    bareDiaryRead(state, kBusyDay, kBusySunday, bench::ofSize<DiaryOfSize>(appointments));
}

const bool registered = (bench::registerBySize({100000, 1000000, 3000000},
                                               {{"BM_ReadBusyDay", BM_ReadBusyDay},
                                                {"BM_BareReadBusyDay", BM_BareReadBusyDay},
                                                {"BM_ReadBusyWeek", BM_ReadBusyWeek},
                                                {"BM_BareReadBusyWeek", BM_BareReadBusyWeek}},
                                               benchmark::kMicrosecond),
                         true);

}  // namespace

BENCHMARK(BM_BookIntoBusyDiary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBookingStatements)->Unit(benchmark::kMicrosecond);
