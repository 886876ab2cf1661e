#pragma once

#include "clinical/screens/diary_dialog.h"
#include "store/store.h"

namespace qb {

class TextField;

// "Move visit": a new day and start for a booked visit, keeping its length and everything else.
class RescheduleDialog : public DiaryDialog {
    Q_OBJECT
public:
    // The row is the diary's: its id, day, start, finish and the patient's name.
    RescheduleDialog(QWidget& parent, Store& store, Id practice, const Row& appointment);

private:
    void save();

    Store& _store;
    const Id _practice;
    const Id _appointment;
    const int _duration;
    TextField* _date;
    TextField* _start;
};

}  // namespace qb
