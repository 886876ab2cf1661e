#pragma once

#include "shell/setup_dialogs.h"

class QCheckBox;

namespace qb {

// "Invoice, bank and tax settings" of one practice: numbering, terms, default fee, bank details and tax. The fee
// is typed in rand and the rate in percent, each with at most two decimals, and saved exactly in cents and basis
// points.
class FinanceSettingsDialog : public SetupDialog {
    Q_OBJECT
public:
    FinanceSettingsDialog(QWidget& parent, Store& store, Id practice, SetupReport report);

private:
    QString save() override;

    Store& _store;
    const Id _practice;
    TextField* _prefix;
    TextField* _nextNumber;
    TextField* _terms;
    TextField* _fee;
    TextField* _bankName;
    TextField* _accountName;
    TextField* _accountNumber;
    TextField* _branchCode;
    QCheckBox* _taxRegistered;
    TextField* _rate;
};

}  // namespace qb
