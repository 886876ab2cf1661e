/*
 * Shows the records behind one invoice's open balance as at a chosen day. The static open reads
 * the evidence first and then builds the dialog from either the evidence or the text of the failed
 * read. The constructor lays out the title and a scrolled list, and addRecords fills that list
 * with the balance followed by a fixed series of sections. Each section pairs a set of records
 * with a function that turns one record into a title and a detail text, so a single loop draws
 * them all. Nothing is written back to the store.
 */
#include "billing/screens/ageing_evidence_dialog.h"

#include "billing/screens/finance_dialog_parts.h"
#include "store/clock.h"
#include "store/money_text.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

namespace qb {

namespace {

// The content area, in logical pixels.
constexpr int kContentWidth = 720;
constexpr int kContentHeight = 560;

// An amount column of a record in the R form; a missing amount counts as 0.
QString amount(const Row& row, const QString& column) { return plainRandsSignAfterR(row.integer(column)); }

// One block of the list. The entry function returns the title first and the detail second. An
// empty whenEmpty means that no note is shown when there are no records. The records are held by
// reference, so the evidence must outlive the section.
struct Section {
    QString heading;
    QString whenEmpty;
    const Rows& records;
    std::function<std::pair<QString, QString>(const Row&)> entry;
};

}  // namespace

// The dialog opens even when the read fails, and then shows the reason where the records would
// have been.
AgeingEvidenceDialog* AgeingEvidenceDialog::open(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                                 const QString& day) {
    std::optional<AgeingEvidence> evidence;
    QString failure;
    // The evidence is assigned only once the read has returned, so a failed read leaves it unset
    // and the second function keeps the message. The constructor tells the two cases apart by the
    // evidence alone.
    runAction([&] { evidence = AgeingStore(store).invoiceAgingEvidence(practice, row.invoiceId, day); },
              [&](const QString& text) { failure = text; });
    auto* dialog = new AgeingEvidenceDialog(parent, row, day, evidence, failure);
    // The cast reaches QDialog's own open, which the static function of the same name hides. It
    // does not wait for the dialog to be closed.
    static_cast<QDialog*>(dialog)->open();
    return dialog;
}

AgeingEvidenceDialog::AgeingEvidenceDialog(QWidget& parent, const AgeingRow& row, const QString& day,
                                           const std::optional<AgeingEvidence>& evidence, const QString& failure)
    : MaterialDialog(parent, OutsideClick::Ignored) {
    const Theme& t = theme();
    // All three values go in through one arg call, so a percent sign in the prefix is not mistaken
    // for a later place marker. A prefix of INV- with number 42 and day 2024-03-31 reads "Invoice
    // INV-42 · as at 2024-03-31".
    QVBoxLayout* layout = financeDialogLayout(
        *this, QStringLiteral("AgeingEvidenceDialog"),
        QStringLiteral("Invoice %1%2 \u00b7 as at %3").arg(row.prefixSnapshot, QString::number(row.number), day));
    auto* records = new QWidget;
    records->setObjectName(QStringLiteral("evidence"));
    auto* lines = new QVBoxLayout(records);
    lines->setContentsMargins(0, 0, 12, 0);
    lines->setSpacing(8);
    if (evidence)
        addRecords(*lines, *evidence);
    else
        lines->addWidget(styledText(failure, QStringLiteral("evidenceError"), t.type.body, t.error));
    // Takes up the spare height, so that short evidence or a lone error line stays at the top.
    lines->addStretch();
    QScrollArea* scroll = scrolledList(records);
    scroll->setFixedSize(kContentWidth, kContentHeight);
    layout->addWidget(scroll);
    addDialogButtons(*this, *layout, QStringLiteral("Close"), QStringLiteral("close"));
}

// Adds to the layout in reading order: the balance, a divider, then the sections as listed. The
// balance comes ready from the evidence and is not summed again from the records below it.
void AgeingEvidenceDialog::addRecords(QVBoxLayout& records, const AgeingEvidence& evidence) {
    const Theme& t = theme();
    records.addWidget(
        styledText(QStringLiteral("Open balance"), QStringLiteral("balanceLabel"), t.type.label, t.muted));
    records.addWidget(styledText(plainRandsSignAfterR(evidence.balanceCents), QStringLiteral("openBalance"),
                                 t.type.cardTitle, t.ink));
    records.addWidget(divider());
    // Declared ahead of the sections because their functions capture it by reference. Those
    // functions are used only within this call, while it still exists.
    const QString dot = QStringLiteral(" \u00b7 ");
    const std::vector<Section> sections{
        {QStringLiteral("Invoice charges"), QString(), evidence.lines,
         [&](const Row& r) {
             // The line total is worked out here in whole cents: 3 units at 12550 cents give
             // 37650. This section has no text for an empty set.
             return std::pair{r.text(QStringLiteral("description")),
                              r.text(QStringLiteral("units")) + QStringLiteral(" × ") +
                                  amount(r, QStringLiteral("unit_cents")) + QStringLiteral(" · line total ") +
                                  plainRandsSignAfterR(r.integer(QStringLiteral("units")) *
                                                       r.integer(QStringLiteral("unit_cents")))};
         }},
        {QStringLiteral("Receipts allocated by selected date"), QStringLiteral("No allocated receipts"),
         evidence.allocations,
         [&](const Row& r) {
             return std::pair{r.text(QStringLiteral("received_day")) + dot + r.text(QStringLiteral("source")) + dot +
                                  r.text(QStringLiteral("payer_name")) + dot +
                                  amount(r, QStringLiteral("amount_cents")),
                              r.text(QStringLiteral("method")) + dot + r.text(QStringLiteral("reference"))};
         }},
        {QStringLiteral("Credits"), QStringLiteral("No issued credits"), evidence.credits,
         [&](const Row& r) {
             // The stored instant is turned into local time to the minute, unlike the receipts
             // above, whose received_day is shown as stored.
             return std::pair{
                 localMinuteOf(r.text(QStringLiteral("issued_at"))) + dot + amount(r, QStringLiteral("total_cents")),
                 r.text(QStringLiteral("reason"))};
         }},
        {QStringLiteral("Scheme responsibility by line"), QStringLiteral("No scheme claim lines"), evidence.claimLines,
         [&](const Row& r) {
             // The decision and the approved and patient-due amounts come from the as_at columns.
             // An amount that is missing shows as zero, so the text alone does not tell "nothing
             // approved" from "no figure yet".
             return std::pair{r.text(QStringLiteral("system")) + QLatin1Char(' ') + r.text(QStringLiteral("code")) +
                                  dot + r.text(QStringLiteral("as_at_decision")),
                              QStringLiteral("Charged ") + amount(r, QStringLiteral("charged_cents")) +
                                  QStringLiteral(" · approved ") + amount(r, QStringLiteral("as_at_approved_cents")) +
                                  QStringLiteral(" · patient due ") +
                                  amount(r, QStringLiteral("as_at_patient_due_cents"))};
         }},
        {QStringLiteral("Claim adjustments"), QStringLiteral("No adjustments"), evidence.adjustments,
         [&](const Row& r) {
             return std::pair{localMinuteOf(r.text(QStringLiteral("recorded_at"))) + dot +
                                  amount(r, QStringLiteral("amount_cents")) + dot +
                                  r.text(QStringLiteral("scheme_reference")),
                              r.text(QStringLiteral("evidence"))};
         }},
        {QStringLiteral("Disputes and review"), QStringLiteral("No disputes recorded by this date"), evidence.disputes,
         [&](const Row& r) {
             return std::pair{r.text(QStringLiteral("status")) + dot + amount(r, QStringLiteral("amount_cents")) + dot +
                                  r.text(QStringLiteral("owner")),
                              r.text(QStringLiteral("reason")) + QStringLiteral(" · Next: ") +
                                  r.text(QStringLiteral("next_action")) + QStringLiteral(" by ") +
                                  r.text(QStringLiteral("next_action_on"))};
         }},
        {QStringLiteral("Write-off decisions"), QStringLiteral("No write-off requests by this date"),
         evidence.writeoffs,
         [&](const Row& r) {
             // A null status means that the request has no decision to show, so it is labelled as
             // pending.
             const QString status = r.isNull(QStringLiteral("status")) ? QStringLiteral("Pending review")
                                                                       : r.text(QStringLiteral("status"));
             QString detail = r.text(QStringLiteral("reason")) + dot + r.text(QStringLiteral("evidence"));
             // Tests the decision's own evidence rather than the status. The line break puts the
             // decision under the request's reason and evidence, and a request without decision
             // evidence shows only those two.
             if (!r.isNull(QStringLiteral("decision_evidence")))
                 detail += QStringLiteral("\nDecision: ") + r.text(QStringLiteral("decision_evidence")) +
                           QStringLiteral(" on ") + r.text(QStringLiteral("decided_on"));
             return std::pair{status + dot + amount(r, QStringLiteral("amount_cents")) +
                                  QStringLiteral(" · requested ") + r.text(QStringLiteral("requested_on")),
                              detail};
         }},
    };
    for (const Section& section : sections) {
        auto* heading = styledText(section.heading, QStringLiteral("evidenceHeading"), t.type.strong, t.primary);
        records.addSpacing(6);
        records.addWidget(heading);
        // With no records, a section that has a note shows it and is done. One without a note
        // falls through to a loop that runs zero times, which leaves its heading standing alone.
        if (section.records.empty() && !section.whenEmpty.isEmpty()) {
            records.addWidget(styledText(section.whenEmpty, QStringLiteral("evidenceEmpty"), t.type.body, t.muted));
            continue;
        }
        for (const Row& record : section.records) {
            const auto [title, detail] = section.entry(record);
            QWidget* entry = listEntry(QStringLiteral("evidenceEntry"), title, detail);
            // The label is found by object name and used directly, so listEntry has to go on
            // naming its detail label entryDetail. Wrapping keeps long reasons and evidence within
            // the fixed width.
            entry->findChild<QLabel*>(QStringLiteral("entryDetail"))->setWordWrap(true);
            records.addWidget(entry);
        }
    }
}

}  // namespace qb
