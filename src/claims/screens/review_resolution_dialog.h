#pragma once

#include "claims/local_remittance_workflow.h"
#include "ui/material_dialog.h"

#include <functional>

class QPlainTextEdit;

namespace qb {

// "Resolve review item": settles one review item with written evidence, releasing its held transaction when that
// may be. Reports through the screen's status line; a refusal keeps it open.
class ReviewResolutionDialog : public MaterialDialog {
    Q_OBJECT
public:
    using Status = std::function<void(const QString&)>;
    ReviewResolutionDialog(QWidget& parent, Store& store, Id practice, Id item, Status status);

private:
    LocalRemittanceWorkflow _workflow;
    QPlainTextEdit* _evidence;
};

}  // namespace qb
