/*
 * Creates and edits a practice with its branches, rooms, opening hours and practitioners, and
 * lists them for the diary and for setup. Each write runs inside transaction(), where it checks
 * the permission, validates the input, stores its rows and adds an audit entry. Records build on
 * one another: a branch belongs to a practice, and a room or practitioner needs an active branch
 * of that same practice. Practitioner numbers are kept twice, as current values on the
 * practitioner and as dated periods in practitioner_registrations. Lists for daily work need the
 * appointments permission, those for setup need practiceManage.
 */
#include "store/default_appointment_types.h"
#include "store/permissions.h"
#include "store/store.h"

#include <QDate>
#include <set>

namespace qb {

namespace {

// The practice is part of the match, so a branch id from another practice fails just like an
// inactive or unknown one.
bool activeBranch(Database& db, Id practice, Id branch) {
    return db.one(QStringLiteral("SELECT 1 FROM branches WHERE id=? AND practice=? AND active=1"), {branch, practice})
        .has_value();
}

// Seven entries with distinct weekdays from 1 to 7 can only be one full week, so no separate test
// for a missing day is needed. The entries may come in any order.
bool validWeek(const std::vector<BranchDayHours>& week) {
    if (week.size() != 7) return false;
    std::set<int> weekdays;
    for (const auto& day : week) {
        if (day.weekday < 1 || day.weekday > 7 || !weekdays.insert(day.weekday).second) return false;
        if (day.opensMinute.has_value() != day.closesMinute.has_value()) return false;
        // Both times are empty here, because the line above refuses a day with only one of them.
        // That means closed.
        if (!day.opensMinute) continue;
        if (*day.opensMinute < 0 || *day.opensMinute > 1439) return false;
        // Closing may be 1440, midnight at the end of the day, but must lie after opening. 480 to
        // 1020 passes; 1200 to 120, which would run past midnight, is refused.
        if (*day.closesMinute < 1 || *day.closesMinute > 1440 || *day.closesMinute <= *day.opensMinute) return false;
    }
    return true;
}

// Keeps one open-ended registration per practitioner: the numbers saved from `day` replace the one in force.
void recordRegistration(Database& db, Id practice, Id practitioner, const QString& registration, const QString& pcns,
                        const QString& group, const QString& day) {
    // The table allows one row per practitioner and start date, so saving again for the same day
    // must reuse that row; an insert would break the unique key.
    if (auto sameDay = db.one(QStringLiteral("SELECT id FROM practitioner_registrations "
                                             "WHERE practitioner_id=? AND valid_from=?"),
                              {practitioner, day})) {
        // The history guard refuses this unless the numbers are those already recorded for that day.
        db.run(QStringLiteral("UPDATE practitioner_registrations SET registration_number=?,pcns_number=?,"
                              "group_number=? WHERE id=?"),
               {registration, pcns, group, sameDay->integer(QStringLiteral("id"))});
        return;
    }
    // The new row is open-ended, so it would overlap a period that starts later. With one starting
    // 2025-03-01, saving from 2025-02-01 is refused. ISO dates sort as text in date order.
    if (db.one(QStringLiteral("SELECT 1 FROM practitioner_registrations WHERE practitioner_id=? AND valid_from>?"),
               {practitioner, day}))
        throw UserError(QStringLiteral("A later registration is already scheduled; edit its effective date first."));
    // No row starts on or after the day by now, so this finds the latest earlier period still
    // running on it. A new practitioner has none, and only the insert below runs.
    if (auto current = db.one(QStringLiteral("SELECT id FROM practitioner_registrations WHERE practitioner_id=? "
                                             "AND (valid_to IS NULL OR valid_to>=?) ORDER BY valid_from DESC LIMIT 1"),
                              {practitioner, day})) {
        // End dates are inclusive. A period from 2025-01-01 replaced from 2025-03-01 ends on
        // 2025-02-28, leaving neither gap nor overlap. As it started before the new day, its end
        // cannot fall before its start.
        QString dayBefore = QDate::fromString(day, Qt::ISODate).addDays(-1).toString(Qt::ISODate);
        db.run(QStringLiteral("UPDATE practitioner_registrations SET valid_to=? WHERE id=?"),
               {dayBefore, current->integer(QStringLiteral("id"))});
    }
    db.run(QStringLiteral("INSERT INTO practitioner_registrations(practice,practitioner_id,registration_number,"
                          "pcns_number,group_number,valid_from,valid_to) VALUES(?,?,?,?,?,?,NULL)"),
           {practice, practitioner, registration, pcns, group, day});
}

}  // namespace

// The permission is checked without a practice because none exists yet. The finance settings row
// gets only its key and takes the table's defaults for the rest, such as invoice number 1 and 30
// days' payment terms.
Id Store::addPractice(const QString& name) {
    return transaction([&] {
        requirePermission(permission::practiceManage);
        QString trimmed = name.trimmed();
        if (trimmed.isEmpty() || name.size() > 80) throw UserError(QStringLiteral("Enter a practice name."));
        database.run(QStringLiteral("INSERT INTO practices(name) VALUES(?)"), {trimmed});
        // Read this before the appointment types are inserted, as each of those replaces the last
        // row id.
        Id id = database.lastInsertRowId();
        database.run(QStringLiteral("INSERT INTO practice_finance_settings(practice) VALUES(?)"), {id});
        Statement types = database.prepare(
            QStringLiteral("INSERT OR IGNORE INTO appointment_types(practice,name,duration_minutes) VALUES(?,?,?)"));
        // OR IGNORE skips a default whose name repeats in this practice or whose duration is
        // outside the table's 5 to 240 minutes, without an error.
        for (const auto& type : kDefaultAppointmentTypes) types.run({id, type.name, type.durationMinutes});
        // Links the administrator who creates the practice to it. The signedIn() test must come
        // first, since userId() is dereferenced below.
        if (signedIn() && role() == QString(role::administrator))
            database.run(QStringLiteral("INSERT INTO user_practices(user_id,practice_id) VALUES(?,?)"),
                         {*userId(), id});
        _audit(id, QStringLiteral("created"), QStringLiteral("practice"), id);
        return id;
    });
}

// Address and phone may be empty. Lengths are measured after trimming, so surrounding spaces do
// not count.
Id Store::addBranch(Id practice, const QString& name, const QString& address, const QString& phone) {
    return transaction([&] {
        requirePermission(permission::practiceManage, practice);
        QString n = name.trimmed(), a = address.trimmed(), p = phone.trimmed();
        if (n.isEmpty() || n.size() > 100 || a.size() > 300 || p.size() > 30)
            throw UserError(QStringLiteral("Check the branch name and contact details."));
        database.run(QStringLiteral("INSERT INTO branches(practice,name,address,phone,active) VALUES(?,?,?,?,1)"),
                     {practice, n, a, p});
        Id id = database.lastInsertRowId();
        // Monday to Friday 08:00-17:00, the weekend closed.
        Statement hours = database.prepare(
            QStringLiteral("INSERT INTO branch_hours(branch_id,weekday,opens_minute,closes_minute) VALUES(?,?,?,?)"));
        for (int weekday = 1; weekday <= 7; ++weekday) {
            bool open = weekday <= 5;
            // 480 is 8 × 60 and 1020 is 17 × 60. A closed day stores null in both columns, as the
            // table refuses one time without the other.
            hours.run({id, weekday, open ? Value(480) : Value(), open ? Value(1020) : Value()});
        }
        _audit(practice, QStringLiteral("created"), QStringLiteral("branch"), id);
        return id;
    });
}

Id Store::addRoom(Id practice, Id branch, const QString& name) {
    return transaction([&] {
        requirePermission(permission::practiceManage, practice);
        QString n = name.trimmed();
        // The foreign key ties the room to a branch of this practice but knows nothing of the
        // active flag, so that is checked here.
        if (n.isEmpty() || n.size() > 80 || !activeBranch(database, practice, branch))
            throw UserError(QStringLiteral("Check the room name and branch."));
        database.run(QStringLiteral("INSERT INTO rooms(practice,branch_id,name,active) VALUES(?,?,?,1)"),
                     {practice, branch, n});
        Id id = database.lastInsertRowId();
        _audit(practice, QStringLiteral("created"), QStringLiteral("room"), id);
        return id;
    });
}

void Store::saveBranchWeek(Id practice, Id branch, const std::vector<BranchDayHours>& week) {
    transaction([&] {
        requirePermission(permission::practiceManage, practice);
        if (!validWeek(week) || !activeBranch(database, practice, branch))
            throw UserError(QStringLiteral("Check all seven opening-hour entries and branch."));
        // The upsert relies on the key (branch_id, weekday): an existing day is overwritten and a
        // missing one added, so the branch ends with exactly the seven days given.
        Statement save = database.prepare(
            QStringLiteral("INSERT INTO branch_hours(branch_id,weekday,opens_minute,closes_minute) VALUES(?,?,?,?) "
                           "ON CONFLICT(branch_id,weekday) DO UPDATE SET opens_minute=excluded.opens_minute,"
                           "closes_minute=excluded.closes_minute"));
        for (const auto& day : week) save.run({branch, day.weekday, day.opensMinute, day.closesMinute});
        _audit(practice, QStringLiteral("updated"), QStringLiteral("branch-hours"), branch);
    });
}

// Without an id this adds a practitioner, with one it edits that practitioner. Either way the
// numbers also go into the dated history from the effective date.
Id Store::savePractitioner(Id practice, const PractitionerDetails& details, std::optional<Id> practitionerId) {
    return transaction([&] {
        requirePermission(permission::practiceManage, practice);
        QString name = details.displayName.trimmed(), field = details.discipline.trimmed(),
                registration = details.registrationNumber.trimmed(), pcns = details.pcnsNumber.trimmed(),
                group = details.groupNumber.trimmed();
        // The pcns and group numbers may be empty. The branch is looked up last, so the database
        // is asked only once the other checks pass.
        bool valid = !name.isEmpty() && name.size() <= 120 && !field.isEmpty() && field.size() <= 100 &&
                     !registration.isEmpty() && registration.size() <= 80 && validDate(details.effectiveDate) &&
                     pcns.size() <= 80 && group.size() <= 80 && activeBranch(database, practice, details.branch);
        if (!valid) throw UserError(QStringLiteral("Check the practitioner, registration and branch details."));
        Id id;
        if (!practitionerId) {
            database.run(QStringLiteral("INSERT INTO practitioners(practice,branch_id,display_name,discipline,"
                                        "registration_number,pcns_number,group_number,active) VALUES(?,?,?,?,?,?,?,1)"),
                         {practice, details.branch, name, field, registration, pcns, group});
            id = database.lastInsertRowId();
        } else {
            id = *practitionerId;
            auto changed = database.run(
                QStringLiteral("UPDATE practitioners SET branch_id=?,display_name=?,discipline=?,registration_number=?,"
                               "pcns_number=?,group_number=? WHERE id=? AND practice=? AND active=1"),
                {details.branch, name, field, registration, pcns, group, id, practice});
            // An id that is unknown, inactive or from another practice matches no row. SQLite
            // counts a matched row even when its values stay the same, so an unchanged save is not
            // mistaken for a missing practitioner.
            if (changed == 0) throw UserError(QStringLiteral("Practitioner was not found."));
        }
        // Needs the id settled above, since the history row refers to the practitioner.
        recordRegistration(database, practice, id, registration, pcns, group, details.effectiveDate);
        _audit(practice, practitionerId ? QStringLiteral("updated") : QStringLiteral("created"),
               QStringLiteral("practitioner"), id);
        return id;
    });
}

Rows Store::branches(Id practice) {
    requirePermission(permission::appointments, practice);
    return database.rows(QStringLiteral("SELECT * FROM branches WHERE practice=? AND active=1 ORDER BY name"),
                         {practice});
}

// ?2 is bound once and used twice: a null branch makes the first test true and lists the whole
// practice.
Rows Store::rooms(Id practice, std::optional<Id> branch) {
    requirePermission(permission::appointments, practice);
    return database.rows(QStringLiteral("SELECT * FROM rooms WHERE practice=?1 AND active=1 "
                                        "AND (?2 IS NULL OR branch_id=?2) ORDER BY name"),
                         {practice, branch});
}

Rows Store::practitioners(Id practice, std::optional<Id> branch) {
    requirePermission(permission::appointments, practice);
    return database.rows(QStringLiteral("SELECT * FROM practitioners WHERE practice=?1 AND active=1 "
                                        "AND (?2 IS NULL OR branch_id=?2) ORDER BY display_name"),
                         {practice, branch});
}

// Only the branch is given, so its practice is looked up first to check the permission against the
// right one. An unknown branch gives an empty list.
Rows Store::branchHours(Id branch) {
    auto owner = database.one(QStringLiteral("SELECT practice FROM branches WHERE id=?"), {branch});
    if (!owner) return {};
    requirePermission(permission::practiceManage, owner->integer(QStringLiteral("practice")));
    return database.rows(QStringLiteral("SELECT * FROM branch_hours WHERE branch_id=? ORDER BY weekday"), {branch});
}

// Unlike branches(), this includes inactive branches.
Rows Store::branchesForSetup(Id practice) {
    requirePermission(permission::practiceManage, practice);
    return database.rows(QStringLiteral("SELECT * FROM branches WHERE practice=? ORDER BY name"), {practice});
}

Rows Store::roomsForSetup(Id practice) {
    requirePermission(permission::practiceManage, practice);
    return database.rows(QStringLiteral("SELECT r.*,b.name AS branch_name FROM rooms r JOIN branches b "
                                        "ON b.id=r.branch_id WHERE r.practice=? AND r.active=1 ORDER BY b.name,r.name"),
                         {practice});
}

// valid_from is the start of the open-ended registration, or null if there is none. With one
// period ended 2025-02-28 and the next open from 2025-03-01, it gives 2025-03-01.
Rows Store::practitionersForSetup(Id practice) {
    requirePermission(permission::practiceManage, practice);
    return database.rows(
        QStringLiteral("SELECT p.*,b.name AS branch_name,(SELECT valid_from FROM practitioner_registrations r "
                       "WHERE r.practitioner_id=p.id AND r.valid_to IS NULL ORDER BY r.valid_from DESC LIMIT 1) "
                       "AS valid_from FROM practitioners p JOIN branches b ON b.id=p.branch_id "
                       "WHERE p.practice=? AND p.active=1 ORDER BY p.display_name"),
        {practice});
}

}  // namespace qb
