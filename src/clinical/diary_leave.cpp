/*
 * Records practitioner leave and lists it; the booking and moving checks read the same table to
 * refuse visits on those days, while appointments already made are left as they are.
 */
#include "clinical/diary_store.h"

#include "store/permissions.h"

namespace qb {

Id DiaryStore::addPractitionerLeave(Id practice, const QString& practitioner, const QString& startDay,
                                    const QString& endDay, const QString& reason) {
    return _store.transaction([&] {
        _store.requirePermission(permission::appointments, practice);
        const QString name = diaryName(practitioner);
        // ISO days compare as text in date order, and equal days are accepted as one day of leave.
        if (name.isEmpty() || !validDate(startDay) || !validDate(endDay) || endDay < startDay)
            throw UserError(QStringLiteral("Check the practitioner and leave dates."));
        // Leave is stored by name alone, so it blocks a booking only when the names match.
        _store.database.run(QStringLiteral("INSERT INTO practitioner_leave(practice,practitioner_id,practitioner,"
                                           "start_day,end_day,reason) VALUES(?,NULL,?,?,?,?)"),
                            {practice, name, startDay, endDay, reason.trimmed()});
        const Id id = _store.database.lastInsertRowId();
        _store._audit(practice, QStringLiteral("created"), QStringLiteral("practitioner-leave"), id);
        return id;
    });
}

Rows DiaryStore::practitionerLeave(Id practice) {
    _store.requirePermission(permission::appointments, practice);
    return _store.database.rows(
        QStringLiteral("SELECT * FROM practitioner_leave WHERE practice=? ORDER BY start_day,id"), {practice});
}

}  // namespace qb
