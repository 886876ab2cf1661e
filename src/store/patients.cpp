/*
 * Keeps the patient register of a practice: adding a file, searching, reading one, changing it and
 * listing its earlier values. Each public method asks for its permission first, and the two that
 * write do so inside a transaction together with their audit entry. A file is identified by
 * practice and file number together, because numbering starts again in each practice. An update
 * stores the values it replaces in patient_revisions before it overwrites the row, so the patients
 * table holds the present state and the revisions lead backwards from it.
 */
#include "store/duplicate.h"
#include "store/formatters.h"
#include "store/json_text.h"
#include "store/permissions.h"
#include "store/store.h"

#include <QRegularExpression>
#include <array>

namespace qb {

namespace {

// Surrounding white space removed, every inner run of it one space.
QString normalisedName(const QString& name) { return name.simplified(); }

// A real date that has begun: local midnight of the day is not after now.
bool validBirthDate(const QString& dob) { return validDate(dob) && dob <= localToday(); }

// The register shows at most this many files, the newest first.
constexpr int kRegisterLimit = 200;
// How many of the newest files a search reads first, through the file order, before it reads every file.
constexpr int kNewestFiles = 1000;

// The replaced values as one compact JSON object, keys in column order.
QString revisionJson(const std::vector<std::pair<QString, Value>>& replaced) {
    // A size above 1 means that something already follows the opening brace, so a comma is due.
    // Integers are written bare and other values go through jsonText: a replaced phone and
    // provisional flag give {"phone":"0123","provisional":1}.
    QString json = QStringLiteral("{");
    for (const auto& [column, old] : replaced) {
        if (json.size() > 1) json += QLatin1Char(',');
        json += jsonText(column) + QLatin1Char(':') + (old.isInteger() ? old.text() : jsonText(old.text()));
    }
    return json + QLatin1Char('}');
}

}  // namespace

// The duplicate check, the choice of number and the insert share one transaction, so a refusal or
// failure part way leaves no file behind. Passing separateFile skips the duplicate check, for a
// caller that wants a new file despite a match.
Id Store::registerPatient(Id practice, const PatientDetails& details, bool separateFile) {
    return transaction([&] {
        requirePermission(permission::patientsWrite, practice);
        QString fullName = normalisedName(details.name);
        // The name is measured after its white space is collapsed, so a name of spaces alone
        // counts as empty. A birth date of today passes and tomorrow's does not.
        if (fullName.isEmpty() || fullName.size() > 100 || details.phone.size() > 30 || !validBirthDate(details.dob))
            throw UserError(QStringLiteral("Check the name and date of birth (YYYY-MM-DD)."));
        QString identity = details.identityNumber.trimmed();
        if (!separateFile) {
            // A match is the same name, ignoring ASCII case, with the same birth date, or the same
            // identity number. The ?4<>'' test keeps patients without a number from matching one
            // another. The lowest matching file is the one Duplicate carries to the caller.
            auto match = database.one(QStringLiteral("SELECT file FROM patients WHERE practice=?1 AND "
                                                     "((name=?2 COLLATE NOCASE AND dob=?3) OR (?4<>'' AND "
                                                     "identity_number=?4)) ORDER BY file LIMIT 1"),
                                      {practice, fullName, details.dob, identity});
            if (match) throw Duplicate(match->integer(QStringLiteral("file")));
        }
        // The first file of a practice is 1, since MAX over no rows is null and COALESCE turns it
        // into 0. Numbers 1, 2 and 7 give 8: gaps are not filled.
        Id file =
            database.scalar(QStringLiteral("SELECT COALESCE(MAX(file),0)+1 FROM patients WHERE practice=?"), {practice})
                .integer();
        database.run(
            QStringLiteral("INSERT INTO patients(practice,file,name,dob,phone,identity_number,identity_type,"
                           "address,emergency_contact,preferred_language,communication_choices,provisional) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
            {practice, file, fullName, details.dob, details.phone.trimmed(), identity, details.identityType.trimmed(),
             details.address.trimmed(), details.emergencyContact.trimmed(), details.preferredLanguage.trimmed(),
             details.communicationChoices.trimmed(), details.provisional});
        _audit(practice, QStringLiteral("registered"), QStringLiteral("patient"), file);
        return file;
    });
}

// Searches in two steps: first among the newest kNewestFiles files, then, if those don't fill the
// list, among all of the practice's files. Both steps use the same conditions and return newest
// first, at most kRegisterLimit rows.
Rows Store::patients(Id practice, const QString& query) {
    requirePermission(permission::patientsRead, practice);
    const QString text = query.trimmed();
    // A file number shows only digits, so other text skips formatting every file number.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // LIKE folds ASCII letters as lower() does without making a copy of every name; instr() takes the typed text
    // literally, wildcards and all, and also a text longer than the longest LIKE pattern.
    const std::optional<QString> pattern = database.likeContaining(text);
    // An empty text matches every file. File 42 is compared as 00042, so 42, 042 and 00042 all
    // find it. The outer brackets matter: both queries join this text to other conditions with AND
    // or OR.
    const QString matches = (pattern ? QStringLiteral("(?2='' OR p.name LIKE ?4 ESCAPE '\\'")
                                     : QStringLiteral("(?2='' OR instr(lower(p.name),lower(?2))>0")) +
                            QStringLiteral(
                                " OR instr(p.phone,?2)>0 OR instr(p.identity_number,?2)>0 OR instr(p.dob,?2)>0 "
                                "OR (?3 AND instr(printf('%05d',p.file),?2)>0))");
    const QString memberMatches = QStringLiteral("(instr(m.member_number,?2)>0 OR instr(m.dependant_code,?2)>0)");
    // The order here fixes the numbers in the SQL: ?1 practice, ?2 text, ?3 digits only, ?4 LIKE
    // pattern, ?5 newest files, ?6 row limit. The pattern keeps its place even when instr() is
    // used instead, so ?5 and ?6 don't shift.
    const Params params{practice, text, digits.match(text).hasMatch(), pattern, kNewestFiles, kRegisterLimit};
    // The newest files first, in file order: a text that many files match is answered from them alone.
    Rows newest = database.rows(
        QStringLiteral("SELECT p.* FROM (SELECT * FROM patients WHERE practice=?1 ORDER BY file DESC LIMIT ?5) p "
                       "WHERE ") +
            matches +
            QStringLiteral(" OR EXISTS (SELECT 1 FROM memberships m WHERE m.practice=?1 AND m.file=p.file AND ") +
            memberMatches + QStringLiteral(") ORDER BY p.file DESC LIMIT ?6"),
        params);
    // A full list needs no second step, because any older match would sort after these 200 and be
    // cut. With 150 matches, older files may still fill the other 50. In the query below, the
    // unary plus keeps SQLite from using an index for the practice, and UNION lists a file once
    // even if both the patient and a membership match.
    if (text.isEmpty() || newest.size() == static_cast<std::size_t>(kRegisterLimit)) return newest;
    // Otherwise one plain pass over every file and every membership, and the newest of what matched.
    return database.rows(QStringLiteral("SELECT * FROM patients WHERE practice=?1 AND file IN ("
                                        "SELECT p.file FROM patients p WHERE +p.practice=?1 AND ") +
                             matches +
                             QStringLiteral(" UNION SELECT m.file FROM memberships m WHERE +m.practice=?1 AND ") +
                             memberMatches + QStringLiteral(" ORDER BY 1 DESC LIMIT ?6) ORDER BY file DESC"),
                         params);
}

// A missing file is raised as an error, so callers can use the row without testing it.
Row Store::patient(Id practice, Id file) {
    requirePermission(permission::patientsRead, practice);
    auto row = database.one(QStringLiteral("SELECT * FROM patients WHERE practice=? AND file=?"), {practice, file});
    if (!row) throw UserError(QStringLiteral("Patient was not found in this practice."));
    return *row;
}

// Tests only that the file exists in this practice and asks for no permission itself. The practice
// must be part of the test, since the same file number can exist in another one.
void Store::_requirePatient(Id practice, Id file) {
    if (!database.one(QStringLiteral("SELECT 1 FROM patients WHERE practice=? AND file=?"), {practice, file}))
        throw UserError(QStringLiteral("Patient file was not found in this practice."));
}

void Store::updatePatient(Id practice, Id file, const PatientDetails& details) {
    transaction([&] {
        requirePermission(permission::patientsWrite, practice);
        // patient() asks for the read permission as well, so an update needs both read and write.
        // It also refuses an unknown file before anything is changed.
        Row current = patient(practice, file);
        QString fullName = normalisedName(details.name), phoneText = details.phone.trimmed(),
                identity = details.identityNumber.trimmed(), addressText = details.address.trimmed(),
                contact = details.emergencyContact.trimmed();
        if (fullName.isEmpty() || fullName.size() > 100 || phoneText.size() > 30 || addressText.size() > 300 ||
            contact.size() > 200 || identity.size() > 40 || !validBirthDate(details.dob))
            throw UserError(QStringLiteral("Check the name, date of birth (YYYY-MM-DD) and field lengths."));
        // An empty number is not compared, as many files may have none. Leaving out the file
        // itself lets it keep its own number.
        if (!identity.isEmpty()) {
            auto clash = database.one(QStringLiteral("SELECT file FROM patients WHERE practice=? AND "
                                                     "identity_number=? AND file<>? ORDER BY file LIMIT 1"),
                                      {practice, identity, file});
            if (clash)
                throw UserError(QStringLiteral("File ") + fileNo(clash->integer(QStringLiteral("file"))) +
                                QStringLiteral(" already uses this ID number. Review both files before changing it."));
        }
        // The values are bound by position, so this order must stay the same as the SET list of
        // the UPDATE below. A new column has to be added to both at the same place, and to the
        // array's size.
        const std::array<std::pair<QString, Value>, 10> next{{
            {QStringLiteral("name"), fullName},
            {QStringLiteral("dob"), details.dob},
            {QStringLiteral("phone"), phoneText},
            {QStringLiteral("identity_number"), identity},
            {QStringLiteral("identity_type"), details.identityType.trimmed()},
            {QStringLiteral("address"), addressText},
            {QStringLiteral("emergency_contact"), contact},
            {QStringLiteral("preferred_language"), details.preferredLanguage.trimmed()},
            {QStringLiteral("communication_choices"), details.communicationChoices.trimmed()},
            {QStringLiteral("provisional"), details.provisional},
        }};
        std::vector<std::pair<QString, Value>> replaced;
        Params values;
        for (const auto& [column, value] : next) {
            // Only columns that differ go into the revision, but every value goes into the UPDATE,
            // which always sets all ten.
            if (current.value(column) != value) replaced.emplace_back(column, current.value(column));
            values.push_back(value);
        }
        // Saving an unchanged form leaves no revision and no audit entry.
        if (replaced.empty()) return;
        database.run(QStringLiteral("INSERT INTO patient_revisions(practice,file,previous,changed_by,changed_at) "
                                    "VALUES(?,?,?,?,?)"),
                     {practice, file, revisionJson(replaced), actor(), utcNow()});
        // Practice and file come last because the WHERE clause follows the ten SET values.
        values.insert(values.end(), {practice, file});
        database.run(QStringLiteral("UPDATE patients SET name=?,dob=?,phone=?,identity_number=?,identity_type=?,"
                                    "address=?,emergency_contact=?,preferred_language=?,communication_choices=?,"
                                    "provisional=? WHERE practice=? AND file=?"),
                     values);
        _audit(practice, QStringLiteral("updated"), QStringLiteral("patient"), file);
    });
}

// An unknown file gives an empty list, not an error, just as a file that was never changed does.
Rows Store::patientRevisions(Id practice, Id file) {
    requirePermission(permission::patientsRead, practice);
    return database.rows(QStringLiteral("SELECT * FROM patient_revisions WHERE practice=? AND file=? ORDER BY id DESC"),
                         {practice, file});
}

}  // namespace qb
