#pragma once

#include "store/store.h"

#include <QString>
#include <QWidget>
#include <functional>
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
    // Searches go through failed when the patient search refuses; the drop-down is then empty but for the choice.
    PatientPicker(Store& store, Id practice, const QString& searchLabel, const QString& choiceLabel,
                  std::function<void(const QString&)> failed, QWidget* parent = nullptr);

    std::optional<Id> file() const { return _file; }
    QString searchText() const;
    // Searches again with the field's text.
    void refresh();

signals:
    void searched();
    void chosen(Id file);

private:
    void _choose(int index);

    Store& _store;
    const Id _practice;
    std::function<void(const QString&)> _failed;
    std::optional<Id> _file;
    QString _fileLabel;
    TextField* _search;
    QComboBox* _patients;
};

}  // namespace qb
