// The visit's clinical data at realistic sizes. Importing a 45,000-row ICD-10 list beside a bare insert of the
// same rows, and opening the chart of a patient seen weekly for ten years (520 encounters, each with a signed
// note) in a practice of 200,000 encounters, beside the same reads run bare.
#include "clinical/clinical_store.h"
#include "support/store_fixture.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QTemporaryDir>

using namespace qb;

namespace {

constexpr int kCodes = 45000;
constexpr int kEncounters = 200000;
constexpr int kPatients = 20000;
// One visit a week for 520 weeks. These come out of kEncounters rather than on top of it, which
// leaves 199,480 for the other 19,999 patients, about ten each.
constexpr int kChartVisits = 520;

// The members are destroyed in reverse order, so the store goes before the temporary folder that
// holds its database file. Keep folder declared first.
struct ClinicalData {
    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    Id practice = 0;
    Id current = 0;
    QString codeList;

    ClinicalData() {
        store = test::openTestStore(folder.filePath(QStringLiteral("practice.sqlite3")));
        practice = store->addPractice(QStringLiteral("Busy Practice"));
        writeCodeList();
        // One transaction for the whole seed: SQLite would otherwise commit each of the more than
        // 200,000 inserts on its own, which is far slower.
        store->transaction([&] {
            Statement patient = store->database.prepare(
                QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) VALUES(?,?,?,'1980-01-01','')"));
            for (int file = 1; file <= kPatients; ++file)
                patient.run({practice, file, QStringLiteral("Patient %1").arg(file)});
            Statement encounter = store->database.prepare(
                QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) "
                               "VALUES(?,?,?,'Dr A Moyo','2020-01-01T08:00:00.000Z')"));
            Statement note = store->database.prepare(
                QStringLiteral("INSERT INTO note_versions(encounter_id,version,content,signed_at,author) "
                               "VALUES(?,1,?,'2020-01-01T08:30:00.000Z','dr')"));
            const QDate first(2016, 1, 4);
            for (int n = 0; n < kEncounters; ++n) {
                // Patient 1 comes every week; the others share the rest.
                const bool regular = n < kChartVisits;
                // The regular's visits fall every seventh day, so n=519 lands 3,633 days after the
                // first, on 2025-12-15. The other rows walk through 3,650 consecutive days and
                // start again, which spreads them over the same ten years.
                const QString day = first.addDays(regular ? n * 7 : n % 3650).toString(Qt::ISODate);
                // 2 + n % 19999 runs from 2 to 20000, so file 1 gets no encounter beyond its
                // weekly ones.
                encounter.run({practice, regular ? 1 : 2 + n % (kPatients - 1), day});
                if (regular) {
                    // Read before the note goes in, because that insert changes the last row id.
                    // Each pass overwrites the value, so the loop leaves the id of the latest
                    // visit.
                    current = store->database.lastInsertRowId();
                    note.run({current, QStringLiteral("Review. ").repeated(60)});
                }
            }
            for (int k = 0; k < 6; ++k) {
                store->database.run(QStringLiteral("INSERT INTO allergies(practice,file,substance,recorded_at) "
                                                   "VALUES(?,1,?,'2020-01-01T08:00:00.000Z')"),
                                    {practice, QStringLiteral("Substance %1").arg(k)});
                store->database.run(QStringLiteral("INSERT INTO patient_medicines(practice,file,name,recorded_at) "
                                                   "VALUES(?,1,?,'2020-01-01T08:00:00.000Z')"),
                                    {practice, QStringLiteral("Medicine %1").arg(k)});
            }
        });
        // Gives SQLite's query planner statistics on the filled tables; run earlier, it would
        // describe empty ones.
        store->database.exec(QStringLiteral("ANALYZE"));
    }

    void writeCodeList() {
        codeList = folder.filePath(QStringLiteral("icd10.csv"));
        QFile file(codeList);
        file.open(QIODevice::WriteOnly);
        file.write(
            "Chapter_No,ICD10_Code,WHO_Full_Desc,Valid_ICD10_ClinicalUse,Valid_ICD10_Primary,Start_Date,"
            "End_Date\r\n");
        // For n=300 the chapter is 14 and the code O001.40: letter 14 counted from A, then 300/260
        // padded to three digits, then 300%260. The last two parts together give n back, so no
        // code repeats. The quotes keep the comma in the description from splitting the field.
        for (int n = 0; n < kCodes; ++n)
            file.write(QStringLiteral("%1,%2%3.%4,\"Condition %5, unspecified\",Y,%6,2005/01/01,\r\n")
                           .arg(n % 22)
                           .arg(QChar('A' + n % 26))
                           .arg(n / 260, 3, 10, QLatin1Char('0'))
                           .arg(n % 260)
                           .arg(n)
                           .arg(n % 9 == 0 ? "N" : "Y")
                           .toUtf8());
    }
};

// A function-local static: the first benchmark to ask pays for the seed, before its timing loop
// starts, and the later ones reuse the same database.
ClinicalData& data() {
    static ClinicalData instance;
    return instance;
}

// Both import benchmarks call this at the start of each iteration, so every pass inserts into an
// empty table rather than meeting the rows of the pass before. The pause keeps the delete out of
// the measured time.
void clearCodes(benchmark::State& state) {
    state.PauseTiming();
    data().store->database.run(QStringLiteral("DELETE FROM clinical_codes"));
    state.ResumeTiming();
}

void BM_ImportCodeList(benchmark::State& state) {
    auto& d = data();
    ClinicalStore clinical(*d.store);
    for (auto _ : state) {
        clearCodes(state);
        benchmark::DoNotOptimize(clinical.importClinicalCodes(d.codeList));
    }
}

// The same rows, already in memory, inserted in one transaction with one prepared statement.
void BM_BareInsertOfCodeRows(benchmark::State& state) {
    auto& d = data();
    Statement insert = d.store->database.prepare(
        QStringLiteral("INSERT INTO clinical_codes(system,code,description,valid_from,valid_to,primary_suitable) "
                       "VALUES('ICD10',?,?,'2005-01-01',NULL,?)"));
    // Built before the loop so that string formatting stays out of the measurement. The code
    // formula repeats the one in writeCodeList and has to change with it.
    std::vector<std::pair<QString, QString>> rows;
    for (int n = 0; n < kCodes; ++n)
        rows.emplace_back(
            QStringLiteral("%1%2.%3").arg(QChar('A' + n % 26)).arg(n / 260, 3, 10, QLatin1Char('0')).arg(n % 260),
            QStringLiteral("Condition %1, unspecified").arg(n));
    for (auto _ : state) {
        clearCodes(state);
        d.store->transaction([&] {
            for (std::size_t n = 0; n < rows.size(); ++n)
                insert.run({rows[n].first, rows[n].second, n % 9 == 0 ? 0 : 1});
        });
    }
}

// What the visit dialog reads when it opens on the patient's latest encounter.
void BM_OpenChartOfTenYears(benchmark::State& state) {
    auto& d = data();
    ClinicalStore clinical(*d.store);
    std::size_t prior = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(clinical.chartPatient(d.practice, 1));
        prior = clinical.priorEncounters(d.practice, 1, d.current).size();
        benchmark::DoNotOptimize(clinical.allergies(d.practice, 1));
        benchmark::DoNotOptimize(clinical.patientMedicines(d.practice, 1));
        benchmark::DoNotOptimize(clinical.noteDraft(d.current));
        benchmark::DoNotOptimize(clinical.noteVersions(d.current));
        benchmark::DoNotOptimize(clinical.observations(d.current));
        benchmark::DoNotOptimize(clinical.encounterServices(d.current));
        benchmark::DoNotOptimize(clinical.primaryDiagnosis(d.current));
    }
    // Reports how many earlier encounters the last iteration read, which shows in the output
    // whether the run really covered the long chart.
    state.counters["prior"] = static_cast<double>(prior);
}

// The same statements, prepared once, without the permission gate.
void BM_BareChartReads(benchmark::State& state) {
    auto& d = data();
    Database& db = d.store->database;
    // Each statement is stored with its own values, since the reads differ in what they bind:
    // practice and file, encounter id, or all three. Preparing here keeps SQL parsing out of the
    // loop.
    std::vector<std::pair<Statement, Params>> reads;
    const auto add = [&](const char* sql, Params params) {
        reads.emplace_back(db.prepare(QString::fromLatin1(sql)), std::move(params));
    };
    add("SELECT file,name,dob FROM patients WHERE practice=? AND file=?", {d.practice, 1});
    // ?3 stands in two places but is bound once. With a null it would keep every encounter; here
    // it drops the current one, leaving 519 of the 520 rows.
    add("SELECT id,service_day,practitioner FROM encounters WHERE practice=?1 AND file=?2 AND (?3 IS NULL OR id<>?3) "
        "ORDER BY service_day DESC,id DESC",
        {d.practice, 1, d.current});
    add("SELECT * FROM allergies WHERE practice=? AND file=? ORDER BY id", {d.practice, 1});
    add("SELECT * FROM patient_medicines WHERE practice=? AND file=? AND active=1 ORDER BY id", {d.practice, 1});
    add("SELECT * FROM note_drafts WHERE encounter_id=?", {d.current});
    add("SELECT * FROM note_versions WHERE encounter_id=? ORDER BY version", {d.current});
    add("SELECT * FROM observations WHERE encounter_id=? ORDER BY id", {d.current});
    add("SELECT * FROM encounter_services WHERE encounter_id=? ORDER BY id", {d.current});
    add("SELECT * FROM encounter_diagnoses WHERE encounter_id=? AND is_primary=1 ORDER BY id LIMIT 1", {d.current});
    for (auto _ : state)
        for (auto& [statement, params] : reads) benchmark::DoNotOptimize(statement.bind(params).all());
}

}  // namespace

BENCHMARK(BM_ImportCodeList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInsertOfCodeRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenChartOfTenYears)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareChartReads)->Unit(benchmark::kMicrosecond);
