// One draw of the coverage screen in a busy practice after ten years: 100,000 patients, each with 3 membership
// periods, 5 manual membership checks and 5 service authorisations, plus an exclusion, an estimate and a family for
// one in ten. A draw is the patient search for the typed text and the seven cover reads of the selected patient;
// it runs beside the same statements prepared once and run bare, without the permission gates.
#include "claims/coverage_exclusion_store.h"
#include "claims/coverage_store.h"
#include "claims/family_account_store.h"
#include "support/store_fixture.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

using namespace qb;

namespace {

constexpr int kPatients = 100000;
// Ends in 4, so this patient has the three memberships, the checks and the authorisations that
// each file gets, but none of the rows seeded for every tenth file and the one before it.
constexpr Id kSelected = 42424;
// Eleven seeded names start with this text: Patient 4242 and Patient 42420 to 42429, the selected
// one among them.
const QString kSearch = QStringLiteral("Patient 4242");
// A fixed day keeps results comparable between runs. It falls in the open-ended third membership,
// which starts on 2023-01-01.
const QString kToday = QStringLiteral("2026-03-02");

struct CoverData {
    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    Id practice = 0;

    CoverData() {
        store = test::openTestStore(folder.filePath(QStringLiteral("practice.sqlite3")));
        practice = store->addPractice(QStringLiteral("Busy Practice"));
        // All rows go in under one commit: 300,000 memberships, 500,000 checks and as many
        // authorisations would be very slow committed one by one. Each statement is prepared once
        // and rebound per row.
        store->transaction([&] {
            Database& db = store->database;
            Statement patient = db.prepare(QStringLiteral(
                "INSERT INTO patients(practice,file,name,dob,phone) VALUES(?,?,?,'1980-01-01','0821234567')"));
            Statement membership = db.prepare(QStringLiteral(
                "INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,valid_from,valid_to,"
                "verification_reference,verification_source,verified_at) VALUES(?,?,'Acme Health','Gold',?,'01',?,?,"
                "'VR','Portal','2020-01-01T08:00:00.000Z')"));
            Statement check = db.prepare(QStringLiteral(
                "INSERT INTO membership_checks(practice,file,membership_id,service_day,response_scheme,response_plan,"
                "response_member_number,response_dependant_code,source,reference,evidence,status,checked_at,"
                "checked_by) VALUES(?,?,?,?,'Acme Health','Gold','M','01','Portal','R','E','Matched',"
                "'2020-01-01T08:00:00.000Z','admin')"));
            Statement authorisation = db.prepare(QStringLiteral(
                "INSERT INTO service_authorisations(practice,file,membership_id,reference,system,code,approved_cents,"
                "approved_units,valid_from,valid_to,source,evidence,recorded_at) VALUES(?,?,?,?,'TARIFF','0190',"
                "50000,3,?,?,'Portal','Letter','2020-01-01T08:00:00.000Z')"));
            Statement exclusion = db.prepare(QStringLiteral(
                "INSERT INTO coverage_exclusions(practice,file,membership_id,system,code,description,valid_from,"
                "source,reference,evidence,recorded_by,recorded_at) VALUES(?,?,?,'TARIFF','0191','Excluded',?,"
                "'Letter','EX','On file','admin','2020-01-01T08:00:00.000Z')"));
            Statement estimate = db.prepare(QStringLiteral(
                "INSERT INTO benefit_estimates(practice,file,membership_id,service_day,system,code,estimated_cents,"
                "units,source,evidence,checked_at) VALUES(?,?,?,?,'TARIFF','0190',45000,1,'Portal','Letter',"
                "'2020-01-01T08:00:00.000Z')"));
            Statement account = db.prepare(QStringLiteral(
                "INSERT INTO family_accounts(practice,account_number,created_at) VALUES(?,?,'2020-01-01T08:00:00Z')"));
            Statement role = db.prepare(QStringLiteral(
                "INSERT INTO family_roles(practice,account_id,file,role,valid_from) VALUES(?,?,?,?,'2020-01-01')"));
            for (int file = 1; file <= kPatients; ++file) {
                patient.run({practice, file, QStringLiteral("Patient %1").arg(file)});
                // Ends up as the id of the third, still open membership, to which the later rows
                // of this patient are all tied.
                Id latest = 0;
                // year counts periods of three years, not years: 0 gives 2017-01-01 to 2019-12-31,
                // 1 gives 2020-01-01 to 2022-12-31, and 2 starts on 2023-01-01. The periods touch
                // without overlapping, so at most one covers a given day.
                for (int year = 0; year < 3; ++year) {
                    const QString from = QStringLiteral("%1-01-01").arg(2017 + 3 * year);
                    const Value to = year == 2 ? Value() : Value(QStringLiteral("%1-12-31").arg(2019 + 3 * year));
                    membership.run({practice, file, QStringLiteral("M%1-%2").arg(file).arg(year), from, to});
                    latest = db.lastInsertRowId();
                }
                for (int n = 0; n < 5; ++n) {
                    // The five days are 2023-03-10, 2024-03-11, 2025-03-12, 2023-03-13 and
                    // 2024-03-14: all inside the open membership, each different because n is also
                    // the last digit.
                    const QString day = QStringLiteral("%1-03-1%2").arg(2023 + n % 3).arg(n);
                    check.run({practice, file, latest, day});
                    // left(8) keeps the year, month and trailing dash, so 2024-03-11 becomes the
                    // range 2024-03-01 to 2024-03-28, which contains the day of the check.
                    authorisation.run({practice, file, latest, QStringLiteral("A%1-%2").arg(file).arg(n),
                                       day.left(8) + QStringLiteral("01"), day.left(8) + QStringLiteral("28")});
                }
                // File 10 becomes the holder of FAM-10 and file 9 its beneficiary. Holders end in
                // 0 and beneficiaries in 9, so nobody lands in two families.
                if (file % 10 == 0) {
                    exclusion.run({practice, file, latest, QStringLiteral("2023-01-01")});
                    estimate.run({practice, file, latest, QStringLiteral("2025-06-01")});
                    account.run({practice, QStringLiteral("FAM-%1").arg(file)});
                    // Taken before the role inserts, which would replace the last row id.
                    const Id family = db.lastInsertRowId();
                    role.run({practice, family, file, QStringLiteral("Account holder")});
                    role.run({practice, family, file - 1, QStringLiteral("Beneficiary")});
                }
            }
        });
        store->database.exec(QStringLiteral("ANALYZE"));
    }
};

// The static is filled by the first benchmark that calls this, outside its timing loop, so a run
// filtered down to a single benchmark still gets the full seed.
CoverData& data() {
    static CoverData instance;
    return instance;
}

// The seven reads of one patient's cover, as the screen makes them.
void coverReads(CoverData& d) {
    // The stores are constructed inside the measured work: one coverage store for five of the
    // reads and a separate store for each of the other two.
    CoverageStore coverage(*d.store);
    benchmark::DoNotOptimize(coverage.memberships(d.practice, kSelected));
    benchmark::DoNotOptimize(FamilyAccountStore(*d.store).familyAccounts(d.practice, kSelected));
    benchmark::DoNotOptimize(coverage.benefitEstimates(d.practice, kSelected));
    benchmark::DoNotOptimize(coverage.serviceAuthorisations(d.practice, kSelected));
    benchmark::DoNotOptimize(CoverageExclusionStore(*d.store).coverageExclusions(d.practice, kSelected));
    benchmark::DoNotOptimize(coverage.membershipChecks(d.practice, kSelected));
    benchmark::DoNotOptimize(coverage.coverageAt(d.practice, kSelected, kToday));
}

void BM_CoverageDraw(benchmark::State& state) {
    auto& d = data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.store->patients(d.practice, kSearch));
        coverReads(d);
    }
}

// Leaves out the patient search, so subtracting it from BM_CoverageDraw gives the cost of the
// search, and BM_BareCoverReads is its direct counterpart.
void BM_CoverReads(benchmark::State& state) {
    auto& d = data();
    for (auto _ : state) coverReads(d);
}

// The statements of the same reads, prepared once, without the permission gates.
void BM_BareCoverReads(benchmark::State& state) {
    auto& d = data();
    Database& db = d.store->database;
    // Six statements that take the same two values, practice and file, so one loop can bind them
    // all. They follow the order of coverReads. The family query goes through account_id to return
    // every role in the patient's accounts, not only the patient's own. In the authorisation query
    // the Reserved test sits in the ON clause, so an authorisation without reservations keeps its
    // row and sums to 0.
    const QStringList perPatient{
        QStringLiteral("SELECT * FROM memberships WHERE practice=?1 AND file=?2 ORDER BY valid_from DESC, id DESC"),
        QStringLiteral("SELECT a.id, a.account_number, r.role, r.valid_from, r.valid_to, r.file, p.name "
                       "FROM family_roles r JOIN family_accounts a ON a.id=r.account_id "
                       "JOIN patients p ON p.practice=r.practice AND p.file=r.file WHERE r.practice=?1 AND "
                       "r.account_id IN (SELECT account_id FROM family_roles WHERE practice=?1 AND file=?2) "
                       "ORDER BY a.id, r.valid_from, r.role, r.file"),
        QStringLiteral("SELECT e.*, m.scheme, m.plan FROM benefit_estimates e JOIN memberships m ON "
                       "m.id=e.membership_id WHERE e.practice=?1 AND e.file=?2 ORDER BY e.service_day DESC, e.id DESC"),
        QStringLiteral("SELECT a.*, m.scheme, m.plan, COALESCE(SUM(r.units),0) AS reserved_units, "
                       "COALESCE(SUM(r.amount_cents),0) AS reserved_cents FROM service_authorisations a "
                       "JOIN memberships m ON m.id=a.membership_id LEFT JOIN authorisation_reservations r "
                       "ON r.authorisation_id=a.id AND r.state='Reserved' WHERE a.practice=?1 AND a.file=?2 "
                       "GROUP BY a.id ORDER BY a.valid_from DESC, a.id DESC"),
        QStringLiteral("SELECT x.*, m.scheme, m.plan, CASE WHEN EXISTS(SELECT 1 FROM coverage_exclusion_decisions d "
                       "WHERE d.exclusion_id=x.id AND d.status='Withdrawn') THEN 'Withdrawn' ELSE 'Active' END "
                       "AS status FROM coverage_exclusions x JOIN memberships m ON m.id=x.membership_id "
                       "WHERE x.practice=?1 AND x.file=?2 ORDER BY x.valid_from DESC, x.id DESC"),
        QStringLiteral("SELECT c.*, m.scheme, m.plan, m.member_number, m.dependant_code FROM membership_checks c "
                       "JOIN memberships m ON m.id=c.membership_id WHERE c.practice=?1 AND c.file=?2 "
                       "ORDER BY c.service_day DESC, c.id DESC"),
    };
    std::vector<Statement> reads;
    for (const QString& sql : perPatient) reads.push_back(db.prepare(sql));
    // Kept apart because it binds a third value. ISO dates sort as text in calendar order, so
    // plain comparisons work, with both ends inclusive. For the selected patient on 2026-03-02 the
    // first two periods have ended and the 2023 one is returned.
    Statement cover =
        db.prepare(QStringLiteral("SELECT * FROM memberships WHERE practice=?1 AND file=?2 AND valid_from<=?3 "
                                  "AND (valid_to IS NULL OR valid_to>=?3) ORDER BY valid_from DESC,id DESC LIMIT 1"));
    for (auto _ : state) {
        for (Statement& read : reads) benchmark::DoNotOptimize(read.bind({d.practice, kSelected}).all());
        benchmark::DoNotOptimize(cover.bind({d.practice, kSelected, kToday}).all());
    }
}

}  // namespace

BENCHMARK(BM_CoverageDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverReads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCoverReads)->Unit(benchmark::kMicrosecond);
