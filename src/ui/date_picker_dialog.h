#pragma once

#include "ui/material_dialog.h"

#include <QDate>

class QCalendarWidget;

namespace qb {

// A month calendar that starts at a date and offers only the days of a range; dismissing it picks nothing.
class DatePickerDialog : public MaterialDialog {
    Q_OBJECT
public:
    DatePickerDialog(QWidget& parent, const QDate& start, const QDate& first, const QDate& last);

signals:
    void picked(const QDate& date);

private:
    QCalendarWidget* _calendar;
};

}  // namespace qb
