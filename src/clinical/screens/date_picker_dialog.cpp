/*
 * Shows a calendar limited to a range of days in a dialog and hands the chosen day over through a
 * signal, whether the user activates a day or presses OK.
 */
#include "clinical/screens/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

DatePickerDialog::DatePickerDialog(QWidget& parent, const QDate& start, const QDate& first, const QDate& last)
    : DiaryDialog(parent, QStringLiteral("datePicker"), QStringLiteral("Choose a day")) {
    _calendar = new QCalendarWidget;
    _calendar->setObjectName(QStringLiteral("calendar"));
    _calendar->setDateRange(first, last);
    _calendar->setSelectedDate(start);
    _calendar->setFirstDayOfWeek(Qt::Monday);
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendar->setGridVisible(false);
    body().addWidget(_calendar);
    // The day goes out before the dialog closes, so listeners get it while the calendar still
    // exists; Cancel rejects without emitting.
    const auto pick = [this] {
        emit picked(_calendar->selectedDate());
        accept();
    };
    connect(_calendar, &QCalendarWidget::activated, this, pick);
    connect(addButton(QStringLiteral("Cancel"), QStringLiteral("cancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(addButton(QStringLiteral("OK"), QStringLiteral("pick"), true), &QPushButton::clicked, this, pick);
}

}  // namespace qb
