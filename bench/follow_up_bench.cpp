// The clinical follow-up inbox of a practice after ten years: results, documents, referrals and recalls of 20,000
// patients in every status (10,000, 100,000 and 300,000 of them: a tenth of, as many as and three times a busy
// practice's), and a queue of 40 unmatched results. Opening the inbox (its first page in work order, and the
// unmatched queue) and one patient's inbox, each beside the same statements run bare, and beside a plain scan of
// the practice's rows without the patient names or the work order. The first page should not grow with the years.
#include "clinical/follow_up_store.h"
#include "growth.h"
#include "support/store_fixture.h"

#include <benchmark/benchmark.h>
#include <QDate>
#include <QTemporaryDir>

using namespace qb;

namespace {

// The inbox's first page and the one record past it that tells whether more follow.
constexpr int kFirstPage = 201;
constexpr int kPatients = 20000;
constexpr int kUnmatched = 40;

const QString kInboxSql = QStringLiteral(
    "SELECT r.*,p.name AS patient_name FROM clinical_records r "
    "CROSS JOIN patients p ON p.practice=r.practice AND p.file=r.file WHERE r.practice=?1%1 "
    "ORDER BY CASE r.status WHEN 'Pending' THEN 0 WHEN 'Reviewed' THEN 1 ELSE 2 END,"
    "COALESCE(r.due_on,'9999-12-31'),r.occurred_on DESC,r.id DESC%2");

const QString kQueueSql =
    QStringLiteral("SELECT * FROM unmatched_results WHERE practice=? AND status='Unmatched' ORDER BY received_on,id");

struct InboxData {
    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    Id practice = 0;

    explicit InboxData(int records) {
        store = test::openTestStore(folder.filePath(QStringLiteral("practice.sqlite3")));
        practice = store->addPractice(QStringLiteral("Busy Practice"));
        const char* kinds[] = {"Result", "Document", "Referral", "Recall"};
        const char* statuses[] = {"Completed", "Completed", "Completed", "Cancelled", "Reviewed", "Pending"};
        store->transaction([&] {
            Statement patient = store->database.prepare(
                QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) VALUES(?,?,?,'1980-01-01','')"));
            for (int file = 1; file <= kPatients; ++file)
                patient.run({practice, file, QStringLiteral("Patient %1").arg(file)});
            Statement record = store->database.prepare(QStringLiteral(
                "INSERT INTO clinical_records(practice,file,kind,title,details,status,occurred_on,due_on,created_by,"
                "created_at,owner) VALUES(?,?,?,?,?,?,?,?,'dr','2020-01-01T08:00:00.000Z',?)"));
            const QDate first(2016, 1, 4);
            for (int n = 0; n < records; ++n) {
                const QDate day = first.addDays(n * 3650LL / records);
                const bool dated = n % 3 != 0;
                record.run({practice, 1 + n % kPatients, QString::fromLatin1(kinds[n % 4]),
                            QStringLiteral("Follow-up item %1").arg(n), QStringLiteral("Details of item %1").arg(n),
                            QString::fromLatin1(statuses[n % 6]), day.toString(Qt::ISODate),
                            dated ? Value(day.addDays(14).toString(Qt::ISODate)) : Value(),
                            n % 6 == 5 ? QString() : QStringLiteral("Dr A Moyo")});
            }
            Statement result = store->database.prepare(
                QStringLiteral("INSERT INTO unmatched_results(practice,title,received_on,status) "
                               "VALUES(?,?,'2025-12-01','Unmatched')"));
            for (int n = 0; n < kUnmatched; ++n) result.run({practice, QStringLiteral("Unmatched result %1").arg(n)});
        });
        store->database.exec(QStringLiteral("ANALYZE"));
    }
};

void BM_OpenInbox(benchmark::State& state, int records) {
    auto& d = bench::ofSize<InboxData>(records);
    FollowUpStore inbox(*d.store);
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = inbox.clinicalRecords(d.practice, std::nullopt, kFirstPage).size();
        benchmark::DoNotOptimize(inbox.unmatchedResults(d.practice));
    }
    state.counters["records"] = static_cast<double>(rows);
}

// The same two statements, prepared once, without the permission gate.
void BM_BareInboxRead(benchmark::State& state, int records) {
    auto& d = bench::ofSize<InboxData>(records);
    Statement page = d.store->database.prepare(kInboxSql.arg(QString(), QStringLiteral(" LIMIT ?3")));
    Statement queue = d.store->database.prepare(kQueueSql);
    for (auto _ : state) {
        benchmark::DoNotOptimize(page.bind({d.practice, Value(), kFirstPage}).all());
        benchmark::DoNotOptimize(queue.bind({d.practice}).all());
    }
}

// Every row of the practice, in table order, without the names or the work order.
void BM_BareScanOfRecords(benchmark::State& state, int records) {
    auto& d = bench::ofSize<InboxData>(records);
    Statement scan = d.store->database.prepare(QStringLiteral("SELECT * FROM clinical_records WHERE practice=?"));
    for (auto _ : state) benchmark::DoNotOptimize(scan.bind({d.practice}).all());
}

void BM_OpenPatientInbox(benchmark::State& state, int records) {
    auto& d = bench::ofSize<InboxData>(records);
    FollowUpStore inbox(*d.store);
    for (auto _ : state) {
        benchmark::DoNotOptimize(inbox.clinicalRecords(d.practice, 77));
        benchmark::DoNotOptimize(inbox.unmatchedResults(d.practice));
    }
}

void BM_BarePatientRead(benchmark::State& state, int records) {
    auto& d = bench::ofSize<InboxData>(records);
    Statement page = d.store->database.prepare(kInboxSql.arg(QStringLiteral(" AND r.file=?2"), QString()));
    Statement queue = d.store->database.prepare(kQueueSql);
    for (auto _ : state) {
        benchmark::DoNotOptimize(page.bind({d.practice, 77}).all());
        benchmark::DoNotOptimize(queue.bind({d.practice}).all());
    }
}

const bool registered = (bench::registerBySize({10000, 100000, 300000},
                                               {{"BM_OpenInbox", BM_OpenInbox},
                                                {"BM_BareInboxRead", BM_BareInboxRead},
                                                {"BM_BareScanOfRecords", BM_BareScanOfRecords},
                                                {"BM_OpenPatientInbox", BM_OpenPatientInbox},
                                                {"BM_BarePatientRead", BM_BarePatientRead}},
                                               benchmark::kMicrosecond),
                         true);

}  // namespace
