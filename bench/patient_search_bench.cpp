// Register search and registration on a busy practice: 100,000 files and 100,000 memberships.
#include "support/store_fixture.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>
#include <array>

using namespace qb;

namespace {

constexpr int kPatients = 100000;

struct BusyRegister {
    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    Id practice = 0;

    BusyRegister() {
        store = test::openTestStore(folder.filePath(QStringLiteral("practice.sqlite3")));
        practice = store->addPractice(QStringLiteral("Busy Practice"));
        static const std::array<const char*, 16> first{"Thandi", "Sipho",  "Anna",  "Pieter", "Lerato", "Johan",
                                                       "Naledi", "Ahmed",  "Maria", "Kagiso", "Fatima", "David",
                                                       "Zanele", "Willem", "Priya", "Themba"};
        static const std::array<const char*, 24> last{
            "Dlamini", "Nkosi",  "van der Merwe", "Botha",     "Naidoo",   "Mokoena",  "Pillay",  "Khumalo",
            "Smith",   "Jacobs", "Ndlovu",        "Pretorius", "Mahlangu", "Govender", "Sithole", "Venter",
            "Mthembu", "Adams",  "Zulu",          "Coetzee",   "Mabena",   "Fourie",   "Ngubane", "Williams"};
        store->transaction([&] {
            Statement patient = store->database.prepare(
                QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone,identity_number,identity_type) "
                               "VALUES(?,?,?,?,?,?,'South African ID')"));
            Statement membership = store->database.prepare(
                QStringLiteral("INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,"
                               "valid_from) VALUES(?,?,'Scheme','Core',?,?,'2024-01-01')"));
            for (int file = 1; file <= kPatients; ++file) {
                QString name = QStringLiteral("%1 %2").arg(QString::fromUtf8(first[file % first.size()]),
                                                           QString::fromUtf8(last[(file / 7) % last.size()]));
                QString dob = QStringLiteral("%1-%2-%3")
                                  .arg(1940 + file % 80)
                                  .arg(1 + file % 12, 2, 10, QLatin1Char('0'))
                                  .arg(1 + file % 28, 2, 10, QLatin1Char('0'));
                QString phone = QStringLiteral("08%1 %2").arg(file % 10).arg(1000000 + file * 7 % 9000000);
                QString identity = QStringLiteral("%1").arg(7000000000000LL + file * 104729LL);
                patient.bind({practice, file, name, dob, phone, identity});
                while (patient.step()) {
                }
                membership.bind({practice, file,
                                 QStringLiteral("MN%1").arg(file * 37 % 10000000, 8, 10, QLatin1Char('0')),
                                 QStringLiteral("%1").arg(file % 4, 2, 10, QLatin1Char('0'))});
                while (membership.step()) {
                }
            }
        });
    }
};

BusyRegister& busy() {
    static BusyRegister instance;
    return instance;
}

void search(benchmark::State& state, const QString& query) {
    auto& r = busy();
    std::size_t found = 0;
    for (auto _ : state) {
        found = r.store->patients(r.practice, query).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = static_cast<double>(found);
}

// The bare engine work a search stands on: one pass over every file of the practice with one test.
void BM_BareScanOfPatients(benchmark::State& state) {
    auto& r = busy();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            r.store->database
                .scalar(QStringLiteral("SELECT COUNT(*) FROM patients WHERE practice=? AND name LIKE '%qqzx%'"),
                        {r.practice})
                .integer());
}

// The register as it opens: every file matches and the newest 200 come back at once.
void BM_SearchEmpty(benchmark::State& state) { search(state, QString()); }
void BM_SearchTwoCharacters(benchmark::State& state) { search(state, QStringLiteral("ma")); }
void BM_SearchSurnameFragment(benchmark::State& state) { search(state, QStringLiteral("ngub")); }
void BM_SearchMemberNumber(benchmark::State& state) { search(state, QStringLiteral("MN01850000")); }
// Nothing matches, so every file and membership is read; digits also test every file number.
void BM_SearchNoMatchLetters(benchmark::State& state) { search(state, QStringLiteral("qqzx")); }
void BM_SearchNoMatchDigits(benchmark::State& state) { search(state, QStringLiteral("99999999")); }

void BM_RegisterPatient(benchmark::State& state) {
    auto& r = busy();
    static int n = 0;
    for (auto _ : state) {
        ++n;
        benchmark::DoNotOptimize(r.store->registerPatient(r.practice,
                                                          {.name = QStringLiteral("Bench Patient %1").arg(n),
                                                           .dob = QStringLiteral("1985-06-15"),
                                                           .phone = QStringLiteral("082 000 0000"),
                                                           .identityNumber = QStringLiteral("B%1").arg(n),
                                                           .identityType = QStringLiteral("Passport")},
                                                          false));
    }
}

}  // namespace

BENCHMARK(BM_BareScanOfPatients)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTwoCharacters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchSurnameFragment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMemberNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoMatchLetters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoMatchDigits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterPatient)->Unit(benchmark::kMillisecond);
