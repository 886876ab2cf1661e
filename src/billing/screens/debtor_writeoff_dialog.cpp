#include "billing/screens/debtor_writeoff_dialog.h"

#include "billing/debtor_records_store.h"
#include "billing/screens/evidence_dialog.h"
#include "billing/screens/finance_dialog_parts.h"
#include "store/money_text.h"
#include "store/permissions.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

DebtorWriteoffDialog* DebtorWriteoffDialog::open(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                                 FinanceStatusSink& status) {
    auto* dialog = new DebtorWriteoffDialog(parent, store, practice, row, status);
    static_cast<QDialog*>(dialog)->open();
    return dialog;
}

DebtorWriteoffDialog::DebtorWriteoffDialog(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                           FinanceStatusSink& status)
    : MaterialDialog(parent, OutsideClick::Ignored),
      _store(store),
      _practice(practice),
      _invoice(row.invoiceId),
      _status(status) {
    const Theme& t = theme();
    QVBoxLayout* layout = financeDialogLayout(*this, QStringLiteral("DebtorWriteoffDialog"),
                                              QStringLiteral("Write-off review \u00b7 invoice %1").arg(row.number));
    layout->addWidget(supportingText(
        QStringLiteral("Requests reduce a confirmed patient balance only after an Administrator records an "
                       "evidence-backed approval. Pending requests do not change the ledger."),
        QStringLiteral("dialogText")));
    _amount = new TextField(QStringLiteral("Requested patient amount (R)"));
    _amount->setObjectName(QStringLiteral("amount"));
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(_amount);
    _reason = new TextField(QStringLiteral("Reason for request"));
    _reason->setObjectName(QStringLiteral("reason"));
    layout->addWidget(_reason);
    _evidence = twoLineBox(QStringLiteral("evidence"));
    layout->addWidget(captioned(QStringLiteral("Supporting evidence reference"), _evidence));
    QPushButton* requestButton = tonalButton(QStringLiteral("Request write-off"), QStringLiteral("requestWriteoff"));
    connect(requestButton, &QPushButton::clicked, this, &DebtorWriteoffDialog::request);
    layout->addWidget(requestButton, 0, Qt::AlignRight);
    layout->addWidget(divider());

    // Years of requests scroll instead of growing the dialog past its window.
    _requests = addRecordList(*layout, QStringLiteral("writeoffRequests"), parent.window()->height() / 3);
    addDialogButtons(*this, *layout, QStringLiteral("Close"), QStringLiteral("close"));
    setFixedWidth(t.size.wideDialogWidth);
    redraw();
}

void DebtorWriteoffDialog::redraw() {
    clearLater(*_requests);
    runAction(
        [&] {
            const bool decides = _store.can(permission::usersManage);
            for (const Row& request : DebtorRecordsStore(_store).debtorWriteoffRequests(_practice, _invoice)) {
                const QString decision = request.text(QStringLiteral("decision_status"));
                QString detail = request.text(QStringLiteral("reason")) + QStringLiteral(" \u00b7 ") +
                                 request.text(QStringLiteral("evidence"));
                if (!decision.isEmpty())
                    detail += QStringLiteral("\nDecision: ") + request.text(QStringLiteral("decision_evidence"));
                QHBoxLayout* row = addRecordRow(
                    *_requests, QStringLiteral("writeoffRequest"),
                    listEntry(QStringLiteral("writeoffEntry"),
                              plainRands(request.integer(QStringLiteral("amount_cents"))) + QStringLiteral(" \u00b7 ") +
                                  (decision.isEmpty() ? QStringLiteral("Pending review") : decision),
                              detail));
                if (decision.isEmpty() && decides) {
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
        },
        [&](const QString& text) { _status.reportIfShown(text); });
}

void DebtorWriteoffDialog::request() {
    const auto amount = readDecimalAmount(_amount->text().trimmed());
    if (!amount) {
        _status.reportIfShown(QStringLiteral("Enter a valid write-off amount."));
        return;
    }
    runAction(
        [&] {
            DebtorRecordsStore(_store).requestDebtorWriteoff(_practice, _invoice, amount->hundredths, _reason->text(),
                                                             _evidence->toPlainText());
            _amount->clear();
            _reason->clear();
            _evidence->clear();
            redraw();
        },
        [&](const QString& text) { _status.reportIfShown(text); });
}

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
