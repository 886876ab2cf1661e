/*
 * Starts from the visit's present day and start, and hands the edited values to rescheduleBooking
 * together with the length worked out on opening. Only the start is parsed here; the date goes on
 * as trimmed text. The dialog is accepted once the store call has returned.
 */
#include "clinical/screens/reschedule_dialog.h"

#include "clinical/booking_form.h"
#include "clinical/diary_store.h"
#include "clinical/screens/diary_parts.h"
#include "store/formatters.h"
#include "ui/text_field.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

// The length is finish minus start, fixed for the dialog's life: 540 to 570 gives 30, and a new
// start keeps those 30.
RescheduleDialog::RescheduleDialog(QWidget& parent, Store& store, Id practice, const Row& appointment)
    : DiaryDialog(parent, QStringLiteral("rescheduleDialog"),
                  QStringLiteral("Move visit  /  ") + appointment.text(QStringLiteral("name"))),
      _store(store),
      _practice(practice),
      _appointment(appointment.integer(QStringLiteral("id"))),
      _duration(static_cast<int>(appointment.integer(QStringLiteral("finish")) -
                                 appointment.integer(QStringLiteral("start")))) {
    _date = namedField(QStringLiteral("Date YYYY-MM-DD"), QStringLiteral("date"));
    _date->setText(appointment.text(QStringLiteral("day")));
    _start = namedField(QStringLiteral("Start HH:mm"), QStringLiteral("start"));
    _start->setText(clockTime(static_cast<int>(appointment.integer(QStringLiteral("start")))));
    body().addWidget(_date);
    body().addWidget(_start);
    connect(addButton(QStringLiteral("Cancel"), QStringLiteral("cancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(addButton(QStringLiteral("Save move"), QStringLiteral("save"), true), &QPushButton::clicked, this,
            &RescheduleDialog::save);
}

void RescheduleDialog::save() {
    attempt([&] {
        const auto start = minuteOfClockText(_start->text());
        // Throwing here leaves before the store is called and before accept(), so a mistyped time
        // moves nothing.
        if (!start) throw UserError(QStringLiteral("Enter a time in HH:mm format."));
        DiaryStore(_store).rescheduleBooking(_practice, _appointment, _date->text().trimmed(), _duration, *start);
        accept();
    });
}

}  // namespace qb
