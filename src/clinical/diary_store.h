#pragma once

#include "store/store.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qb {

// The branch and the resources chosen for a booking; all none when booked without a branch.
struct BookingResources {
    std::optional<Id> branchId{};
    std::optional<Id> practitionerId{};
    std::optional<Id> roomId{};
};

// One visit to book: the patient, the slot (minutes of the day) and who and where.
struct BookingDetails {
    Id file = 0;
    QString day{};
    int start = 0;
    int duration = 0;
    QString practitioner{};
    QString room{};
    QString appointmentType{};
    BookingResources resources{};
};

// The slots an appointment event records; what a kind of event does not name stays none.
struct AppointmentEventSlots {
    std::optional<QString> fromDay{};
    std::optional<int> fromStart{};
    std::optional<int> fromFinish{};
    std::optional<QString> toDay{};
    std::optional<int> toStart{};
    std::optional<int> toFinish{};
    QString detail{};
};

// Practitioner and room names as the diary keeps them: trimmed, each inner run of white space one space.
QString diaryName(const QString& name);

// The practitioner's registration_number, pcns_number and group_number valid on the day, as a visit copies them.
std::optional<Row> practitionerRegistrationOn(Database& db, Id practice, Id practitioner, const QString& day);

// The last day the diary holds.
inline const QDate kLastCalendarDay{9999, 12, 31};

// The diary's read of practice ?1 from day ?2 to day ?3 with names and branches, always through the diary index.
const QString& diaryRangeStatement();

// The appointment diary of a practice: reads, status changes, booking rules, series, moves, waitlist and leave.
// Every operation needs "appointments" for the practice.
class DiaryStore {
public:
    explicit DiaryStore(Store& store) : _store(store) {}

    // --- reads ---
    // Every appointment of the day in every status, with the patient's name and the branch's current name.
    Rows diary(Id practice, const QString& day);
    // The seven days from firstDay on, by day, start and id.
    Rows diaryWeek(Id practice, const QString& firstDay);
    Rows appointmentTypes(Id practice);
    // The file's 50 latest appointments by day and start, newest first.
    Rows patientAppointments(Id practice, Id file);
    // Every appointment column with the patient's name, dob and phone.
    Row arrivalSummary(Id practice, Id appointment);
    // Scheme and plan of the membership covering the day, if any.
    std::optional<Row> arrivalCover(Id practice, Id file, const QString& day);
    std::int64_t outstandingTaskCount(Id practice, Id file);

    // --- status changes ---
    // Checks in or cancels a Booked appointment; refuses nothing when it is no longer Booked.
    void updateBooking(Id practice, Id appointment, bool cancel);
    void markNoShow(Id practice, Id appointment);
    // Inside the caller's transaction, after the change it records.
    void _recordAppointmentEvent(Id practice, Id appointment, const QString& action,
                                 const AppointmentEventSlots& at = {});
    // Gives an Arrived appointment without one its waiting-room entry; inside the caller's transaction.
    void _ensureQueueEntry(Id practice, Id appointment);

    // --- booking ---
    void book(Id practice, const BookingDetails& details);
    // Every rule of a booking, then the insert; inside the caller's transaction. Returns the appointment id.
    Id _book(Id practice, const BookingDetails& details, std::optional<Id> seriesId = std::nullopt);
    void _assertPractitionerAvailable(Id practice, const QString& day, const QString& practitioner,
                                      std::optional<Id> practitionerId);
    void _assertSlotFree(Id practice, Id file, const QString& day, int start, int finish, const QString& practitioner,
                         const QString& room, std::optional<Id> branchId, std::optional<Id> practitionerId,
                         std::optional<Id> ignoreId = std::nullopt);
    // Books each visit; a refused visit becomes a conflict row of the series. Returns the series id.
    Id bookSeries(Id practice, const BookingDetails& first, int intervalDays, int visits);
    Rows seriesConflicts(Id practice, Id series);
    void rescheduleBooking(Id practice, Id appointment, const QString& day, int duration, int start);

    // --- waitlist ---
    Rows waitlist(Id practice);
    Id addWaitlist(Id practice, Id file, const QString& notes, const QString& preferredDay);
    void cancelWaitlist(Id practice, Id entry);
    // Books the entry at 09:00 for 30 minutes on the day. Returns the appointment id.
    Id bookFromWaitlist(Id practice, Id entry, const QString& day, const QString& practitioner, const QString& room,
                        const BookingResources& resources = {});

    // --- leave ---
    Id addPractitionerLeave(Id practice, const QString& practitioner, const QString& startDay, const QString& endDay,
                            const QString& reason);
    Rows practitionerLeave(Id practice);

private:
    Rows diaryRange(Id practice, const QString& firstDay, const QString& lastDay);

    Store& _store;
};

}  // namespace qb
