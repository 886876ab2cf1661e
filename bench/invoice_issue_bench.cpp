// Issuing a scheme patient's invoice in a practice of ten busy years: 500,000 issued invoices, 100,000 catalogue
// codes in three editions and 5,000 tariffs, beside the bare reads and writes the issue stands on, run in one
// transaction with statements prepared once. Prints the plans of the line-code lookups once.
#include "billing/billing_store.h"
#include "busy_practice.h"

#include <benchmark/benchmark.h>
#include <iostream>

using namespace qb;

namespace {

constexpr int kInvoices = 500000;
constexpr int kPatients = 20000;
// Three editions of 33,334 codes give 100,002 rows in codes.
constexpr int kCodesPerEdition = 33334;
constexpr int kTariffs = 5000;
// Later than every seeded visit: the last day offset, 3649 from 2016-01-04, falls on 2025-12-31.
const QString kDay = QStringLiteral("2026-03-02");

// The line code is known by the newest catalogue edition, the diagnosis by the clinical reference.
const QString kLineCodeLookup = QStringLiteral(
    "SELECT 1 FROM codes WHERE system=?1 AND code=?2 AND valid_from<=?3 AND (valid_to IS NULL OR valid_to>=?3) "
    "UNION ALL SELECT 1 FROM tariffs WHERE practice=?4 AND system=?1 AND code=?2 AND valid_from<=?3 AND "
    "(valid_to IS NULL OR valid_to>=?3) LIMIT 1");

// Seeds everything in one transaction, then gathers statistics and prints the plan. The texts
// seeded here must agree with those that draft() and the bare reads use: file 1, system RPL, code
// 00001 and diagnosis J06.9.
struct IssueData : bench::BusyPractice {
    IssueData() {
        Database& db = store->database;
        store->transaction([&] {
            bench::Seeder seed(*this);
            seed.patients(kPatients);
            // Only file 1 gets a membership, so draft() and the bare membership read both use that
            // file.
            db.run(QStringLiteral("INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,"
                                  "valid_from,verification_reference,verified_at) VALUES(?,1,'Acme Health','Core',"
                                  "'12345','00','2016-01-01','AUTH-1','2016-01-05T08:00:00.000Z')"),
                   {practice});
            Statement encounter = db.prepare(QStringLiteral(
                "INSERT INTO encounters(practice,file,service_day,practitioner,practitioner_registration,created_at) "
                "VALUES(?,?,?,'Dr A Moyo','MP0012345','2020-01-01T08:00:00.000Z')"));
            Statement line = db.prepare(
                QStringLiteral("INSERT INTO invoice_lines(invoice_id,description,units,unit_cents,system,code) "
                               "VALUES(?,'Consultation',1,65000,'RPL','0190')"));
            const QDate first(2016, 1, 4);
            for (int n = 0; n < kInvoices; ++n) {
                // Patients are taken in turn, 25 invoices each: n = 0 and n = 20000 both give file
                // 1, on day offsets 0 and 1750.
                const int file = 1 + n % kPatients;
                encounter.run({practice, file, first.addDays(n % 3650).toString(Qt::ISODate)});
                // Must be read straight after the encounter is inserted, because the invoice and
                // line inserts that follow move the last row id.
                const Id visit = db.lastInsertRowId();
                // The negated visit id differs for every invoice and is never positive, so it
                // cannot equal an id that the update below writes into number.
                line.run({seed.invoice(file, visit, -visit, QString())});
            }
            // Runs after all lines are in, since lines go only onto drafts. Numbers are copied
            // from the ids, which run from 1 to 500,000 in a fresh table, so the next free number
            // set below is 500,001.
            db.run(QStringLiteral("UPDATE invoices SET state='Issued',number=id,issued_on='2020-01-01'"));
            db.run(QStringLiteral("UPDATE practice_finance_settings SET next_invoice_number=? WHERE practice=?"),
                   {kInvoices + 1, practice});
            Statement code = db.prepare(QStringLiteral(
                "INSERT INTO codes(version,system,code,description,valid_from,valid_to) VALUES(?,?,?,'Item',?,NULL)"));
            for (int edition = 1; edition <= 3; ++edition) {
                db.run(QStringLiteral("INSERT INTO editions(version,digest,installed) VALUES(?,'d','')"), {edition});
                // Codes are padded to five digits, and odd ones belong to RPL: n = 1 gives RPL
                // 00001, the code that draft() puts on its invoice. It occurs in all three
                // editions, valid from 2016, 2017 and 2018 with no end date, so each of them
                // covers kDay.
                for (int n = 0; n < kCodesPerEdition; ++n)
                    code.run({edition, n % 2 ? QStringLiteral("RPL") : QStringLiteral("CPT"),
                              QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')),
                              QStringLiteral("%1-01-01").arg(2015 + edition)});
            }
            // Tariffs are filed under PRV, so a lookup for RPL finds its match among the codes and
            // not here; these rows give the second half of the lookup a table of realistic size.
            Statement tariff = db.prepare(
                QStringLiteral("INSERT INTO tariffs(practice,system,code,description,amount_cents,valid_from) "
                               "VALUES(?,'PRV',?,'Practice item',50000,'2016-01-01')"));
            for (int n = 0; n < kTariffs; ++n) tariff.run({practice, QStringLiteral("T%1").arg(n)});
            db.run(
                QStringLiteral("INSERT INTO clinical_codes(system,code,description,valid_from) "
                               "VALUES('ICD10','J06.9','Acute upper respiratory infection','2005-01-01')"));
        });
        // Comes before the plan is printed, so that the planner chooses with statistics of the
        // full tables.
        db.exec(QStringLiteral("ANALYZE"));
        // Goes to the error stream, apart from the benchmark results on standard output. The four
        // values fill ?1 to ?4 in order: system, code, day and practice.
        for (const Row& step :
             db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + kLineCodeLookup, {"RPL", "00001", kDay, practice}))
            std::cerr << "line-code plan: " << step.text(QStringLiteral("detail")).toStdString() << "\n";
    }

    // A signed visit of the scheme patient with its saved draft, made outside the timing.
    Id draft() {
        // Every call adds a new visit, note and draft for file 1, so the tables grow by one of
        // each per iteration. The visit id is taken before the note is inserted, which would
        // replace the last row id.
        Database& db = store->database;
        db.run(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,practitioner_registration,"
                              "created_at) VALUES(?,1,?,'Dr A Moyo','MP0012345','2026-03-02T08:00:00.000Z')"),
               {practice, kDay});
        const Id visit = db.lastInsertRowId();
        db.run(QStringLiteral("INSERT INTO note_versions(encounter_id,version,content,signed_at,author) "
                              "VALUES(?,1,'Seen','2026-03-02T08:30:00.000Z','dr')"),
               {visit});
        return BillingStore(*store).saveDraftInvoice(
            visit, {{.description = QStringLiteral("Consultation"), .units = 1, .unitCents = 65000}}, {},
            {.system = QStringLiteral("RPL"),
             .code = QStringLiteral("00001"),
             .diagnosisCode = QStringLiteral("J06.9")});
    }
};

// Seeded on the first call and then shared, so the second benchmark also finds the invoices that
// the first one added.
IssueData& data() {
    static IssueData instance;
    return instance;
}

void BM_IssueSchemeInvoice(benchmark::State& state) {
    // Fetched before the loop, which keeps the long seeding out of the measured time.
    auto& d = data();
    BillingStore billing(*d.store);
    for (auto _ : state) {
        // An invoice can be issued only once, so each iteration needs a new draft, made while the
        // clock is stopped.
        state.PauseTiming();
        const Id invoice = d.draft();
        state.ResumeTiming();
        benchmark::DoNotOptimize(billing.issueDraftInvoice(invoice));
    }
}

// The reads and writes of the issue, prepared once, in one transaction, without the gate or the rules' logic.
void BM_BareIssueWork(benchmark::State& state) {
    auto& d = data();
    Database& db = d.store->database;
    // Each read with what it is bound to: the invoice, the practice or the service day.
    enum class Binds { Invoice, Practice, Day, PracticeAndDay };
    std::vector<std::pair<Statement, Binds>> reads;
    const auto add = [&](const char* sql, Binds binds) {
        reads.emplace_back(db.prepare(QString::fromLatin1(sql)), binds);
    };
    add("SELECT * FROM invoices WHERE id=?", Binds::Invoice);
    // Reaches the note through the invoice, so the invoice id is the only value to bind.
    add("SELECT 1 FROM note_versions WHERE encounter_id=(SELECT encounter_id FROM invoices WHERE id=?)",
        Binds::Invoice);
    add("SELECT i.*, p.name, e.service_day FROM invoices i JOIN patients p ON p.practice=i.practice AND "
        "p.file=i.file JOIN encounters e ON e.id=i.encounter_id WHERE i.id=?",
        Binds::Invoice);
    add("SELECT * FROM invoice_lines WHERE invoice_id=? ORDER BY id", Binds::Invoice);
    // A numbered placeholder may appear twice yet is bound once, so Day supplies a single value.
    // Of several valid rows the latest valid_from wins.
    add("SELECT * FROM clinical_codes WHERE system='ICD10' AND code='J06.9' AND valid_from<=?1 AND "
        "(valid_to IS NULL OR valid_to>=?1) ORDER BY valid_from DESC LIMIT 1",
        Binds::Day);
    add("SELECT * FROM memberships WHERE practice=?1 AND file=1 AND valid_from<=?2 AND (valid_to IS NULL OR "
        "valid_to>=?2) ORDER BY valid_from DESC LIMIT 1",
        Binds::PracticeAndDay);
    // The period is the year and month of the day: 2026-03-02 gives 2026-03.
    add("SELECT 1 FROM accounting_period_locks WHERE practice=?1 AND period=substr(?2,1,7)", Binds::PracticeAndDay);
    add("SELECT * FROM practice_finance_settings WHERE practice=?", Binds::Practice);
    // Kept out of the list because it takes four values, which none of the kinds in Binds
    // supplies.
    Statement lineCode = db.prepare(kLineCodeLookup);
    // The state condition lets the update touch a draft only; the due date is set to the day of
    // issue.
    Statement issue = db.prepare(QStringLiteral(
        "UPDATE invoices SET number=?2,state='Issued',issued_on=?3,due_on=?3 WHERE id=?1 AND state='Draft'"));
    Statement advance =
        db.prepare(QStringLiteral("UPDATE practice_finance_settings SET next_invoice_number=?2+1 WHERE practice=?1"));
    Statement audit =
        db.prepare(QStringLiteral("INSERT INTO audit_events(practice,actor,action,entity,entity_id,"
                                  "occurred_at) VALUES(?,'admin','issued','invoice',?,'')"));
    for (auto _ : state) {
        state.PauseTiming();
        const Id invoice = d.draft();
        // Read again for each iteration, because advance moves the counter on: after number
        // 500,001 is used, the next pass gets 500,002. The clock is still stopped here; the timed
        // read of the settings is the one in the list.
        const std::int64_t number =
            db.scalar(QStringLiteral("SELECT next_invoice_number FROM practice_finance_settings WHERE practice=?"),
                      {d.practice})
                .integer();
        state.ResumeTiming();
        // One transaction holds the reads and the three writes, so the cost of a single commit is
        // part of the measured time.
        d.store->transaction([&] {
            for (auto& [read, binds] : reads) {
                // The order of the values matters: the statements with two placeholders expect the
                // practice as ?1 and the day as ?2.
                const Params params = binds == Binds::Invoice    ? Params{invoice}
                                      : binds == Binds::Practice ? Params{d.practice}
                                      : binds == Binds::Day      ? Params{kDay}
                                                                 : Params{d.practice, kDay};
                benchmark::DoNotOptimize(read.bind(params).all());
            }
            benchmark::DoNotOptimize(lineCode.bind({"RPL", "00001", kDay, d.practice}).all());
            issue.run({invoice, number, kDay});
            advance.run({d.practice, number});
            audit.run({d.practice, invoice});
        });
    }
}

}  // namespace

// No iteration count is fixed, so the library chooses it.
BENCHMARK(BM_IssueSchemeInvoice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareIssueWork)->Unit(benchmark::kMicrosecond);
