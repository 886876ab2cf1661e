// One rebuild of the claims screen over ten years of a busy practice: 20,000 claims (two lines each, a quarter
// returned for correction once) and 2,000 issued invoices without a claim, with the invoices needing claim data
// collapsed and expanded (one validation for each invoice of the shown page); and the card of one claim with 20
// submission attempts, 40 scheme events and 50 lines; each beside the bare SQL of the same reads. Then the collapsed
// rebuild beside its bare reads at a tenth, one and three times the ten-year practice's claims (166,667 claims and
// 333,333 invoices without one).
#include "busy_practice.h"
#include "claims/screens/claim_card.h"
#include "claims/screens/claims.h"
#include "covered_patients.h"
#include "growth.h"
#include "support/test_clock.h"

#include <benchmark/benchmark.h>
#include <QPushButton>
#include <QToolButton>

using namespace qb;

namespace {

constexpr int kPatients = 2000;
constexpr int kClaims = 20000;
constexpr int kUnclaimed = 2000;

// Picked by n % 6, so the list and that divisor must change together. Accepted stands twice and is
// therefore a third of the claims; Submitted, a sixth of them, is the one state here that the
// deadline count includes.
const char* const kStates[] = {"Accepted", "Accepted", "PartiallyApproved", "Rejected", "Submitted", "Reversed"};

// The sizes are parameters so that ClaimsGrowth can seed the same kind of practice at other
// scales; the defaults are the ten-year practice.
struct ClaimsData : bench::BusyPractice {
    explicit ClaimsData(int claims = kClaims, int unclaimed = kUnclaimed, int patients = kPatients) {
        Database& db = store->database;
        // The catalogue code and the covered patients are committed first, because the batches
        // below refer to both.
        store->transaction([&] {
            db.run(QStringLiteral("INSERT INTO editions(version,digest,installed) VALUES(1,'d','')"));
            db.run(
                QStringLiteral("INSERT INTO codes(version,system,code,description,valid_from) "
                               "VALUES(1,'TARIFF','0190','Consultation','2016-01-01')"));
            bench::addCoveredPatients(db, practice, patients);
        });
        // These statements are prepared once, outside the batches, and serve all of them. With up
        // to 1,500,000 invoices in the growth runs, preparing per row would dominate the seeding.
        Statement visit = db.prepare(QStringLiteral(
            "INSERT INTO encounters(practice,file,service_day,practitioner,created_at) VALUES(?,?,?,'Dr A','')"));
        Statement invoice =
            db.prepare(QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,issued_at,practitioner,"
                                      "practitioner_registration) VALUES(?,?,?,?,'','Dr A','MP1')"));
        Statement issue = db.prepare(QStringLiteral("UPDATE invoices SET state='Issued' WHERE id=?"));
        Statement claim = db.prepare(QStringLiteral(
            "INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,dependant_code,"
            "service_day,deadline,state,created_at) VALUES(?,?,?,?,'Acme Health','Core',?,'00',?,?,?,?)"));
        Statement claimLine = db.prepare(
            QStringLiteral("INSERT INTO claim_lines(claim_id,invoice_line_id,system,code,description,charged_cents) "
                           "VALUES(?,?,'TARIFF','0190','Consultation',65000)"));
        Statement event = db.prepare(QStringLiteral(
            "INSERT INTO claim_timeline_events(practice,claim_id,kind,event_day,evidence,recorded_by,recorded_at) "
            "VALUES(?,?,'ReturnedForCorrection',?,'Proof','admin','')"));
        const QDate first(2016, 1, 4);
        const int invoices = claims + unclaimed;
        // The older invoices carry the claims; written in transactions of some thousands.
        constexpr int kBatch = 20000;
        // The default 22,000 invoices make two batches, of 20,000 and 2,000. The bound in the
        // inner loop is the smaller of the total and the batch end, so the last batch stops at the
        // right row.
        for (int from = 0; from < invoices; from += kBatch)
            store->transaction([&] {
                bench::Seeder seed(*this);
                for (int n = from; n < std::min(invoices, from + kBatch); ++n) {
                    const int file = 1 + n % patients;
                    // Invoices are spread evenly over 3650 days in order of number: n = 11000 of
                    // 22000 falls 1825 days in, on 2021-01-02. The multiplication is done in long
                    // long because 1,500,000 * 3650 does not fit a 32-bit int.
                    const QDate day = first.addDays(static_cast<int>(static_cast<long long>(n) * 3650 / invoices));
                    visit.run({practice, file, day.toString(Qt::ISODate)});
                    const Id encounter = db.lastInsertRowId();
                    invoice.run({practice, file, encounter, n + 1});
                    const Id invoiceId = db.lastInsertRowId();
                    // Only the first line's id is kept. The second insert follows directly in the
                    // same transaction, so its id is taken to be firstLine + 1 when the claim
                    // lines are written.
                    const Id firstLine = seed.consultationLine(invoiceId);
                    seed.consultationLine(invoiceId);
                    // Lines are added while the invoice is still a draft, and only then is it
                    // issued.
                    issue.run({invoiceId});
                    // From here on only the first invoices go further. The last ones, which are
                    // also the newest by day and number, stay issued without a claim and fill the
                    // unclaimed list.
                    if (n >= claims) continue;
                    claim.run({practice, file, invoiceId, encounter, QStringLiteral("M%1").arg(file),
                               day.toString(Qt::ISODate), day.addDays(30).toString(Qt::ISODate),
                               QString::fromLatin1(kStates[n % 6]),
                               QStringLiteral("%1T08:00:00.000Z").arg(day.toString(Qt::ISODate))});
                    const Id claimId = db.lastInsertRowId();
                    claimLine.run({claimId, firstLine});
                    claimLine.run({claimId, firstLine + 1});
                    // Every fourth claim gets one event, so 20,000 claims make 5,000 returned
                    // ones, each returned once, 20 days after its service day.
                    if (n % 4 == 0) event.run({practice, claimId, day.addDays(20).toString(Qt::ISODate)});
                }
            });
        // Statistics are collected after the last batch, so the screen's queries and the bare ones
        // are planned for the full tables.
        db.exec(QStringLiteral("ANALYZE"));
    }
};

ClaimsData& data() {
    static ClaimsData instance;
    return instance;
}

void rebuild(benchmark::State& state, ClaimsData& d, bool expanded) {
    // The clock stands at 2026-01-05, a week before the 2026-01-12 that bareReads writes into its
    // deadline count. Move one and the other must move too, or the two sides count different
    // claims.
    test::TestClock clock{QStringLiteral("2026-01-05T07:00:00Z")};
    // The screen is built once, outside the timing. It is a widget, so a QApplication must already
    // exist, and it must not outlive the practice data it refers to.
    Claims screen(*d.store, d.practice);
    screen.resize(1280, 720);
    // Both buttons are found by object name. findChild returns null for an unknown name, so
    // renaming a button in the screen would make the click here fail at run time, not at compile
    // time.
    if (expanded) screen.findChild<QToolButton*>(QStringLiteral("invoicesToggle"))->click();
    auto* all = screen.findChild<QPushButton*>(QStringLiteral("filterAll"));
    // A click on the filter for all claims runs its handler directly, within the call, so each
    // iteration times one whole rebuild.
    for (auto _ : state) all->click();
}

// The screen's reads as bare statements: the queue's counts and its first page, the deadlines counted, the
// unclaimed invoices counted and their first page; expanded, that page's invoices' lines and cover too. The counts
// of claims by state and of issued invoices are the tallies the database keeps.
void bareReads(benchmark::State& state, ClaimsData& d, bool expanded) {
    Database& db = d.store->database;
    // INDEXED BY makes the statement fail to prepare when the named index is gone or cannot be
    // used, where a plain query would silently fall back to a slower plan.
    const char* const queue =
        "SELECT c.*, p.name, i.number AS invoice_number, i.prefix_snapshot AS invoice_prefix FROM claims c INDEXED BY "
        "ix_claims_queue JOIN "
        "patients p ON p.practice=c.practice AND p.file=c.file JOIN invoices i ON i.id=c.invoice_id WHERE "
        "c.practice=?1 ORDER BY c.created_at DESC, c.id DESC LIMIT 50";
    // Each of these takes the practice as its only parameter, as the queue does. That lets the
    // loop below bind all five alike; a query needing more could not simply join the list.
    const char* const counts[] = {
        "SELECT state, claims FROM claim_state_tallies WHERE practice=?1",
        "SELECT COUNT(DISTINCT claim_id) FROM claim_timeline_events WHERE practice=?1 AND "
        "kind='ReturnedForCorrection'",
        "SELECT COUNT(*), MIN(deadline) FROM claims c WHERE c.practice=?1 AND c.state IN ('Ready','Unknown',"
        "'Submitted') AND c.deadline<='2026-01-12'",
        "SELECT invoices FROM issued_invoice_tallies WHERE practice=?1"};
    std::vector<Statement> first;
    first.push_back(db.prepare(QLatin1String(queue)));
    for (const char* sql : counts) first.push_back(db.prepare(QLatin1String(sql)));
    // The inner query picks the 25 newest invoices before the joins, so encounters and patients
    // are looked up for those alone. The order is repeated outside because a join does not promise
    // to keep it.
    Statement unclaimed = db.prepare(QStringLiteral(
        "SELECT i.id, i.number, i.prefix_snapshot, i.file, p.name, e.service_day FROM (SELECT i.* FROM invoices i "
        "WHERE i.practice=?1 AND i.state='Issued' AND NOT EXISTS(SELECT 1 FROM claims c WHERE c.invoice_id=i.id) "
        "ORDER BY i.number DESC LIMIT 25) i JOIN encounters e ON e.id=i.encounter_id JOIN patients p ON "
        "p.practice=i.practice AND p.file=i.file ORDER BY i.number DESC"));
    Statement lines = db.prepare(QStringLiteral("SELECT * FROM invoice_lines WHERE invoice_id=? ORDER BY id"));
    // Picks the cover in force on the service day; an open valid_to counts as still valid, and the
    // latest start wins when several match.
    Statement cover = db.prepare(QStringLiteral(
        "SELECT * FROM memberships WHERE practice=?1 AND file=?2 AND valid_from<=?3 AND (valid_to IS NULL OR "
        "valid_to>=?3) ORDER BY valid_from DESC LIMIT 1"));
    for (auto _ : state) {
        for (Statement& s : first) benchmark::DoNotOptimize(s.bind({d.practice}).all());
        const Rows invoices = unclaimed.bind({d.practice}).all();
        // Collapsed, an iteration ends after six statements. Expanded, it adds two for each
        // invoice on the page, so a full page of 25 brings the total to 56.
        if (!expanded) continue;
        for (const Row& invoice : invoices) {
            benchmark::DoNotOptimize(lines.bind({invoice.value(QStringLiteral("id"))}).all());
            benchmark::DoNotOptimize(cover
                                         .bind({d.practice, invoice.value(QStringLiteral("file")),
                                                invoice.value(QStringLiteral("service_day"))})
                                         .all());
        }
    }
}

// The card of one claim with 20 submission attempts (19 answered line by line), 40 scheme events and 50 lines, the
// newest claim of the practice, built as the screen builds it at each rebuild.
Id richClaim(ClaimsData& d) {
    // The claim is made once and its id remembered, so repeated calls return the same one. The id
    // belongs to the data passed first; both card benchmarks pass data().
    static Id claim = 0;
    if (claim) return claim;
    Database& db = d.store->database;
    // This adds a claim, an invoice and an encounter to the data that the rebuild benchmarks
    // share. Those are registered earlier, so in a full run they are measured before these rows
    // exist.
    d.store->transaction([&] {
        db.run(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) "
                              "VALUES(?,1,'2025-12-01','Dr A','')"),
               {d.practice});
        const Id encounter = db.lastInsertRowId();
        // The seeded invoices are numbered 1 to 22000, so this one takes 22001. The sum uses the
        // default sizes and would not fit a practice seeded with others.
        db.run(QStringLiteral("INSERT INTO invoices(practice,file,encounter_id,number,issued_at,practitioner,"
                              "practitioner_registration) VALUES(?,1,?,?,'','Dr A','MP1')"),
               {d.practice, encounter, kClaims + kUnclaimed + 1});
        const Id invoice = db.lastInsertRowId();
        bench::Seeder seed(d);
        for (int n = 0; n < 50; ++n) seed.consultationLine(invoice);
        db.run(QStringLiteral("UPDATE invoices SET state='Issued' WHERE id=?"), {invoice});
        // Created on 2025-12-02, while the last seeded claim dates from 2025-02-03, which is what
        // makes this the newest. Its reference PAY-19 is that of the last answered attempt below.
        db.run(QStringLiteral("INSERT INTO claims(practice,file,invoice_id,encounter_id,scheme,plan,member_number,"
                              "dependant_code,service_day,deadline,state,external_reference,created_at) VALUES(?,1,?,?,"
                              "'Acme Health','Core','M1','00','2025-12-01','2025-12-31','Submitted','PAY-19',"
                              "'2025-12-02T08:00:00.000Z')"),
               {d.practice, invoice, encounter});
        claim = db.lastInsertRowId();
        // One claim line is made for each of the 50 invoice lines, approved at 60000 of the 65000
        // cents charged.
        db.run(QStringLiteral("INSERT INTO claim_lines(claim_id,invoice_line_id,system,code,description,charged_cents,"
                              "decision,approved_cents) SELECT ?,id,'TARIFF','0190',description,65000,'Approved',"
                              "60000 FROM invoice_lines WHERE invoice_id=?"),
               {claim, invoice});
        Statement attempt = db.prepare(QStringLiteral(
            "INSERT INTO claim_submissions(claim_id,request_key,state,created_at,version,transmitted_at,resolved_at,"
            "payer_reference) VALUES(?,?,?,'',?,'2025-12-02T08:00:00.000Z',?,?)"));
        Statement response = db.prepare(QStringLiteral(
            "INSERT INTO claim_submission_responses(submission_id,claim_line_id,decision,approved_cents,response,"
            "recorded_at) SELECT ?,id,'Approved',60000,'Approved by scheme.','' FROM claim_lines WHERE claim_id=?"));
        // Versions 1 to 19 are resolved with references PAY-1 to PAY-19; version 20 is still
        // submitted, with no resolution time and an empty reference.
        for (int v = 1; v <= 20; ++v) {
            const bool answered = v < 20;
            attempt.run({claim, QStringLiteral("Switch · %1").arg(v), answered ? "Resolved" : "Submitted", v,
                         answered ? Value(QStringLiteral("2025-12-03T08:00:00.000Z")) : Value(),
                         answered ? QStringLiteral("PAY-%1").arg(v) : QString()});
            // The attempt's id must be read straight after its insert. Each answered attempt gets
            // a response for each claim line, so 19 * 50 = 950 rows in all.
            if (answered) response.run({db.lastInsertRowId(), claim});
        }
        Statement event = db.prepare(QStringLiteral(
            "INSERT INTO claim_timeline_events(practice,claim_id,kind,event_day,evidence,recorded_by,recorded_at) "
            "VALUES(?,?,?,?,'Proof','admin','')"));
        // Even n gives Settled and odd n Received, one event a day from 2025-12-02 to 2026-01-10.
        for (int n = 0; n < 40; ++n)
            event.run({d.practice, claim, n % 2 ? QStringLiteral("Received") : QStringLiteral("Settled"),
                       QDate(2025, 12, 2).addDays(n).toString(Qt::ISODate)});
    });
    return claim;
}

void BM_CardBuild(benchmark::State& state) {
    auto& d = data();
    const Id claim = richClaim(d);
    test::TestClock clock{QStringLiteral("2026-01-05T07:00:00Z")};
    Claims screen(*d.store, d.practice);
    // The row is read once, ahead of the loop, so its query is not timed. The result can be
    // dereferenced because richClaim has just made sure that the claim exists.
    const Row row = *d.store->database.one(QStringLiteral("SELECT * FROM claims WHERE id=?"), {claim});
    for (auto _ : state) {
        // The card is built and destroyed in each iteration, and both are timed. Asking for its
        // size hint adds the layout's work, which merely constructing the widgets may put off.
        ClaimCard card(screen, row);
        benchmark::DoNotOptimize(card.sizeHint());
    }
}

// The card's reads as bare statements: its claim's figures, events, attempts, decisions, follow-ups and lines.
void BM_CardBareReads(benchmark::State& state) {
    auto& d = data();
    const Id claim = richClaim(d);
    Database& db = d.store->database;
    // Each statement takes the claim's id as its only parameter, so one loop can bind them alike.
    // The join of responses is the heaviest in rows: it returns the 950 seeded decisions.
    const char* const reads[] = {
        "SELECT COALESCE(SUM(approved_cents),0) FROM claim_lines WHERE claim_id=?1",
        "SELECT COALESCE(SUM(a.patient_due_cents),0) FROM claim_lines cl JOIN claim_line_assessments a ON "
        "a.id=(SELECT MAX(id) FROM claim_line_assessments WHERE claim_line_id=cl.id) WHERE cl.claim_id=?1",
        "SELECT * FROM claim_timeline_events WHERE claim_id=?1 ORDER BY event_day, id DESC",
        "SELECT * FROM claim_submissions WHERE claim_id=?1 ORDER BY version DESC",
        "SELECT s.version, s.payer_reference, l.system, l.code, r.* FROM claim_submission_responses r JOIN "
        "claim_submissions s ON s.id=r.submission_id JOIN claim_lines l ON l.id=r.claim_line_id WHERE s.claim_id=?1 "
        "ORDER BY s.version, l.id",
        "SELECT * FROM claim_followups WHERE claim_id=?1 ORDER BY due_on DESC, id DESC",
        "SELECT * FROM claim_lines WHERE claim_id=?1 ORDER BY id"};
    std::vector<Statement> statements;
    for (const char* sql : reads) statements.push_back(db.prepare(QLatin1String(sql)));
    for (auto _ : state)
        for (Statement& s : statements) benchmark::DoNotOptimize(s.bind({claim}).all());
}

// The four wrappers fix the data and the flag. data() is evaluated before the callee starts its
// loop, so the first of them to run pays for the seeding outside the timing.
void BM_RebuildCollapsed(benchmark::State& state) { rebuild(state, data(), false); }
void BM_BareReadsCollapsed(benchmark::State& state) { bareReads(state, data(), false); }
void BM_RebuildExpanded(benchmark::State& state) { rebuild(state, data(), true); }
void BM_BareReadsExpanded(benchmark::State& state) { bareReads(state, data(), true); }

// The ten-year practice's claims at a scale: twice as many issued invoices without a claim, and three patients for
// every five claims.
struct ClaimsGrowth : ClaimsData {
    // The multiplication comes before the division, since 3 / 5 alone is 0 in whole numbers. For
    // 16667 claims this makes 33334 unclaimed invoices and 10000 patients.
    explicit ClaimsGrowth(int claims) : ClaimsData(claims, 2 * claims, claims * 3 / 5) {}
};

void BM_RebuildGrowth(benchmark::State& state, int claims) {
    rebuild(state, bench::ofSize<ClaimsGrowth>(claims), false);
}
// Asks for the same type and size as the rebuild at that scale, and reads it collapsed as well, so
// the two figures can be set side by side.
void BM_BareReadsGrowth(benchmark::State& state, int claims) {
    bareReads(state, bench::ofSize<ClaimsGrowth>(claims), false);
}

}  // namespace

BENCHMARK(BM_RebuildCollapsed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadsCollapsed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildExpanded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadsExpanded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardBareReads)->Unit(benchmark::kMillisecond);

namespace {
// The comma expression calls registerBySize for its effect and then yields true to initialise the
// constant. It runs during static initialisation, before main starts the benchmarks and before a
// QApplication exists, so no widget may be built at this point.
const bool registered =
    (qb::bench::registerBySize({16667, 166667, 500000},
                               {{"BM_RebuildGrowth", BM_RebuildGrowth}, {"BM_BareReadsGrowth", BM_BareReadsGrowth}},
                               benchmark::kMillisecond),
     true);
}  // namespace
