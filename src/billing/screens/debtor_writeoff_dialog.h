#pragma once

#include "billing/screens/debtor_record_dialog.h"

class QPlainTextEdit;

namespace qb {

// The finance screen's write-off review of one invoice of the ageing: requests a write-off of part of the patient's
// share and lists the invoice's requests, which an administrator other than the requester approves or declines.
class DebtorWriteoffDialog : public DebtorRecordDialog {
    Q_OBJECT
public:
    static DebtorWriteoffDialog* open(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                      FinanceStatusSink& status) {
        return DebtorRecordDialog::open<DebtorWriteoffDialog>(parent, store, practice, row, status);
    }

private:
    friend class DebtorRecordDialog;
    DebtorWriteoffDialog(QWidget& parent, Store& store, Id practice, const AgeingRow& row, FinanceStatusSink& status);
    void request();
    void decide(Id request, bool approve);
    void listRecords(QVBoxLayout& records) override;

    TextField* _amount;
    TextField* _reason;
    QPlainTextEdit* _evidence;
};

}  // namespace qb
