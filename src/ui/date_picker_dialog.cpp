#include "ui/date_picker_dialog.h"

#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

DatePickerDialog::DatePickerDialog(QWidget& parent, const QDate& start, const QDate& first, const QDate& last)
    : MaterialDialog(parent, OutsideClick::Ignored) {
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout* layout = dialogFrame(*this, QStringLiteral("datePicker"), QStringLiteral("Choose a day"));
    _calendar = new QCalendarWidget;
    _calendar->setObjectName(QStringLiteral("calendar"));
    _calendar->setDateRange(first, last);
    _calendar->setSelectedDate(start);
    _calendar->setFirstDayOfWeek(Qt::Monday);
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendar->setGridVisible(false);
    // The month bar on the dialog's surface with the diary's chevrons, and every day in the ink colour.
    const Theme& t = theme();
    _calendar->setStyleSheet(
        QStringLiteral("#qt_calendar_navigationbar { background: %1; } "
                       "#qt_calendar_navigationbar QToolButton { color: %2; background: transparent; } "
                       "#qt_calendar_navigationbar QToolButton:hover { background: %3; }")
            .arg(t.surface.name(), t.ink.name(), rgba(t.primary, t.hover.alphaF())));
    for (const auto& [name, forward] : {std::pair{"qt_calendar_prevmonth", false}, {"qt_calendar_nextmonth", true}})
        if (auto* button = _calendar->findChild<QToolButton*>(QLatin1String(name))) button->setIcon(chevron(forward));
    for (const Qt::DayOfWeek weekend : {Qt::Saturday, Qt::Sunday})
        _calendar->setWeekdayTextFormat(weekend, _calendar->weekdayTextFormat(Qt::Monday));
    QTextCharFormat header;
    header.setForeground(t.muted);
    header.setFont(t.font(t.type.label));
    _calendar->setHeaderTextFormat(header);
    layout->addWidget(_calendar);
    const auto pick = [this] {
        emit picked(_calendar->selectedDate());
        accept();
    };
    connect(_calendar, &QCalendarWidget::activated, this, pick);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton* ok = filledButton(QStringLiteral("OK"), QStringLiteral("pick"));
    connect(ok, &QPushButton::clicked, this, pick);
    setDefaultButton(ok);
    layout->addLayout(dialogButtons({cancel, ok}));
    setFixedWidth(t.size.dialogWidth);
}

}  // namespace qb
