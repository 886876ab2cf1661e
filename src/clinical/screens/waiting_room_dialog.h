#pragma once

#include "clinical/screens/diary.h"
#include "clinical/screens/diary_dialog.h"

class QPushButton;
class QVBoxLayout;

namespace qb {

// "Waiting room": the staff view of every arrival not yet checked out, with its actions, and the public display
// for a screen patients can see, which shows only who waits for whom. Read again after every action.
class WaitingRoomDialog : public DiaryDialog {
    Q_OBJECT
public:
    WaitingRoomDialog(QWidget& parent, Store& store, Id practice, DiaryVisits::Visit visit);

private:
    void redraw();
    QWidget* staffEntry(const Row& entry, bool clinical);
    // Runs an entry's action; a refusal goes to the error line, and the list shows the queue as it now is.
    void act(const std::function<void()>& action);
    void openVisit(Id entry);

    Store& _store;
    const Id _practice;
    DiaryVisits::Visit _visit;
    bool _public = false;
    QPushButton* _switch;
    QVBoxLayout* _entries;
};

}  // namespace qb
