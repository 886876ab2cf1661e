#pragma once

#include "billing/day_end_store.h"
#include "ui/material_dialog.h"

namespace qb {

class RemittanceDayEnd;

// The rows behind one day-end figure of today: each with its title, its detail beneath and its amount on the right.
// It changes nothing.
class DayEndRecordsDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Reads the records once and opens the dialog on them; a failed read opens nothing and shows its message in a
    // snack bar over the parent's window.
    static DayEndRecordsDialog* open(QWidget& parent, Store& store, RemittanceDayEnd& remittances, Id practice,
                                     const DayEndSelection& selection);

private:
    DayEndRecordsDialog(QWidget& parent, const QString& title, std::vector<DayEndRecord> records);
};

// What a drill-down shows on the right of a record: "-R150.00", "R0.00", or nothing for a counted row.
QString recordAmountText(const DayEndRecord& record);

}  // namespace qb
