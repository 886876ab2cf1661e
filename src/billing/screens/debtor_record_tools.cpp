/*
 * Builds the three callbacks that open a debtor dialog for an ageing row, passing what each
 * dialog's open gives back to one helper that ties done to its closing. The store and the status
 * sink are captured by reference, so both must outlive the returned tools.
 */
#include "billing/screens/debtor_record_tools.h"

#include "billing/screens/debtor_dispute_dialog.h"
#include "billing/screens/debtor_writeoff_dialog.h"
#include "billing/screens/payment_arrangement_dialog.h"

namespace qb {

namespace {

// Runs done when the dialog closes, however it closes.
void whenClosed(QDialog* dialog, const std::function<void()>& done) {
    if (!dialog) {
        done();
        return;
    }
    // The dialog is also the connection's context, so the copy of done held here is dropped when
    // the dialog is destroyed.
    QObject::connect(dialog, &QDialog::finished, dialog, [done] { done(); });
}

}  // namespace

DebtorRowTools debtorRecordTools(Store& store, Id practice, FinanceStatusSink& status) {
    return {
        .dispute =
            [&store, practice, &status](QWidget& parent, const AgeingRow& row, std::function<void()> done) {
                whenClosed(DebtorDisputeDialog::open(parent, store, practice, row, status), done);
            },
        .arrangement =
            [&store, practice, &status](QWidget& parent, const AgeingRow& row, std::function<void()> done) {
                whenClosed(PaymentArrangementDialog::open(parent, store, practice, row, status), done);
            },
        .writeOff =
            [&store, practice, &status](QWidget& parent, const AgeingRow& row, std::function<void()> done) {
                whenClosed(DebtorWriteoffDialog::open(parent, store, practice, row, status), done);
            },
    };
}

}  // namespace qb
