/*
 * Keeps a practice's appointment waitlist: the upper part adds a patient, the lower part lists
 * entries with a button to book and one to remove. Each change goes through DiaryStore inside
 * attempt and ends with redrawEntries, which rebuilds the list from the store. The day given to
 * the constructor serves both new entries and bookings. Where a booking takes its practitioner and
 * room from depends on whether the practice has branches.
 */
#include "clinical/screens/waitlist_dialog.h"

#include "clinical/diary_store.h"
#include "clinical/screens/diary_parts.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

WaitlistDialog::WaitlistDialog(QWidget& parent, Store& store, Id practice, QString day)
    : DiaryDialog(parent, QStringLiteral("waitlistDialog"), QStringLiteral("Appointment waitlist")),
      _store(store),
      _practice(practice),
      _day(std::move(day)) {
    _patient = choiceField(QStringLiteral("patient"));
    // Each item shows the patient's label and carries the file number as its data, which add reads
    // back.
    for (const Row& patient : _store.patients(_practice, QString()))
        _patient->addItem(patientChoice(patient), idData(patient.integer(QStringLiteral("file"))));
    // A combo box selects its first item when it is filled, so the selection is taken back;
    // otherwise the first patient could be added by mistake.
    _patient->setCurrentIndex(-1);
    body().addWidget(captioned(QStringLiteral("Patient"), _patient));
    _notes = namedField(QStringLiteral("Notes"), QStringLiteral("notes"));
    _practitioner = namedField(QStringLiteral("Practitioner"), QStringLiteral("practitioner"));
    _roomField = namedField(QStringLiteral("Room"), QStringLiteral("room"));
    // textEdited reports typing but not setText, so _room keeps its default until the user edits
    // the field. Typing and then deleting everything leaves _room empty, not back at the default.
    connect(_roomField, &QLineEdit::textEdited, this, [this](const QString& text) { _room = text; });
    body().addWidget(_notes);
    auto* resources = new QHBoxLayout;
    resources->setSpacing(12);
    resources->addWidget(_practitioner);
    resources->addWidget(_roomField);
    body().addLayout(resources);
    _add = filledButton(QStringLiteral("Add to waitlist"), QStringLiteral("addWaitlist"));
    connect(_add, &QPushButton::clicked, this, &WaitlistDialog::add);
    connect(_patient, &QComboBox::currentIndexChanged, this, [this](int index) { _add->setEnabled(index >= 0); });
    // The index was reset before the handler above was connected, so the starting state has to be
    // set by hand.
    _add->setEnabled(false);
    body().addWidget(_add, 0, Qt::AlignLeft);
    _entries = addList(QStringLiteral("waitlistEntries"));
    connect(addButton(QStringLiteral("Close"), QStringLiteral("close")), &QPushButton::clicked, this, &QDialog::reject);
    redrawEntries();
}

// The store call comes first: when it throws, neither the clearing of the error line nor the
// redraw is reached. The button is enabled only with a patient selected, so the item data holds a
// file number.
void WaitlistDialog::add() {
    attempt([&] {
        DiaryStore(_store).addWaitlist(_practice, _patient->currentData().toLongLong(), _notes->text(), _day);
        showRefusal(QString());
        redrawEntries();
    });
}

void WaitlistDialog::book(Id entry) {
    attempt([&] {
        DiaryStore diary(_store);
        const Rows branches = _store.branches(_practice);
        // Without branches the booking takes the Practitioner text and _room. With branches those
        // two are left out, and the resources come from the store together with their ids.
        if (branches.empty()) {
            diary.bookFromWaitlist(_practice, entry, _day, _practitioner->text(), _room);
        } else {
            // The first branch's first practitioner and room, by name, as the quick booking's resources.
            const Id branch = branches.front().integer(QStringLiteral("id"));
            const Rows practitioners = _store.practitioners(_practice, branch);
            const Rows rooms = _store.rooms(_practice, branch);
            // Thrown before the booking call, so the entry stays on the waitlist. It also guards
            // the front() calls below, which need a row in each list.
            if (practitioners.empty() || rooms.empty())
                throw UserError(QStringLiteral("Add a practitioner and room before booking from the waitlist."));
            diary.bookFromWaitlist(_practice, entry, _day, practitioners.front().text(QStringLiteral("display_name")),
                                   rooms.front().text(QStringLiteral("name")),
                                   {.branchId = branch,
                                    .practitionerId = practitioners.front().integer(QStringLiteral("id")),
                                    .roomId = rooms.front().integer(QStringLiteral("id"))});
        }
        // Reached only after a booking that did not throw; the fresh read shows the waitlist as
        // the store now has it.
        redrawEntries();
    });
}

void WaitlistDialog::remove(Id entry) {
    attempt([&] {
        DiaryStore(_store).cancelWaitlist(_practice, entry);
        redrawEntries();
    });
}

void WaitlistDialog::redrawEntries() {
    clearList(*_entries);
    attempt([&] {
        const Rows waiting = DiaryStore(_store).waitlist(_practice);
        for (const Row& entry : waiting) {
            // The handlers below capture this copy, since the rows are local and gone by the time
            // a button is clicked.
            const Id id = entry.integer(QStringLiteral("id"));
            auto* bookButton = textButton(QStringLiteral("Book 09:00"), QStringLiteral("book"));
            connect(bookButton, &QPushButton::clicked, this, [this, id] { book(id); });
            auto* removeButton = textButton(QStringLiteral("Remove"), QStringLiteral("remove"));
            connect(removeButton, &QPushButton::clicked, this, [this, id] { remove(id); });
            // An empty day is shown as "Any day", followed by two spaces and the notes.
            const QString preferred = entry.text(QStringLiteral("preferred_day"));
            _entries->addWidget(listEntry(QStringLiteral("waitlist-%1").arg(id), patientChoice(entry),
                                          (preferred.isEmpty() ? QStringLiteral("Any day") : preferred) +
                                              QStringLiteral("  ") + entry.text(QStringLiteral("notes")),
                                          {bookButton, removeButton}));
        }
        if (waiting.empty()) _entries->addWidget(new EmptyNote(QStringLiteral("No patients waiting.")));
    });
    // Outside attempt, so the list is also fitted when it stayed empty after a failed read.
    fitList(*_entries);
}

}  // namespace qb
