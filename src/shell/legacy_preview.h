#pragma once

#include "shell/legacy/legacy_inventory.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qb {

class TextField;

// Points at a folder of the legacy practice system's tables and shows their counts and account-link checks.
// Read only: nothing is imported, changed or sent, and no patient's identity is shown.
class LegacyImportPreview : public QWidget {
    Q_OBJECT
public:
    explicit LegacyImportPreview(QWidget* parent = nullptr);
    // Inspects the folder in the text field, in steps; the previous inventory and error go at once.
    void preview();

private:
    void _finished();
    void _showInventory(const LegacyInventory& inventory);
    QWidget* _metric(const QString& label, const QString& value);

    TextField* _folder;
    QPushButton* _scan;
    QLabel* _error;
    QWidget* _inventory = nullptr;
    QVBoxLayout* _layout;
    QPointer<LegacyInspection> _inspection;
};

}  // namespace qb
