/*
 * Supplies the practice, patients and bookings that the diary tests share. SetUp() creates one
 * practice and two patients but no branch; tests that need one call withBranch(), which fills the
 * ids that branchVisit() uses. Helpers build details without saving them, except bookVisit(),
 * which really books.
 */
#include "clinical/diary_fixture.h"

namespace qb::test {

void DiaryTest::SetUp() {
    StoreTest::SetUp();
    practice = store->addPractice(QStringLiteral("Acme"));
    ann = addPatient(QStringLiteral("Ann Smith"));
    ben = addPatient(QStringLiteral("Ben Brown"));
}

// The branch comes first because the practitioner and the room are saved with its id.
void DiaryTest::withBranch() {
    branch = store->addBranch(practice, QStringLiteral("Main"), QString(), QString());
    practitioner = store->savePractitioner(practice, moyo(branch));
    room = store->addRoom(practice, branch, QStringLiteral("Room 1"));
}

PractitionerDetails DiaryTest::moyo(Id atBranch) {
    return {.branch = atBranch,
            .displayName = QStringLiteral("Dr A Moyo"),
            .discipline = QStringLiteral("GP"),
            .registrationNumber = QStringLiteral("MP 1"),
            .pcnsNumber = QStringLiteral("PCNS 1"),
            .groupNumber = QStringLiteral("G1"),
            .effectiveDate = QStringLiteral("2020-01-01")};
}

Id DiaryTest::addPatient(const QString& name) {
    return store->registerPatient(practice, {.name = name, .dob = QStringLiteral("1980-01-01")}, true);
}

BookingDetails DiaryTest::visit(Id file, const QString& day, int start, int duration) const {
    // No resource ids are set, so this suits a practice without branches.
    return {.file = file,
            .day = day,
            .start = start,
            .duration = duration,
            .practitioner = QStringLiteral("Dr Jones"),
            .room = QStringLiteral("Room 1"),
            .appointmentType = QStringLiteral("Consultation")};
}

// Call withBranch() first. The typed names from visit() remain beside the ids.
BookingDetails DiaryTest::branchVisit(Id file, const QString& day, int start, int duration) const {
    BookingDetails details = visit(file, day, start, duration);
    details.resources = {.branchId = branch, .practitionerId = practitioner, .roomId = room};
    return details;
}

Id DiaryTest::bookVisit(const BookingDetails& details) {
    diary().book(practice, details);
    // The newest appointment has the highest id, so this is the one just booked.
    return store->database.scalar(QStringLiteral("SELECT MAX(id) FROM appointments")).integer();
}

void DiaryTest::setStatus(Id appointment, const QString& status) {
    // Writes the status directly, past the diary, so no appointment event is added.
    store->database.run(QStringLiteral("UPDATE appointments SET status=? WHERE id=?"), {status, appointment});
}

std::int64_t DiaryTest::count(const QString& sql, const Params& params) {
    return store->database.scalar(sql, params).integer();
}

}  // namespace qb::test
