/*
 * Lays out the booking dialog and ties its widgets to the booking form, which holds the choices. A
 * widget's change goes to a setter of the form first; redrawPatients and redrawResources then
 * rebuild the dependent lists from the form's state and a new read of the store. The constructor
 * therefore fills the boxes from the form, and later redraws never take a choice back out of the
 * widgets. Saving is the form's decision: the dialog closes only if the form accepts.
 */
#include "clinical/screens/booking.h"

#include "clinical/diary_store.h"
#include "clinical/screens/diary_parts.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qb {

namespace {

// A filled check mark for the chosen patient, an empty circle for the others.
QIcon choiceMark(bool chosen) {
    const Theme& t = theme();
    const int size = t.size.noteIcon;
    return paintedIcon(size, [&](QPainter& painter) {
        // Inset by one unit on each side, leaving room for the half of the outline's pen that
        // falls outside the circle's edge.
        const QRectF circle(1, 1, size - 2, size - 2);
        if (chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(t.primary);
            painter.drawEllipse(circle);
            // The tick's pen and points are fractions of the icon's size, so the mark scales as a
            // whole: at size 16 the stroke is 2 wide and the tick bends at about (7, 10.9).
            painter.setPen(QPen(t.onPrimary, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QPolygonF({QPointF(size * 0.28, size * 0.52), QPointF(size * 0.44, size * 0.68),
                                            QPointF(size * 0.72, size * 0.36)}));
        } else {
            painter.setPen(QPen(t.muted, size / 10.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle);
        }
    });
}

// Only 1 has its own word; any other count takes the plural, so 4 reads "4 visits".
QString visitsText(int visits) {
    return visits == 1 ? QStringLiteral("Once") : QStringLiteral("%1 visits").arg(visits);
}

// Expects whole weeks, because the division drops a remainder: 14 reads "2 weeks".
QString intervalText(int days) {
    return days == 7 ? QStringLiteral("1 week") : QStringLiteral("%1 weeks").arg(days / 7);
}

// Fields side by side, sharing the row's width.
QHBoxLayout* sideBySide(const QList<QWidget*>& fields) {
    // The layout has no parent until the caller adds it to another one. Equal stretch gives each
    // field the same share, and bottom alignment levels the lower edges of fields that differ in
    // height.
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    for (QWidget* field : fields) row->addWidget(field, 1, Qt::AlignBottom);
    return row;
}

}  // namespace

Booking::Booking(QWidget& parent, Store& store, Id practice, const QString& day)
    : DiaryDialog(parent, QStringLiteral("bookingDialog"), QStringLiteral("Book visit  /  ") + day),
      _store(store),
      _practice(practice),
      _form(store, practice, day) {
    _search = namedField(QStringLiteral("Search patient or file number"), QStringLiteral("patientSearch"));
    // The text must reach the form before the redraw, since redrawPatients reads the search back
    // from the form.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _form.setPatientSearch(text);
        redrawPatients();
    });
    body().addWidget(_search);
    _patients = new QListWidget;
    _patients->setObjectName(QStringLiteral("patients"));
    _patients->setIconSize(QSize(theme().size.noteIcon, theme().size.noteIcon));
    // Lets the list measure one item and reuse its size for the rest, which relies on the rows
    // being built alike.
    _patients->setUniformItemSizes(true);
    _patients->setFixedHeight(theme().size.fieldHeight * 3);
    connect(_patients, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        _form.selectPatient(item->data(Qt::UserRole).toLongLong());
        // The redraw clears the list and so deletes the clicked item; the item must not be used
        // after this call.
        redrawPatients();
    });
    body().addWidget(_patients);
    _noMatch = new EmptyNote(QStringLiteral("No match. Register the patient first."));
    _noMatch->setObjectName(QStringLiteral("noMatch"));
    body().addWidget(_noMatch);

    _start = namedField(QStringLiteral("Start (HH:mm)"), QStringLiteral("start"));
    // Set before the signal is connected, so filling in the form's own start text does not write
    // it back to the form.
    _start->setText(_form.startText());
    connect(_start, &QLineEdit::textChanged, this, [this](const QString& text) { _form.setStartText(text); });
    _duration = choiceField(QStringLiteral("duration"));
    for (int minutes : BookingForm::kDurations) _duration->addItem(QStringLiteral("%1 min").arg(minutes), minutes);
    _duration->setCurrentIndex(_duration->findData(_form.duration()));
    // The boxes use activated, which is sent for the user's choice but not when code changes the
    // index. Filling or correcting a box from the form therefore never calls the form's setter
    // again.
    connect(_duration, &QComboBox::activated, this,
            [this](int index) { _form.setDuration(_duration->itemData(index).toInt()); });
    QList<QWidget*> slot{_start, captioned(QStringLiteral("Duration"), _duration)};
    const Rows types = DiaryStore(_store).appointmentTypes(_practice);
    // A practice without appointment types gets no type field, and _type stays null.
    if (!types.empty()) {
        _type = choiceField(QStringLiteral("appointmentType"));
        for (const Row& type : types) {
            const int minutes = static_cast<int>(type.integer(QStringLiteral("duration_minutes")));
            _type->addItem(type.text(QStringLiteral("name")) + QStringLiteral(" · %1 min").arg(minutes), minutes);
        }
        // Items read like "Cleaning · 30 min". Searching for the name with its separator finds a
        // type whatever its length, and keeps "Clean" from matching "Cleaning". No match gives -1,
        // and the first type is shown instead.
        const int chosen = _type->findText(_form.appointmentType() + QStringLiteral(" · "), Qt::MatchStartsWith);
        _type->setCurrentIndex(std::max(chosen, 0));
        // The step keeps its own copy of the types, as the local list ends with the constructor.
        // The box's index fits that copy because the items were added in the same order.
        connect(_type, &QComboBox::activated, this, [this, types](int index) {
            _form.chooseAppointmentType(types.at(index).text(QStringLiteral("name")), _type->itemData(index).toInt());
            // The form is asked for its duration again, and the box follows. A duration that is
            // not among the offered ones makes findData give -1, which leaves the box without a
            // selection.
            _duration->setCurrentIndex(_duration->findData(_form.duration()));
        });
        slot.append(captioned(QStringLiteral("Appointment type"), _type));
    }
    body().addLayout(sideBySide(slot));

    _repeat = choiceField(QStringLiteral("repeat"));
    for (int visits : BookingForm::kRepeatCounts) _repeat->addItem(visitsText(visits), visits);
    _repeatEvery = choiceField(QStringLiteral("repeatEvery"));
    for (int days : BookingForm::kRepeatIntervals) _repeatEvery->addItem(intervalText(days), days);
    _repeat->setCurrentIndex(_repeat->findData(_form.repeatCount()));
    _repeatEvery->setCurrentIndex(_repeatEvery->findData(_form.repeatInterval()));
    // Whether an interval can be chosen is the form's rule, so it is asked here and again after
    // each change of the repeat count.
    _repeatEvery->setEnabled(_form.repeatIntervalEnabled());
    connect(_repeat, &QComboBox::activated, this, [this](int index) {
        _form.setRepeatCount(_repeat->itemData(index).toInt());
        _repeatEvery->setEnabled(_form.repeatIntervalEnabled());
    });
    connect(_repeatEvery, &QComboBox::activated, this,
            [this](int index) { _form.setRepeatInterval(_repeatEvery->itemData(index).toInt()); });
    body().addLayout(sideBySide(
        {captioned(QStringLiteral("Repeat"), _repeat), captioned(QStringLiteral("Repeat every"), _repeatEvery)}));

    buildResources(_store.branches(_practice));

    connect(addButton(QStringLiteral("Cancel"), QStringLiteral("cancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(addButton(QStringLiteral("Save booking"), QStringLiteral("save"), true), &QPushButton::clicked, this,
            &Booking::save);
    // Three fields side by side need more than a form dialog's width.
    setFixedWidth(theme().size.dialogWidth * 3 / 2);
    redrawPatients();
    orderTabsAsDrawn(*this);
}

// Without branches the user types practitioner and room, and _branch, _practitioner and _room stay
// null; redrawResources must not be called then, as it uses the boxes unchecked. With branches,
// all three boxes are built before redrawResources fills the last two.
void Booking::buildResources(const Rows& branches) {
    if (branches.empty()) {
        const auto typed = [&](const QString& label, const QString& name, auto set) {
            TextField* field = namedField(label, name);
            connect(field, &QLineEdit::textChanged, this, set);
            return field;
        };
        body().addLayout(sideBySide({typed(QStringLiteral("Practitioner"), QStringLiteral("typedPractitioner"),
                                           [this](const QString& text) { _form.setTypedPractitioner(text); }),
                                     typed(QStringLiteral("Room"), QStringLiteral("typedRoom"),
                                           [this](const QString& text) { _form.setTypedRoom(text); })}));
        return;
    }
    _branch = choiceField(QStringLiteral("branch"));
    for (const Row& branch : branches)
        _branch->addItem(branch.text(QStringLiteral("name")), idData(branch.integer(QStringLiteral("id"))));
    // With no branch in the form, the empty value looked up matches no item and the box opens with
    // nothing chosen.
    _branch->setCurrentIndex(_branch->findData(_form.branch() ? idData(*_form.branch()) : QVariant()));
    connect(_branch, &QComboBox::activated, this, [this](int index) {
        _form.setBranch(_branch->itemData(index).toLongLong());
        // Practitioners and rooms depend on the branch, which redrawResources reads from the form,
        // so the form has to be told first.
        redrawResources();
    });
    _practitioner = choiceField(QStringLiteral("practitioner"));
    connect(_practitioner, &QComboBox::activated, this,
            [this](int index) { _form.setPractitioner(_practitioner->itemData(index).toLongLong()); });
    _room = choiceField(QStringLiteral("room"));
    connect(_room, &QComboBox::activated, this,
            [this](int index) { _form.setRoom(_room->itemData(index).toLongLong()); });
    body().addLayout(sideBySide({captioned(QStringLiteral("Branch"), _branch),
                                 captioned(QStringLiteral("Rendering practitioner"), _practitioner),
                                 captioned(QStringLiteral("Room"), _room)}));
    redrawResources();
}

// Each show puts the cursor in the search field through a zero-length timer, which runs once
// control is back in the event loop. The field is the timer's context, so the call is dropped if
// the field is destroyed first.
void Booking::showEvent(QShowEvent* event) {
    DiaryDialog::showEvent(event);
    // After the dialog has placed the focus where it opens.
    QTimer::singleShot(0, _search, [this] { _search->setFocus(Qt::OtherFocusReason); });
}

// Makes new items on each call and finds the chosen patient again by file number. A chosen patient
// who no longer matches the search leaves the list, but nothing here clears the choice in the
// form.
void Booking::redrawPatients() {
    _patients->clear();
    const Rows found = _store.patients(_practice, _form.patientSearch());
    for (const Row& patient : found) {
        const Id file = patient.integer(QStringLiteral("file"));
        const bool chosen = _form.patient() == file;
        auto* item =
            new QListWidgetItem(choiceMark(chosen), patient.text(QStringLiteral("name")) + QStringLiteral("  /  ") +
                                                        patient.text(QStringLiteral("dob")) + QStringLiteral("  /  #") +
                                                        QString::number(file));
        item->setData(Qt::UserRole, idData(file));
        _patients->addItem(item);
        // Selection belongs to the list, so this has an effect only after the item has been added.
        item->setSelected(chosen);
    }
    _patients->setVisible(!found.empty());
    _noMatch->setVisible(found.empty());
}

// Both boxes are emptied first, so without a branch in the form they stay empty.
void Booking::redrawResources() {
    _practitioner->clear();
    _room->clear();
    if (const auto branch = _form.branch()) {
        for (const Row& practitioner : _store.practitioners(_practice, branch))
            _practitioner->addItem(practitioner.text(QStringLiteral("display_name")) + QStringLiteral(" · ") +
                                       practitioner.text(QStringLiteral("discipline")),
                                   idData(practitioner.integer(QStringLiteral("id"))));
        for (const Row& room : _store.rooms(_practice, branch))
            _room->addItem(room.text(QStringLiteral("name")), idData(room.integer(QStringLiteral("id"))));
    }
    // Adding the first item to an empty box makes it current. Resetting the index keeps the boxes
    // from showing a practitioner or room that nobody picked.
    _practitioner->setCurrentIndex(-1);
    _room->setCurrentIndex(-1);
}

// A refusal shows the form's text and leaves the dialog open with the entries as they were.
void Booking::save() {
    if (!_form.save()) {
        showRefusal(_form.errorText());
        return;
    }
    // The notice and the parent window are fetched before accept closes the dialog. The snack bar
    // goes on the parent, since one on the dialog would vanish with it.
    const QString notice = _form.seriesNotice();
    QWidget* window = parentWidget();
    accept();
    if (!notice.isEmpty()) showSnackBar(window, notice);
}

}  // namespace qb
