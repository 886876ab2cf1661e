#include "store/schema/schema_steps.h"

#include <vector>

namespace qb::schema {

namespace {

// Kept by the database itself, so that a screen reads a few rows instead of counting ten years: the practice's
// claims in each state, its issued invoices, and the signed visits that have no invoice yet. Derived from rows that
// carry their own keys, they hold none: rows an older program left dangling must not stop the count.
constexpr const char* kTables[] = {
    "CREATE TABLE claim_state_tallies(practice INTEGER NOT NULL, state TEXT NOT NULL, "
    "claims INTEGER NOT NULL CHECK(claims>=0), PRIMARY KEY(practice,state)) WITHOUT ROWID",
    "CREATE TABLE issued_invoice_tallies(practice INTEGER PRIMARY KEY, invoices INTEGER NOT NULL CHECK(invoices>=0))",
    "CREATE TABLE unbilled_visits(encounter_id INTEGER PRIMARY KEY)",
};

constexpr const char* kFills[] = {
    "INSERT INTO claim_state_tallies(practice,state,claims) SELECT practice,state,COUNT(*) FROM claims "
    "GROUP BY practice,state",
    "INSERT INTO issued_invoice_tallies(practice,invoices) SELECT practice,COUNT(*) FROM invoices "
    "WHERE state='Issued' GROUP BY practice",
    "INSERT INTO unbilled_visits(encounter_id) SELECT n.encounter_id FROM note_versions n WHERE n.version=1 AND "
    "NOT EXISTS(SELECT 1 FROM invoices i WHERE i.encounter_id=n.encounter_id)",
};

// A claim of the given row ("NEW" or "OLD") counted under its state, and taken off it.
QString claimCounted(const QString& row) {
    return QStringLiteral(
               "INSERT OR IGNORE INTO claim_state_tallies(practice,state,claims) VALUES(%1.practice,%1.state,0); "
               "UPDATE claim_state_tallies SET claims=claims+1 WHERE practice=%1.practice AND state=%1.state; ")
        .arg(row);
}

QString claimUncounted(const QString& row) {
    return QStringLiteral(
               "UPDATE claim_state_tallies SET claims=claims-1 WHERE practice=%1.practice AND "
               "state=%1.state; ")
        .arg(row);
}

const QString kInvoiceCounted = QStringLiteral(
    "INSERT OR IGNORE INTO issued_invoice_tallies(practice,invoices) VALUES(NEW.practice,0); "
    "UPDATE issued_invoice_tallies SET invoices=invoices+1 WHERE practice=NEW.practice; ");

// A visit that is signed and has no invoice waits to be billed.
QString visitQueued(const QString& encounter) {
    return QStringLiteral(
               "INSERT OR IGNORE INTO unbilled_visits(encounter_id) SELECT %1 WHERE EXISTS(SELECT 1 FROM "
               "note_versions WHERE encounter_id=%1 AND version=1) AND NOT EXISTS(SELECT 1 FROM invoices WHERE "
               "encounter_id=%1); ")
        .arg(encounter);
}

QString visitBilled(const QString& encounter) {
    return QStringLiteral("DELETE FROM unbilled_visits WHERE encounter_id=%1; ").arg(encounter);
}

// Each trigger's name, what it follows and its body.
struct Tally {
    const char* name;
    const char* after;
    QString body;
};

std::vector<Tally> tallies() {
    const QString neu = QStringLiteral("NEW");
    const QString old = QStringLiteral("OLD");
    return {
        {"claim_tally_insert", "INSERT ON claims", claimCounted(neu)},
        {"claim_tally_state", "UPDATE OF state ON claims WHEN NEW.state IS NOT OLD.state",
         claimUncounted(old) + claimCounted(neu)},
        {"claim_tally_delete", "DELETE ON claims", claimUncounted(old)},
        // Issued invoices are never changed or removed; a draft is issued once.
        {"invoice_tally_insert", "INSERT ON invoices WHEN NEW.state='Issued'", kInvoiceCounted},
        {"invoice_tally_issue", "UPDATE OF state ON invoices WHEN NEW.state='Issued' AND OLD.state IS NOT 'Issued'",
         kInvoiceCounted},
        {"unbilled_visit_signed", "INSERT ON note_versions WHEN NEW.version=1",
         visitQueued(QStringLiteral("NEW.encounter_id"))},
        {"unbilled_visit_invoiced", "INSERT ON invoices", visitBilled(QStringLiteral("NEW.encounter_id"))},
        {"unbilled_visit_moved", "UPDATE OF encounter_id ON invoices",
         visitBilled(QStringLiteral("NEW.encounter_id")) + visitQueued(QStringLiteral("OLD.encounter_id"))},
        {"unbilled_visit_uninvoiced", "DELETE ON invoices", visitQueued(QStringLiteral("OLD.encounter_id"))},
    };
}

void createTriggers(Database& db) {
    for (const Tally& t : tallies())
        db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 BEGIN %3END")
                    .arg(QLatin1String(t.name), QLatin1String(t.after), t.body));
}

}  // namespace

void ensureOpenWorkTallies(Database& db) {
    const bool made = !db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND "
                                                "name='unbilled_visits'"))
                           .isNull();
    if (made) {
        createTriggers(db);
        return;
    }
    // A file from before the tallies: count what it holds once, with the triggers that keep it.
    for (const char* table : kTables) db.exec(QLatin1String(table));
    for (const char* fill : kFills) db.exec(QLatin1String(fill));
    createTriggers(db);
}

}  // namespace qb::schema
