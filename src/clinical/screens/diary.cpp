#include "clinical/screens/diary.h"

#include "clinical/clinical_store.h"
#include "clinical/diary_store.h"
#include "clinical/screens/booking.h"
#include "clinical/screens/date_picker_dialog.h"
#include "clinical/screens/diary_dialog.h"
#include "clinical/screens/diary_parts.h"
#include "clinical/screens/leave_dialog.h"
#include "clinical/screens/reschedule_dialog.h"
#include "clinical/screens/waiting_room_dialog.h"
#include "clinical/screens/waitlist_dialog.h"
#include "clinical/screens/walk_in_dialog.h"
#include "store/formatters.h"
#include "store/permissions.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

const QDate kFirstDay(1900, 1, 1);
const QDate kLastDay(2199, 1, 1);

QString dayText(const QDate& date) { return date.toString(Qt::ISODate); }

QString timeRange(const Row& row) {
    return clockTime(static_cast<int>(row.integer(QStringLiteral("start")))) + QStringLiteral(" – ") +
           clockTime(static_cast<int>(row.integer(QStringLiteral("finish"))));
}

// "<name>  /  <day>  /  <start>", the appointment's own day whatever the diary shows.
QString slotLine(const Row& row) {
    return row.text(QStringLiteral("name")) + QStringLiteral("  /  ") + row.text(QStringLiteral("day")) +
           QStringLiteral("  /  ") + clockTime(static_cast<int>(row.integer(QStringLiteral("start"))));
}

QString detailLine(const Row& row) {
    QString line =
        row.text(QStringLiteral("practitioner")) + QStringLiteral("  /  ") + row.text(QStringLiteral("room"));
    if (!row.isNull(QStringLiteral("branch"))) line += QStringLiteral("  ·  ") + row.text(QStringLiteral("branch"));
    const QString type = row.text(QStringLiteral("appointment_type"));
    if (!type.isEmpty()) line += QStringLiteral("  ·  ") + type;
    if (!row.isNull(QStringLiteral("series_id")))
        line += QStringLiteral("  ·  series ") + QString::number(row.integer(QStringLiteral("series_id")));
    return line;
}

QToolButton* iconButton(const QIcon& icon, const QString& tip, const QString& name) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(theme().size.cardIcon, theme().size.cardIcon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The cancel mark: a cross in the error colour.
QIcon cross() {
    const Theme& t = theme();
    const int size = t.size.cardIcon;
    return paintedIcon(size, [&](QPainter& painter) {
        painter.setPen(QPen(t.error, size / 9.0, Qt::SolidLine, Qt::RoundCap));
        const qreal near = size * 0.3;
        const qreal far = size * 0.7;
        painter.drawLine(QPointF(near, near), QPointF(far, far));
        painter.drawLine(QPointF(far, near), QPointF(near, far));
    });
}

// A hairline between two lines, painted rather than styled: a busy week has hundreds.
class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), theme().hairline); }
};

// One text of a line, unwrapped; its colour comes from the list's one style sheet, so that hundreds of lines share
// it instead of each styling its own labels.
QLabel* lineText(const QString& text, const QString& name, const TypeStyle& type) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme().font(type));
    return label;
}

// The status of a line that has no actions, as a chip in the status's tone; the list's style sheet colours it.
QLabel* statusChip(const QString& status) {
    QLabel* chip = lineText(status == QLatin1String("NoShow") ? QStringLiteral("Missed") : status,
                            QStringLiteral("status"), theme().type.label);
    chip->setProperty("tone", status == QLatin1String("NoShow")    ? "error"
                              : status == QLatin1String("Arrived") ? "primary"
                                                                   : "muted");
    return chip;
}

// The list's one style sheet: the card, the muted detail lines and the status chips in their tones, each on a pill
// of its colour at 10 %, as the kit's status chips.
QString listStyle(const QFrame& card) {
    const Theme& t = theme();
    QString style = card.styleSheet() + QStringLiteral(" QLabel#details { color: %1; }").arg(t.muted.name()) +
                    QStringLiteral(" QLabel#status { border-radius: %1px; padding: 3px 10px; }").arg(t.radius.chip);
    for (const auto& [tone, colour] : {std::pair{"error", t.error}, {"primary", t.primary}, {"muted", t.muted}})
        style += QStringLiteral(" QLabel#status[tone=\"%1\"] { color: %2; background: %3; }")
                     .arg(QLatin1String(tone), colour.name(), rgba(colour, 0.10));
    return style;
}

}  // namespace

Diary::Diary(Store& store, Id practice, DiaryVisits visits, QWidget* parent)
    : QWidget(parent), _store(store), _practice(practice), _visits(std::move(visits)), _date(localNow().date()) {
    setObjectName(QStringLiteral("Diary"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    buildHeader(*layout);
    buildNavigation(*layout);

    _list = new QScrollArea;
    _list->setObjectName(QStringLiteral("appointments"));
    _list->setWidgetResizable(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    layout->addWidget(_list, 1);
    redraw();
}

void Diary::buildHeader(QVBoxLayout& layout) {
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(headline(QStringLiteral("Appointments"), QStringLiteral("diaryTitle")));
    header->addStretch();
    const auto launcher = [&](const QString& text, const QString& name, bool main, auto step) {
        QPushButton* button = main ? filledButton(text, name) : textButton(text, name);
        connect(button, &QPushButton::clicked, this, step);
        header->addWidget(button);
    };
    launcher(QStringLiteral("Walk-in"), QStringLiteral("walkIn"), false, [this] { walkIn(); });
    launcher(QStringLiteral("Waitlist"), QStringLiteral("waitlist"), false,
             [this] { redrawAfter(new WaitlistDialog(*this, _store, _practice, dayText(_date))); });
    launcher(QStringLiteral("Leave"), QStringLiteral("leave"), false,
             [this] { redrawAfter(new LeaveDialog(*this, _store, _practice)); });
    launcher(QStringLiteral("Waiting room"), QStringLiteral("waitingRoom"), false,
             [this] { redrawAfter(new WaitingRoomDialog(*this, _store, _practice, _visits.visit)); });
    launcher(QStringLiteral("Book visit"), QStringLiteral("bookVisit"), true,
             [this] { redrawAfter(new Booking(*this, _store, _practice, dayText(_date))); });
    layout.addLayout(header);
}

void Diary::buildNavigation(QVBoxLayout& layout) {
    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    _previous = iconButton(chevron(false), QStringLiteral("Previous day"), QStringLiteral("previousDay"));
    connect(_previous, &QToolButton::clicked, this, [this] { select(_date.addDays(-1)); });
    bar->addWidget(_previous);
    _dateButton = textButton(QString(), QStringLiteral("pickDate"));
    connect(_dateButton, &QPushButton::clicked, this, &Diary::pickDate);
    bar->addWidget(_dateButton);
    _next = iconButton(chevron(true), QStringLiteral("Next day"), QStringLiteral("nextDay"));
    connect(_next, &QToolButton::clicked, this, [this] { select(_date.addDays(1)); });
    bar->addWidget(_next);
    auto* today = textButton(QStringLiteral("Today"), QStringLiteral("today"));
    connect(today, &QPushButton::clicked, this, [this] { select(localNow().date()); });
    bar->addWidget(today);
    _viewSwitch = textButton(QString(), QStringLiteral("viewSwitch"));
    connect(_viewSwitch, &QPushButton::clicked, this, [this] {
        _week = !_week;
        redraw();
    });
    bar->addWidget(_viewSwitch);
    bar->addStretch();
    _summary = styledText(QString(), QStringLiteral("summary"), theme().type.emphasis, theme().muted);
    _summary->setWordWrap(false);
    bar->addWidget(_summary, 0, Qt::AlignVCenter);
    layout.addLayout(bar);
}

void Diary::select(const QDate& date) {
    _date = std::clamp(date, kFirstDay, kLastDay);
    redraw();
}

void Diary::pickDate() {
    auto* picker = new DatePickerDialog(*this, _date, kFirstDay, kLastDay);
    connect(picker, &DatePickerDialog::picked, this, &Diary::select);
    picker->open();
}

void Diary::redrawAfter(QDialog* dialog) {
    if (!dialog) return;
    connect(dialog, &QDialog::finished, this, &Diary::redraw);
    dialog->open();
}

void Diary::redraw() {
    _previous->setEnabled(_date > kFirstDay);
    _next->setEnabled(_date < kLastDay);
    _dateButton->setText(dayText(_date));
    _viewSwitch->setText(_week ? QStringLiteral("Day diary") : QStringLiteral("Week diary"));
    const QDate monday = _date.addDays(1 - _date.dayOfWeek());

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("appointmentList"));
    shapeCard(*card, Elevation::Flat);
    card->setStyleSheet(listStyle(*card));
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(0);
    runAction(this, [&] {
        DiaryStore diary(_store);
        const Rows rows = _week ? diary.diaryWeek(_practice, dayText(monday)) : diary.diary(_practice, dayText(_date));
        const bool clinical = _store.can(permission::clinical);
        qsizetype arrived = 0;
        for (const Row& row : rows) {
            if (row.text(QStringLiteral("status")) == QLatin1String("Arrived")) ++arrived;
            if (lines->count() > 0) {
                lines->addWidget(new Divider);
            }
            lines->addWidget(appointmentLine(row, clinical));
        }
        if (rows.empty()) {
            auto* note = new EmptyNote(_week ? QStringLiteral("No appointments for this week.")
                                             : QStringLiteral("No appointments for this day."));
            // Where a line's time would start.
            note->setContentsMargins(18, 14, 18, 14);
            lines->addWidget(note);
        }
        _summary->setText(_week ? QStringLiteral("Week of ") + dayText(monday)
                                : QStringLiteral("%1 arrived").arg(arrived));
    });
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(card);
    pageLayout->addStretch();
    _list->setWidget(page);
    page->setAutoFillBackground(false);
}

QWidget* Diary::appointmentLine(const Row& row, bool clinical) {
    const Theme& t = theme();
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("appointment-%1").arg(row.integer(QStringLiteral("id"))));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(18, 10, 12, 10);
    layout->setSpacing(16);

    const QString time =
        _week ? row.text(QStringLiteral("day")) + QStringLiteral("  ") + timeRange(row) : timeRange(row);
    QLabel* timeLabel = lineText(time, QStringLiteral("time"), t.type.emphasis);
    // One column for every line, wide enough for the longest time text of the view.
    const QString widest = _week ? QStringLiteral("2026-12-31  00:00 – 00:00") : QStringLiteral("00:00 – 00:00");
    timeLabel->setFixedWidth(QFontMetrics(t.font(t.type.emphasis)).horizontalAdvance(widest) + t.size.labelGap);
    layout->addWidget(timeLabel, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(lineText(row.text(QStringLiteral("name")) + QStringLiteral("  ·  #") +
                                 QString::number(row.integer(QStringLiteral("file"))),
                             QStringLiteral("patient"), t.type.emphasis));
    text->addWidget(lineText(detailLine(row), QStringLiteral("details"), t.type.message));
    layout->addLayout(text, 1);

    const QString status = row.text(QStringLiteral("status"));
    const auto action = [&](const QString& label, const QString& name, auto step) {
        QPushButton* button = textButton(label, name);
        connect(button, &QPushButton::clicked, this, step);
        layout->addWidget(button, 0, Qt::AlignVCenter);
    };
    if (status == QLatin1String("Booked")) {
        action(QStringLiteral("Check in"), QStringLiteral("checkIn"), [this, row] { checkIn(row); });
        action(QStringLiteral("Move"), QStringLiteral("move"),
               [this, row] { redrawAfter(new RescheduleDialog(*this, _store, _practice, row)); });
        action(QStringLiteral("Missed"), QStringLiteral("missed"), [this, row] { markMissed(row); });
        QToolButton* cancelButton = iconButton(cross(), QStringLiteral("Cancel appointment"), QStringLiteral("cancel"));
        connect(cancelButton, &QToolButton::clicked, this, [this, row] { cancel(row); });
        layout->addWidget(cancelButton, 0, Qt::AlignVCenter);
    } else if (status == QLatin1String("Arrived") && clinical) {
        action(QStringLiteral("Open visit"), QStringLiteral("openVisit"), [this, row] { openVisit(row); });
    } else {
        layout->addWidget(statusChip(status), 0, Qt::AlignVCenter);
    }
    return line;
}

void Diary::checkIn(const Row& row) {
    runAction(this, [&] {
        DiaryStore diary(_store);
        const Id appointment = row.integer(QStringLiteral("id"));
        const Row summary = diary.arrivalSummary(_practice, appointment);
        const Id file = summary.integer(QStringLiteral("file"));
        const auto cover = diary.arrivalCover(_practice, file, summary.text(QStringLiteral("day")));
        const auto tasks = diary.outstandingTaskCount(_practice, file);
        const QString payer =
            cover ? cover->text(QStringLiteral("scheme")) + QLatin1Char(' ') + cover->text(QStringLiteral("plan"))
                  : QStringLiteral("Private / not recorded");
        auto* dialog = new ConfirmDialog(
            *this, QStringLiteral("arrivalDialog"), QStringLiteral("Arrival details"),
            {summary.text(QStringLiteral("name")) + QStringLiteral("  /  #") + QString::number(file) +
                 QStringLiteral("  /  ") + summary.text(QStringLiteral("dob")),
             QStringLiteral("Phone: ") + summary.text(QStringLiteral("phone")), QStringLiteral("Payer: ") + payer,
             QStringLiteral("Outstanding clinical tasks: %1").arg(tasks),
             QStringLiteral("Practitioner: ") + summary.text(QStringLiteral("practitioner"))},
            QStringLiteral("Cancel"), QStringLiteral("Confirm arrival"));
        connect(dialog, &QDialog::accepted, this, [this, appointment] {
            runAction(this, [&] {
                DiaryStore(_store).updateBooking(_practice, appointment, false);
                redraw();
            });
        });
        dialog->open();
    });
}

void Diary::cancel(const Row& row) {
    auto* dialog =
        new ConfirmDialog(*this, QStringLiteral("cancelDialog"), QStringLiteral("Cancel appointment?"), {slotLine(row)},
                          QStringLiteral("Keep booking"), QStringLiteral("Cancel appointment"));
    connect(dialog, &QDialog::accepted, this, [this, appointment = row.integer(QStringLiteral("id"))] {
        runAction(this, [&] {
            DiaryStore(_store).updateBooking(_practice, appointment, true);
            redraw();
        });
    });
    dialog->open();
}

void Diary::markMissed(const Row& row) {
    auto* dialog = new ConfirmDialog(*this, QStringLiteral("missedDialog"), QStringLiteral("Mark as missed?"),
                                     {slotLine(row), QStringLiteral("A missed visit creates no consultation charge.")},
                                     QStringLiteral("Keep booking"), QStringLiteral("Mark missed"));
    connect(dialog, &QDialog::accepted, this, [this, appointment = row.integer(QStringLiteral("id"))] {
        runAction(this, [&] { DiaryStore(_store).markNoShow(_practice, appointment); });
        redraw();
    });
    dialog->open();
}

void Diary::openVisit(const Row& row) {
    runAction(this, [&] {
        try {
            const Row encounter = ClinicalStore(_store).startEncounter(_practice, row.integer(QStringLiteral("id")));
            if (_visits.visit) {
                if (QDialog* visit = _visits.visit(*this, encounter)) visit->open();
            }
        } catch (const DatabaseError&) {
            showSnackBar(this, QStringLiteral("Unable to open this visit. Refresh and try again."));
        }
    });
}

void Diary::walkIn() {
    runAction(this, [&] {
        const Rows patients = _store.patients(_practice, QString());
        const Rows practitioners = _store.practitioners(_practice);
        if (patients.empty() || practitioners.empty()) {
            showSnackBar(this, QStringLiteral("Add an active patient and practitioner first."));
            return;
        }
        auto* dialog = new WalkInDialog(*this, _store, _practice, patients, practitioners);
        connect(dialog, &QDialog::accepted, this, [this, dialog] {
            const auto encounter = dialog->encounter();
            if (!encounter || !_visits.visit) return;
            redrawAfter(_visits.visit(*this, *encounter));
        });
        dialog->open();
    });
}

}  // namespace qb
