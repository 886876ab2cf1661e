/*
 * Rebuilds the drop-down on each change of the search text, while the selection lives apart from
 * it in _file and _fileLabel. Only _choose sets those two, from the entry the user picks.
 * refresh() then puts the selection back into whatever list the search gave, so clearing the list
 * loses nothing.
 */
#include "clinical/screens/patient_picker.h"

#include "clinical/screens/diary_parts.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace qb {

PatientPicker::PatientPicker(Store& store, Id practice, const QString& searchLabel, const QString& choiceLabel,
                             QWidget* parent)
    : QWidget(parent), _store(store), _practice(practice) {
    setObjectName(QStringLiteral("patientPicker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _search = namedField(searchLabel, QStringLiteral("patientSearch"));
    row->addWidget(_search, 3, Qt::AlignBottom);
    _patients = choiceField(QStringLiteral("patientFile"));
    row->addWidget(captioned(choiceLabel, _patients), 2, Qt::AlignBottom);
    // The list and failure() are already up to date when searched() goes out, so a listener can
    // read them at once.
    connect(_search, &QLineEdit::textChanged, this, [this] {
        refresh();
        emit searched();
    });
    // activated fires only for the user's own choice, so the index changes in refresh() never emit
    // chosen().
    connect(_patients, &QComboBox::activated, this, &PatientPicker::_choose);
}

QString PatientPicker::searchText() const { return _search->text(); }

void PatientPicker::refresh() {
    _patients->clear();
    _failure.clear();
    runAction(
        [&] {
            for (const Row& patient : _store.patients(_practice, _search->text()))
                _patients->addItem(patientChoice(patient), idData(patient.integer(QStringLiteral("file"))));
        },
        [this](const QString& failure) { _failure = failure; });
    // With patient 12 chosen and a search that finds 30 and 25, the list becomes 12, 30, 25 with
    // index 0 current.
    if (_file && _patients->findData(idData(*_file)) < 0) _patients->insertItem(0, _fileLabel, idData(*_file));
    _patients->setCurrentIndex(_file ? _patients->findData(idData(*_file)) : -1);
}

void PatientPicker::_choose(int index) {
    if (index < 0) return;
    _file = _patients->itemData(index).toLongLong();
    _fileLabel = _patients->itemText(index);
    emit chosen(*_file);
}

}  // namespace qb
