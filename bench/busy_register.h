// The patient register of a busy practice, shared by the search benchmarks: 100,000 files and 100,000 memberships.
#pragma once

#include "support/store_fixture.h"

#include <QTemporaryDir>
#include <array>

namespace qb::bench {

inline constexpr int kRegisterFiles = 100000;

// The folder comes before the store so that it outlives it: the database is closed before its
// directory is removed.
struct BusyRegister {
    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    Id practice = 0;

    QString path() const { return folder.filePath(QStringLiteral("practice.sqlite3")); }

    BusyRegister() {
        store = test::openTestStore(path());
        practice = store->addPractice(QStringLiteral("Busy Practice"));
        // The first name changes with each file and the surname with every seventh, so the two
        // lists do not run in step. File 15 takes first[15] and last[15 / 7 = 2], which gives
        // "Themba van der Merwe".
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
            for (int file = 1; file <= kRegisterFiles; ++file) {
                QString name = QStringLiteral("%1 %2").arg(QString::fromUtf8(first[file % first.size()]),
                                                           QString::fromUtf8(last[(file / 7) % last.size()]));
                // Days stop at 28 so that the date exists in every month. File 1 gives 1941-02-02;
                // the years run from 1940 to 2019.
                QString dob = QStringLiteral("%1-%2-%3")
                                  .arg(1940 + file % 80)
                                  .arg(1 + file % 12, 2, 10, QLatin1Char('0'))
                                  .arg(1 + file % 28, 2, 10, QLatin1Char('0'));
                // The product stays at or below 700,000, so the remainder changes nothing and the
                // seven-digit part differs for each file. File 1 gets "081 1000007".
                QString phone = QStringLiteral("08%1 %2").arg(file % 10).arg(1000000 + file * 7 % 9000000);
                // The LL suffix matters: 100000 * 104729 is about 10.5 thousand million, too large
                // for a 32-bit int. The results keep 13 digits and differ for each file.
                QString identity = QStringLiteral("%1").arg(7000000000000LL + file * 104729LL);
                patient.run({practice, file, name, dob, phone, identity});
                // Member numbers are distinct too, since 100000 * 37 stays below the modulus. File
                // 50000 gets MN01850000 with dependant code 00.
                membership.run({practice, file,
                                QStringLiteral("MN%1").arg(file * 37 % 10000000, 8, 10, QLatin1Char('0')),
                                QStringLiteral("%1").arg(file % 4, 2, 10, QLatin1Char('0'))});
            }
        });
    }
};

// Seeded on the first call and shared by later callers, so a benchmark should call it before its
// timed loop.
inline BusyRegister& busyRegister() {
    static BusyRegister instance;
    return instance;
}

// The search texts a receptionist types, from one that most files match to ones that none do.
struct SearchCase {
    const char* name;
    const char* text;
};
// The texts depend on the seeding above: "ngub" comes from the surname Ngubane, and MN01850000 is
// the number of file 50000 alone. Changing the name lists or the factor 37 changes what these
// cases measure.
inline constexpr std::array<SearchCase, 6> kSearchCases{{
    {"Empty", ""},
    {"TwoCharacters", "ma"},
    {"SurnameFragment", "ngub"},
    {"MemberNumber", "MN01850000"},
    {"NoMatchLetters", "qqzx"},
    {"NoMatchDigits", "99999999"},
}};

}  // namespace qb::bench
