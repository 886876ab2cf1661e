// The diary of a busy practice: 1,000,000 appointments over ten years (about 274 a day, eight practitioners),
// 20,000 patients and 400 periods of leave. Booking one visit and reading one busy day, each beside the bare
// engine work it stands on: the same statements, prepared once, without the gate or the row objects.
#include "clinical/diary_store.h"
#include "support/store_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QDate>
#include <QTemporaryDir>

using namespace qb;

namespace {

constexpr int kDays = 3650;
constexpr int kPerDay = 274;
constexpr int kPatients = 20000;
const QDate kFirstDay(2016, 1, 4);

struct BusyDiary {
    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    Id practice = 0;
    QStringList days;

    BusyDiary() {
        store = test::openTestStore(folder.filePath(QStringLiteral("practice.sqlite3")));
        practice = store->addPractice(QStringLiteral("Busy Practice"));
        for (int d = 0; d < kDays; ++d) days << kFirstDay.addDays(d).toString(Qt::ISODate);
        store->transaction([&] {
            Statement patient = store->database.prepare(
                QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) VALUES(?,?,?,'1980-01-01','')"));
            // Two more files without visits for the booking benchmarks.
            for (int file = 1; file <= kPatients + 2; ++file)
                patient.run({practice, file, QStringLiteral("Patient %1").arg(file)});
            Statement appointment = store->database.prepare(
                QStringLiteral("INSERT INTO appointments(practice,file,day,start,finish,practitioner,room,status) "
                               "VALUES(?,?,?,?,?,?,?,?)"));
            int file = 0;
            for (int d = 0; d < kDays; ++d) {
                for (int j = 0; j < kPerDay; ++j) {
                    const int start = 480 + (j / 8) * 15;
                    const char* status = j % 17 == 0 ? "Cancelled" : d < kDays - 30 ? "Completed" : "Booked";
                    appointment.run({practice, file % kPatients + 1, days[d], start, start + 15,
                                     QStringLiteral("Dr %1").arg(j % 8), QStringLiteral("Room %1").arg(j % 8),
                                     QString::fromLatin1(status)});
                    ++file;
                }
            }
            Statement leave = store->database.prepare(QStringLiteral(
                "INSERT INTO practitioner_leave(practice,practitioner,start_day,end_day) VALUES(?,?,?,?)"));
            for (int k = 0; k < 400; ++k) {
                const int d = (k * 97) % (kDays - 5);
                leave.run({practice, QStringLiteral("Dr %1").arg(k % 8), days[d], days[d + 4]});
            }
        });
        store->database.exec(QStringLiteral("ANALYZE"));
    }

    // A distinct evening slot on a busy day for the n-th booking, free for the visit-less files.
    std::pair<QString, int> slot(int n) const { return {days[n % kDays], 1200 + 15 * ((n / kDays) % 14)}; }
};

BusyDiary& busy() {
    static BusyDiary instance;
    return instance;
}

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

const QString kBusyDay = QStringLiteral("2024-06-03");

void BM_ReadBusyDay(benchmark::State& state) {
    auto& b = busy();
    DiaryStore diary(*b.store);
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = diary.diary(b.practice, kBusyDay).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The same query through the C interface, every column of every row read once.
void BM_BareReadBusyDay(benchmark::State& state) {
    auto& b = busy();
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = QByteArrayLiteral(
        "SELECT a.*,p.name AS name,b.name AS branch FROM appointments a "
        "JOIN patients p ON p.practice=a.practice AND p.file=a.file "
        "LEFT JOIN branches b ON b.id=a.branch_id AND b.practice=a.practice "
        "WHERE a.practice=? AND a.day BETWEEN ? AND ? ORDER BY a.day,a.start,a.id");
    sqlite3_prepare_v2(b.store->database.handle(), sql.constData(), -1, &statement, nullptr);
    const QByteArray day = kBusyDay.toUtf8();
    for (auto _ : state) {
        sqlite3_reset(statement);
        sqlite3_bind_int64(statement, 1, b.practice);
        sqlite3_bind_text(statement, 2, day.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 3, day.constData(), -1, SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    }
    sqlite3_finalize(statement);
}

}  // namespace

BENCHMARK(BM_BookIntoBusyDiary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBookingStatements)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadBusyDay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareReadBusyDay)->Unit(benchmark::kMicrosecond);
