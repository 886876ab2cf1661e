#pragma once

#include "clinical/screens/diary_dialog.h"
#include "store/store.h"

class QVBoxLayout;

namespace qb {

class TextField;

// "Practitioner leave": records whole days off for a practitioner's name and lists all leave of the practice.
class LeaveDialog : public DiaryDialog {
    Q_OBJECT
public:
    LeaveDialog(QWidget& parent, Store& store, Id practice);

private:
    void save();
    void redrawLeave();

    Store& _store;
    const Id _practice;
    TextField* _practitioner;
    TextField* _startDay;
    TextField* _endDay;
    TextField* _reason;
    QVBoxLayout* _leave;
};

}  // namespace qb
