#pragma once

#include "clinical/screens/diary_dialog.h"
#include "store/store.h"

#include <optional>

class QComboBox;
class QPushButton;

namespace qb {

// "Start walk-in visit": a patient and a practitioner. With "clinical" it opens the walk-in's encounter, which the
// dialog closes with; without, the patient joins the waiting room. One walk-in key for each opening of the dialog,
// so a retry after a failure never opens a second visit.
class WalkInDialog : public DiaryDialog {
    Q_OBJECT
public:
    WalkInDialog(QWidget& parent, Store& store, Id practice, const Rows& patients, const Rows& practitioners);

    // The encounter the dialog closed with; none when the walk-in only joined the waiting room.
    const std::optional<Row>& encounter() const { return _encounter; }

private:
    void openVisit();

    Store& _store;
    const Id _practice;
    const QString _walkInKey;
    QComboBox* _patient;
    QComboBox* _practitioner;
    QPushButton* _open;
    std::optional<Row> _encounter;
};

}  // namespace qb
