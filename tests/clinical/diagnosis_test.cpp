/*
 * Checks the import of code lists and their use for diagnoses. Lists come from the sample file or
 * from small files written by listFile(), go into clinical_codes through importClinicalCodes(),
 * and are then read by validateClinicalCode() and addEncounterDiagnosis(). The table starts empty,
 * so a test must import a list before any code can be valid. Visits from openVisit() fall on
 * kMonday, 2026-03-02, and that day decides which codes a diagnosis may use.
 */
#include "clinical/clinical_fixture.h"

#include <gmock/gmock.h>
#include <QFile>
#include <QTextStream>

using namespace qb;
using qb::test::kMonday;
using qb::test::refusal;

namespace {

// The folder macro must expand to a string literal, because it is joined to the file name at
// compile time.
const QString kSample = QStringLiteral(QB_CLINICAL_TEST_DATA "/icd10_sample.csv");

class DiagnosisTest : public test::ClinicalTest {
protected:
    // A code list file of these lines in the test's folder.
    QString listFile(const QString& name, const QStringList& lines) {
        // Writing to a name already used replaces the old content, which lets a loop reuse one
        // file name.
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Lines end in CR LF, except the last, which has no line end. The file is closed when this
        // function returns, so the content is complete before the importer opens it.
        file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        return path;
    }
    // Drops the row that a successful validation returns and keeps only the outcome. Unless asked,
    // it does not test whether the code suits a primary diagnosis.
    QString check(const QString& system, const QString& code, const QString& day, bool primary = false) {
        return refusal([&] { clinical().validateClinicalCode(system, code, day, primary); });
    }
    std::int64_t codes() { return count(QStringLiteral("SELECT COUNT(*) FROM clinical_codes")); }
};

// Follows one code from the sample file through import and lookup to a stored diagnosis, then
// tries the refusals around it.
TEST_F(DiagnosisTest, TheSampleListThenADiagnosis) {
    EXPECT_EQ(clinical().importClinicalCodes(kSample), 42);
    EXPECT_EQ(codes(), 42);
    const Row row = *store->database.one(QStringLiteral("SELECT * FROM clinical_codes WHERE code='J06.9'"));
    EXPECT_EQ(row.text(QStringLiteral("system")), QStringLiteral("ICD10"));
    EXPECT_EQ(row.text(QStringLiteral("description")),
              QStringLiteral("Acute upper respiratory infection, unspecified"));
    // An empty end date is stored as null, which means the period is still open.
    EXPECT_TRUE(row.isNull(QStringLiteral("valid_to")));

    const Id encounter = openVisit(ann);
    // Spaces and lower case are accepted as typed; the diagnosis is stored as J06.9 with the
    // description from the list.
    const Id diagnosis = clinical().addEncounterDiagnosis(encounter, QStringLiteral(" j06.9 "));
    const Row primary = *clinical().primaryDiagnosis(encounter);
    EXPECT_EQ(primary.integer(QStringLiteral("id")), diagnosis);
    EXPECT_EQ(primary.text(QStringLiteral("code")), QStringLiteral("J06.9"));
    EXPECT_EQ(primary.text(QStringLiteral("description")),
              QStringLiteral("Acute upper respiratory infection, unspecified"));
    EXPECT_EQ(primary.integer(QStringLiteral("is_primary")), 1);
    EXPECT_EQ(primary.integer(QStringLiteral("approved")), 1);
    // No account has signed in during this test, and the approval is then recorded under this
    // name.
    EXPECT_EQ(primary.text(QStringLiteral("approved_by")), QStringLiteral("workstation"));
    EXPECT_EQ(refusal([&] { clinical().addEncounterDiagnosis(encounter, QStringLiteral("I10")); }),
              QStringLiteral("This visit already has a primary diagnosis."));
    // The visit already has a primary diagnosis, yet the answer is about the code, so suitability
    // is checked before the existing diagnosis.
    EXPECT_EQ(refusal([&] { clinical().addEncounterDiagnosis(encounter, QStringLiteral("W19.9")); }),
              QStringLiteral("W19.9 is not suitable as a primary diagnosis."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM encounter_diagnoses")), 1);
    // The next id belongs to no encounter, as only one was opened. Reading gives an empty result,
    // while adding a diagnosis is refused.
    EXPECT_EQ(clinical().primaryDiagnosis(encounter + 1), std::nullopt);
    EXPECT_EQ(refusal([&] { clinical().addEncounterDiagnosis(encounter + 1, QStringLiteral("I10")); }),
              QStringLiteral("Consultation was not found."));
}

// A code is valid only for a system, a code and a day taken together. System and code are trimmed
// and put in upper case first.
TEST_F(DiagnosisTest, ValidityOnTheDay) {
    clinical().importClinicalCodes(kSample);
    const QString accepted = QStringLiteral("(accepted)");
    EXPECT_EQ(check(QStringLiteral(" icd10 "), QStringLiteral(" j06.9 "), kMonday), accepted);
    // A code that is not in the list gets the same answer as one outside its period, and the
    // message shows it in upper case.
    EXPECT_EQ(check(QStringLiteral("ICD10"), QStringLiteral("j99.9"), kMonday),
              QStringLiteral("ICD10 code J99.9 is not valid on 2026-03-02."));
    // The period of U07.1 begins on 2020-03-01. The day before, a leap day, is refused and the
    // first day is accepted.
    EXPECT_EQ(check(QStringLiteral("ICD10"), QStringLiteral("U07.1"), QStringLiteral("2020-02-29")),
              QStringLiteral("ICD10 code U07.1 is not valid on 2020-02-29."));
    EXPECT_EQ(check(QStringLiteral("ICD10"), QStringLiteral("U07.1"), QStringLiteral("2020-03-01")), accepted);
    // The first day does not exist and the second lacks leading zeros. Both are refused before the
    // code is looked up.
    for (const char* bad : {"2024-02-30", "2024-2-3"})
        EXPECT_EQ(check(QStringLiteral("ICD10"), QStringLiteral("J00"), QLatin1String(bad)),
                  QStringLiteral("Check the code system and service date."));
    EXPECT_EQ(check(QStringLiteral("CPT"), QStringLiteral("J00"), kMonday),
              QStringLiteral("Check the code system and service date."));
    // Both end days are inside a period; of two periods the later one answers.
    auto description = [&](const QString& day) {
        // Reads the description because it is what tells the two M54.5 periods apart: the wording
        // changes between 2024-12-31 and 2025-01-01.
        return clinical()
            .validateClinicalCode(QStringLiteral("ICD10"), QStringLiteral("M54.5"), day)
            .text(QStringLiteral("description"));
    };
    EXPECT_EQ(description(QStringLiteral("2005-01-01")), QStringLiteral("Low back pain"));
    EXPECT_EQ(description(QStringLiteral("2024-12-31")), QStringLiteral("Low back pain"));
    EXPECT_EQ(description(QStringLiteral("2025-01-01")), QStringLiteral("Low back pain (revised wording)"));
    // Opens the end of both periods, so both now cover 2025-06-01. The one that starts later must
    // answer.
    store->database.run(QStringLiteral("UPDATE clinical_codes SET valid_to=NULL WHERE code='M54.5'"));
    EXPECT_EQ(description(QStringLiteral("2025-06-01")), QStringLiteral("Low back pain (revised wording)"));
    // Unsuitable as primary still passes a plain check.
    EXPECT_EQ(check(QStringLiteral("ICD10"), QStringLiteral("G01"), kMonday), accepted);
    // The same code passed just above without the primary flag, so only the flag causes this
    // refusal.
    EXPECT_EQ(check(QStringLiteral("ICD10"), QStringLiteral("g01"), kMonday, true),
              QStringLiteral("G01 is not suitable as a primary diagnosis."));
}

// Without an import even a well-known code is refused; an empty table does not switch the check
// off.
TEST_F(DiagnosisTest, AnEmptyReferenceValidatesNothing) {
    const Id encounter = openVisit(ann);
    EXPECT_EQ(refusal([&] { clinical().addEncounterDiagnosis(encounter, QStringLiteral("J06.9")); }),
              QStringLiteral("ICD10 code J06.9 is not valid on 2026-03-02."));
}

// Billing may validate codes and read a diagnosis but not record one. Reception may do none of
// these, nor import a list.
TEST_F(DiagnosisTest, WhoMayValidateReadAndRecord) {
    clinical().importClinicalCodes(kSample);
    const Id encounter = openVisit(ann);
    clinical().addEncounterDiagnosis(encounter, QStringLiteral("J00"));
    // Opened before any sign-in and left without a diagnosis, so the refusals below can only come
    // from the role. It starts at 700 because the first visit holds the practitioner and room from
    // 600.
    const Id second = openVisit(ben, 700);
    const QString denied = QStringLiteral("Your local account does not have access to this action.");

    signInAs(QStringLiteral("Billing"));
    EXPECT_EQ(check(QStringLiteral("ICD10"), QStringLiteral("J00"), kMonday), QStringLiteral("(accepted)"));
    EXPECT_EQ(clinical().primaryDiagnosis(encounter)->text(QStringLiteral("code")), QStringLiteral("J00"));
    EXPECT_EQ(refusal([&] { clinical().addEncounterDiagnosis(second, QStringLiteral("J00")); }), denied);

    signInAs(QStringLiteral("Reception"));
    EXPECT_EQ(check(QStringLiteral("ICD10"), QStringLiteral("J00"), kMonday), denied);
    EXPECT_EQ(refusal([&] { clinical().primaryDiagnosis(encounter); }), denied);
    EXPECT_EQ(refusal([&] { clinical().addEncounterDiagnosis(second, QStringLiteral("J00")); }), denied);
    EXPECT_EQ(refusal([&] { clinical().importClinicalCodes(kSample); }), denied);
}

// An import is all or nothing. Each case places one faulty row between two good ones and expects
// the message to name the row and the reason.
TEST_F(DiagnosisTest, OneBadRowImportsNothing) {
    const QString header = QStringLiteral("ICD10_Code,WHO_Full_Desc,Valid_ICD10_Primary,Start_Date,End_Date");
    // The faulty line and the end of its message. In the repeated-code case, 2005/01/01 has to be
    // read as the same day as 2005-01-01 in the earlier J00 row.
    struct Case {
        QString row;
        QString why;
    } cases[] = {
        {QStringLiteral("J01.9,Sinusitis,Y,2005-02-30,"), QStringLiteral("the start date is not a date")},
        {QStringLiteral("J01.9,Sinusitis,Y,2005-01-01,2004-12-31"),
         QStringLiteral("the end date is before the start date")},
        {QStringLiteral("J01.9,Sinusitis,maybe,2005-01-01,"), QStringLiteral("the primary flag is not Y or N")},
        {QStringLiteral(",Sinusitis,Y,2005-01-01,"), QStringLiteral("the code is empty or too long")},
        {QStringLiteral("J01.9,Sinusitis,Y"), QStringLiteral("it has too few columns")},
        {QStringLiteral("J00,Again,Y,2005/01/01,"),
         QStringLiteral("it repeats the code and start date of an earlier row")},
        {QStringLiteral("J01.9,\"Sinusitis,Y,2005-01-01,"), QStringLiteral("a quoted field is not closed properly")},
    };
    // The header is row 1, J00 is row 2 and the empty line is row 3, so the faulty line is row 4.
    // Blank lines are skipped as data but still counted.
    for (const Case& c : cases) {
        const QString path =
            listFile(QStringLiteral("bad.csv"), {header, QStringLiteral("J00,Common cold,Y,2005-01-01,"), QString(),
                                                 c.row, QStringLiteral("I10,Hypertension,Y,2005-01-01,")});
        EXPECT_EQ(refusal([&] { clinical().importClinicalCodes(path); }),
                  QStringLiteral("Row 4 of the code list cannot be imported: %1.").arg(c.why));
    }
    // The good J00 row before each fault must not be left behind either.
    EXPECT_EQ(codes(), 0);
    EXPECT_EQ(
        refusal([&] {
            // The column names in the first row decide which kind of list it is, so unknown names
            // are refused whatever the data rows hold.
            clinical().importClinicalCodes(
                listFile(QStringLiteral("other.csv"), {QStringLiteral("a,b,c"), QStringLiteral("1,2,3")}));
        }),
        QStringLiteral("The file is not an ICD-10 master table or a NAPPI list: its first row must name the code, "
                       "description and date columns."));
    // A valid header with no rows below it is refused instead of counting as an import of zero
    // codes.
    EXPECT_EQ(refusal([&] { clinical().importClinicalCodes(listFile(QStringLiteral("empty.csv"), {header})); }),
              QStringLiteral("The code list has no codes."));
    EXPECT_EQ(refusal([&] { clinical().importClinicalCodes(folder.filePath(QStringLiteral("missing.csv"))); }),
              QStringLiteral("The code list file could not be opened."));
}

// Imports a NAPPI list, then a newer one that changes a period already stored.
TEST_F(DiagnosisTest, ANappiListAndAnUpdatedPeriod) {
    // The extra Pack column is ignored, doubled quotes inside a quoted field become single ones,
    // and a start date with slashes and a time is accepted.
    const QString path =
        listFile(QStringLiteral("nappi.csv"),
                 {QStringLiteral("NAPPI_Code,Description,Start_Date,End_Date,Pack"),
                  QStringLiteral("700123001,\"Paracetamol 500 mg \"\"tablets\"\"\",2020/01/01 00:00,,20"),
                  QStringLiteral("700456002,Amoxicillin 250 mg,2020-01-01,2025-12-31,15")});
    EXPECT_EQ(clinical().importClinicalCodes(path), 2);
    EXPECT_EQ(clinical()
                  .validateClinicalCode(QStringLiteral("nappi"), QStringLiteral("700123001"), kMonday)
                  .text(QStringLiteral("description")),
              QStringLiteral("Paracetamol 500 mg \"tablets\""));
    // This period ended on 2025-12-31, about two months before the service day.
    EXPECT_EQ(check(QStringLiteral("NAPPI"), QStringLiteral("700456002"), kMonday),
              QStringLiteral("NAPPI code 700456002 is not valid on 2026-03-02."));
    // A newer list closes a period already held, without a second row.
    clinical().importClinicalCodes(listFile(
        QStringLiteral("nappi2.csv"), {QStringLiteral("NAPPI_Code,Description,Start_Date,End_Date"),
                                       QStringLiteral("700123001,Paracetamol 500 mg tablets,2020-01-01,2026-03-01")}));
    // The repeated code and start date update the stored row, and the code missing from the newer
    // list stays, so the count is still two.
    EXPECT_EQ(codes(), 2);
    // The new end date, 2026-03-01, is the day before kMonday, so a code accepted earlier in this
    // test is now refused.
    EXPECT_EQ(check(QStringLiteral("NAPPI"), QStringLiteral("700123001"), kMonday),
              QStringLiteral("NAPPI code 700123001 is not valid on 2026-03-02."));
    // Each import writes one audit event, however many codes it holds.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='imported' AND entity='clinical-codes'")),
        2);
}

}  // namespace
