#pragma once

#include "clinical/booking_form.h"
#include "clinical/screens/diary_dialog.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace qb {

class TextField;

// "Book visit": finds the patient and books one visit or a repeating series on the diary's day. The choices and
// the save are the booking form's; the dialog draws them and re-reads its lists from the store.
class Booking : public DiaryDialog {
    Q_OBJECT
public:
    Booking(QWidget& parent, Store& store, Id practice, const QString& day);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildResources(const Rows& branches);
    void redrawPatients();
    void redrawResources();
    void save();

    Store& _store;
    const Id _practice;
    BookingForm _form;
    TextField* _search;
    QListWidget* _patients;
    QLabel* _noMatch;
    TextField* _start;
    QComboBox* _duration;
    QComboBox* _type = nullptr;
    QComboBox* _repeat;
    QComboBox* _repeatEvery;
    QComboBox* _branch = nullptr;
    QComboBox* _practitioner = nullptr;
    QComboBox* _room = nullptr;
};

}  // namespace qb
