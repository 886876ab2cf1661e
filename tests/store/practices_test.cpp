/*
 * Checks how the store sets up a practice: its branches and their opening hours, rooms,
 * practitioners with dated registrations, the audit trail and who may change any of it. The
 * fixture adds a practice and then a branch in it, and the tests build on those two ids. Two kinds
 * of failure are kept apart throughout: input that fails a check gives a message, read through
 * refusal(), while a clash with a stored row surfaces as DatabaseError. Several tests then read
 * the rows back to show that a failed save left nothing behind.
 */
#include "store/permissions.h"
#include "support/accounts_fixture.h"
#include "support/store_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::refusal;
using ::testing::ElementsAre;

namespace {

using Hours = BranchDayHours;

// Seven entries, weekdays 1 to 7, with times in minutes after midnight: 480 is 8 * 60, or 08:00,
// and 1020 is 17:00. The weekend is open too, which sets this week apart from the one a new branch
// gets.
std::vector<Hours> officeWeek() {
    std::vector<Hours> week;
    for (int day = 1; day <= 7; ++day) week.push_back({day, 480, 1020});
    return week;
}

class PracticesTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        practice = store->addPractice(QStringLiteral("Acme"));
        // Needs the practice's id, so the practice is added first.
        branch = store->addBranch(practice, QStringLiteral("Main"), QStringLiteral("1 Long St"), QStringLiteral("021"));
    }

    // Without an id this creates a practitioner; with one it saves onto that practitioner. The day
    // is the date from which the registration number applies.
    Id addPractitioner(const QString& registration, const QString& day, std::optional<Id> id = std::nullopt,
                       const QString& name = QStringLiteral("Dr A Moyo")) {
        return store->savePractitioner(practice,
                                       {.branch = branch,
                                        .displayName = name,
                                        .discipline = QStringLiteral("GP"),
                                        .registrationNumber = registration,
                                        .pcnsNumber = QStringLiteral("0123456"),
                                        .effectiveDate = day},
                                       id);
    }

    // (valid_from, valid_to or "open") of one practitioner's registrations, oldest first.
    std::vector<std::pair<QString, QString>> history(Id practitioner) {
        // Dates are kept as YYYY-MM-DD text, so sorting the text sorts by time. A null end date
        // marks the registration still in force.
        std::vector<std::pair<QString, QString>> rows;
        for (const Row& row : store->database.rows(QStringLiteral("SELECT valid_from,valid_to FROM "
                                                                  "practitioner_registrations WHERE practitioner_id=? "
                                                                  "ORDER BY valid_from"),
                                                   {practitioner}))
            rows.emplace_back(row.text(QStringLiteral("valid_from")),
                              row.optText(QStringLiteral("valid_to")).value_or(QStringLiteral("open")));
        return rows;
    }

    Id practice = 0;
    Id branch = 0;
};

TEST_F(PracticesTest, PracticeNameLimits) {
    // The length is measured as typed: 79 letters and two blanks make 81 and are refused, although
    // 79 would remain after trimming. Exactly 80 is accepted.
    struct Case {
        QString name;
        QString outcome;
    } cases[] = {
        {QString(80, QLatin1Char('a')), QStringLiteral("(accepted)")},
        {QString(81, QLatin1Char('b')), QStringLiteral("Enter a practice name.")},
        {QString(79, QLatin1Char('c')) + QStringLiteral("  "), QStringLiteral("Enter a practice name.")},
        {QStringLiteral("   "), QStringLiteral("Enter a practice name.")},
        {QStringLiteral("  Bay Clinic "), QStringLiteral("(accepted)")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] { store->addPractice(c.name); }), c.outcome) << c.name.toStdString();
    // Entered with blanks around it and stored without them.
    EXPECT_TRUE(store->database.one(QStringLiteral("SELECT 1 FROM practices WHERE name='Bay Clinic'")));
    // Differs from the fixture's "Acme" only in case. It passes the input check, so the clash
    // comes from the database.
    EXPECT_THROW(store->addPractice(QStringLiteral("acme")), DatabaseError);
}

TEST_F(PracticesTest, NewPracticeGetsFinanceSettingsAndAppointmentTypes) {
    auto& db = store->database;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM practice_finance_settings WHERE practice=?"), {practice})
                  .integer(),
              1);
    // Sorted by length, which fixes a follow-up as the shortest and a procedure as the longest
    // without tying the test to exact minutes.
    Rows types =
        db.rows(QStringLiteral(
                    "SELECT name,duration_minutes FROM appointment_types WHERE practice=? ORDER BY duration_minutes"),
                {practice});
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].text(QStringLiteral("name")), QStringLiteral("Follow-up"));
    EXPECT_EQ(types[1].text(QStringLiteral("name")), QStringLiteral("Consultation"));
    EXPECT_EQ(types[2].text(QStringLiteral("name")), QStringLiteral("Procedure"));
    // Added before any account exists, so nobody is linked to it.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM user_practices")).integer(), 0);
}

TEST_F(PracticesTest, NewBranchOpensWeekdaysEightToFive) {
    Rows hours = store->branchHours(branch);
    ASSERT_EQ(hours.size(), 7u);
    for (const Row& day : hours) {
        // Days 1 to 5 are working days. Days 6 and 7 keep their rows with both times null, which
        // is how a closed day is stored.
        bool weekday = day.integer(QStringLiteral("weekday")) <= 5;
        EXPECT_EQ(day.optInteger(QStringLiteral("opens_minute")),
                  weekday ? std::optional<std::int64_t>(480) : std::nullopt);
        EXPECT_EQ(day.optInteger(QStringLiteral("closes_minute")),
                  weekday ? std::optional<std::int64_t>(1020) : std::nullopt);
    }
    // An unknown branch gives an empty list, not a refusal.
    EXPECT_TRUE(store->branchHours(9999).empty());
}

TEST_F(PracticesTest, BranchAndRoomChecks) {
    const QString branchRefusal = QStringLiteral("Check the branch name and contact details.");
    EXPECT_EQ(refusal([&] { store->addBranch(practice, QStringLiteral("  "), {}, {}); }), branchRefusal);
    // This and the next two calls go over one limit at a time, with 101, 301 and 31 characters,
    // while the other fields are valid or empty.
    EXPECT_EQ(refusal([&] { store->addBranch(practice, QString(101, QLatin1Char('n')), {}, {}); }), branchRefusal);
    EXPECT_EQ(refusal([&] { store->addBranch(practice, QStringLiteral("B"), QString(301, QLatin1Char('a')), {}); }),
              branchRefusal);
    EXPECT_EQ(refusal([&] { store->addBranch(practice, QStringLiteral("B"), {}, QString(31, QLatin1Char('1'))); }),
              branchRefusal);
    // Branch names clash regardless of case, here with the fixture's "Main".
    EXPECT_THROW(store->addBranch(practice, QStringLiteral("MAIN"), {}, {}), DatabaseError);

    Id other = store->addPractice(QStringLiteral("Other"));
    // The same name is accepted in another practice, so branch names need to be unique only within
    // their own.
    Id otherBranch = store->addBranch(other, QStringLiteral("Main"), {}, {});
    const QString roomRefusal = QStringLiteral("Check the room name and branch.");
    // The branch exists but belongs to the other practice, so knowing its id is not enough.
    EXPECT_EQ(refusal([&] { store->addRoom(practice, otherBranch, QStringLiteral("Room 1")); }), roomRefusal);
    EXPECT_EQ(refusal([&] { store->addRoom(practice, branch, QString(81, QLatin1Char('r'))); }), roomRefusal);
    // Stored as "Room 1"; without the trimming, the next name would not clash with it.
    store->addRoom(practice, branch, QStringLiteral(" Room 1 "));
    EXPECT_THROW(store->addRoom(practice, branch, QStringLiteral("ROOM 1")), DatabaseError);
    Rows rooms = store->roomsForSetup(practice);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].text(QStringLiteral("name")), QStringLiteral("Room 1"));
    EXPECT_EQ(rooms[0].text(QStringLiteral("branch_name")), QStringLiteral("Main"));
}

TEST_F(PracticesTest, SaveBranchWeekRefusals) {
    Id other = store->addPractice(QStringLiteral("Other"));
    Id otherBranch = store->addBranch(other, QStringLiteral("Other main"), {}, {});
    // Replaces one entry of a valid week. The index is a position from 0, so index 2 is weekday 3.
    auto with = [](int index, Hours day) {
        auto week = officeWeek();
        week[static_cast<size_t>(index)] = day;
        return week;
    };
    auto sixDays = officeWeek();
    sixDays.pop_back();
    // Each row breaks a single rule. The repeated weekday still makes seven entries, with 1 twice
    // and 7 missing, so counting entries alone would not catch it. Opening and closing at the same
    // minute is refused as well, as is a day with only one of its two times.
    struct Case {
        const char* what;
        std::vector<Hours> week;
        Id branch;
    } refused[] = {
        {"six entries", sixDays, branch},
        {"weekday 0", with(0, {0, 480, 1020}), branch},
        {"weekday 8", with(6, {8, 480, 1020}), branch},
        {"a weekday twice", with(6, {1, 480, 1020}), branch},
        {"opening only", with(2, {3, 600, std::nullopt}), branch},
        {"opens and closes at 600", with(2, {3, 600, 600}), branch},
        {"another practice's branch", officeWeek(), otherBranch},
    };
    for (const auto& c : refused)
        EXPECT_EQ(refusal([&] { store->saveBranchWeek(practice, c.branch, c.week); }),
                  QStringLiteral("Check all seven opening-hour entries and branch."))
            << c.what;

    // 0 to 1440 is the whole day, 24 * 60 minutes, and both ends are allowed.
    store->saveBranchWeek(practice, branch, with(6, {7, 0, 1440}));
    Rows hours = store->branchHours(branch);
    ASSERT_EQ(hours.size(), 7u);
    // Index 5 is weekday 6, closed by default in a new branch, so 480 shows that the saved week
    // replaced the default hours.
    EXPECT_EQ(hours[5].integer(QStringLiteral("opens_minute")), 480);
    EXPECT_EQ(hours[6].integer(QStringLiteral("opens_minute")), 0);
    EXPECT_EQ(hours[6].integer(QStringLiteral("closes_minute")), 1440);
}

TEST_F(PracticesTest, RegistrationHistoryKeepsOneOpenEndedRegistration) {
    // The first registration has no end date and stays open until a later one takes over.
    Id id = addPractitioner(QStringLiteral("MP0001"), QStringLiteral("2025-03-01"));
    EXPECT_THAT(history(id), ElementsAre(std::pair{QStringLiteral("2025-03-01"), QStringLiteral("open")}));

    // A later number closes the open registration on the day before it starts, here 2025-05-31, so
    // the two periods neither overlap nor leave a gap.
    addPractitioner(QStringLiteral("MP0002"), QStringLiteral("2025-06-01"), id);
    EXPECT_THAT(history(id), ElementsAre(std::pair{QStringLiteral("2025-03-01"), QStringLiteral("2025-05-31")},
                                         std::pair{QStringLiteral("2025-06-01"), QStringLiteral("open")}));

    // 2025-04-01 lies before the start of the open registration, 2025-06-01, so this save would
    // have to fit in front of it and is refused.
    EXPECT_EQ(refusal([&] {
                  addPractitioner(QStringLiteral("MP0003"), QStringLiteral("2025-04-01"), id,
                                  QStringLiteral("Dr B Moyo"));
              }),
              QStringLiteral("A later registration is already scheduled; edit its effective date first."));
    EXPECT_EQ(history(id).size(), 2u);
    Rows setup = store->practitionersForSetup(practice);
    ASSERT_EQ(setup.size(), 1u);
    // The refused save also carried the name "Dr B Moyo". The old name is still here, so no part
    // of that save was kept.
    EXPECT_EQ(setup[0].text(QStringLiteral("display_name")), QStringLiteral("Dr A Moyo"));
    // The setup list shows the practitioner once, with the latest registration.
    EXPECT_EQ(setup[0].text(QStringLiteral("registration_number")), QStringLiteral("MP0002"));
    EXPECT_EQ(setup[0].text(QStringLiteral("valid_from")), QStringLiteral("2025-06-01"));
    EXPECT_EQ(setup[0].text(QStringLiteral("branch_name")), QStringLiteral("Main"));
}

TEST_F(PracticesTest, SameDaySaveKeepsTheRecordedNumbers) {
    Id id = addPractitioner(QStringLiteral("MP0001"), QStringLiteral("2025-03-01"));
    // Same day and same number: the name changes, and the existing registration row is kept with
    // no second one beside it.
    addPractitioner(QStringLiteral("MP0001"), QStringLiteral("2025-03-01"), id, QStringLiteral("Dr A Moyo-Smith"));
    // A different number starting on the same day clashes with the recorded row. The whole save is
    // undone, so "Dr X" does not appear below either.
    EXPECT_THROW(addPractitioner(QStringLiteral("MP0009"), QStringLiteral("2025-03-01"), id, QStringLiteral("Dr X")),
                 DatabaseError);
    Rows rows = store->practitioners(practice);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(QStringLiteral("display_name")), QStringLiteral("Dr A Moyo-Smith"));
    EXPECT_EQ(rows[0].text(QStringLiteral("registration_number")), QStringLiteral("MP0001"));
    EXPECT_EQ(history(id).size(), 1u);
}

TEST_F(PracticesTest, PractitionerRefusals) {
    const QString details = QStringLiteral("Check the practitioner, registration and branch details.");
    // The first date names a day that does not exist, the second lacks its leading zeros, and the
    // third call has a valid date but a blank registration number.
    EXPECT_EQ(refusal([&] { addPractitioner(QStringLiteral("MP1"), QStringLiteral("2025-02-30")); }), details);
    EXPECT_EQ(refusal([&] { addPractitioner(QStringLiteral("MP1"), QStringLiteral("2025-3-1")); }), details);
    EXPECT_EQ(refusal([&] { addPractitioner(QStringLiteral("  "), QStringLiteral("2025-03-01")); }), details);

    Id other = store->addPractice(QStringLiteral("Other"));
    Id otherBranch = store->addBranch(other, QStringLiteral("Main"), {}, {});
    // Saved without a pcnsNumber, so that field may be left empty.
    Id foreign = store->savePractitioner(other, {.branch = otherBranch,
                                                 .displayName = QStringLiteral("Dr C"),
                                                 .discipline = QStringLiteral("GP"),
                                                 .registrationNumber = QStringLiteral("MP7"),
                                                 .effectiveDate = QStringLiteral("2025-01-01")});
    const QString missing = QStringLiteral("Practitioner was not found.");
    // An id from another practice gets the same answer as one that does not exist.
    EXPECT_EQ(refusal([&] { addPractitioner(QStringLiteral("MP1"), QStringLiteral("2025-03-01"), foreign); }), missing);
    EXPECT_EQ(refusal([&] { addPractitioner(QStringLiteral("MP1"), QStringLiteral("2025-03-01"), 9999); }), missing);
    // None of the refused saves created a practitioner, which is also why MP1 is still free for
    // the next step.
    EXPECT_TRUE(store->practitioners(practice).empty());

    addPractitioner(QStringLiteral("MP1"), QStringLiteral("2025-03-01"));
    // Without an id this would be a second practitioner with a registration number already in use.
    EXPECT_THROW(
        addPractitioner(QStringLiteral("MP1"), QStringLiteral("2025-03-01"), std::nullopt, QStringLiteral("Dr Other")),
        DatabaseError);
}

TEST_F(PracticesTest, ActiveReadersSkipInactiveBranches) {
    Id closed = store->addBranch(practice, QStringLiteral("Annex"), {}, {});
    // Set by SQL, after the branch was added normally, so it differs from an ordinary branch only
    // in being inactive.
    store->database.run(QStringLiteral("UPDATE branches SET active=0 WHERE id=?"), {closed});
    EXPECT_EQ(store->branches(practice).size(), 1u);
    // The setup list keeps inactive branches. It does not follow the order of creation: Annex was
    // added after Main and comes first.
    Rows all = store->branchesForSetup(practice);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text(QStringLiteral("name")), QStringLiteral("Annex"));
    // The branch belongs to the right practice, so it is refused only for being inactive.
    EXPECT_EQ(refusal([&] { store->addRoom(practice, closed, QStringLiteral("Room")); }),
              QStringLiteral("Check the room name and branch."));
}

TEST_F(PracticesTest, WritesAppendTheirAuditEvents) {
    Id room = store->addRoom(practice, branch, QStringLiteral("Room 1"));
    store->saveBranchWeek(practice, branch, officeWeek());
    Id id = addPractitioner(QStringLiteral("MP1"), QStringLiteral("2025-03-01"));
    // Repeats the save with identical details. It is still recorded as an update, whereas an
    // unchanged patient edit writes no event.
    addPractitioner(QStringLiteral("MP1"), QStringLiteral("2025-03-01"), id);
    // Each event becomes one line of action, entity and id, in the order written. The first two
    // expected lines come from SetUp, which ran before the test body.
    std::vector<QString> events;
    for (const Row& row : store->database.rows(
             QStringLiteral("SELECT action,entity,entity_id FROM audit_events WHERE practice=? ORDER BY id"),
             {practice}))
        events.push_back(row.text(QStringLiteral("action")) + QLatin1Char(' ') + row.text(QStringLiteral("entity")) +
                         QLatin1Char(' ') + row.text(QStringLiteral("entity_id")));
    auto event = [](const char* what, Id entity) { return QString::fromUtf8(what) + QString::number(entity); };
    EXPECT_THAT(events, ElementsAre(event("created practice ", practice), event("created branch ", branch),
                                    event("created room ", room), event("updated branch-hours ", branch),
                                    event("created practitioner ", id), event("updated practitioner ", id)));
}

TEST_F(PracticesTest, StructureNeedsPracticeManage) {
    // Both accounts are linked to the fixture's practice, so the different results below come from
    // their roles.
    test::addAccount(*store, QStringLiteral("boss"), role::administrator, {practice});
    test::addAccount(*store, QStringLiteral("desk"), role::reception, {practice});
    ASSERT_TRUE(store->signIn(QStringLiteral("desk"), test::testPassphrase()));
    const QString denied = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { store->addPractice(QStringLiteral("Desk practice")); }), denied);
    EXPECT_EQ(refusal([&] { store->addBranch(practice, QStringLiteral("North"), {}, {}); }), denied);
    EXPECT_EQ(refusal([&] { store->saveBranchWeek(practice, branch, officeWeek()); }), denied);
    // Reception may still read the branches, and the single row shows that "North" was not added.
    EXPECT_EQ(store->branches(practice).size(), 1u);

    store->signOut();
    ASSERT_TRUE(store->signIn(QStringLiteral("boss"), test::testPassphrase()));
    Id added = store->addPractice(QStringLiteral("Second"));
    // The administrator who adds a practice is linked to it at once, with no new sign-in. That
    // link lets the next line add a branch there.
    EXPECT_EQ(store->activePractices(), (std::vector<Id>{practice, added}));
    store->addBranch(added, QStringLiteral("Main"), {}, {});
}

}  // namespace
