/*
 * Exercises patient files in the store: registering them, matching duplicates, searching, editing
 * with revisions, and access by role. Each test starts from one new practice, and most go through
 * add(), update() and search(), which supply default details and reduce results to file numbers.
 * The search tests insert rows by SQL instead, so that they can choose file numbers and contents
 * freely. Expected refusals are compared as text, with "(accepted)" standing for a call that went
 * through.
 */
#include "store/duplicate.h"
#include "store/permissions.h"
#include "support/accounts_fixture.h"
#include "support/store_fixture.h"
#include "support/test_clock.h"

#include <gmock/gmock.h>
#include <QDate>

using namespace qb;
using qb::test::refusal;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Jane Doe's details where the case leaves them out.
PatientDetails details(PatientDetails base) {
    // An empty string counts as left out, so a case cannot pass an empty name, birth date or phone
    // through here. Cases that need a blank name use spaces, which are not empty.
    if (base.name.isEmpty()) base.name = QStringLiteral("Jane Doe");
    if (base.dob.isEmpty()) base.dob = QStringLiteral("1980-05-17");
    if (base.phone.isEmpty()) base.phone = QStringLiteral("082 555 0101");
    return base;
}

class PatientsTest : public test::StoreTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the practice is added to its store.
        StoreTest::SetUp();
        practice = store->addPractice(QStringLiteral("Acme"));
    }

    // With separateFile set, a patient who matches an existing file is registered all the same.
    // Without a value for "in", the fixture's practice is used.
    Id add(const PatientDetails& f, bool separateFile = false, std::optional<Id> in = std::nullopt) {
        return store->registerPatient(in.value_or(practice), details(f), separateFile);
    }

    // Sends a complete set of details, not a patch: a field left out goes through as its default,
    // so a test that means to keep a value has to repeat it.
    void update(Id file, const PatientDetails& f) { store->updatePatient(practice, file, details(f)); }

    // Files with the given numbers, no digits in their texts, inserted directly.
    void insertFiles(std::initializer_list<Id> files) {
        // The birth date 1990-01-01 does contain digits, but not "42", so a search for that
        // matches these rows only by file number until a test changes them.
        for (Id file : files)
            store->database.run(QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone) "
                                               "VALUES(?,?,'Someone','1990-01-01','')"),
                                {practice, file});
    }

    // Keeps the order the store returned, so the tests check ranking as well as matching.
    std::vector<Id> search(const QString& query) {
        std::vector<Id> files;
        for (const Row& row : store->patients(practice, query)) files.push_back(row.integer(QStringLiteral("file")));
        return files;
    }

    Id practice = 0;
};

TEST_F(PatientsTest, FileNumbersStartAtOneInEachPractice) {
    Id other = store->addPractice(QStringLiteral("Other"));
    EXPECT_EQ(add({}), 1);
    EXPECT_EQ(add({.name = QStringLiteral("John Roe")}), 2);
    // Third registration overall but first in its practice, hence 1 again.
    EXPECT_EQ(add({}, false, other), 1);
    auto audit = store->database.one(
        QStringLiteral("SELECT action,entity,entity_id FROM audit_events WHERE entity='patient' ORDER BY id DESC"));
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->text(QStringLiteral("action")), QStringLiteral("registered"));
    EXPECT_EQ(audit->text(QStringLiteral("entity_id")), QStringLiteral("1"));
}

TEST_F(PatientsTest, NameIsNormalisedAndMatchedForDuplicates) {
    // Outer blanks are dropped and inner runs shrink to one, while the identity number is trimmed.
    Id first = add({.name = QStringLiteral("  Jane   Doe "), .identityNumber = QStringLiteral(" 8001015009087 ")});
    Row row = store->patient(practice, first);
    EXPECT_EQ(row.text(QStringLiteral("name")), QStringLiteral("Jane Doe"));
    EXPECT_EQ(row.text(QStringLiteral("identity_number")), QStringLiteral("8001015009087"));

    // Takes Jane's default birth date from details(), so it matches on name, regardless of case,
    // plus birth date.
    const PatientDetails sameName{.name = QStringLiteral("JANE DOE")};
    // The name differs, so the match has to come from the identity number.
    const PatientDetails sameIdentity{.name = QStringLiteral("Mary Major"),
                                      .identityNumber = QStringLiteral("8001015009087")};
    for (const PatientDetails& match : {sameName, sameIdentity}) {
        try {
            add(match);
            ADD_FAILURE() << "no Duplicate for " << match.name.toStdString();
        } catch (const Duplicate& duplicate) {
            EXPECT_EQ(duplicate.file(), first);
        }
    }
    // The number 2 follows directly on 1: the two refused attempts used up no file numbers.
    EXPECT_EQ(add(sameName, true), 2);
    // Another birth date, and empty identity numbers, match nothing.
    EXPECT_EQ(add({.name = QStringLiteral("Jane Doe"), .dob = QStringLiteral("1981-05-17")}), 3);
    // Shares the default birth date and phone with the files above, and neither makes a match
    // without the name.
    EXPECT_EQ(add({.name = QStringLiteral("Ann Lee")}), 4);
}

TEST_F(PatientsTest, RegistrationChecks) {
    const QString refused = QStringLiteral("Check the name and date of birth (YYYY-MM-DD).");
    // The clock stands late on 2 March in UTC; that day is the last birth date accepted and the
    // next one is refused.
    test::TestClock clock(QStringLiteral("2026-03-02T21:59:00Z"));
    const QString today = QStringLiteral("2026-03-02");
    const QString tomorrow = QStringLiteral("2026-03-03");
    // Name length is measured after normalising: 50 + 3 + 50 characters shrink to 101, one more
    // than the accepted 100. The phone is measured as typed: 1 + 28 + 2 makes 31 and is refused,
    // though 28 would remain after trimming. Of the bad dates, one names a day that does not exist
    // and one lacks the leading zeros.
    struct Case {
        PatientDetails fields;
        QString outcome;
    } cases[] = {
        {{.name = QString(100, QLatin1Char('a'))}, QStringLiteral("(accepted)")},
        {{.name = QString(50, QLatin1Char('b')) + QStringLiteral("   ") + QString(50, QLatin1Char('b'))}, refused},
        {{.name = QStringLiteral("   ")}, refused},
        {{.name = QStringLiteral("C"),
          .phone = QStringLiteral(" ") + QString(28, QLatin1Char('1')) + QStringLiteral("  ")},
         refused},
        {{.name = QStringLiteral("D"), .dob = QStringLiteral("2020-02-30")}, refused},
        {{.name = QStringLiteral("E"), .dob = QStringLiteral("1980-5-7")}, refused},
        {{.name = QStringLiteral("F"), .dob = tomorrow}, refused},
        {{.name = QStringLiteral("G"), .dob = today}, QStringLiteral("(accepted)")},
    };
    // Each case has a name of its own, so none is refused as a duplicate of an accepted one.
    for (const auto& c : cases) EXPECT_EQ(refusal([&] { add(c.fields); }), c.outcome) << c.fields.name.toStdString();
    EXPECT_EQ(rowCount(QStringLiteral("patients")), 2);
}

TEST_F(PatientsTest, SearchMatchesEveryFieldAsLiteralSubstring) {
    // Besides 42 itself, 142 and 420 contain "42"; 24 and 43 are near misses that must stay out.
    insertFiles({2, 4, 5, 7, 8, 9, 10, 24, 42, 43, 142, 420});
    auto& db = store->database;
    // Contains "42" within "421".
    db.run(QStringLiteral("UPDATE patients SET phone='082 421 0000' WHERE file=7"));
    db.run(QStringLiteral("UPDATE patients SET identity_number='8001425000080' WHERE file=8"));
    db.run(QStringLiteral("UPDATE patients SET name='Ann 100% Bee' WHERE file=2"));
    db.run(QStringLiteral("UPDATE patients SET name='Jane_Doe' WHERE file=4"));
    // C++ turns the pair into one backslash, and SQL text takes it as it is, so the name holds a
    // single one.
    db.run(QStringLiteral("UPDATE patients SET name='Back\\slash' WHERE file=5"));
    db.run(QStringLiteral("UPDATE patients SET name='Bongani Dlamini' WHERE file=43"));
    // The hyphen parts the 4 from the 2, so this date matches "04-2" but not "42".
    db.run(QStringLiteral("UPDATE patients SET dob='1977-04-20' WHERE file=24"));
    // Both memberships end on 2021-01-01, so the search has to cover ended ones too.
    const char* membership =
        "INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,valid_from,valid_to) "
        "VALUES(?,?,'Scheme','Plan',?,?,'2020-01-01','2021-01-01')";
    db.run(QString::fromUtf8(membership), {practice, 9, QStringLiteral("AB42X"), QStringLiteral("00")});
    db.run(QString::fromUtf8(membership), {practice, 10, QStringLiteral("ZZ9"), QStringLiteral("42")});

    // Highest file number first: 420, 142 and 42 match by number, 10 by dependant code, 9 by
    // member number, 8 by identity number and 7 by phone.
    EXPECT_THAT(search(QStringLiteral("42")), ElementsAre(420, 142, 42, 10, 9, 8, 7));
    EXPECT_THAT(search(QStringLiteral("  42 ")), ElementsAre(420, 142, 42, 10, 9, 8, 7));
    // File numbers are also matched in their five-digit form. 00142 and 00420 do not contain
    // 00042, so only file 42 is left.
    EXPECT_THAT(search(QStringLiteral("00042")), ElementsAre(42));
    // Taken as a LIKE wildcard, this would match every file; the same goes for the underscore
    // below.
    EXPECT_THAT(search(QStringLiteral("%")), ElementsAre(2));
    EXPECT_THAT(search(QStringLiteral("_")), ElementsAre(4));
    EXPECT_THAT(search(QStringLiteral("\\")), ElementsAre(5));
    EXPECT_THAT(search(QStringLiteral("DLAM")), ElementsAre(43));
    EXPECT_THAT(search(QStringLiteral("04-2")), ElementsAre(24));
    // Member numbers are case-sensitive, unlike names: file 9 holds AB42X and is not found.
    EXPECT_THAT(search(QStringLiteral("ab42x")), ElementsAre());
    // A pasted text far longer than any field finds nothing rather than failing.
    EXPECT_THAT(search(QString(60000, QLatin1Char('%'))), ElementsAre());
    EXPECT_EQ(search(QString()).size(), 12u);
}

TEST_F(PatientsTest, SearchReturnsTheNewest200) {
    // The recursive query counts from 1 to 201, giving one match more than the search returns.
    store->database.run(QStringLiteral("WITH RECURSIVE n(f) AS (SELECT 1 UNION ALL SELECT f+1 FROM n WHERE f<201) "
                                       "INSERT INTO patients(practice,file,name,dob,phone) "
                                       "SELECT ?,f,'Someone','1990-01-01','' FROM n"),
                        {practice});
    auto files = search(QStringLiteral("someone"));
    ASSERT_EQ(files.size(), 200u);
    EXPECT_EQ(files.front(), 201);
    // 201 down to 2 makes 200 files, so only the oldest drops out.
    EXPECT_EQ(files.back(), 2);
}

TEST_F(PatientsTest, SearchFindsTheNewestMatchesAmongOlderFilesOnce) {
    // 1,500 files, most of them matching nothing: the matches lie beyond the newest thousand.
    store->database.run(QStringLiteral("WITH RECURSIVE n(f) AS (SELECT 1 UNION ALL SELECT f+1 FROM n WHERE f<1500) "
                                       "INSERT INTO patients(practice,file,name,dob,phone) "
                                       "SELECT ?,f,CASE WHEN f<=250 OR f=1400 THEN 'Zanele Mokoena' ELSE 'Someone' END,"
                                       "'1990-01-01','' FROM n"),
                        {practice});
    const char* membership =
        "INSERT INTO memberships(practice,file,scheme,plan,member_number,dependant_code,valid_from) "
        "VALUES(?,?,'Scheme','Plan',?,'00','2020-01-01')";
    // A member number matches file 1200; file 250 matches by name and by two memberships.
    for (const auto& [file, number] : {std::pair{1200, "Zan77"}, {250, "Zan1"}, {250, "Zan2"}})
        store->database.run(QString::fromUtf8(membership), {practice, file, QString::fromUtf8(number)});

    const std::vector<Id> files = search(QStringLiteral("Zan"));
    // 252 files match: 1400, 1200 and 250 down to 1. The first two leave 198 places, which reach
    // from 250 down to 53.
    ASSERT_EQ(files.size(), 200u);
    EXPECT_THAT(std::vector<Id>(files.begin(), files.begin() + 3), ElementsAre(1400, 1200, 250));
    EXPECT_EQ(files.back(), 53);
    // Read backwards the numbers must rise. Once sorted, equal numbers are neighbours, so
    // adjacent_find is enough to rule out repeats.
    EXPECT_TRUE(std::is_sorted(files.rbegin(), files.rend()) &&
                std::adjacent_find(files.begin(), files.end()) == files.end());
}

TEST_F(PatientsTest, MissingFiles) {
    EXPECT_EQ(refusal([&] { store->patient(practice, 5); }), QStringLiteral("Patient was not found in this practice."));
    EXPECT_EQ(refusal([&] { store->_requirePatient(practice, 5); }),
              QStringLiteral("Patient file was not found in this practice."));
    EXPECT_EQ(refusal([&] { update(5, {}); }), QStringLiteral("Patient was not found in this practice."));
    // Unlike the calls above, reading the revisions of an unknown file gives an empty list, not a
    // refusal.
    EXPECT_TRUE(store->patientRevisions(practice, 5).empty());
}

TEST_F(PatientsTest, IdentityNumberClashBlocksEveryEdit) {
    // Six files put the clashing pair at 7 and 8. The names differ by a letter, B to G, because
    // all share one birth date and equal names would be duplicates.
    for (int i = 1; i <= 6; ++i) add({.name = QStringLiteral("Patient %1").arg(QChar(u'A' + i))});
    const PatientDetails seven{.name = QStringLiteral("Seven"), .identityNumber = QStringLiteral("8001015009087")};
    ASSERT_EQ(add(seven), 7);
    PatientDetails eight{.name = QStringLiteral("Eight"), .identityNumber = QStringLiteral("8001015009087")};
    // Registering a separate file is how two files come to hold the same identity number.
    ASSERT_EQ(add(eight, true), 8);
    // The details are unchanged, yet the save is refused: the clash is checked on every edit, and
    // the message names the other file.
    EXPECT_EQ(refusal([&] { update(8, eight); }),
              QStringLiteral("File 00007 already uses this ID number. Review both files before changing it."));
    EXPECT_EQ(refusal([&] { update(7, seven); }),
              QStringLiteral("File 00008 already uses this ID number. Review both files before changing it."));
    // Giving file 8 a new number frees both. It has to be saved first, since file 7 would still be
    // refused before that.
    eight.identityNumber = QStringLiteral("9001015009086");
    update(8, eight);
    update(7, seven);
}

TEST_F(PatientsTest, EditChecks) {
    Id file = add({});
    const QString refused = QStringLiteral("Check the name, date of birth (YYYY-MM-DD) and field lengths.");
    // An edit measures the phone after trimming, so the 31 typed characters that registration
    // refuses pass here as 28. The other long values are still over their limits once trimmed.
    struct Case {
        PatientDetails fields;
        QString outcome;
    } cases[] = {
        {{.phone = QStringLiteral(" ") + QString(28, QLatin1Char('1')) + QStringLiteral("  ")},
         QStringLiteral("(accepted)")},
        {{.phone = QString(31, QLatin1Char('1'))}, refused},
        {{.name = QStringLiteral(" ")}, refused},
        {{.identityNumber = QString(41, QLatin1Char('9'))}, refused},
        {{.address = QString(301, QLatin1Char('a'))}, refused},
        {{.emergencyContact = QString(201, QLatin1Char('e'))}, refused},
        {{.dob = QStringLiteral("1980-02-30")}, refused},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal([&] { update(file, c.fields); }), c.outcome);
    // Only the accepted phone change left a revision.
    EXPECT_EQ(store->patientRevisions(practice, file).size(), 1u);
}

TEST_F(PatientsTest, RevisionsHoldTheReplacedValuesInColumnOrder) {
    PatientDetails f{.address = QStringLiteral("12 \"Oak\" Rd")};
    Id file = add(f);
    f.phone = QStringLiteral(" 083 000 1111 ");
    update(file, f);
    // Copied from f so that the unchanged fields are sent again. The phone still has its outer
    // blanks, yet the second revision does not list it, because trimmed values are compared.
    PatientDetails g = f;
    g.name = QStringLiteral("Jane  Smith");
    g.address = QStringLiteral("3 Elm Rd");
    g.provisional = true;
    update(file, g);

    Rows revisions = store->patientRevisions(practice, file);
    ASSERT_EQ(revisions.size(), 2u);
    // Newest revision first, so index 1 is the first edit. Each holds the old values of the
    // changed columns only.
    EXPECT_EQ(revisions[1].text(QStringLiteral("previous")), QStringLiteral("{\"phone\":\"082 555 0101\"}"));
    EXPECT_EQ(revisions[0].text(QStringLiteral("previous")),
              QStringLiteral("{\"name\":\"Jane Doe\",\"address\":\"12 \\\"Oak\\\" Rd\",\"provisional\":0}"));
    // Nobody is signed in during this test, and the change is recorded under this name.
    EXPECT_EQ(revisions[0].text(QStringLiteral("changed_by")), QStringLiteral("workstation"));
    Row now = store->patient(practice, file);
    EXPECT_EQ(now.text(QStringLiteral("name")), QStringLiteral("Jane Smith"));
    EXPECT_EQ(now.text(QStringLiteral("phone")), QStringLiteral("083 000 1111"));
    EXPECT_EQ(now.integer(QStringLiteral("provisional")), 1);
}

TEST_F(PatientsTest, NoChangeEditWritesNothing) {
    // The provisional flag is set here and repeated in the edit; leaving it out there would count
    // as a change to false.
    Id file = add({.identityNumber = QStringLiteral("8001015009087"), .provisional = true});
    // Registration has already written an audit event, so the count is compared with this one, not
    // with zero.
    auto audits = rowCount(QStringLiteral("audit_events"));
    update(file, {.name = QStringLiteral(" Jane  Doe "),
                  .phone = QStringLiteral("082 555 0101 "),
                  .identityNumber = QStringLiteral("8001015009087 "),
                  .provisional = true});
    EXPECT_EQ(rowCount(QStringLiteral("patient_revisions")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), audits);
}

TEST_F(PatientsTest, ClinicianReadsButDoesNotWrite) {
    // Registered while there is no account yet, when the store can be used without signing in.
    Id file = add({});
    test::addAccount(*store, QStringLiteral("doc"), role::clinician, {practice});
    ASSERT_TRUE(store->signIn(QStringLiteral("doc"), test::testPassphrase()));
    EXPECT_EQ(search(QStringLiteral("jane")), std::vector<Id>{file});
    const QString denied = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { add({.name = QStringLiteral("New Person")}); }), denied);
    // The empty phone becomes the default again, so this edit would change nothing. It is still
    // denied: access is checked even when there is nothing to write.
    EXPECT_EQ(refusal([&] { update(file, {.phone = QString()}); }), denied);
    EXPECT_EQ(rowCount(QStringLiteral("patients")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("patient_revisions")), 0);
}

}  // namespace
