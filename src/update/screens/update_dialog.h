#pragma once

#include "ui/material_dialog.h"
#include "update/release_note.h"

#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace qb {

class ReleaseNotesView;
class Store;
class UpdateController;

// The update dialog: what the available release changes and "Install and restart", with the install's progress and
// status while it runs. A click outside does not close it, and it stays open through the install.
class UpdateDialog : public MaterialDialog {
    Q_OBJECT
public:
    UpdateDialog(QWidget& context, UpdateController& updates, Store& store);

private:
    void refresh();

    UpdateController& _updates;
    QLabel* _title;
    QLabel* _intro;
    QVBoxLayout* _notesPlace;
    ReleaseNotesView* _notes = nullptr;
    std::optional<std::vector<ReleaseNote>> _shownNotes;
    QLabel* _smallPrint;
    QProgressBar* _progress;
    QLabel* _status;
    QPushButton* _later;
    QPushButton* _install;
};

// Opens the update dialog over the context's window; it is gone once it closes.
UpdateDialog* showUpdateDialog(QWidget& context, UpdateController& updates, Store& store);

}  // namespace qb
