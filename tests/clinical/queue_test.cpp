/*
 * Moves patients through the waiting-room queue and checks the outcome in the database: an arrival
 * creates an entry, a QueueStore call advances it, and SQL reads back its status, audit rows and
 * encounters. The fixture builds a fresh QueueStore for each call, so whatever one call leaves for
 * the next has to be in the shared store. Entries come from walk-ins or from booked appointments,
 * and the two kinds are not treated alike: a visit can be started from the queue for a walk-in but
 * not for a booking.
 */
#include "clinical/clinical_fixture.h"
#include "clinical/queue_store.h"
#include "store/permissions.h"

using namespace qb;
using qb::test::kMonday;

namespace {

class QueueTest : public test::ClinicalTest {
protected:
    QueueStore queue() { return QueueStore(*store); }
    Id walkIn(Id file) { return clinical().arriveWalkIn(practice, file, QStringLiteral("Dr A Moyo")); }
    QString status(Id entry) {
        return store->database.scalar(QStringLiteral("SELECT status FROM queue_entries WHERE id=?"), {entry}).text();
    }
    // count hands back the integer the query selects, so here it yields an entry's id and not a
    // number of rows.
    Id entryOf(Id appointment) {
        return count(QStringLiteral("SELECT id FROM queue_entries WHERE appointment_id=?"), {appointment});
    }
};

TEST_F(QueueTest, CallsByArrivalThenIdAndSkipsTheCalled) {
    const Id first = walkIn(ann);
    const Id second = walkIn(ben);
    // The minute puts the third arrival after both walk-ins, so its place depends on time and not
    // on its id.
    clock.advanceSeconds(60);
    const Id later = entryOf(arrived(ann, 600));
    // Arrived at the same instant as the first: the smaller id goes first.
    store->database.run(QStringLiteral("UPDATE queue_entries SET arrived_at=(SELECT arrived_at FROM queue_entries "
                                       "WHERE id=?) WHERE id=?"),
                        {first, second});
    EXPECT_EQ(queue().callNext(practice)->integer("id"), first);
    EXPECT_EQ(status(first), "Called");
    EXPECT_EQ(queue().callNext(practice)->integer("id"), second);
    EXPECT_EQ(queue().callNext(practice)->integer("id"), later);
    // Taken after the queue has run dry, so the next call must return nullopt and add no audit
    // row.
    const auto audits = rowCount(QStringLiteral("audit_events"));
    EXPECT_EQ(queue().callNext(practice), std::nullopt);
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), audits);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='called' AND entity='queue'")), 3);
}

TEST_F(QueueTest, RoutingOnceAndCheckingOutCompletesTheAppointment) {
    const Id appointment = arrived(ann, 600);
    const Id entry = entryOf(appointment);
    queue().routeToConsultation(practice, entry);
    EXPECT_EQ(status(entry), "InConsultation");
    EXPECT_EQ(test::refusal([&] { queue().routeToConsultation(practice, entry); }),
              "This patient is not waiting to be routed.");

    // This entry is checked out without being called or routed first, and its appointment is
    // completed along with it.
    const Id waiting = entryOf(arrived(ben, 660));
    queue().checkoutVisit(practice, waiting);
    EXPECT_EQ(status(waiting), "CheckedOut");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM appointments a JOIN queue_entries q ON q.appointment_id=a.id "
                                   "WHERE q.id=? AND a.status='Completed'"),
                    {waiting}),
              1);
    EXPECT_EQ(test::refusal([&] { queue().checkoutVisit(practice, waiting); }),
              "This queue entry cannot be checked out.");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action='checked-out'")), 1);
    // Ann, in consultation, still counts as in the waiting room; Ben, checked out, does not.
    EXPECT_EQ(queue().waitingRoom(practice).size(), 1U);
}

TEST_F(QueueTest, TheWalkInsVisitOpensOnceAndNeverForAFinishedEntry) {
    const Id entry = walkIn(ann);
    const Row visit = queue().startWalkInFromQueue(practice, entry);
    // The key is built from the entry's id, so entry 7 would give "queue-7".
    EXPECT_EQ(visit.text("walk_in_key"), QStringLiteral("queue-%1").arg(entry));
    EXPECT_EQ(status(entry), "InConsultation");
    // Starting again returns the same encounter instead of a refusal, although the entry is no
    // longer waiting.
    EXPECT_EQ(queue().startWalkInFromQueue(practice, entry).integer("id"), visit.integer("id"));
    EXPECT_EQ(rowCount(QStringLiteral("encounters")), 1);

    const Id finished = walkIn(ben);
    queue().checkoutVisit(practice, finished);
    // Two causes share one refusal: a walk-in already checked out, and an entry that came from an
    // appointment.
    for (const Id refused : {finished, entryOf(arrived(ben, 660))})
        EXPECT_EQ(test::refusal([&] { queue().startWalkInFromQueue(practice, refused); }),
                  "Choose a walk-in waiting-room entry.");
    EXPECT_EQ(rowCount(QStringLiteral("encounters")), 1);

    signInAs(role::reception);
    EXPECT_EQ(test::refusal([&] { queue().startWalkInFromQueue(practice, entry); }),
              "Your local account does not have access to this action.");
}

TEST_F(QueueTest, AVisitOpenedFromTheQueueLinksOnlyItsEntryAndCarriesThePractitionersRegistration) {
    const Id first = clinical().arriveWalkIn(practice, ann, QStringLiteral("Dr One"));
    // Case, outer spaces and doubled inner spaces differ from "Dr A Moyo", yet the registration is
    // still found.
    const Id second = clinical().arriveWalkIn(practice, ann, QStringLiteral(" dr a  MOYO "));
    const Row visit = queue().startWalkInFromQueue(practice, second);
    EXPECT_EQ(status(first), "Waiting");
    EXPECT_EQ(status(second), "InConsultation");
    EXPECT_EQ(visit.text("practitioner_registration") + "|" + visit.text("practitioner_pcns") + "|" +
                  visit.text("practitioner_group"),
              "MP 1|PCNS 1|G1");

    // A name that is no practitioner of the practice leaves the snapshot empty, as before.
    const Row other = queue().startWalkInFromQueue(practice, first);
    EXPECT_EQ(status(first), "InConsultation");
    EXPECT_EQ(other.text("practitioner_registration"), "");
    // COUNT(DISTINCT) skips nulls, so 2 proves that both entries are linked, each to its own
    // encounter.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT encounter_id) FROM queue_entries WHERE id IN (?,?)"),
                    {first, second}),
              2);
}

TEST_F(QueueTest, ThePublicDisplayShowsNothingClinical) {
    walkIn(ann);
    const Id called = walkIn(ben);
    queue().callNext(practice);
    queue().routeToConsultation(practice, entryOf(arrived(ann, 600)));
    const Rows shown = queue().publicWaitingDisplay(practice);
    ASSERT_EQ(shown.size(), 2U);
    // The exact column list is the guard: a column added to the public display fails here.
    EXPECT_EQ(shown[0].columns(), QStringList({"id", "file", "name", "practitioner", "status", "arrived_at"}));
    // callNext took Ann, the earlier arrival, so hers is the Called row and Ben's follows. The
    // routed entry is not shown.
    EXPECT_EQ(shown[0].text("status"), "Called");
    EXPECT_EQ(shown[1].integer("id"), called);
    EXPECT_EQ(queue().waitingRoom(practice).at(0).text("phone"), "");
}

}  // namespace
