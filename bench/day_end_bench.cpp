// The day-end review of one busy day among ten years of a busy practice: 250 working days a year of 80 visits,
// each with its issued invoice and its receipt, three branches, twelve practitioners, 200,000 audit rows, claims,
// credit notes, no-shows and refunds. The summary, every drill-down and the CSV beside the bare SQLite reads they
// stand on, prepared once. Prints the plans of the day reads once.
#include "billing/csv_writer.h"
#include "billing/day_end_store.h"
#include "busy_practice.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <iostream>

using namespace qb;

namespace {

// 2,500 working days of 80 visits give 200,000 visits, ten for each of the 20,000 patients.
constexpr int kYears = 10;
constexpr int kDaysPerYear = 250;
constexpr int kVisitsPerDay = 80;
constexpr int kPatients = 20000;
// Has to be a multiple of the 2,500 days: the seed deals out a whole number of rows per day, and a
// remainder would index past the last day.
constexpr int kAuditRows = 200000;
const char* const kBranches[] = {"Rosebank", "Sandton", "Melville"};
const char* const kMethods[] = {"Cash", "Card", "EFT"};

struct DayEndData : bench::BusyPractice {
    // Rewritten for each seeded day, so it ends as the last one, Friday 2025-08-01, and that is
    // the day the benchmarks review.
    QString day;

    DayEndData() {
        Database& db = store->database;
        // One transaction, since a commit for each of the many hundred thousand inserts would
        // dominate the start-up.
        store->transaction([&] {
            bench::Seeder seed(*this);
            seed.patients(kPatients);
            Statement appointment = db.prepare(QStringLiteral(
                "INSERT INTO appointments(practice,file,day,start,finish,practitioner,room,branch_name,status) "
                "VALUES(?,?,?,?,?,?,'Room 1',?,?)"));
            Statement encounter = db.prepare(
                QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,branch_name,created_at) "
                               "VALUES(?,?,?,?,?,?)"));
            Statement receipt = db.prepare(
                QStringLiteral("INSERT INTO receipts(practice,file,amount_cents,method,reference,operation_key,"
                               "received_day,received_at,payer_name) VALUES(?,?,65000,?,'',?,?,?,'Patient')"));
            Statement claim = db.prepare(QStringLiteral(
                "INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,dependant_code,"
                "service_day,deadline,state,created_at) VALUES(?,?,?,?,'Acme Health','Core','1','00',?,?,?,'')"));
            QDate date(2016, 1, 4);
            QStringList days;
            int visit = 0;
            // The date moves on by one at the end of each pass, and the weekend test moves it over
            // Saturday and Sunday, so 2,500 passes from Monday 2016-01-04 cover 500 full working
            // weeks.
            for (int d = 0; d < kYears * kDaysPerYear; ++d) {
                while (date.dayOfWeek() > 5) date = date.addDays(1);
                day = date.toString(Qt::ISODate);
                days << day;
                const QString at = day + QStringLiteral("T08:00:00.000Z");
                for (int n = 0; n < kVisitsPerDay; ++n, ++visit) {
                    // visit runs on across days, so patients take turns: file 1 is seen at visits
                    // 0, 20,000, 40,000 and so on, 250 working days apart.
                    const int file = 1 + visit % kPatients;
                    // Twelve practitioners and three branches: as 3 divides 12, each practitioner
                    // stays at one branch, for example Dr A at Rosebank. Of the day's 80 visits 27
                    // fall to Rosebank, 27 to Sandton and 26 to Melville.
                    const QString practitioner = QStringLiteral("Dr %1").arg(QChar(u'A' + n % 12));
                    const QString branch = QString::fromLatin1(kBranches[n % 3]);
                    // Starts step by 5 while each slot lasts 10, but a practitioner comes round
                    // only every twelfth visit, 60 later, so one person's slots do not overlap. n
                    // of 0, 20, 40 and 60 make four no-shows a day.
                    appointment.run({practice, file, day, 480 + n * 5, 490 + n * 5, practitioner, branch,
                                     n % 20 == 0 ? QStringLiteral("NoShow") : QStringLiteral("Completed")});
                    encounter.run({practice, file, day, practitioner, branch, at});
                    // Read straight after the encounter insert, because the inserts that follow
                    // change the last row id.
                    const Id encounterId = db.lastInsertRowId();
                    const Id invoiceId = seed.invoice(file, encounterId, -encounterId, QString());
                    seed.consultationLine(invoiceId);
                    // The key takes the running visit number, so it differs for each receipt of
                    // the whole seed, not just within the day.
                    receipt.run({practice, file, QString::fromLatin1(kMethods[n % 3]), QStringLiteral("r%1").arg(visit),
                                 day, at});
                    // Twenty claims a day: ten Accepted, at n = 0, 8 and so on to 72, and ten
                    // Rejected, at n = 4, 12 and so on to 76.
                    if (n % 4 == 0)
                        claim.run({practice, file, invoiceId, encounterId, day, date.addDays(120).toString(Qt::ISODate),
                                   n % 8 == 0 ? QStringLiteral("Accepted") : QStringLiteral("Rejected")});
                }
                date = date.addDays(1);
            }
            // Touches each invoice in the table and dates it by its encounter's service day, so
            // the reads by issued_on find the day's invoices. It must come before the credit
            // notes, which build issued_at from issued_on.
            db.run(
                QStringLiteral("UPDATE invoices SET state='Issued',number=id,issued_on=(SELECT service_day FROM "
                               "encounters e WHERE e.id=encounter_id)"));
            db.run(
                QStringLiteral("INSERT INTO credit_notes(practice,file,invoice_id,number,reason,issued_at) SELECT "
                               "practice,file,id,id,'Overcharged',issued_on||'T09:00:00.000Z' FROM invoices WHERE "
                               "id%50=0"));
            // Joins on the credit notes just inserted and adds one line of 1,000 cents for each
            // line of the credited invoice.
            db.run(
                QStringLiteral("INSERT INTO credit_note_lines(credit_note_id,invoice_line_id,description,units,"
                               "unit_cents) SELECT c.id,l.id,'Credit',1,1000 FROM credit_notes c JOIN invoice_lines "
                               "l ON l.invoice_id=c.invoice_id"));
            // Refunds 1,000 of the 65,000 cents, dated like the receipt, so a refund shows up in
            // the same day's review as the payment it belongs to. Prefixing the receipt id with f
            // gives each refund its own key.
            db.run(
                QStringLiteral("INSERT INTO refunds(receipt_id,amount_cents,reason,operation_key,refunded_at,"
                               "refunded_on) SELECT id,1000,'Overpaid','f'||id,received_at,received_day FROM "
                               "receipts WHERE id%40=0"));
            Statement audit = db.prepare(QStringLiteral(
                "INSERT INTO audit_events(practice,actor,action,entity,entity_id,occurred_at) VALUES(?,?,'viewed',"
                "'patient',?,?)"));
            // 200,000 / 2,500 = 80 rows a day, so n = 199,999 gives index 2,499, the last entry of
            // days.
            const int perDay = kAuditRows / (kYears * kDaysPerYear);
            for (int n = 0; n < kAuditRows; ++n) {
                const QString& occurredOn = days[n / perDay];
                audit.run({practice, QStringLiteral("user%1").arg(n % 6), n % kPatients,
                           occurredOn + QStringLiteral("T1%1:00:00.000Z").arg(n % 6)});
            }
        });
        db.exec(QStringLiteral("ANALYZE"));
        // Runs after ANALYZE so that the plans rest on the gathered statistics. Standard error
        // keeps them out of the results on standard output.
        for (const QString& sql : bareSummary())
            for (const Row& step : db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params(sql)))
                std::cerr << "plan: " << step.text(QStringLiteral("detail")).toStdString() << "\n";
    }

    // The instant range of the day for the two UTC columns.
    Params params(const QString& sql) const {
        // The upper bound raises the last character by one and is exclusive: 2025-08-01 gives
        // 2025-08-02. A day ending in 9 gives a colon, as in 2025-08-0:, which still works because
        // the colon sorts right after 9 in text, above any time on the 9th and below the 10th.
        // Statements without ?3 get just two values.
        if (sql.contains(QStringLiteral("?3"))) return {practice, day, day.left(9) + QChar(day.back().unicode() + 1)};
        return {practice, day};
    }

    // The summary's reads, without the gate, the grouping or the totals' arithmetic.
    static QStringList bareSummary() {
        // ?1 is the practice, ?2 the day and ?3 the exclusive end from params. Only the columns
        // that hold instants, issued_at and occurred_at, use the range; the day columns are
        // compared with ?2 directly. The unbilled count treats an encounter as billed only when
        // one of its invoices is Issued.
        return {
            QStringLiteral("SELECT COUNT(*) FROM encounters WHERE practice=?1 AND service_day=?2"),
            QStringLiteral("SELECT i.id, i.tax_rate_basis_points, e.branch_name, e.practitioner, (SELECT "
                           "SUM(units*unit_cents) FROM invoice_lines WHERE invoice_id=i.id) FROM invoices i JOIN "
                           "encounters e ON e.id=i.encounter_id WHERE i.practice=?1 AND i.state='Issued' AND "
                           "i.issued_on=?2"),
            QStringLiteral("SELECT c.id, SUM(l.units*l.unit_cents) FROM credit_notes c JOIN credit_note_lines l ON "
                           "l.credit_note_id=c.id WHERE c.practice=?1 AND c.issued_at>=?2 AND c.issued_at<?3 GROUP BY "
                           "c.id"),
            QStringLiteral("SELECT COUNT(*) FROM appointments WHERE practice=?1 AND day=?2 AND status='NoShow'"),
            QStringLiteral("SELECT COUNT(*) FROM encounters e WHERE practice=?1 AND service_day=?2 AND NOT "
                           "EXISTS(SELECT 1 FROM invoices i WHERE i.encounter_id=e.id AND i.state='Issued')"),
            QStringLiteral("SELECT COUNT(*) FROM claims WHERE practice=?1 AND service_day=?2 AND state='Rejected'"),
            QStringLiteral("SELECT COUNT(*) FROM claims WHERE practice=?1 AND state IN ('Ready','Unknown',"
                           "'Submitted','PartiallyApproved') AND deadline<?2 AND service_day<=?2"),
            QStringLiteral("SELECT method, SUM(amount_cents) FROM receipts WHERE practice=?1 AND received_day=?2 "
                           "GROUP BY method"),
            QStringLiteral("SELECT c.method, SUM(r.amount_cents) FROM refunds r JOIN receipts c ON c.id=r.receipt_id "
                           "WHERE r.refunded_on=?2 AND c.practice=?1 GROUP BY c.method"),
            QStringLiteral("SELECT * FROM cashups WHERE practice=?1 AND day=?2 ORDER BY method"),
            QStringLiteral("SELECT branch_name, COUNT(*) FROM encounters WHERE practice=?1 AND service_day=?2 GROUP "
                           "BY branch_name ORDER BY branch_name"),
            QStringLiteral("SELECT practitioner, COUNT(*) FROM encounters WHERE practice=?1 AND service_day=?2 GROUP "
                           "BY practitioner ORDER BY practitioner"),
            QStringLiteral("SELECT actor, COUNT(*) FROM audit_events WHERE practice=?1 AND occurred_at>=?2 AND "
                           "occurred_at<?3 GROUP BY actor ORDER BY actor"),
        };
    }

    // The drill-downs' reads: the rows of each section with their patient, unfiltered.
    static QStringList bareRecords() {
        // The order matches kSections, so the bare run covers the same ten sections one for one.
        // Money per row comes from a correlated subquery rather than a join, which keeps one row
        // for each invoice, credit note or claim however many lines it has.
        return {
            QStringLiteral("SELECT e.*, p.name FROM encounters e JOIN patients p ON p.practice=e.practice AND "
                           "p.file=e.file WHERE e.practice=?1 AND e.service_day=?2 ORDER BY e.id"),
            QStringLiteral("SELECT i.*, e.branch_name, p.name, (SELECT SUM(units*unit_cents) FROM invoice_lines WHERE "
                           "invoice_id=i.id) FROM invoices i JOIN encounters e ON e.id=i.encounter_id JOIN patients p "
                           "ON p.practice=i.practice AND p.file=i.file WHERE i.practice=?1 AND i.state='Issued' AND "
                           "i.issued_on=?2 ORDER BY i.number"),
            QStringLiteral("SELECT c.*, i.number, p.name, (SELECT SUM(units*unit_cents) FROM credit_note_lines WHERE "
                           "credit_note_id=c.id) FROM credit_notes c JOIN invoices i ON i.id=c.invoice_id JOIN "
                           "patients p ON p.practice=c.practice AND p.file=c.file WHERE c.practice=?1 AND "
                           "c.issued_at>=?2 AND c.issued_at<?3 ORDER BY c.number"),
            QStringLiteral("SELECT * FROM receipts WHERE practice=?1 AND received_day=?2 ORDER BY id"),
            QStringLiteral("SELECT r.*, c.method FROM refunds r JOIN receipts c ON c.id=r.receipt_id WHERE "
                           "r.refunded_on=?2 AND c.practice=?1 ORDER BY r.id"),
            QStringLiteral("SELECT a.*, p.name FROM appointments a JOIN patients p ON p.practice=a.practice AND "
                           "p.file=a.file WHERE a.practice=?1 AND a.day=?2 AND a.status='NoShow' ORDER BY a.start"),
            QStringLiteral("SELECT e.*, p.name FROM encounters e JOIN patients p ON p.practice=e.practice AND "
                           "p.file=e.file WHERE e.practice=?1 AND e.service_day=?2 AND NOT EXISTS(SELECT 1 FROM "
                           "invoices i WHERE i.encounter_id=e.id AND i.state='Issued') ORDER BY e.id"),
            QStringLiteral("SELECT c.*, p.name, (SELECT SUM(charged_cents) FROM claim_lines WHERE claim_id=c.id) FROM "
                           "claims c JOIN patients p ON p.practice=c.practice AND p.file=c.file WHERE c.practice=?1 "
                           "AND c.service_day=?2 AND c.state='Rejected' ORDER BY c.id"),
            QStringLiteral("SELECT c.*, p.name, (SELECT SUM(charged_cents) FROM claim_lines WHERE claim_id=c.id) FROM "
                           "claims c JOIN patients p ON p.practice=c.practice AND p.file=c.file WHERE c.practice=?1 "
                           "AND c.state IN ('Ready','Unknown','Submitted','PartiallyApproved') AND c.deadline<?2 AND "
                           "c.service_day<=?2 ORDER BY c.deadline, c.id"),
            QStringLiteral("SELECT * FROM audit_events WHERE practice=?1 AND occurred_at>=?2 AND occurred_at<?3 "
                           "ORDER BY id"),
        };
    }
};

// Seeds on the first call, ahead of the caller's timing loop, and prints the plans then; the other
// benchmarks share the result.
DayEndData& data() {
    static DayEndData instance;
    return instance;
}

const QStringList kSections{"Encounters",        "Invoices", "Credit notes",        "Receipts",
                            "Refunds",           "No-shows", "Unbilled encounters", "Rejected claims",
                            "Overdue approvals", "Activity"};

// statements and sql have to be the same list in the same order: the text at n decides how many
// values the statement at n is given.
void runBare(DayEndData& d, std::vector<Statement>& statements, const QStringList& sql) {
    for (std::size_t n = 0; n < statements.size(); ++n)
        benchmark::DoNotOptimize(statements[n].bind(d.params(sql[static_cast<int>(n)])).all());
}

std::vector<Statement> prepared(DayEndData& d, const QStringList& sql) {
    std::vector<Statement> statements;
    for (const QString& text : sql) statements.push_back(d.store->database.prepare(text));
    return statements;
}

void BM_DayEndSummary(benchmark::State& state) {
    auto& d = data();
    for (auto _ : state) benchmark::DoNotOptimize(DayEndStore(*d.store).dayEndSummary(d.practice, d.day));
}

void BM_BareSummaryReads(benchmark::State& state) {
    auto& d = data();
    const QStringList sql = DayEndData::bareSummary();
    std::vector<Statement> statements = prepared(d, sql);
    for (auto _ : state) runBare(d, statements, sql);
}

void BM_DayEndEveryDrillDown(benchmark::State& state) {
    auto& d = data();
    // One iteration opens all ten sections, so the time is for the whole set, as in
    // BM_BareDrillDownReads, not for one drill-down. Only the section is set; other filters keep
    // their defaults.
    for (auto _ : state)
        for (const QString& section : kSections)
            benchmark::DoNotOptimize(DayEndStore(*d.store).dayEndRecords(d.practice, d.day, {.section = section}));
}

void BM_BareDrillDownReads(benchmark::State& state) {
    auto& d = data();
    const QStringList sql = DayEndData::bareRecords();
    std::vector<Statement> statements = prepared(d, sql);
    for (auto _ : state) runBare(d, statements, sql);
}

void BM_DayEndCsv(benchmark::State& state) {
    auto& d = data();
    for (auto _ : state) benchmark::DoNotOptimize(DayEndStore(*d.store).exportDayEndCsv(d.practice, d.day));
}

// The summary's reads, a CSV of as many rows written whole, and the audit row.
void BM_BareCsvWork(benchmark::State& state) {
    auto& d = data();
    const QStringList sql = DayEndData::bareSummary();
    std::vector<Statement> statements = prepared(d, sql);
    // Each iteration adds one row to audit_events and leaves it there, so the table grows while
    // this benchmark runs.
    Statement audit = d.store->database.prepare(
        QStringLiteral("INSERT INTO audit_events(practice,actor,action,entity,entity_id,occurred_at) "
                       "VALUES(?,'admin','exported','day-end-report',?,'')"));
    // A fixed set of 48 rows, built outside the loop, so the measured part is turning rows into
    // CSV text and writing it.
    const std::vector<CsvRow> rows(48, CsvRow{"Invoices by practitioner", "Dr A", 7, 455000, "Local report date"});
    const QString path = d.folder.filePath(QStringLiteral("bare.csv"));
    for (auto _ : state) {
        runBare(d, statements, sql);
        QFile file(path);
        // Truncate reuses one file, so each pass writes the same number of bytes instead of
        // appending to the last.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) state.SkipWithError("cannot write");
        file.write(csvText(rows));
        file.close();
        audit.run({d.practice, d.day});
    }
}

}  // namespace

BENCHMARK(BM_DayEndSummary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSummaryReads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayEndEveryDrillDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareDrillDownReads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayEndCsv)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCsvWork)->Unit(benchmark::kMicrosecond);
