#pragma once

#include "clinical/diary_store.h"
#include "support/store_fixture.h"
#include "support/test_clock.h"

namespace qb::test {

// A Monday; the branch's default week opens 08:00-17:00 on weekdays.
inline const QString kMonday = QStringLiteral("2026-03-02");

// A practice with two patients and nobody signed in (so every permission passes); withBranch adds a branch
// with one practitioner registered since 2020 and one room.
class DiaryTest : public StoreTest {
protected:
    void SetUp() override;
    void withBranch();

    DiaryStore diary() { return DiaryStore(*store); }
    // "Dr A Moyo", registered since 2020 at the branch.
    static PractitionerDetails moyo(Id atBranch);
    Id addPatient(const QString& name);
    // A visit without a branch, by "Dr Jones" in "Room 1".
    BookingDetails visit(Id file, const QString& day, int start, int duration = 30) const;
    // The same visit at the branch, with its practitioner and room.
    BookingDetails branchVisit(Id file, const QString& day, int start, int duration = 30) const;
    // Books and returns the new appointment's id.
    Id bookVisit(const BookingDetails& details);
    void setStatus(Id appointment, const QString& status);
    std::int64_t count(const QString& sql, const Params& params = {});

    TestClock clock;
    Id practice = 0;
    Id ann = 0;
    Id ben = 0;
    Id branch = 0;
    Id practitioner = 0;
    Id room = 0;
};

}  // namespace qb::test
