#pragma once

#include "claims/claims_fixture.h"
#include "claims/local_remittance_workflow.h"

#include <QStringList>
#include <vector>

namespace qb::test {

// An accepted claim with its invoice and its two lines, both approved.
struct AcceptedClaim {
    Id claim = 0;
    Id invoice = 0;
    std::vector<Id> lines{};
    QString line(size_t at) const { return QString::number(lines.at(at)); }
};

// The claims of ClaimsTest made ready for remittance: accepted with a scheme reference, and CSV texts to stage.
class RemittanceTest : public ClaimsTest {
protected:
    static const QString kEraHeader;
    static const QString kBankHeader;
    static const QString kTerminalHeader;

    LocalRemittanceWorkflow workflow() { return LocalRemittanceWorkflow(*store); }
    AcceptedClaim acceptedClaim(const QString& reference, std::int64_t approvedCents = 1000);
    // A payment already posted on the claim line.
    void postPaid(Id claimLine, std::int64_t cents);
    // The header and one line per row, each row's cells joined by commas.
    static QString csv(const QString& header, const std::vector<QStringList>& rows);
    // ERA rows: reference, claim reference, line reference, paid cents; from Acme Health to Dr Naidoo.
    static QStringList era(const QString& reference, const QString& claim, const QString& line, const QString& paid,
                           const QString& member = QStringLiteral("no"));
    // Bank rows: reference, amount cents and day.
    static QStringList bank(const QString& reference, const QString& cents,
                            const QString& day = QStringLiteral("2026-03-01"));
    StagingResult stage(const QString& kind, const QString& text, const QString& name = QStringLiteral("file.csv")) {
        return workflow().stageRemittanceCsv(practice, kind, name, text);
    }
    StagingResult stageTerminal(const QString& text, const QString& name = QStringLiteral("batches.csv")) {
        return workflow().stageTerminalBatchCsv(practice, name, text);
    }
    // The staged transaction of the reference and kind.
    Id transactionId(const QString& reference, const QString& kind = QStringLiteral("Bank"));
    Id batchId(const QString& reference);
    QString stateOf(Id transaction) {
        return textOf(QStringLiteral("SELECT state FROM remittance_transactions WHERE id=?"), {transaction});
    }
    // Closes February 2026, a month before the test clock's day.
    void closeFebruary();
    QString textOf(const QString& sql, const Params& params = {}) { return store->database.scalar(sql, params).text(); }
};

}  // namespace qb::test
