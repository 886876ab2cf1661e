#pragma once

#include "claims/local_remittance_workflow.h"
#include "ui/material_dialog.h"

#include <functional>

class QComboBox;
class QPlainTextEdit;

namespace qb {

class TextField;

// "Review <transaction_reference> line": maps a held ERA line to a decided claim line, with amounts in whole
// cents and written evidence. Saving reports through the screen's status line and closes; a refusal keeps it open.
class RemittanceLineReviewDialog : public MaterialDialog {
    Q_OBJECT
public:
    using Status = std::function<void(const QString&)>;
    RemittanceLineReviewDialog(QWidget& parent, Store& store, Id practice, const Row& line, const Rows& candidates,
                               Status status);

private:
    void save();

    LocalRemittanceWorkflow _workflow;
    Id _practice;
    Id _line;
    std::vector<Id> _candidates;
    Status _status;
    QComboBox* _claimLine;
    TextField* _paid;
    TextField* _offset;
    QPlainTextEdit* _evidence;
};

}  // namespace qb
