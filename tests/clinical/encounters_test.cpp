/*
 * Covers how a consultation is opened, from a checked-in appointment or for a walk-in, and what is
 * then recorded on the chart. Appointment, queue entry and encounter are tied together: check-in
 * or arrival puts the patient in the queue, and opening links that entry to the encounter. The
 * tests repeat calls and start from odd states, because a second call has to find the existing
 * encounter and queue entry again. Some states, such as checkout, are written straight into the
 * tables.
 */
#include "clinical/clinical_fixture.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::kMonday;
using qb::test::refusal;
using ::testing::ElementsAre;

namespace {

class EncountersTest : public test::ClinicalTest {
protected:
    // Dereferences the result, so it may only be called when the appointment has a queue entry.
    Row queueEntry(Id appointment) {
        return *store->database.one(QStringLiteral("SELECT * FROM queue_entries WHERE appointment_id=?"),
                                    {appointment});
    }
    std::int64_t opened() {
        return count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='opened' AND entity='encounter'"));
    }
};

// Completed is refused here because no encounter exists yet; a completed visit that has one can be
// reopened, as the test on checkout shows.
TEST_F(EncountersTest, OnlyAnArrivedVisitOpens) {
    for (const char* status : {"Booked", "Cancelled", "NoShow", "Completed"}) {
        const Id id = bookVisit(branchVisit(ann, kMonday, 600));
        setStatus(id, QLatin1String(status));
        EXPECT_EQ(refusal([&] { clinical().startEncounter(practice, id); }),
                  QStringLiteral("Check in the patient before opening a visit."))
            << status;
        // Each pass books the same patient, practitioner and time, so the slot is given up before
        // the next one.
        setStatus(id, QStringLiteral("Cancelled"));
    }
    // A refusal must leave nothing half done: no encounter, no queue entry and no audit event.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM encounters")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM queue_entries")), 0);
    EXPECT_EQ(opened(), 0);
}

TEST_F(EncountersTest, OpeningTwiceGivesOneEncounterAuditAndQueueEntry) {
    const Id appointment = arrived(ann);
    const QString checkedIn = utcNow();
    // Ten minutes between check-in and opening keep the two times apart, so arrived_at can be seen
    // to stay while routed_at takes the moment of opening.
    clock.advanceSeconds(600);
    const Row first = clinical().startEncounter(practice, appointment);
    const Row again = clinical().startEncounter(practice, appointment);
    EXPECT_EQ(again.integer(QStringLiteral("id")), first.integer(QStringLiteral("id")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM encounters")), 1);
    EXPECT_EQ(opened(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM queue_entries")), 1);
    const Row entry = queueEntry(appointment);
    EXPECT_EQ(entry.text(QStringLiteral("status")), QStringLiteral("InConsultation"));
    EXPECT_EQ(entry.integer(QStringLiteral("encounter_id")), first.integer(QStringLiteral("id")));
    EXPECT_EQ(entry.text(QStringLiteral("arrived_at")), checkedIn);
    EXPECT_EQ(entry.text(QStringLiteral("routed_at")), utcNow());

    // The snapshot of the day it was opened.
    EXPECT_EQ(first.text(QStringLiteral("service_day")), kMonday);
    EXPECT_EQ(first.text(QStringLiteral("practitioner")), QStringLiteral("Dr A Moyo"));
    EXPECT_EQ(first.text(QStringLiteral("branch_name")), QStringLiteral("Main"));
    EXPECT_EQ(first.text(QStringLiteral("practitioner_registration")), QStringLiteral("MP 1"));
    EXPECT_EQ(first.text(QStringLiteral("practitioner_pcns")), QStringLiteral("PCNS 1"));
    EXPECT_EQ(first.text(QStringLiteral("created_at")), utcNow());
    EXPECT_EQ(
        store->database.scalar(QStringLiteral("SELECT status FROM appointments WHERE id=?"), {appointment}).text(),
        QStringLiteral("Arrived"));
}

TEST_F(EncountersTest, AnArrivedVisitWithoutAQueueEntryGetsOneAtOpening) {
    const Id appointment = bookVisit(branchVisit(ann, kMonday, 600));
    // setStatus writes no queue entry, so this visit has arrived without passing the queue. With
    // no check-in time to go by, the new entry takes the opening moment for both arrived_at and
    // routed_at.
    setStatus(appointment, QStringLiteral("Arrived"));
    clinical().startEncounter(practice, appointment);
    const Row entry = queueEntry(appointment);
    EXPECT_EQ(entry.text(QStringLiteral("status")), QStringLiteral("InConsultation"));
    EXPECT_EQ(entry.text(QStringLiteral("arrived_at")), utcNow());
    EXPECT_EQ(entry.text(QStringLiteral("routed_at")), utcNow());
}

// An existing encounter counts for more than the status, so a Completed visit opens again instead
// of being sent back to check-in. The queue entry must stay CheckedOut, or a patient who has left
// would show as in consultation.
TEST_F(EncountersTest, ReopeningAfterCheckoutLeavesTheQueueAlone) {
    const Id appointment = arrived(ann);
    const Id encounter = clinical().startEncounter(practice, appointment).integer(QStringLiteral("id"));
    store->database.run(QStringLiteral("UPDATE queue_entries SET status='CheckedOut'"));
    setStatus(appointment, QStringLiteral("Completed"));
    EXPECT_EQ(clinical().startEncounter(practice, appointment).integer(QStringLiteral("id")), encounter);
    EXPECT_EQ(queueEntry(appointment).text(QStringLiteral("status")), QStringLiteral("CheckedOut"));
}

TEST_F(EncountersTest, PatientEncountersNewestFirst) {
    const Id monday = openVisit(ann, 600);
    // The two Monday encounters share a service day, so the day alone cannot order them; the one
    // opened later comes first.
    const Id mondayLater = openVisit(ann, 700);
    clock.setLocal(QStringLiteral("2026-03-03T09:00"));
    const Id walkIn = clinical()
                          .startWalkIn(practice, ann, QStringLiteral("Dr A Moyo"), QStringLiteral("1-1"))
                          .integer(QStringLiteral("id"));
    openVisit(ben, 800);
    auto ids = [](const Rows& rows) {
        std::vector<Id> list;
        for (const Row& row : rows) list.push_back(row.integer(QStringLiteral("id")));
        return list;
    };
    EXPECT_THAT(ids(clinical().patientEncounters(practice, ann)), ElementsAre(walkIn, mondayLater, monday));
    // Prior means other here: the walk-in was opened after mondayLater and is still listed, and
    // only the given encounter is left out. With nullopt nothing is left out.
    EXPECT_THAT(ids(clinical().priorEncounters(practice, ann, mondayLater)), ElementsAre(walkIn, monday));
    EXPECT_THAT(ids(clinical().priorEncounters(practice, ann, std::nullopt)), ElementsAre(walkIn, mondayLater, monday));
    EXPECT_EQ(refusal([&] { clinical().patientEncounters(practice, 99); }),
              QStringLiteral("Patient file was not found in this practice."));
    EXPECT_EQ(clinical().chartPatient(practice, ann).text(QStringLiteral("name")), QStringLiteral("Ann Smith"));
    EXPECT_EQ(refusal([&] { clinical().chartPatient(practice, 99); }),
              QStringLiteral("Patient was not found in this practice."));
}

class WalkInTest : public test::ClinicalTest {
protected:
    // The key comes before the practitioner here, the other way round from startWalkIn, so that
    // tests can leave the practitioner out. Both are strings, so a swapped pair would still
    // compile.
    Row walkIn(Id file, const QString& key, const QString& practitioner = QStringLiteral("Dr A Moyo")) {
        return clinical().startWalkIn(practice, file, practitioner, key);
    }
    Rows queue() { return store->database.rows(QStringLiteral("SELECT * FROM queue_entries ORDER BY id")); }
};

// The key alone decides: the second call names another patient and practitioner and still gets
// Ann's encounter back. It is trimmed first, so the spaces around it in the first call make no
// difference.
TEST_F(WalkInTest, ARepeatedKeyReturnsTheFirstEncounter) {
    const Row first = walkIn(ann, QStringLiteral(" 1-1772434800000000 "));
    const Row again = walkIn(ben, QStringLiteral("1-1772434800000000"), QStringLiteral("Dr Other"));
    EXPECT_EQ(again.integer(QStringLiteral("id")), first.integer(QStringLiteral("id")));
    EXPECT_EQ(again.integer(QStringLiteral("file")), ann);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM encounters")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='walk-in-opened'")), 1);
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue()[0].text(QStringLiteral("status")), QStringLiteral("InConsultation"));
    EXPECT_EQ(first.text(QStringLiteral("service_day")), kMonday);
    // A walk-in has no appointment, which leaves the key as what a repeated call can be matched
    // on.
    EXPECT_TRUE(first.isNull(QStringLiteral("appointment_id")));
    EXPECT_EQ(first.text(QStringLiteral("walk_in_key")), QStringLiteral("1-1772434800000000"));
    EXPECT_EQ(first.text(QStringLiteral("branch_name")), QString());
}

// Ann is queued twice. Opening takes the entry recorded first and leaves the second Waiting, so
// one consultation uses up one place in the queue.
TEST_F(WalkInTest, AQueuedWalkInKeepsItsEntry) {
    const Id firstEntry = clinical().arriveWalkIn(practice, ann, QStringLiteral(" Dr Front Desk "));
    const Id secondEntry = clinical().arriveWalkIn(practice, ann, QStringLiteral("Dr Front Desk"));
    const QString arrivedAt = utcNow();
    clock.advanceSeconds(900);
    // The walk-in is opened with Dr A Moyo, the helper's default, but the entry keeps Dr Front
    // Desk, the practitioner named at arrival, trimmed of its spaces.
    const Id encounter = walkIn(ann, QStringLiteral("k1")).integer(QStringLiteral("id"));
    const Rows entries = queue();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].integer(QStringLiteral("id")), firstEntry);
    EXPECT_EQ(entries[0].text(QStringLiteral("status")), QStringLiteral("InConsultation"));
    EXPECT_EQ(entries[0].integer(QStringLiteral("encounter_id")), encounter);
    EXPECT_EQ(entries[0].text(QStringLiteral("practitioner")), QStringLiteral("Dr Front Desk"));
    EXPECT_EQ(entries[0].text(QStringLiteral("arrived_at")), arrivedAt);
    EXPECT_EQ(entries[0].text(QStringLiteral("routed_at")), utcNow());
    EXPECT_EQ(entries[1].integer(QStringLiteral("id")), secondEntry);
    EXPECT_EQ(entries[1].text(QStringLiteral("status")), QStringLiteral("Waiting"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='walk-in-arrived' "
                                   "AND entity='queue'")),
              2);

    // Linked and checked-out entries are not reused.
    store->database.run(QStringLiteral("UPDATE queue_entries SET status='CheckedOut' WHERE id=?"), {secondEntry});
    // The first entry already belongs to k1's encounter and the second is checked out, so nothing
    // is left to reuse: a third entry is made, with the moment of opening as its arrival.
    walkIn(ann, QStringLiteral("k2"));
    ASSERT_EQ(queue().size(), 3u);
    EXPECT_EQ(queue()[2].text(QStringLiteral("status")), QStringLiteral("InConsultation"));
    EXPECT_EQ(queue()[2].text(QStringLiteral("arrived_at")), utcNow());
}

// The practitioner's name may have 120 characters. A blank key gets the same text as a missing
// practitioner. The accepted first call is the one encounter counted at the end, so the refused
// ones must add none.
TEST_F(WalkInTest, Refusals) {
    const QString choose = QStringLiteral("Choose a practitioner to open this walk-in.");
    EXPECT_EQ(refusal([&] { walkIn(ann, QStringLiteral("a"), QString(120, QLatin1Char('x'))); }),
              QStringLiteral("(accepted)"));
    EXPECT_EQ(refusal([&] { walkIn(ann, QStringLiteral("b"), QString(121, QLatin1Char('x'))); }), choose);
    EXPECT_EQ(refusal([&] { walkIn(ann, QStringLiteral("c"), QStringLiteral("   ")); }), choose);
    EXPECT_EQ(refusal([&] { walkIn(ann, QStringLiteral("   ")); }), choose);
    EXPECT_EQ(refusal([&] { clinical().arriveWalkIn(practice, ann, QStringLiteral("  ")); }),
              QStringLiteral("Choose a practitioner for this walk-in."));
    EXPECT_EQ(refusal([&] { clinical().arriveWalkIn(practice, 99, QStringLiteral("Dr A Moyo")); }),
              QStringLiteral("Patient file was not found in this practice."));

    // A provisional patient may wait in the queue but cannot have a consultation opened: the check
    // for an active patient belongs to opening and not to arrival.
    const Id provisional = store->registerPatient(
        practice, {.name = QStringLiteral("New Person"), .dob = QStringLiteral("1990-01-01"), .provisional = true},
        true);
    EXPECT_EQ(refusal([&] { clinical().arriveWalkIn(practice, provisional, QStringLiteral("Dr A Moyo")); }),
              QStringLiteral("(accepted)"));
    EXPECT_EQ(refusal([&] { walkIn(provisional, QStringLiteral("d")); }),
              QStringLiteral("Choose an active patient in this practice."));
    EXPECT_EQ(refusal([&] { walkIn(99, QStringLiteral("e")); }),
              QStringLiteral("Choose an active patient in this practice."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM encounters")), 1);
}

TEST_F(WalkInTest, ReceptionQueuesButDoesNotOpen) {
    signInAs(QStringLiteral("Reception"));
    EXPECT_EQ(refusal([&] { clinical().arriveWalkIn(practice, ann, QStringLiteral("Dr A Moyo")); }),
              QStringLiteral("(accepted)"));
    // Taken before the refused call so that the two counts can be compared: refusing to open the
    // walk-in leaves no denied event in the audit.
    const auto denied = count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='denied'"));
    EXPECT_EQ(refusal([&] { walkIn(ann, QStringLiteral("k")); }),
              QStringLiteral("Your local account does not have access to this action."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='denied'")), denied);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM encounters")), 0);
}

using ChartTest = test::ClinicalTest;

// ChartTest is another name for the shared fixture, which gives these tests a suite of their own.
// A substance or medicine may have 120 characters and a service 200, each tried at the limit and
// one above it; a blank unit is enough to refuse an observation.
TEST_F(ChartTest, LengthsOfChartText) {
    const Id encounter = openVisit(ann);
    const QString accepted = QStringLiteral("(accepted)");
    auto text = [](int n) { return QString(n, QLatin1Char('a')); };
    struct Case {
        std::function<void()> call;
        QString outcome;
    } cases[] = {
        {[&] { clinical().addAllergy(practice, ann, text(120)); }, accepted},
        {[&] { clinical().addAllergy(practice, ann, text(121)); }, QStringLiteral("Enter the allergy substance.")},
        {[&] { clinical().addAllergy(practice, ann, QStringLiteral("  ")); },
         QStringLiteral("Enter the allergy substance.")},
        {[&] { clinical().addAllergy(practice, 99, QStringLiteral("Penicillin")); },
         QStringLiteral("Patient file was not found in this practice.")},
        {[&] { clinical().addPatientMedicine(practice, ann, text(120)); }, accepted},
        {[&] { clinical().addPatientMedicine(practice, ann, text(121)); }, QStringLiteral("Enter the medicine name.")},
        {[&] { clinical().confirmEncounterService(encounter, text(200)); }, accepted},
        {[&] { clinical().confirmEncounterService(encounter, text(201)); },
         QStringLiteral("Enter the confirmed service.")},
        {[&] { clinical().confirmEncounterService(encounter + 1, QStringLiteral("Consult")); },
         QStringLiteral("Consultation was not found.")},
        {[&] {
             clinical().addObservation(encounter, QStringLiteral("BP"), QStringLiteral("120/80"),
                                       QStringLiteral("mmHg"));
         },
         accepted},
        {[&] {
             clinical().addObservation(encounter, QStringLiteral("BP"), QStringLiteral("120/80"), QStringLiteral(" "));
         },
         QStringLiteral("Enter the observation name, value and unit.")},
        {[&] {
             clinical().addObservation(encounter + 1, QStringLiteral("BP"), QStringLiteral("1"), QStringLiteral("x"));
         },
         QStringLiteral("Consultation was not found.")},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(refusal(cases[i].call), cases[i].outcome) << i;
    // One row of each kind, from the accepted cases: the refused calls for the same patient and
    // encounter have written nothing.
    EXPECT_EQ(clinical().allergies(practice, ann).size(), 1u);
    EXPECT_EQ(clinical().patientMedicines(practice, ann).size(), 1u);
    EXPECT_EQ(clinical().observations(encounter).size(), 1u);
    // An unknown encounter is refused by observations() but gives an empty list from
    // encounterServices(), so callers of the second cannot tell it from an encounter without
    // services.
    EXPECT_EQ(refusal([&] { clinical().observations(encounter + 1); }), QStringLiteral("Consultation was not found."));
    EXPECT_TRUE(clinical().encounterServices(encounter + 1).empty());
}

TEST_F(ChartTest, WhatEachEntryRecordsAndAudits) {
    const Id encounter = openVisit(ann);
    const Id allergy = clinical().addAllergy(practice, ann, QStringLiteral(" Penicillin "), QStringLiteral(" rash "));
    const Id medicine = clinical().addPatientMedicine(practice, ann, QStringLiteral("Metformin"));
    const Id service = clinical().confirmEncounterService(encounter, QStringLiteral(" Consultation "));
    clinical().addObservation(encounter, QStringLiteral("Pulse"), QStringLiteral("72"), QStringLiteral("bpm"));
    // The same reading entered twice is kept twice; observations are not merged.
    clinical().addObservation(encounter, QStringLiteral("Pulse"), QStringLiteral("72"), QStringLiteral("bpm"));
    // Written by SQL with active 0, to show that patientMedicines() leaves it out: the count below
    // is still one, for Metformin.
    store->database.run(QStringLiteral("INSERT INTO patient_medicines(practice,file,name,active,recorded_at) "
                                       "VALUES(?,?,'Stopped',0,'x')"),
                        {practice, ann});

    const Row a = clinical().allergies(practice, ann).front();
    EXPECT_EQ(a.text(QStringLiteral("substance")), QStringLiteral("Penicillin"));
    EXPECT_EQ(a.text(QStringLiteral("reaction")), QStringLiteral("rash"));
    EXPECT_EQ(clinical().patientMedicines(practice, ann).size(), 1u);
    const Row s = clinical().encounterServices(encounter).front();
    EXPECT_EQ(s.text(QStringLiteral("description")), QStringLiteral("Consultation"));
    EXPECT_EQ(s.integer(QStringLiteral("confirmed")), 1);
    EXPECT_EQ(s.text(QStringLiteral("confirmed_by")), QStringLiteral("workstation"));
    EXPECT_EQ(s.text(QStringLiteral("confirmed_at")), utcNow());
    EXPECT_EQ(clinical().observations(encounter).size(), 2u);

    // Matches the entity id as well, so an audit event written for another row would not count.
    auto audited = [&](const char* action, const char* entity, Id id) {
        return count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action=? AND entity=? AND entity_id=?"),
                     {QString::fromLatin1(action), QString::fromLatin1(entity), QString::number(id)});
    };
    EXPECT_EQ(audited("created", "allergy", allergy), 1);
    EXPECT_EQ(audited("created", "medicine", medicine), 1);
    EXPECT_EQ(audited("confirmed", "encounter-service", service), 1);
    // Observations are the exception: adding one leaves no audit event, unlike allergies,
    // medicines and services.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='observation'")), 0);
}

}  // namespace
