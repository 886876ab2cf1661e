/*
 * Provides the forms that change a practice's branches, rooms, opening hours and practitioners.
 * The base class owns the frame, the buttons and the confirm sequence, while each subclass
 * constructor fills the form and its save turns the entries into one store call. Confirming runs
 * save, passes the sentence it returns to the report callback and then closes the dialog. An
 * exception from save skips both steps, and the same callback is handed to attempt for the failure
 * text. Hours are parsed here before saving; the other forms pass their texts on as typed.
 */
#include "shell/setup_dialogs.h"

#include "shell/practice_setup.h"
#include "store/formatters.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// The time a field starts with: the stored minute, blank for a closed day.
QString timeText(const Row& hours, const QString& column) {
    const auto minute = hours.optInteger(column);
    // The test is for a stored value, not for non-zero: minute 0 shows as midnight, and only a
    // missing value gives blank. BranchHoursDialog::save reads the text back with parseMinute, so
    // it has to be in HH:mm form.
    return minute ? clockTime(static_cast<int>(*minute)) : QString();
}

}  // namespace

QString weekdayName(int weekday) {
    static const QStringList names{QStringLiteral("Monday"),   QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
                                   QStringLiteral("Thursday"), QStringLiteral("Friday"),  QStringLiteral("Saturday"),
                                   QStringLiteral("Sunday")};
    // An index outside the list gives an empty string instead of failing: 1 gives Monday, 0 and 8
    // give an empty name.
    return names.value(weekday - 1);
}

SetupDialog::SetupDialog(QWidget& parent, const QString& name, const QString& title, const QString& confirmText,
                         SetupReport report)
    : MaterialDialog(parent, OutsideClick::Ignored), _report(std::move(report)) {
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout* layout = dialogFrame(*this, name, title);
    // The form is a layout of its own, placed before the buttons, so fields that subclass
    // constructors add later still land above the buttons.
    _form = new QVBoxLayout;
    _form->setSpacing(12);
    layout->addLayout(_form);

    auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* confirmButton = filledButton(confirmText, QStringLiteral("confirm"));
    setDefaultButton(confirmButton);
    connect(confirmButton, &QPushButton::clicked, this, &SetupDialog::confirm);
    layout->addLayout(dialogButtons({cancel, confirmButton}));
    setFixedWidth(theme().size.dialogWidth);
}

// The returned field has no parent yet, so the caller must put it in a layout that ends up in the
// form, as addField and the hours grid do.
TextField* SetupDialog::field(const QString& name, const QString& label, const QString& text) {
    auto* edit = new TextField(label);
    edit->setObjectName(name);
    edit->setText(text);
    return edit;
}

TextField* SetupDialog::addField(const QString& name, const QString& label, const QString& text) {
    TextField* edit = field(name, label, text);
    _form->addWidget(edit);
    return edit;
}

void SetupDialog::showEvent(QShowEvent* event) {
    MaterialDialog::showEvent(event);
    // The form's first entry, whatever the order in which the dialog's parts were made.
    for (QWidget* entry : findChildren<QWidget*>())
        if ((entry->focusPolicy() & Qt::StrongFocus) == Qt::StrongFocus && !qobject_cast<QAbstractButton*>(entry)) {
            // Comparing the whole mask demands both tab and click focus. Buttons are passed over
            // because the base constructor makes Cancel before a subclass adds its fields.
            entry->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void SetupDialog::confirm() {
    attempt(
        [&] {
            const QString sentence = save();
            // The report goes out before accept, while the dialog is still open; accept starts the
            // closing, after which the dialog deletes itself.
            _report(sentence);
            accept();
        },
        _report);
}

AddBranchDialog::AddBranchDialog(QWidget& parent, Store& store, Id practice, SetupReport report)
    : SetupDialog(parent, QStringLiteral("AddBranchDialog"), QStringLiteral("Add branch"), QStringLiteral("Add branch"),
                  std::move(report)),
      _store(store),
      _practice(practice) {
    _name = addField(QStringLiteral("branchName"), QStringLiteral("Branch name"));
    _address = addField(QStringLiteral("branchAddress"), QStringLiteral("Address"));
    _phone = addField(QStringLiteral("branchPhone"), QStringLiteral("Phone"));
}

QString AddBranchDialog::save() {
    _store.addBranch(_practice, _name->text(), _address->text(), _phone->text());
    // Fixed text, not read back from the store, so it must change along with the hours that
    // addBranch gives a new branch.
    return QStringLiteral("Branch added with weekday hours 08:00–17:00.");
}

AddRoomDialog::AddRoomDialog(QWidget& parent, Store& store, Id practice, Id branch, SetupReport report)
    : SetupDialog(parent, QStringLiteral("AddRoomDialog"), QStringLiteral("Add room"), QStringLiteral("Add room"),
                  std::move(report)),
      _store(store),
      _practice(practice),
      _branch(branch) {
    _name = addField(QStringLiteral("roomName"), QStringLiteral("Room name"));
}

QString AddRoomDialog::save() {
    _store.addRoom(_practice, _branch, _name->text());
    return QStringLiteral("Room added to branch.");
}

BranchHoursDialog::BranchHoursDialog(QWidget& parent, Store& store, Id practice, Id branch, SetupReport report)
    : SetupDialog(parent, QStringLiteral("BranchHoursDialog"), QStringLiteral("Branch operating hours"),
                  QStringLiteral("Save hours"), std::move(report)),
      _store(store),
      _practice(practice),
      _branch(branch) {
    const Theme& t = theme();
    Rows hours;
    runAction([&] { hours = _store.branchHours(_branch); }, [this](const QString& text) { showRefusal(text); });
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    for (int weekday = 1; weekday <= 7; ++weekday) {
        Row day;
        // Rows are matched by weekday number, so their order and any gaps do not matter. A weekday
        // without a row keeps the default Row, which has no columns; known then keeps timeText
        // from reading it.
        for (const Row& row : hours)
            if (row.integer(QStringLiteral("weekday")) == weekday) day = row;
        grid->addWidget(styledText(weekdayName(weekday), QStringLiteral("weekday"), t.type.body, t.ink), weekday, 0);
        const bool known = !day.columns().isEmpty();
        for (const auto& [column, place] :
             {std::pair{QStringLiteral("opens_minute"), 1}, std::pair{QStringLiteral("closes_minute"), 2}}) {
            TextField* time = field(QStringLiteral("%1-%2").arg(place == 1 ? "opens" : "closes").arg(weekday),
                                    place == 1 ? QStringLiteral("Opens") : QStringLiteral("Closes"),
                                    known ? timeText(day, column) : QString());
            time->setPlaceholderText(QStringLiteral("HH:mm"));
            grid->addWidget(time, weekday, place);
            _times.append(time);
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    form()->addLayout(grid);
}

QString BranchHoursDialog::save() {
    std::vector<BranchDayHours> week;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        // Each day owns two neighbouring fields, in the order the constructor appended them: for
        // Wednesday, weekday 3, opening is at 2 * (3 - 1) = 4 and closing at 5.
        const auto opens = PracticeSetup::parseMinute(_times[2 * (weekday - 1)]->text());
        const auto closes = PracticeSetup::parseMinute(_times[2 * (weekday - 1) + 1]->text());
        week.push_back({.weekday = weekday, .opensMinute = opens, .closesMinute = closes});
    }
    // The store is called once, after all fourteen texts are parsed, so an exception from
    // parseMinute leaves before anything is saved.
    _store.saveBranchWeek(_practice, _branch, week);
    return QStringLiteral("Branch hours saved.");
}

PractitionerDialog::PractitionerDialog(QWidget& parent, Store& store, Id practice,
                                       const std::optional<Row>& practitioner, SetupReport report)
    : SetupDialog(parent, QStringLiteral("PractitionerDialog"),
                  practitioner ? QStringLiteral("Update practitioner details") : QStringLiteral("Add practitioner"),
                  QStringLiteral("Save practitioner"), std::move(report)),
      _store(store),
      _practice(practice),
      _practitioner(practitioner ? std::optional<Id>(practitioner->integer(QStringLiteral("id"))) : std::nullopt) {
    // Gives blank for a new practitioner. The texts are copied into the fields and only the id is
    // kept, so the row need not outlive the constructor.
    const auto listed = [&](const QString& column) { return practitioner ? practitioner->text(column) : QString(); };
    _branch = new DropDown;
    _branch->setObjectName(QStringLiteral("practitionerBranch"));
    runAction(
        [&] {
            for (const Row& branch : _store.branchesForSetup(_practice))
                _branch->addItem(branch.text(QStringLiteral("name")),
                                 QVariant::fromValue(branch.integer(QStringLiteral("id"))));
        },
        [this](const QString& text) { showRefusal(text); });
    if (practitioner) {
        // With branch ids 4, 7 and 9 listed and a practitioner at 7, this gives index 1. It gives
        // -1 when the branch is not listed, and passing that on would clear the selection.
        const int at = _branch->findData(QVariant::fromValue(practitioner->integer(QStringLiteral("branch_id"))));
        if (at >= 0) _branch->setCurrentIndex(at);
    }
    form()->addWidget(captioned(QStringLiteral("Branch"), _branch));
    _name = addField(QStringLiteral("practitionerName"), QStringLiteral("Practitioner name"),
                     listed(QStringLiteral("display_name")));
    _discipline =
        addField(QStringLiteral("discipline"), QStringLiteral("Discipline"), listed(QStringLiteral("discipline")));
    _registration = addField(QStringLiteral("registrationNumber"), QStringLiteral("Professional registration number"),
                             listed(QStringLiteral("registration_number")));
    // Starts at today for an update too, whatever the row holds, so leaving it untouched makes the
    // identifiers take effect today.
    _effective = addField(QStringLiteral("effectiveFrom"), QStringLiteral("Identifiers effective from (YYYY-MM-DD)"),
                          localToday());
    _pcns =
        addField(QStringLiteral("pcnsNumber"), QStringLiteral("PCNS number"), listed(QStringLiteral("pcns_number")));
    _group = addField(QStringLiteral("groupNumber"), QStringLiteral("Group practice number"),
                      listed(QStringLiteral("group_number")));
}

QString PractitionerDialog::save() {
    // An empty _practitioner makes this an addition, a set one an update of that id. The branch is
    // taken from the id stored with the chosen item, not from its shown name.
    _store.savePractitioner(_practice,
                            {.branch = _branch->currentData().toLongLong(),
                             .displayName = _name->text(),
                             .discipline = _discipline->text(),
                             .registrationNumber = _registration->text(),
                             .pcnsNumber = _pcns->text(),
                             .groupNumber = _group->text(),
                             .effectiveDate = _effective->text()},
                            _practitioner);
    return QStringLiteral("Practitioner saved. Existing bookings and issued records keep their saved details.");
}

}  // namespace qb
