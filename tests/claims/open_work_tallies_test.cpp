/*
 * Holds the claim queue counts, the issued invoice tallies and the billing queue against the same
 * figures counted straight from the stored rows. One test changes the rows in small steps, mostly
 * by plain SQL, and compares after each step, so the figures have to follow writes that bypass the
 * store's own methods. The other drops the tally tables and their triggers, reopens the store and
 * expects the figures to be rebuilt from the rows already there.
 */
#include "billing/billing_store.h"
#include "claims/claims_fixture.h"

#include <functional>

namespace qb::test {
namespace {

constexpr const char* kStates[] = {"Ready",    "Unknown", "Submitted", "Accepted", "PartiallyApproved",
                                   "Rejected", "Reversed"};

class OpenWorkTallies : public ClaimsTest {
protected:
    // The visit has a signed note and no invoice, so it belongs in the billing queue until an
    // invoice row names it.
    Id signedVisit() {
        Database& db = store->database;
        db.run(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) "
                              "VALUES(?,?,?,'Dr Naidoo',?)"),
               {practice, file, kDay, utcNow()});
        // Read before sign(), whose own insert changes the last row id.
        const Id encounter = db.lastInsertRowId();
        sign(encounter);
        return encounter;
    }
    void sign(Id encounter) {
        store->database.run(
            QStringLiteral("INSERT INTO note_versions(encounter_id,version,content,signed_at) VALUES(?,1,'Seen',?)"),
            {encounter, utcNow()});
    }
    Id encounterOf(Id invoice) {
        return count(QStringLiteral("SELECT encounter_id FROM invoices WHERE id=?"), {invoice});
    }

    // The queue counts, the issued invoices and the billing queue, each beside the same figures counted from the
    // rows themselves.
    void expectWhatTheRowsHold(const char* after) {
        SCOPED_TRACE(after);
        const auto counts = claims().claimQueueCounts(practice);
        for (const char* state : kStates) {
            const auto it = counts.find(QString::fromLatin1(state));
            EXPECT_EQ(it == counts.end() ? 0 : it->second,
                      count(QStringLiteral("SELECT COUNT(*) FROM claims WHERE practice=? AND state=?"),
                            {practice, QString::fromLatin1(state)}))
                << state;
        }
        // at() throws on a missing key, so the total must be present even before the first claim
        // exists.
        EXPECT_EQ(counts.at(QString()),
                  count(QStringLiteral("SELECT COUNT(*) FROM claims WHERE practice=?"), {practice}));
        EXPECT_EQ(
            count(QStringLiteral("SELECT COALESCE(SUM(invoices),0) FROM issued_invoice_tallies WHERE "
                                 "practice=?"),
                  {practice}),
            count(QStringLiteral("SELECT COUNT(*) FROM invoices WHERE practice=? AND state='Issued'"), {practice}));
        std::vector<Id> queued;
        for (const Row& visit : BillingStore(*store).billingQueue(practice))
            queued.push_back(visit.integer(QStringLiteral("id")));
        // Collected by day and then id and compared as vectors, so a queue with the right visits
        // in the wrong order fails too. A draft invoice is enough to take a visit out, as the
        // query ignores the invoice state.
        std::vector<Id> signedUnbilled;
        for (const Row& visit : store->database.rows(
                 QStringLiteral("SELECT e.id FROM encounters e WHERE e.practice=? AND EXISTS(SELECT 1 FROM "
                                "note_versions n WHERE n.encounter_id=e.id AND n.version=1) AND NOT EXISTS(SELECT 1 "
                                "FROM invoices i WHERE i.encounter_id=e.id) ORDER BY e.service_day, e.id"),
                 {practice}))
            signedUnbilled.push_back(visit.integer(QStringLiteral("id")));
        EXPECT_EQ(queued, signedUnbilled);
    }

    // Claims in several states, issued and draft invoices, signed visits with and without an invoice.
    void addOpenWork() {
        readyClaim();
        claimRow(QStringLiteral("Rejected"));
        claimRow(QStringLiteral("Accepted"));
        addInvoice({{1, 10000}}, false);
        // This visit is signed but already invoiced, so it must stay out of the queue; the two
        // after it share one day and are ordered by id.
        sign(encounterOf(addInvoice({{1, 10000}})));
        signedVisit();
        signedVisit();
    }
};

TEST_F(OpenWorkTallies, FollowEveryChangeOfClaimsInvoicesAndSignedVisits) {
    expectWhatTheRowsHold("nothing yet");
    addOpenWork();
    expectWhatTheRowsHold("open work added");
    Database& db = store->database;
    const Id draft = addInvoice({{1, 10000}}, false);
    const Id waiting = signedVisit();
    const Id accepted = claimRow(QStringLiteral("Accepted"));
    // The steps build on one another and must run in this order: the accepted claim is reversed
    // and then deleted, and the waiting visit gains a draft and then loses it.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a claim changes state",
         [&] { db.run(QStringLiteral("UPDATE claims SET state='Reversed' WHERE id=?"), {accepted}); }},
        {"a claim is removed",
         [&] {
             db.run(QStringLiteral("DELETE FROM claim_lines WHERE claim_id=?"), {accepted});
             db.run(QStringLiteral("DELETE FROM claims WHERE id=?"), {accepted});
         }},
        {"a draft is issued",
         [&] { db.run(QStringLiteral("UPDATE invoices SET state='Issued' WHERE id=?"), {draft}); }},
        {"a waiting visit gets a draft",
         [&] {
             BillingStore(*store).saveDraftInvoice(
                 waiting, {{.description = QStringLiteral("Consultation"), .units = 1, .unitCents = 65000}});
         }},
        {"the draft goes again",
         [&] {
             // The signed note stays, so removing the invoice has to bring the visit back into the
             // queue.
             const Id invoice = count(QStringLiteral("SELECT id FROM invoices WHERE encounter_id=?"), {waiting});
             db.run(QStringLiteral("DELETE FROM invoice_lines WHERE invoice_id=?"), {invoice});
             db.run(QStringLiteral("DELETE FROM invoices WHERE id=?"), {invoice});
         }},
        {"a visit is signed in another practice",
         [&] {
             // The figures compared are those of the fixture's own practice, so this visit must
             // leave them as they were.
             const Id other = addPracticeRow(*store, QStringLiteral("Other practice"));
             db.run(QStringLiteral(
                        "INSERT INTO patients(practice,file,name,dob,phone) VALUES(?,1,'Other','1990-01-01','')"),
                    {other});
             db.run(QStringLiteral("INSERT INTO encounters(practice,file,service_day,practitioner,created_at) "
                                   "VALUES(?,1,?,'Dr B',?)"),
                    {other, kDay, utcNow()});
             sign(db.lastInsertRowId());
         }},
    };
    for (const auto& [what, step] : steps) {
        step();
        expectWhatTheRowsHold(what);
    }
}

TEST_F(OpenWorkTallies, AFileFromBeforeThemIsCountedAtItsNextOpen) {
    addOpenWork();
    Database& db = store->database;
    // A trigger on another table outlives a dropped tally table, and one that writes to that table
    // would make later writes fail, so the triggers are dropped as well.
    for (const Row& trigger : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND "
                                                     "(name LIKE '%tally%' OR name LIKE 'unbilled%')")))
        db.exec(QStringLiteral("DROP TRIGGER ") + trigger.text(QStringLiteral("name")));
    for (const char* table : {"claim_state_tallies", "issued_invoice_tallies", "unbilled_visits"})
        db.exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
    reopen();
    signInAs(QStringLiteral("admin"), adminPassphrase());
    expectWhatTheRowsHold("reopened");
    // Work added now shows that the reopen also brought back the upkeep of the figures, not just a
    // one-time count.
    signedVisit();
    claimRow(QStringLiteral("Ready"));
    expectWhatTheRowsHold("after the reopen, work added");
}

}  // namespace
}  // namespace qb::test
