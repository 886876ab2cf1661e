#include "claims/local_remittance_workflow.h"
#include "store/schema/schema_catalog.h"
#include "store/schema/schema_steps.h"

namespace qb {

using namespace schema;

void LocalRemittanceWorkflow::ensureLocalRemittanceSchema() {
    Database& db = _store.database;
    const bool created = storedDefinition(db, QStringLiteral("terminal_deposit_matches")).isEmpty();
    createTables(db, {"remittance_files", "remittance_transactions", "remittance_advice_lines",
                      "remittance_reconciliations", "remittance_exceptions", "remittance_followups",
                      "terminal_batch_files", "card_terminal_batches", "terminal_deposit_matches"});
    if (!hasColumn(db, QStringLiteral("remittance_transactions"), QStringLiteral("offset_cents"))) {
        db.exec(
            QStringLiteral("ALTER TABLE remittance_transactions ADD COLUMN offset_cents INTEGER NOT NULL DEFAULT 0"));
        db.exec(
            QStringLiteral("UPDATE remittance_transactions SET offset_cents=(SELECT coalesce(sum(l.offset_cents),0) "
                           "FROM remittance_advice_lines l WHERE l.transaction_id=remittance_transactions.id) "
                           "WHERE kind='ERA'"));
    }
    const bool rebuilt = [&] {
        for (const Row& column : db.rows(QStringLiteral("PRAGMA table_info(receipts)")))
            if (column.text(QStringLiteral("name")) == QLatin1String("file"))
                return column.integer(QStringLiteral("notnull")) == 0;
        return true;
    }();
    if (!rebuilt) _allowPracticeReceipts();
    // The new tables and the rebuilt receipts get their foreign-key lookup indexes at once.
    if (created || !rebuilt) ensureLookupIndexes(db);
    // After the lookup indexes, as at every open: the day-end figures read receipts by day.
    if (!rebuilt) createIndex(db, "ix_day_end_receipts");
    createIndex(db, "ix_remittance_worklist");
    createIndex(db, "ix_terminal_worklist");
}

void LocalRemittanceWorkflow::_allowPracticeReceipts() {
    Database& db = _store.database;
    const QStringList existing = columnNames(db, QStringLiteral("receipts"));
    QStringList copied;
    for (const QString& column : existing) copied << quote(column);
    // Its own BEGIN IMMEDIATE with foreign keys off: refused inside an open transaction before it changes anything.
    inMigrationTransaction(db, [&] {
        dropGuard(db, "receipts_immutable_update");
        dropGuard(db, "receipts_immutable_delete");
        db.exec(newTableSql("practice_receipts", "receipts_new"));
        // Every column the table has, receipt numbers included; an unknown one fails the copy.
        db.exec(
            QStringLiteral("INSERT INTO receipts_new(%1) SELECT %1 FROM receipts").arg(copied.join(QLatin1Char(','))));
        db.exec(QStringLiteral("DROP TABLE receipts"));
        db.exec(QStringLiteral("ALTER TABLE receipts_new RENAME TO receipts"));
        createGuard(db, "receipts_immutable_update");
        createGuard(db, "receipts_immutable_delete");
    });
}

void LocalRemittanceWorkflow::_recordRemittanceAudit(Id practice, const QString& action, const QString& entity,
                                                     Id entityId) {
    _store._audit(practice, action, entity, entityId);
}

void LocalRemittanceWorkflow::_openGate(const QString& permission, Id practice) {
    _store.requirePermission(permission, practice);
    ensureLocalRemittanceSchema();
}

}  // namespace qb
