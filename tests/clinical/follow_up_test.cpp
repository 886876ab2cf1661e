/*
 * Exercises the follow-up rules for clinical records against a database: adding, ordering, status
 * moves, opening, document versions, overdue flags, unmatched results and the refusal of
 * certificates. A test writes through a FollowUpStore and then reads back through the store or by
 * direct SQL on the same database, so both the answer and the stored row are pinned. Refusals are
 * compared by their exact text, which makes the wording part of the contract. Audit events are
 * counted as well, including for steps expected to leave none. Timestamps are compared for
 * equality with utcNow(), which works because time moves when a test advances the fixture's clock.
 */
#include "clinical/clinical_fixture.h"
#include "clinical/follow_up_store.h"
#include "store/permissions.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::kMonday;
using qb::test::refusal;

namespace {

// Must equal the text that refusal() returns when the call goes through, so accepted and refused
// cases can share one table and one comparison.
const QString kAccepted = QStringLiteral("(accepted)");
const QString kCheck = QStringLiteral("Check the record type, title and dates.");
const QString kOwnerFirst = QStringLiteral("Assign a clinician owner before recording review or follow-up.");
const QString kCannotMove = QStringLiteral("This clinical record cannot move to that status.");
const QString kNotUnmatched = QStringLiteral("This result is no longer unmatched.");

// Adds a ready-made record and database probes to the shared clinical fixture, which supplies the
// store, the practice, the patients and the clock.
class FollowUpTest : public test::ClinicalTest {
protected:
    // Builds a new store object on each call, so anything one step passes to the next has to live
    // in the database and not in the object.
    FollowUpStore followUp() { return FollowUpStore(*store); }
    // The defaults form a record that is accepted as it stands, so a test can change one field and
    // know that field decided the outcome. Without a due date the record is undated, which matters
    // for list order and escalation.
    ClinicalRecordDetails record(Id file, const QString& kind = QStringLiteral("Result"),
                                 std::optional<QString> due = std::nullopt) const {
        return {.file = file,
                .kind = kind,
                .title = QStringLiteral("FBC"),
                .details = QStringLiteral("Haemoglobin low"),
                .occurredOn = kMonday,
                .dueOn = due};
    }
    Id add(const ClinicalRecordDetails& details) { return followUp().addClinicalRecord(practice, details); }
    // Reads the row directly and so sees columns as stored, bypassing the store's own queries and
    // access checks. The result is dereferenced at once, so the id must belong to a saved record.
    Row stored(Id id) {
        return *store->database.one(QStringLiteral("SELECT * FROM clinical_records WHERE id=?"), {id});
    }
    // Matches on action and entity id but not on the entity column. The id is text because some
    // events use a compound key, such as "7:Pending->Reviewed" for a status change on record 7.
    std::int64_t events(const QString& action, const QString& entityId) {
        return count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action=? AND entity_id=?"),
                     {action, entityId});
    }
};

TEST_F(FollowUpTest, RecordsAreCheckedBeforeTheyAreSaved) {
    struct Case {
        const char* what;
        // Edits the valid record in place. std::function lets lambdas of different types sit in
        // one vector.
        std::function<void(ClinicalRecordDetails&)> change;
        QString expected;
    };
    // The limits are tested in pairs on either side of the boundary: 200 and 201 for the title,
    // 10,000 and 10,001 for the details, the same day and the day before for the due date. The
    // title is trimmed before it is measured, while a date with a trailing space is refused. Kinds
    // are case-sensitive. 30 February is refused even in 2024, so a leap year makes no difference.
    const std::vector<Case> cases{
        {"title of 200 after trimming", [](auto& r) { r.title = QStringLiteral("  ") + QString(200, 't') + " "; },
         kAccepted},
        {"title of 201", [](auto& r) { r.title = QString(201, 't'); }, kCheck},
        {"title of spaces", [](auto& r) { r.title = QStringLiteral("   "); }, kCheck},
        {"details of 10,000", [](auto& r) { r.details = QString(10000, 'd'); }, kAccepted},
        {"details of 10,001", [](auto& r) { r.details = QString(10001, 'd'); }, kCheck},
        {"kind in another case", [](auto& r) { r.kind = QStringLiteral("result"); }, kCheck},
        {"due on the day", [](auto& r) { r.dueOn = kMonday; }, kAccepted},
        {"due the day before", [](auto& r) { r.dueOn = QStringLiteral("2026-03-01"); }, kCheck},
        {"due on no real day", [](auto& r) { r.dueOn = QStringLiteral("2026-02-30"); }, kCheck},
        {"occurred on no real day", [](auto& r) { r.occurredOn = QStringLiteral("2024-02-30"); }, kCheck},
        {"occurred with a trailing space", [](auto& r) { r.occurredOn = kMonday + " "; }, kCheck},
        {"unknown patient", [](auto& r) { r.file = 999; },
         QStringLiteral("Patient file was not found in this practice.")},
        {"no such encounter", [](auto& r) { r.encounterId = 999; },
         QStringLiteral("Consultation does not belong to this patient.")},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps one case's change from leaking into the next.
        ClinicalRecordDetails details = record(ann);
        c.change(details);
        EXPECT_EQ(refusal([&] { add(details); }), c.expected) << c.what;
    }
    // The table holds three accepted cases: the trimmed title, the longest details and the due
    // date equal to the occurrence date. A refused case that still left a row would raise this
    // count.
    EXPECT_EQ(rowCount(QStringLiteral("clinical_records")), 3);

    // An encounter that exists is not enough, as it must belong to the same patient. Ben's visit
    // is refused on Ann's record, and the same details pass once the file is changed to Ben.
    const Id bensVisit = openVisit(ben);
    ClinicalRecordDetails linked = record(ann);
    linked.encounterId = bensVisit;
    EXPECT_EQ(refusal([&] { add(linked); }), QStringLiteral("Consultation does not belong to this patient."));
    linked.file = ben;
    const Id id = add(linked);
    const Row saved = stored(id);
    EXPECT_EQ(saved.integer(QStringLiteral("encounter_id")), bensVisit);
    EXPECT_EQ(saved.text(QStringLiteral("status")), "Pending");
    EXPECT_EQ(saved.text(QStringLiteral("created_by")), "workstation");
    EXPECT_EQ(saved.text(QStringLiteral("created_at")), utcNow());
    // A new record counts as unopened until openClinicalRecord stamps it.
    EXPECT_TRUE(saved.isNull(QStringLiteral("opened_at")));
    EXPECT_EQ(events(QStringLiteral("created"), QString::number(id)), 1);

    // The content never changes, whatever writes to the table.
    EXPECT_THROW(store->database.run(QStringLiteral("UPDATE clinical_records SET title='edited' WHERE id=?"), {id}),
                 DatabaseError);
}

// The order puts Pending before Reviewed and closed records last. Within Pending, a dated record
// precedes undated ones. For the whole practice this gives dueTomorrow, bens, undated, reviewed,
// closed.
TEST_F(FollowUpTest, TheListIsInWorkOrder) {
    const Id undated = add(record(ann));
    const Id dueTomorrow = add(record(ann, QStringLiteral("Recall"), QStringLiteral("2026-03-03")));
    const Id reviewed = add(record(ann, QStringLiteral("Referral")));
    // Has the earliest due date of all, so it would lead the list if closing a record did not
    // outrank its date.
    const Id closed = add(record(ann, QStringLiteral("Document"), QStringLiteral("2026-03-02")));
    const Id bens = add(record(ben));
    followUp().assignClinicalRecord(reviewed, QStringLiteral("Dr A Moyo"), QString());
    // Reviewed needs an owner, hence the assignment just before. Cancelled on the next line does
    // not.
    followUp().updateClinicalRecordStatus(reviewed, QStringLiteral("Reviewed"));
    followUp().updateClinicalRecordStatus(closed, QStringLiteral("Cancelled"));

    std::vector<Id> order;
    const Rows anns = followUp().clinicalRecords(practice, ann);
    for (const Row& row : anns) order.push_back(row.integer(QStringLiteral("id")));
    EXPECT_THAT(order, ::testing::ElementsAre(dueTomorrow, undated, reviewed, closed));
    EXPECT_EQ(anns[0].text(QStringLiteral("patient_name")), "Ann Smith");
    EXPECT_EQ(followUp().clinicalRecords(practice).size(), 5u);
    // Ben's undated record was added after Ann's undated one and comes ahead of it.
    EXPECT_EQ(followUp().clinicalRecords(practice).at(1).integer(QStringLiteral("id")), bens);

    // A limited read is the head of the same order.
    const Rows firstTwo = followUp().clinicalRecords(practice, ann, 2);
    ASSERT_EQ(firstTwo.size(), 2u);
    EXPECT_EQ(firstTwo[1].integer(QStringLiteral("id")), undated);
    // With no patient given, the limit applies to the practice-wide order, so Ben's record takes
    // the second place that Ann's undated one held above.
    const Rows practiceHead = followUp().clinicalRecords(practice, std::nullopt, 3);
    ASSERT_EQ(practiceHead.size(), 3u);
    EXPECT_EQ(practiceHead[1].integer(QStringLiteral("id")), bens);
}

TEST_F(FollowUpTest, StatusMovesFollowTheFlowAndNeedAnOwner) {
    const Id id = add(record(ann));
    // Both moves are legal from Pending, so the missing owner is what stops them, and the message
    // says so instead of calling the move impossible.
    EXPECT_EQ(refusal([&] { followUp().updateClinicalRecordStatus(id, QStringLiteral("Reviewed")); }), kOwnerFirst);
    EXPECT_EQ(refusal([&] { followUp().updateClinicalRecordStatus(id, QStringLiteral("Completed")); }), kOwnerFirst);
    // The owner is trimmed before the check, so spaces count as no owner.
    EXPECT_EQ(refusal([&] { followUp().assignClinicalRecord(id, QStringLiteral("  "), QStringLiteral("Call")); }),
              QStringLiteral("Assign a clinician owner."));
    followUp().assignClinicalRecord(id, QStringLiteral(" Dr A Moyo "), QStringLiteral(" Call the patient "));
    EXPECT_EQ(stored(id).text(QStringLiteral("owner")), "Dr A Moyo");
    EXPECT_EQ(stored(id).text(QStringLiteral("next_action")), "Call the patient");
    EXPECT_EQ(events(QStringLiteral("assigned"), QString::number(id)), 1);

    // With an owner set, only the flow can refuse. The three values cover staying in the same
    // status, an unknown status and a known one in the wrong case.
    for (const char* status : {"Pending", "Expired", "pending"})
        EXPECT_EQ(refusal([&] { followUp().updateClinicalRecordStatus(id, QLatin1String(status)); }), kCannotMove)
            << status;
    followUp().updateClinicalRecordStatus(id, QStringLiteral("Reviewed"));
    // The event key carries both the old and the new status, so the audit trail shows the path a
    // record took and not just where it ended.
    EXPECT_EQ(events(QStringLiteral("status-changed"), QStringLiteral("%1:Pending->Reviewed").arg(id)), 1);
    followUp().updateClinicalRecordStatus(id, QStringLiteral("Completed"));
    EXPECT_EQ(events(QStringLiteral("status-changed"), QStringLiteral("%1:Reviewed->Completed").arg(id)), 1);
    // Completed is final: not even Cancelled can follow it.
    for (const char* status : {"Cancelled", "Reviewed", "Pending"})
        EXPECT_EQ(refusal([&] { followUp().updateClinicalRecordStatus(id, QLatin1String(status)); }), kCannotMove);

    // A closed record still takes a new owner; its next action may be cleared.
    followUp().assignClinicalRecord(id, QStringLiteral("Dr B"), QStringLiteral("   "));
    EXPECT_EQ(stored(id).text(QStringLiteral("next_action")), "");
    EXPECT_EQ(stored(id).text(QStringLiteral("status")), "Completed");

    // This record has no owner, which shows that cancelling is exempt from the owner rule.
    const Id other = add(record(ann));
    followUp().updateClinicalRecordStatus(other, QStringLiteral("Cancelled"));
    EXPECT_EQ(stored(other).text(QStringLiteral("status")), "Cancelled");
    EXPECT_EQ(refusal([&] { followUp().updateClinicalRecordStatus(999, QStringLiteral("Cancelled")); }),
              QStringLiteral("Clinical record was not found."));
    // The order of the moves is checked too, since QStringList equality compares position by
    // position.
    EXPECT_EQ(clinicalRecordMoves(QStringLiteral("Reviewed")), QStringList({"Completed", "Cancelled"}));
}

TEST_F(FollowUpTest, OpeningStampsTheFirstOpeningOnly) {
    const Id id = add(record(ann));
    followUp().openClinicalRecord(id);
    // Taken before the clock moves, so it is the time of the first opening. A second stamp would
    // be 90 seconds later and fail the comparison below.
    const QString first = utcNow();
    clock.advanceSeconds(90);
    followUp().openClinicalRecord(id);
    EXPECT_EQ(stored(id).text(QStringLiteral("opened_at")), first);
    // Opening is kept apart from the status, so reading a record does not mark it as reviewed.
    EXPECT_EQ(stored(id).text(QStringLiteral("status")), "Pending");
    EXPECT_EQ(refusal([&] { followUp().openClinicalRecord(999); }), QStringLiteral("Clinical record was not found."));
    // One creation, two openings and one refused opening leave a single event, so repeated reading
    // does not fill the audit trail.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='clinical-record'")), 1);
}

TEST_F(FollowUpTest, DocumentVersionsAreNumberedAndImmutable) {
    const Id document = add(record(ann, QStringLiteral("Document")));
    const Id result = add(record(ann));
    // A record of another kind and an id that does not exist get the same answer.
    EXPECT_EQ(refusal([&] { followUp().addDocumentVersion(result, QStringLiteral("Scan"), QString()); }),
              QStringLiteral("Choose a document record."));
    EXPECT_EQ(refusal([&] { followUp().addDocumentVersion(999, QStringLiteral("Scan"), QString()); }),
              QStringLiteral("Choose a document record."));
    EXPECT_EQ(refusal([&] { followUp().addDocumentVersion(document, QStringLiteral("  "), QString()); }),
              QStringLiteral("Enter the document version summary."));
    // The returned value is the new version's number. The refused blank summary before it used up
    // no number, so the first is 1.
    EXPECT_EQ(followUp().addDocumentVersion(document, QStringLiteral(" Scan "), QStringLiteral(" scan.pdf ")), 1);
    // Closing the document does not stop new versions, as the rescan and the signed copy are still
    // numbered 2 and 3.
    followUp().updateClinicalRecordStatus(document, QStringLiteral("Cancelled"));
    EXPECT_EQ(followUp().addDocumentVersion(document, QStringLiteral("Rescan"), QString()), 2);
    EXPECT_EQ(followUp().addDocumentVersion(document, QStringLiteral("Signed copy"), QString()), 3);

    const Rows versions = followUp().documentVersions(document);
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[0].text(QStringLiteral("summary")), "Scan");
    EXPECT_EQ(versions[0].text(QStringLiteral("local_name")), "scan.pdf");
    EXPECT_EQ(versions[0].text(QStringLiteral("recorded_by")), "workstation");
    // A record without versions gives an empty list, whereas an unknown id is refused, so the two
    // cases can be told apart.
    EXPECT_TRUE(followUp().documentVersions(result).empty());
    EXPECT_EQ(refusal([&] { followUp().documentVersions(999); }), QStringLiteral("Clinical record was not found."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='document-version'")), 0);

    // These statements go round FollowUpStore, so the refusal has to come from the database.
    // Neither has a WHERE clause, so both target all three versions saved above.
    for (const char* sql : {"UPDATE document_versions SET summary='edited'", "DELETE FROM document_versions"}) {
        try {
            store->database.run(QLatin1String(sql));
            // Reached only if the statement went through. ADD_FAILURE records the failure and lets
            // the loop try the next statement.
            ADD_FAILURE() << sql;
        } catch (const DatabaseError& refused) {
            EXPECT_THAT(refused.message().toStdString(), ::testing::HasSubstr("Document versions are immutable"));
        }
    }
}

// A record is overdue when its due date is before the review date, it is still open and it has not
// been flagged yet. The returned number counts the newly flagged records.
TEST_F(FollowUpTest, OverdueRecordsAreEscalatedOnce) {
    const Id due = add(record(ann, QStringLiteral("Recall"), QStringLiteral("2026-03-05")));
    const Id reviewed = add(record(ann, QStringLiteral("Referral"), QStringLiteral("2026-03-04")));
    const Id completed = add(record(ann, QStringLiteral("Result"), QStringLiteral("2026-03-02")));
    const Id undated = add(record(ann));
    followUp().assignClinicalRecord(reviewed, QStringLiteral("Dr A Moyo"), QString());
    followUp().updateClinicalRecordStatus(reviewed, QStringLiteral("Reviewed"));
    followUp().assignClinicalRecord(completed, QStringLiteral("Dr A Moyo"), QString());
    followUp().updateClinicalRecordStatus(completed, QStringLiteral("Completed"));

    // The month must have two digits.
    EXPECT_EQ(refusal([&] { followUp().escalateOverdueClinicalRecords(practice, QStringLiteral("2026-3-06")); }),
              QStringLiteral("Enter a valid review date."));
    // Nothing qualifies on the 4th: the referral is due that same day, and the result due on the
    // 2nd is already completed. On the 5th the referral is flagged, on the 6th the recall, and a
    // second run on the 6th finds neither again.
    EXPECT_EQ(followUp().escalateOverdueClinicalRecords(practice, QStringLiteral("2026-03-04")), 0);
    EXPECT_EQ(followUp().escalateOverdueClinicalRecords(practice, QStringLiteral("2026-03-05")), 1);
    EXPECT_EQ(followUp().escalateOverdueClinicalRecords(practice, QStringLiteral("2026-03-06")), 1);
    EXPECT_EQ(followUp().escalateOverdueClinicalRecords(practice, QStringLiteral("2026-03-06")), 0);
    for (const auto& [id, flagged] :
         std::vector<std::pair<Id, int>>{{due, 1}, {reviewed, 1}, {completed, 0}, {undated, 0}})
        EXPECT_EQ(stored(id).integer(QStringLiteral("escalated")), flagged) << id;
    // The flag stays once the record is closed.
    followUp().updateClinicalRecordStatus(due, QStringLiteral("Cancelled"));
    EXPECT_EQ(stored(due).integer(QStringLiteral("escalated")), 1);
    // Escalation shows in the column alone and writes no audit event.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE action LIKE 'escalat%'")), 0);
}

TEST_F(FollowUpTest, AResultIsMatchedToOnePatientOnce) {
    EXPECT_EQ(refusal([&] { followUp().addUnmatchedResult(practice, QStringLiteral(" "), QString(), kMonday); }),
              QStringLiteral("Enter the result title and received date."));
    EXPECT_EQ(refusal([&] {
                  followUp().addUnmatchedResult(practice, QStringLiteral("FBC"), QString(),
                                                QStringLiteral("02/03/2026"));
              }),
              QStringLiteral("Enter the result title and received date."));
    // Longer than the 200 characters addClinicalRecord accepts. The queue takes it, and matching
    // must carry it over whole.
    const QString longTitle = QString(300, 'x');
    const Id result = followUp().addUnmatchedResult(practice, longTitle, QStringLiteral(" Lab 4 "), kMonday);
    // Added second but received a day earlier, so it heads the queue: the received date outranks
    // the order of adding.
    const Id later =
        followUp().addUnmatchedResult(practice, QStringLiteral("Lipids"), QString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(events(QStringLiteral("queued"), QString::number(result)), 1);
    Rows queue = followUp().unmatchedResults(practice);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].integer(QStringLiteral("id")), later);

    // A refused match leaves the result in the queue, which is why the next call can still match
    // it to Ann.
    EXPECT_EQ(refusal([&] { followUp().matchUnmatchedResult(practice, result, 999); }),
              QStringLiteral("Patient file was not found in this practice."));
    const Id matched = followUp().matchUnmatchedResult(practice, result, ann);
    // Matching is final, so a second patient cannot claim the result. An unknown id gets the same
    // message.
    EXPECT_EQ(refusal([&] { followUp().matchUnmatchedResult(practice, result, ben); }), kNotUnmatched);
    EXPECT_EQ(refusal([&] { followUp().matchUnmatchedResult(practice, 999, ben); }), kNotUnmatched);
    const Id otherPractice = store->addPractice(QStringLiteral("Other"));
    // Ann's file belongs to the first practice, so the patient check refuses the match, and this
    // result is still queued at the end.
    EXPECT_EQ(refusal([&] { followUp().matchUnmatchedResult(otherPractice, later, ann); }),
              QStringLiteral("Patient file was not found in this practice."));

    const Row created = stored(matched);
    EXPECT_EQ(created.text(QStringLiteral("kind")), "Result");
    EXPECT_EQ(created.text(QStringLiteral("title")), longTitle);
    // The source given when the result was queued becomes the record's details, trimmed.
    EXPECT_EQ(created.text(QStringLiteral("details")), "Lab 4");
    EXPECT_EQ(created.text(QStringLiteral("status")), "Pending");
    EXPECT_EQ(created.text(QStringLiteral("occurred_on")), kMonday);
    EXPECT_EQ(created.integer(QStringLiteral("file")), ann);
    // Just the one successful match created a record; the refused attempts left none behind.
    EXPECT_EQ(rowCount(QStringLiteral("clinical_records")), 1);
    const Row linked = *store->database.one(QStringLiteral("SELECT * FROM unmatched_results WHERE id=?"), {result});
    EXPECT_EQ(linked.text(QStringLiteral("status")), "Matched");
    EXPECT_EQ(linked.integer(QStringLiteral("matched_file")), ann);
    EXPECT_EQ(linked.text(QStringLiteral("reviewed_by")), "workstation");
    EXPECT_EQ(linked.text(QStringLiteral("reviewed_at")), utcNow());
    queue = followUp().unmatchedResults(practice);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].integer(QStringLiteral("id")), later);
    EXPECT_EQ(events(QStringLiteral("matched"), QString::number(result)), 1);
    // The match is audited on the queued result, with no clinical-record event for the record it
    // creates.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events WHERE entity='clinical-record'")), 0);
}

// The patient is checked first, so an unknown file gets its own message. A valid patient is then
// refused as well, and neither attempt adds an audit event.
TEST_F(FollowUpTest, CertificatesStayRestricted) {
    const std::int64_t before = rowCount(QStringLiteral("audit_events"));
    EXPECT_EQ(refusal([&] { followUp().issueOfficialCertificate(practice, 0); }),
              QStringLiteral("Patient file was not found in this practice."));
    EXPECT_EQ(refusal([&] { followUp().issueOfficialCertificate(practice, ann); }),
              QStringLiteral("Official certificates stay restricted until sign-off rules are verified."));
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), before);
}

TEST_F(FollowUpTest, TheInboxNeedsClinical) {
    // Added before the role changes, so that reception has an existing record to be refused on.
    const Id id = add(record(ann));
    signInAs(role::reception);
    const QString refused = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { followUp().clinicalRecords(practice); }), refused);
    EXPECT_EQ(refusal([&] { followUp().openClinicalRecord(id); }), refused);
    EXPECT_EQ(refusal([&] { add(record(ann)); }), refused);
    // The same record can be assigned once a clinician is signed in, so the earlier refusals came
    // from the role and not from the record.
    signInAs(role::clinician);
    followUp().assignClinicalRecord(id, QStringLiteral("Dr A Moyo"), QString());
    EXPECT_EQ(stored(id).text(QStringLiteral("owner")), "Dr A Moyo");
}

}  // namespace
