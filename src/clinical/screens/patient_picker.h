#pragma once

#include "store/store.h"

#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;

namespace qb {

class TextField;

// A search field and the drop-down of the patients it finds ("<name> · #<file>", at most 200, highest file first).
// Choosing an entry selects that patient for good: a search that no longer finds the patient keeps it selected, and
// its entry then stands first in the drop-down so that the selection stays in sight.
class PatientPicker : public QWidget {
    Q_OBJECT
public:
    // The drop-down stays empty until the first refresh.
    PatientPicker(Store& store, Id practice, const QString& searchLabel, const QString& choiceLabel,
                  QWidget* parent = nullptr);

    std::optional<Id> file() const { return _file; }
    QString searchText() const;
    // Searches again with the field's text.
    void refresh();
    // Why the last search failed, as errorText gives it; empty after a search that worked. The drop-down then holds
    // only the chosen patient.
    QString failure() const { return _failure; }

signals:
    void searched();
    void chosen(Id file);

private:
    void _choose(int index);

    Store& _store;
    const Id _practice;
    std::optional<Id> _file;
    QString _fileLabel;
    QString _failure;
    TextField* _search;
    QComboBox* _patients;
};

}  // namespace qb
