// Validating and creating the claim of a 50-line invoice against 200,000 catalogue codes in two editions and
// 10,000 service authorisations, beside the bare look-ups and writes they stand on, prepared once, in one
// transaction. Prints the plans of the catalogue and authorisation look-ups once.
#include "busy_practice.h"
#include "claims/claim_lookups.h"
#include "claims/claims_store.h"
#include "covered_patients.h"

#include <benchmark/benchmark.h>
#include <iostream>

using namespace qb;

namespace {

constexpr int kLines = 50;
// Codes are written with five digits, so 100000 is the most that codeAt can number without a
// longer text: the last one is 99999.
constexpr int kCodesPerEdition = 100000;
constexpr int kAuthorisations = 10000;
constexpr int kPatients = 2000;
// The service day of the claimed visits. The catalogue, authorisations and payer rules seeded
// below all start before it, and the look-ups bind it as the day to check.
const QString kDay = QStringLiteral("2026-03-02");

// Pads with zeros, so 1 becomes "00001". The codes are stored as text and must be looked up in
// this same form.
QString codeAt(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

// The catalogue look-up of validation, edition by edition.
const QString kCatalogueLookup = QStringLiteral(
    "SELECT 1 FROM editions e WHERE EXISTS(SELECT 1 FROM codes c WHERE c.version=e.version AND c.system=?1 AND "
    "c.code=?2 AND c.valid_from<=?3 AND (c.valid_to IS NULL OR c.valid_to>=?3)) LIMIT 1");

// The base class opens the store and adds the practice before this constructor runs, so the
// seeding can use both at once.
struct ClaimData : bench::BusyPractice {
    Id membership = 0;
    // Entry n is the code for line n of the invoice, in order of line id. The creation benchmark
    // joins the two by index.
    std::vector<LineCode> codes;

    ClaimData() {
        Database& db = store->database;
        store->transaction([&] {
            bench::addCoveredPatients(db, practice, kPatients);
            // File 1 is the claimed patient. The row exists only after addCoveredPatients has run,
            // so this order must stay.
            membership = db.scalar(QStringLiteral("SELECT id FROM memberships WHERE file=1")).integer();
            Statement code = db.prepare(
                QStringLiteral("INSERT INTO codes(version,system,code,description,valid_from) VALUES(?,?,?,'Item',?)"));
            // Both editions hold the same codes, valid from 2017-01-01 and 2018-01-01. Even
            // numbers belong to CPT and odd ones to RPL, which is why every RPL code used below
            // has the form 2n + 1.
            for (int edition = 1; edition <= 2; ++edition) {
                db.run(QStringLiteral("INSERT INTO editions(version,digest,installed) VALUES(?,'d','')"), {edition});
                for (int n = 0; n < kCodesPerEdition; ++n)
                    code.run({edition, n % 2 ? QStringLiteral("RPL") : QStringLiteral("CPT"), codeAt(n),
                              QStringLiteral("%1-01-01").arg(2016 + edition)});
            }
            // Ten years of authorisations over the patients; the claimed patient's cover the invoice's codes.
            Statement authorise = db.prepare(QStringLiteral(
                "INSERT INTO service_authorisations(practice,file,membership_id,reference,system,code,approved_cents,"
                "approved_units,valid_from,valid_to,source,evidence,recorded_at) SELECT ?1,?2,id,?3,'RPL',?4,"
                "1000000000,1000000,?5,?6,'Portal','Letter','' FROM memberships WHERE practice=?1 AND file=?2"));
            const QDate first(2016, 1, 1);
            // The first 50 go to file 1 with codes 00001, 00003 up to 00099, valid from 2026-01-01
            // to 2026-06-30, which includes kDay. The others spread over patients and years: n =
            // 50 goes to file 51 with code 00101 from 2016-02-20.
            for (int n = 0; n < kAuthorisations; ++n) {
                const bool claimed = n < kLines;
                const QDate from = claimed ? QDate(2026, 1, 1) : first.addDays(n % 3650);
                // The statement reads the membership id by practice and file, so a file without a
                // membership would add no authorisation and raise no error.
                authorise.run({practice, claimed ? 1 : 1 + n % kPatients, QStringLiteral("A%1").arg(n),
                               codeAt(claimed ? 2 * n + 1 : (2 * n + 1) % kCodesPerEdition), from.toString(Qt::ISODate),
                               from.addDays(180).toString(Qt::ISODate)});
            }
            Statement rule = db.prepare(QStringLiteral(
                "INSERT INTO claim_payer_rules(practice,scheme,plan,system,code,valid_from,require_referral,"
                "require_authorisation,source,reference,evidence,recorded_by,recorded_at) VALUES(?,'Acme Health',"
                "'Core','RPL',?,'2016-01-01',0,1,'Rules','R','Book','admin','')"));
            // Each invoice code gets a rule with require_referral 0 and require_authorisation 1,
            // so the authorisations seeded above matter for every line of the claim.
            for (int n = 0; n < kLines; ++n) {
                codes.push_back({QStringLiteral("RPL"), codeAt(2 * n + 1)});
                rule.run({practice, codeAt(2 * n + 1)});
            }
        });
        // The planner's statistics are gathered once the tables are full, and before the plans are
        // printed or the benchmarks prepare their statements, so that plans are chosen for the
        // real table sizes.
        db.exec(QStringLiteral("ANALYZE"));
        printPlan("catalogue", kCatalogueLookup, {"RPL", "00001", kDay});
        printPlan("authorisation", authorisationRoomSql(), {practice, 1, membership, "RPL", "00001", kDay, "MP1"});
    }

    // EXPLAIN QUERY PLAN describes the statement without running it. The text goes to the error
    // stream, apart from the benchmark report on standard output.
    void printPlan(const char* name, const QString& sql, const Params& params) {
        for (const Row& step : store->database.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
            std::cerr << name << " plan: " << step.text(QStringLiteral("detail")).toStdString() << "\n";
    }

    // An issued invoice of 50 lines of the claimed patient, made outside the timing.
    Id invoice() {
        // Each call leaves one more encounter and invoice in the shared store. The encounter's id
        // doubles as the invoice number, which keeps the numbers distinct from call to call.
        Database& db = store->database;
        db.run(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) "
                              "VALUES(?,1,?,'Dr A Moyo','')"),
               {practice, kDay});
        const Id visit = db.lastInsertRowId();
        db.run(QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,issued_at,"
                              "practitioner_registration) VALUES(?,1,?,?,'','MP1')"),
               {practice, visit, visit});
        const Id id = db.lastInsertRowId();
        Statement line = db.prepare(QStringLiteral(
            "INSERT INTO invoice_lines(invoice_id,description,units,unit_cents) VALUES(?,'Service',1,65000)"));
        for (int n = 0; n < kLines; ++n) line.run({id});
        // The invoice is issued last, after its 50 lines are in; the look-ups below accept it only
        // in the state Issued.
        db.run(QStringLiteral("UPDATE invoices SET state='Issued' WHERE id=?"), {id});
        return id;
    }
};

ClaimData& data() {
    static ClaimData instance;
    return instance;
}

void BM_ValidateClaim(benchmark::State& state) {
    auto& d = data();
    // One invoice, made before the loop, serves every iteration, so the invoice count does not
    // grow while validation is measured.
    const Id invoice = d.invoice();
    ClaimsStore claims(*d.store);
    for (auto _ : state) benchmark::DoNotOptimize(claims.validateClaim(invoice, d.codes));
}

void BM_CreateClaim(benchmark::State& state) {
    auto& d = data();
    ClaimsStore claims(*d.store);
    // Each iteration claims an invoice of its own. Making it runs several inserts and an update,
    // which would otherwise be counted as part of the creation.
    for (auto _ : state) {
        state.PauseTiming();
        const Id invoice = d.invoice();
        state.ResumeTiming();
        benchmark::DoNotOptimize(claims.createClaim(invoice, d.codes));
    }
}

// The look-ups of validation, prepared once, without the gate or the rules' logic.
struct BareLookups {
    // The statements are prepared here so that run only binds and steps them. The cover query
    // names file 1 outright, so these look-ups fit only invoices made by ClaimData::invoice.
    explicit BareLookups(Database& db)
        : invoice(db.prepare(QStringLiteral("SELECT i.*, e.service_day FROM invoices i JOIN encounters e ON "
                                            "e.id=i.encounter_id WHERE i.id=? AND i.state='Issued'"))),
          cover(db.prepare(QStringLiteral("SELECT * FROM memberships WHERE practice=?1 AND file=1 AND valid_from<=?2 "
                                          "AND (valid_to IS NULL OR valid_to>=?2) ORDER BY valid_from DESC LIMIT 1"))),
          lines(db.prepare(QStringLiteral("SELECT * FROM invoice_lines WHERE invoice_id=? ORDER BY id"))),
          catalogue(db.prepare(kCatalogueLookup)),
          rule(db.prepare(QStringLiteral("SELECT * FROM claim_payer_rules WHERE practice=? AND system='RPL' AND "
                                         "code=? ORDER BY valid_from DESC LIMIT 1"))),
          room(db.prepare(QStringLiteral("SELECT 1 FROM (") + authorisationRoomSql() +
                          QStringLiteral(") WHERE room_units>=1 LIMIT 1"))) {}

    // One pass makes 3 + 50 * 3 = 153 look-ups, each read to its end. No result is judged here;
    // DoNotOptimize only keeps the reads from being dropped.
    void run(ClaimData& d, Id id) {
        benchmark::DoNotOptimize(invoice.bind({id}).all());
        benchmark::DoNotOptimize(cover.bind({d.practice, kDay}).all());
        benchmark::DoNotOptimize(lines.bind({id}).all());
        for (const LineCode& c : d.codes) {
            benchmark::DoNotOptimize(catalogue.bind({c.system, c.code, kDay}).all());
            benchmark::DoNotOptimize(rule.bind({d.practice, c.code}).all());
            benchmark::DoNotOptimize(room.bind({d.practice, 1, d.membership, c.system, c.code, kDay, "MP1"}).all());
        }
    }

    Statement invoice, cover, lines, catalogue, rule, room;
};

void BM_BareValidationLookups(benchmark::State& state) {
    auto& d = data();
    const Id invoice = d.invoice();
    BareLookups lookups(d.store->database);
    // One transaction around the pass means the read lock is taken once, not for each of the 153
    // statements.
    for (auto _ : state) d.store->transaction([&] { lookups.run(d, invoice); });
}

void BM_BareCreationWork(benchmark::State& state) {
    auto& d = data();
    Database& db = d.store->database;
    BareLookups lookups(db);
    // The claim copies file, encounter and practice from the invoice and fills in the rest as
    // constants. The parameter ?2 is used twice, so the service day and the deadline are both
    // kDay.
    Statement claim = db.prepare(QStringLiteral(
        "INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,dependant_code,"
        "service_day,deadline,state,created_at) SELECT practice,file,id,encounter_id,'Acme Health','Core','M1','00',"
        "?2,?2,'Ready','' FROM invoices WHERE id=?1"));
    Statement line = db.prepare(
        QStringLiteral("INSERT INTO claim_lines(claim_id,invoice_line_id,system,code,description,charged_cents) "
                       "VALUES(?,?,'RPL',?,'Service',65000)"));
    Statement candidates = db.prepare(authorisationRoomSql());
    // Each pass reserves one unit and 65000 cents on each of the same 50 authorisations. They were
    // seeded with 1,000,000,000 cents, which holds 15,384 such reservations, so room lasts through
    // many iterations.
    Statement reserve = db.prepare(
        QStringLiteral("INSERT INTO authorisation_reservations(authorisation_id,claim_line_id,units,amount_cents) "
                       "VALUES(?,?,1,65000)"));
    for (auto _ : state) {
        state.PauseTiming();
        const Id invoice = d.invoice();
        state.ResumeTiming();
        d.store->transaction([&] {
            lookups.run(d, invoice);
            claim.run({invoice, kDay});
            // The id must be read before the first line is inserted, because that insert replaces
            // the last row id.
            const Id claimId = db.lastInsertRowId();
            // The lines are read a second time, after the look-ups, for their ids. They come back
            // ordered by id, so index n meets the code meant for that line.
            const Rows invoiceLines = lookups.lines.bind({invoice}).all();
            for (std::size_t n = 0; n < invoiceLines.size(); ++n) {
                line.run({claimId, invoiceLines[n].value(QStringLiteral("id")), d.codes[n].code});
                const Id claimLine = db.lastInsertRowId();
                // Taking front() below needs at least one row. The authorisations seeded for file
                // 1 cover these same codes on kDay to provide it.
                const Rows room =
                    candidates.bind({d.practice, 1, d.membership, d.codes[n].system, d.codes[n].code, kDay, "MP1"})
                        .all();
                reserve.run({room.front().value(QStringLiteral("id")), claimLine});
            }
        });
    }
}

}  // namespace

BENCHMARK(BM_ValidateClaim)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareValidationLookups)->Unit(benchmark::kMicrosecond);
// The creation benchmarks add invoices and claims to the store they share, so the validation pair
// is registered ahead of them and, in a full run, measures a store without those claims.
BENCHMARK(BM_CreateClaim)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCreationWork)->Unit(benchmark::kMicrosecond);
