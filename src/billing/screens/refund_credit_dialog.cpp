/*
 * Offers a patient's receipts that still hold unapplied credit and records a refund against the
 * chosen one. The static open reads the candidates before any dialog exists, and the constructor
 * turns them into the drop-down, each item carrying its receipt id. Pressing the confirm button
 * runs record, which reads the amount, writes the refund, reports it and closes the dialog.
 */
#include "billing/screens/refund_credit_dialog.h"

#include "billing/billing_store.h"
#include "billing/screens/finance_dialog_parts.h"
#include "store/money_text.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

RefundCreditDialog* RefundCreditDialog::open(QWidget& parent, Store& store, Id practice, Id file,
                                             FinanceStatusSink& status) {
    // Stays null when there are no candidates or the read fails, and callers get that null back.
    RefundCreditDialog* dialog = nullptr;
    runAction(
        [&] {
            const Rows candidates = BillingStore(store).refundCandidates(practice, file);
            if (candidates.empty())
                status.reportIfShown(QStringLiteral("No unapplied receipt credit is available to refund."));
            else
                dialog = new RefundCreditDialog(parent, store, candidates, status);
        },
        [&](const QString& text) { status.reportIfShown(text); });
    // The static open of this class hides QDialog::open, so the cast is needed to reach the one
    // that shows the dialog. It returns at once, without waiting for the user.
    if (dialog) static_cast<QDialog*>(dialog)->open();
    return dialog;
}

RefundCreditDialog::RefundCreditDialog(QWidget& parent, Store& store, const Rows& candidates, FinanceStatusSink& status)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store), _status(status) {
    QVBoxLayout* layout =
        financeDialogLayout(*this, QStringLiteral("RefundCreditDialog"), QStringLiteral("Refund unapplied credit"));
    // Newest first, and the newest chosen.
    _receipt = new DropDown;
    _receipt->setObjectName(QStringLiteral("receipt"));
    // The label is only for reading; record takes the receipt from the id stored as the item's
    // data. The candidates are not kept after this loop.
    for (const Row& receipt : candidates)
        _receipt->addItem(QStringLiteral("Receipt #%1 · %2 · %3 available")
                              .arg(receipt.text(QStringLiteral("id")), receipt.text(QStringLiteral("payer_name")),
                                   plainRands(receipt.integer(QStringLiteral("unapplied_cents")))),
                          QVariant::fromValue<qlonglong>(receipt.integer(QStringLiteral("id"))));
    layout->addWidget(captioned(QStringLiteral("Receipt"), _receipt));
    _amount = new TextField(QStringLiteral("Amount (R)"));
    _amount->setObjectName(QStringLiteral("amount"));
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(_amount);
    _reason = new TextField(QStringLiteral("Reason"));
    _reason->setObjectName(QStringLiteral("reason"));
    layout->addWidget(_reason);
    connect(addDialogButtons(*this, *layout, QStringLiteral("Cancel"), QStringLiteral("cancel"),
                             QStringLiteral("Record refund"), QStringLiteral("recordRefund")),
            &QPushButton::clicked, this, &RefundCreditDialog::record);
    setFixedWidth(theme().size.dialogWidth);
}

// An unreadable amount or a refusal by the store leaves through an exception, so neither the
// success message nor accept is reached.
void RefundCreditDialog::record() {
    attemptReported(*this, _status, [&] {
        // Gives the amount in hundredths, so 250.75 is passed on as 25075. Whether the receipt
        // still has that much credit is not checked in this method.
        const auto amount = readDecimalAmount(_amount->text());
        if (!amount) throw UserError(QStringLiteral("Enter the refund amount in ZAR."));
        // A new key on every press.
        BillingStore(_store).refundUnallocatedReceipt(_receipt->currentData().toLongLong(), amount->hundredths,
                                                      _reason->text(),
                                                      QStringLiteral("refund-%1").arg(microsSinceEpoch()));
        _status.reportIfShown(QStringLiteral("Refund recorded locally."));
        accept();
    });
}

}  // namespace qb
