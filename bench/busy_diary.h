// The diary of a busy practice, shared by the diary's benchmarks: 1,000,000 appointments over ten years (about 274
// a day, eight practitioners), 20,000 patients and 400 periods of leave.
#pragma once

#include "clinical/diary_store.h"
#include "support/store_fixture.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QDate>
#include <QTemporaryDir>
#include <chrono>

namespace qb::bench {

inline constexpr int kDays = 3650;
inline constexpr int kPerDay = 274;
inline constexpr int kPatients = 20000;
inline const QDate kFirstDay(2016, 1, 4);

struct BusyDiary {
    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    Id practice = 0;
    QStringList days;

    explicit BusyDiary(int perDay = kPerDay) {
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
            // Eight practitioners for each day's 274 visits, more for a fuller diary, so every visit fits the day.
            const int practitioners = 8 * ((perDay + kPerDay - 1) / kPerDay);
            int file = 0;
            for (int d = 0; d < kDays; ++d) {
                for (int j = 0; j < perDay; ++j) {
                    const int start = 480 + (j / practitioners) * 15;
                    const char* status = j % 17 == 0 ? "Cancelled" : d < kDays - 30 ? "Completed" : "Booked";
                    appointment.run({practice, file % kPatients + 1, days[d], start, start + 15,
                                     QStringLiteral("Dr %1").arg(j % practitioners),
                                     QStringLiteral("Room %1").arg(j % practitioners), QString::fromLatin1(status)});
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

inline BusyDiary& busy() {
    static BusyDiary instance;
    return instance;
}

// A Monday of that diary.
inline const QString kBusyDay = QStringLiteral("2024-06-03");
// The Sunday of that Monday's week.
inline const QString kBusySunday = QStringLiteral("2024-06-09");

// The diary's read of the days from first to last through the C interface, every column of every row read once.
class BareDiaryRead {
public:
    BareDiaryRead(const QString& first, const QString& last, BusyDiary& diary = busy())
        : _practice(diary.practice), _from(first.toUtf8()), _to(last.toUtf8()) {
        const QByteArray sql = diaryRangeStatement().toUtf8();
        sqlite3_prepare_v2(diary.store->database.handle(), sql.constData(), -1, &_statement, nullptr);
    }
    ~BareDiaryRead() { sqlite3_finalize(_statement); }
    BareDiaryRead(const BareDiaryRead&) = delete;
    BareDiaryRead& operator=(const BareDiaryRead&) = delete;

    void run() {
        sqlite3_reset(_statement);
        sqlite3_bind_int64(_statement, 1, _practice);
        sqlite3_bind_text(_statement, 2, _from.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(_statement, 3, _to.constData(), -1, SQLITE_STATIC);
        while (sqlite3_step(_statement) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(_statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(_statement, c));
    }

    // The mean time of one read, in seconds, over a few runs after a warm one.
    double seconds(int runs = 50) {
        run();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
    }

private:
    Id _practice;
    QByteArray _from;
    QByteArray _to;
    sqlite3_stmt* _statement = nullptr;
};

inline void bareDiaryRead(benchmark::State& state, const QString& first, const QString& last,
                          BusyDiary& diary = busy()) {
    BareDiaryRead read(first, last, diary);
    for (auto _ : state) read.run();
}

}  // namespace qb::bench
