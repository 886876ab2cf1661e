#pragma once

#include "store/store.h"

#include <QString>
#include <array>
#include <optional>

namespace qb {

// Minutes after midnight of a typed "HH:mm" (two-digit hours 00-23), surrounding white space ignored.
std::optional<int> minuteOfClockText(const QString& text);

// The booking dialog's state and its save action, without widgets: the dialog draws these choices and calls save.
class BookingForm {
public:
    static constexpr std::array<int, 6> kDurations{15, 30, 45, 60, 90, 120};
    static constexpr std::array<int, 6> kRepeatCounts{1, 2, 3, 4, 6, 8};
    static constexpr std::array<int, 3> kRepeatIntervals{7, 14, 28};

    // Starts with the practice's first active branch and first appointment type by name, when there are any.
    BookingForm(Store& store, Id practice, QString day);

    // A change of the search clears the chosen patient.
    void setPatientSearch(const QString& text);
    void selectPatient(Id file);
    // A change of the branch clears the practitioner and the room.
    void setBranch(std::optional<Id> branch);
    void setPractitioner(std::optional<Id> practitioner) { _practitionerId = practitioner; }
    void setRoom(std::optional<Id> room) { _roomId = room; }
    void setTypedPractitioner(const QString& name) { _typedPractitioner = name; }
    void setTypedRoom(const QString& name) { _typedRoom = name; }
    void setStartText(const QString& text) { _startText = text; }
    // Also sets the duration to the type's minutes.
    void chooseAppointmentType(const QString& name, int durationMinutes);
    void setDuration(int minutes) { _duration = minutes; }
    void setRepeatCount(int visits) { _repeatCount = visits; }
    void setRepeatInterval(int days) { _repeatInterval = days; }

    const QString& day() const { return _day; }
    const QString& patientSearch() const { return _patientSearch; }
    std::optional<Id> patient() const { return _patient; }
    std::optional<Id> branch() const { return _branch; }
    std::optional<Id> practitioner() const { return _practitionerId; }
    std::optional<Id> room() const { return _roomId; }
    const QString& typedPractitioner() const { return _typedPractitioner; }
    const QString& typedRoom() const { return _typedRoom; }
    const QString& startText() const { return _startText; }
    const QString& appointmentType() const { return _appointmentType; }
    int duration() const { return _duration; }
    int repeatCount() const { return _repeatCount; }
    int repeatInterval() const { return _repeatInterval; }
    bool repeatIntervalEnabled() const { return _repeatCount > 1; }

    // Books the visit or the series. True when the dialog closes; otherwise errorText says why.
    bool save();
    const QString& errorText() const { return _errorText; }
    // After a series, the notice of the visits that could not be booked; empty when there were none.
    const QString& seriesNotice() const { return _seriesNotice; }

private:
    // Books through the diary; a refusal raises.
    void book();

    Store& _store;
    const Id _practice;
    const QString _day;
    QString _patientSearch;
    std::optional<Id> _patient;
    std::optional<Id> _branch;
    std::optional<Id> _practitionerId;
    std::optional<Id> _roomId;
    QString _typedPractitioner;
    QString _typedRoom;
    QString _startText = QStringLiteral("09:00");
    QString _appointmentType = QStringLiteral("Consultation");
    int _duration = 30;
    int _repeatCount = 1;
    int _repeatInterval = 7;
    QString _errorText;
    QString _seriesNotice;
};

}  // namespace qb
