#pragma once

#include "clinical/screens/diary_dialog.h"
#include "store/store.h"

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace qb {

class TextField;

// "Appointment waitlist": adds patients who wait for a visit, lists those still waiting in the order they were
// added, books one at 09:00 on the diary's day or removes them.
class WaitlistDialog : public DiaryDialog {
    Q_OBJECT
public:
    WaitlistDialog(QWidget& parent, Store& store, Id practice, QString day);

private:
    void add();
    void book(Id entry);
    void remove(Id entry);
    void redrawEntries();

    Store& _store;
    const Id _practice;
    const QString _day;
    // "Room 1" until the user types in the Room field.
    QString _room = QStringLiteral("Room 1");
    QComboBox* _patient;
    TextField* _notes;
    TextField* _practitioner;
    TextField* _roomField;
    QPushButton* _add;
    QVBoxLayout* _entries;
};

}  // namespace qb
