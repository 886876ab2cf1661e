#pragma once

#include "store/store.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qb {

class PatientPicker;

// The "Medical cover" section: find a patient and see its cover today, its membership periods, manual checks,
// families, exclusions, benefit estimates and authorisations, and open the dialog that records each. The screen
// writes nothing itself and holds nothing it read: every draw reads afresh.
class Coverage : public QWidget {
    Q_OBJECT
public:
    Coverage(Store& store, Id practice, QWidget* parent = nullptr);

private:
    void _redraw();
    void _report(const QString& text);
    // The entries of the selected patient; a failed read leaves the list empty and its text on the status line.
    void _drawPatient(Id file);
    void _addExclusions(Id file, const Rows& exclusions);
    void _addAuthorisations(const Rows& authorisations);
    void _addHeading(const QString& text, const QString& name);
    // An entry of the list: a first and a second line, an optional mark before them and a control after them.
    void _addEntry(const QString& name, const QString& first, const QString& second, QWidget* control = nullptr,
                   QWidget* mark = nullptr);

    Store& _store;
    const Id _practice;
    QString _status;
    PatientPicker* _picker = nullptr;
    QList<QPushButton*> _fileActions;
    QLabel* _cover = nullptr;
    QLabel* _statusText = nullptr;
    QLabel* _family = nullptr;
    QVBoxLayout* _list = nullptr;
};

}  // namespace qb
