/*
 * Takes write-off requests for one invoice and lists them with their decisions. A request goes
 * from the form to DebtorRecordsStore as cents, and the list is then read again. A decision first
 * passes through an evidence question, and its answer reaches the store before the same re-read.
 * Failures are thrown rather than handled here, and whatever runs the action shows them.
 */
#include "billing/screens/debtor_writeoff_dialog.h"

#include "billing/debtor_records_store.h"
#include "billing/screens/evidence_dialog.h"
#include "billing/screens/finance_dialog_parts.h"
#include "store/errors.h"
#include "store/money_text.h"
#include "store/permissions.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

// Only builds widgets. The records are listed by start(), which the base's open calls after
// construction, because listRecords is virtual and pure in the base and so cannot be reached while
// the base is being built.
DebtorWriteoffDialog::DebtorWriteoffDialog(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                           FinanceStatusSink& status)
    : DebtorRecordDialog(
          parent, store, practice, row.invoiceId, status,
          {.name = QStringLiteral("DebtorWriteoffDialog"),
           .title = QStringLiteral("Write-off review \u00b7 invoice %1").arg(row.number),
           .explanation = QStringLiteral("Requests reduce a confirmed patient balance only after an Administrator "
                                         "records an evidence-backed approval. Pending requests do not change the "
                                         "ledger.")}) {
    _amount =
        field(QStringLiteral("Requested patient amount (R)"), QStringLiteral("amount"), Qt::ImhFormattedNumbersOnly);
    form().addWidget(_amount);
    _reason = field(QStringLiteral("Reason for request"), QStringLiteral("reason"));
    form().addWidget(_reason);
    _evidence = twoLineBox(QStringLiteral("evidence"));
    form().addWidget(captioned(QStringLiteral("Supporting evidence reference"), _evidence));
    QPushButton* requestButton = tonalButton(QStringLiteral("Request write-off"), QStringLiteral("requestWriteoff"));
    connect(requestButton, &QPushButton::clicked, this, &DebtorWriteoffDialog::request);
    form().addWidget(requestButton, 0, Qt::AlignRight);
    // The order fixes the layout: the list closes the form, and the buttons are added to the same
    // layout beneath it.
    addRecords(QStringLiteral("writeoffRequests"), 3);
    addDialogButtons(*this, form(), QStringLiteral("Close"), QStringLiteral("close"));
}

// Fills the layout with one row per request. An empty decision_status means undecided, which shows
// as "Pending review" and leaves out the decision line.
void DebtorWriteoffDialog::listRecords(QVBoxLayout& records) {
    const bool decides = _store.can(permission::usersManage);
    for (const Row& request : DebtorRecordsStore(_store).debtorWriteoffRequests(_practice, _invoice)) {
        const QString decision = request.text(QStringLiteral("decision_status"));
        QString detail = request.text(QStringLiteral("reason")) + QStringLiteral(" \u00b7 ") +
                         request.text(QStringLiteral("evidence"));
        if (!decision.isEmpty())
            detail += QStringLiteral("\nDecision: ") + request.text(QStringLiteral("decision_evidence"));
        QHBoxLayout* row = addRecordRow(
            records, QStringLiteral("writeoffRequest"),
            listEntry(QStringLiteral("writeoffEntry"),
                      plainRands(request.integer(QStringLiteral("amount_cents"))) + QStringLiteral(" \u00b7 ") +
                          (decision.isEmpty() ? QStringLiteral("Pending review") : decision),
                      detail));
        // Approve and decline appear only on an undecided request and only for a user who may
        // manage users, so a decided row has no buttons.
        if (decision.isEmpty() && decides) {
            // Copied out because the click comes long after the loop's row has gone.
            const Id id = request.integer(QStringLiteral("id"));
            QToolButton* approve = iconButton(QStringLiteral("approveWriteoff"), QStyle::SP_DialogApplyButton,
                                              QStringLiteral("Approve write-off"));
            connect(approve, &QToolButton::clicked, this, [this, id] { decide(id, true); });
            QToolButton* decline = iconButton(QStringLiteral("declineWriteoff"), QStyle::SP_DialogCancelButton,
                                              QStringLiteral("Decline write-off"));
            connect(decline, &QToolButton::clicked, this, [this, id] { decide(id, false); });
            row->addWidget(approve);
            row->addWidget(decline);
        }
    }
}

void DebtorWriteoffDialog::request() {
    run([&] {
        // The amount goes to the store in hundredths, so 12.50 rand is passed as 1250. Text that
        // gives no amount throws before the store is touched.
        const auto amount = readDecimalAmount(_amount->text().trimmed());
        if (!amount) throw UserError(QStringLiteral("Enter a valid write-off amount."));
        DebtorRecordsStore(_store).requestDebtorWriteoff(_practice, _invoice, amount->hundredths, _reason->text(),
                                                         _evidence->toPlainText());
        // Reached only when the store took the request, so a refusal keeps the typed text.
        // Clearing before the redraw means that a failed re-read does not leave a form ready to
        // send the same request twice.
        _amount->clear();
        _reason->clear();
        _evidence->clear();
        redraw();
    });
}

// Returns as soon as the question is open. The callback runs later, after confirmation, and needs
// no run() of its own because EvidenceDialog already reports what it throws on this dialog and the
// status line.
void DebtorWriteoffDialog::decide(Id request, bool approve) {
    EvidenceDialog::ask(
        *this,
        {.name = QStringLiteral("WriteoffDecisionDialog"),
         .title = approve ? QStringLiteral("Approve patient write-off") : QStringLiteral("Decline write-off"),
         .fieldLabel = QStringLiteral("Independent decision evidence"),
         .backText = QStringLiteral("Back"),
         .confirmText = approve ? QStringLiteral("Approve") : QStringLiteral("Decline")},
        _status, [this, request, approve](const QString& evidence) {
            DebtorRecordsStore(_store).decideDebtorWriteoff(_practice, request, approve, evidence);
            redraw();
        });
}

}  // namespace qb
