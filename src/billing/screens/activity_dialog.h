#pragma once

#include "store/database.h"
#include "ui/material_dialog.h"

namespace qb {

// The finance screen's "Activity" tool: the practice's latest audit events as read when it opened.
class ActivityDialog : public MaterialDialog {
    Q_OBJECT
public:
    static ActivityDialog* open(QWidget& parent, const Rows& events);

private:
    ActivityDialog(QWidget& parent, const Rows& events);
};

}  // namespace qb
