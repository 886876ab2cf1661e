#pragma once

#include "billing/screens/finance_status_sink.h"
#include "store/store.h"
#include "ui/material_dialog.h"

class QComboBox;
class QPlainTextEdit;
class QVBoxLayout;

namespace qb {

class TextField;

// The finance screen's "Statement recipients" tool: records, with evidence, another patient's authority to receive
// the chosen file's statements, and lists and revokes the file's authorities.
class StatementRecipientsDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Reads the candidate recipients once (the practice's 200 highest files but the chosen one) and opens.
    static StatementRecipientsDialog* open(QWidget& parent, Store& store, Id practice, Id file,
                                           FinanceStatusSink& status);

private:
    StatementRecipientsDialog(QWidget& parent, Store& store, Id practice, Id file, const Rows& candidates,
                              FinanceStatusSink& status);
    void record();
    void revoke(Id authority);
    // Reads the file's authorities again and lists them.
    void redrawAuthorities();

    Store& _store;
    Id _practice;
    Id _file;
    FinanceStatusSink& _status;
    QComboBox* _recipient = nullptr;
    TextField* _reference = nullptr;
    QPlainTextEdit* _evidence = nullptr;
    TextField* _validFrom = nullptr;
    TextField* _validTo = nullptr;
    QVBoxLayout* _authorities;
};

// Asks for the evidence of a revocation; the entered evidence is read once the dialog is accepted.
class RevokeStatementAuthorityDialog : public MaterialDialog {
    Q_OBJECT
public:
    explicit RevokeStatementAuthorityDialog(QWidget& parent);
    QString evidence() const;

private:
    TextField* _evidence;
};

}  // namespace qb
