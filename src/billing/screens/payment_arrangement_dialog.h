#pragma once

#include "billing/screens/debtor_record_dialog.h"

class QPlainTextEdit;

namespace qb {

// The finance screen's payment arrangement of one invoice of the ageing: records an agreed instalment schedule as
// follow-up evidence, which changes no balance, and lists the invoice's arrangements, each cancellable once.
class PaymentArrangementDialog : public DebtorRecordDialog {
    Q_OBJECT
public:
    static PaymentArrangementDialog* open(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                          FinanceStatusSink& status) {
        return DebtorRecordDialog::open<PaymentArrangementDialog>(parent, store, practice, row, status);
    }

private:
    friend class DebtorRecordDialog;
    PaymentArrangementDialog(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                             FinanceStatusSink& status);
    void save();
    void cancelArrangement(Id arrangement);
    void listRecords(QVBoxLayout& records) override;

    TextField* _amount;
    TextField* _installments;
    TextField* _cadence;
    TextField* _firstDue;
    QPlainTextEdit* _evidence;
};

}  // namespace qb
