/*
 * Asks for a patient and a practitioner and starts a walk-in visit with them. The button stays
 * disabled until both are chosen, and openVisit then takes one of two store calls, depending on
 * the user's permission. The dialog closes as accepted only when that call succeeds; the caller
 * then reads encounter() to learn which of the two happened.
 */
#include "clinical/screens/walk_in_dialog.h"

#include "clinical/clinical_store.h"
#include "clinical/screens/diary_parts.h"
#include "store/clock.h"
#include "store/permissions.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

// The key joins the practice and the opening time in microseconds: practice 7 opened at
// 1700000000000000 gives "7-1700000000000000". It is const, so each attempt from this dialog sends
// the same one.
WalkInDialog::WalkInDialog(QWidget& parent, Store& store, Id practice, const Rows& patients, const Rows& practitioners)
    : DiaryDialog(parent, QStringLiteral("walkInDialog"), QStringLiteral("Start walk-in visit")),
      _store(store),
      _practice(practice),
      _walkInKey(QString::number(practice) + QLatin1Char('-') + QString::number(microsSinceEpoch())) {
    _patient = choiceField(QStringLiteral("patient"));
    for (const Row& patient : patients)
        _patient->addItem(patientChoice(patient), idData(patient.integer(QStringLiteral("file"))));
    _practitioner = choiceField(QStringLiteral("practitioner"));
    for (const Row& practitioner : practitioners)
        _practitioner->addItem(practitioner.text(QStringLiteral("display_name")));
    // Filling a combo box selects its first item; both are reset so that the user has to choose.
    _patient->setCurrentIndex(-1);
    _practitioner->setCurrentIndex(-1);
    body().addWidget(captioned(QStringLiteral("Patient"), _patient));
    body().addWidget(captioned(QStringLiteral("Practitioner"), _practitioner));

    connect(addButton(QStringLiteral("Cancel"), QStringLiteral("cancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    _open = addButton(QStringLiteral("Open visit"), QStringLiteral("openVisit"), true);
    connect(_open, &QPushButton::clicked, this, &WalkInDialog::openVisit);
    const auto enable = [this] {
        _open->setEnabled(_patient->currentIndex() >= 0 && _practitioner->currentIndex() >= 0);
    };
    connect(_patient, &QComboBox::currentIndexChanged, this, enable);
    connect(_practitioner, &QComboBox::currentIndexChanged, this, enable);
    // Run once by hand, as the resets above came before the connections.
    enable();
}

void WalkInDialog::openVisit() {
    attempt([&] {
        ClinicalStore clinical(_store);
        const Id file = _patient->currentData().toLongLong();
        const QString practitioner = _practitioner->currentText();
        // _encounter is set in this branch alone, so an empty value after acceptance means that
        // the patient was put in the waiting room.
        if (_store.can(permission::clinical))
            _encounter = clinical.startWalkIn(_practice, file, practitioner, _walkInKey);
        else
            clinical.arriveWalkIn(_practice, file, practitioner);
        accept();
    });
}

}  // namespace qb
