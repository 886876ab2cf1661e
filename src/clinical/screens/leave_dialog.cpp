/*
 * Takes a practitioner's leave from four text fields and lists the practice's leave below them.
 * Saving and listing each make a DiaryStore over the shared store for the one call and run inside
 * attempt. A successful save redraws the whole list from the store, so the new entry appears while
 * the dialog stays open.
 */
#include "clinical/screens/leave_dialog.h"

#include "clinical/diary_store.h"
#include "clinical/screens/diary_parts.h"
#include "ui/text_field.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

LeaveDialog::LeaveDialog(QWidget& parent, Store& store, Id practice)
    : DiaryDialog(parent, QStringLiteral("leaveDialog"), QStringLiteral("Practitioner leave")),
      _store(store),
      _practice(practice) {
    _practitioner = namedField(QStringLiteral("Practitioner"), QStringLiteral("practitioner"));
    _startDay = namedField(QStringLiteral("Start date YYYY-MM-DD"), QStringLiteral("startDay"));
    _endDay = namedField(QStringLiteral("End date YYYY-MM-DD"), QStringLiteral("endDay"));
    _reason = namedField(QStringLiteral("Reason"), QStringLiteral("reason"));
    body().addWidget(_practitioner);
    auto* days = new QHBoxLayout;
    days->setSpacing(12);
    days->addWidget(_startDay);
    days->addWidget(_endDay);
    body().addLayout(days);
    body().addWidget(_reason);
    _leave = addList(QStringLiteral("leaveList"));

    connect(addButton(QStringLiteral("Close"), QStringLiteral("close")), &QPushButton::clicked, this, &QDialog::reject);
    connect(addButton(QStringLiteral("Save leave"), QStringLiteral("save"), true), &QPushButton::clicked, this,
            &LeaveDialog::save);
    // Comes last because it fills _leave, which addList has to create first.
    redrawLeave();
}

// If the store throws, the two steps after it are skipped, so neither the message nor the list
// changes as if the save had worked. The fields are not cleared afterwards. Only the days are
// trimmed here.
void LeaveDialog::save() {
    attempt([&] {
        DiaryStore(_store).addPractitionerLeave(_practice, _practitioner->text(), _startDay->text().trimmed(),
                                                _endDay->text().trimmed(), _reason->text());
        showRefusal(QString());
        redrawLeave();
    });
}

void LeaveDialog::redrawLeave() {
    // Cleared before reading, so a failed read does not leave old entries standing as if they were
    // current.
    clearList(*_leave);
    attempt([&] {
        for (const Row& leave : DiaryStore(_store).practitionerLeave(_practice))
            _leave->addWidget(listEntry(QStringLiteral("leave-%1").arg(leave.integer(QStringLiteral("id"))),
                                        leave.text(QStringLiteral("practitioner")),
                                        leave.text(QStringLiteral("start_day")) + QStringLiteral(" to ") +
                                            leave.text(QStringLiteral("end_day")) + QStringLiteral("  ") +
                                            leave.text(QStringLiteral("reason")),
                                        {}));
    });
    fitList(*_leave);
}

}  // namespace qb
