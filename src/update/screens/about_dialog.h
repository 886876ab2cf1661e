#pragma once

#include "ui/material_dialog.h"

class QLabel;
class QPushButton;

namespace qb {

class Store;
class UpdateController;

// "About Quillbrook": the program version and, where updates are set up, when the feed was last checked, the
// latest status and the one update action. A click outside closes it.
class AboutDialog : public MaterialDialog {
    Q_OBJECT
public:
    AboutDialog(QWidget& context, UpdateController& updates, Store& store);

private:
    void refresh();

    UpdateController& _updates;
    QLabel* _lastChecked = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _action = nullptr;
};

// Opens the About dialog over the context's window; it is gone once it closes.
AboutDialog* showAboutAndUpdates(QWidget& context, UpdateController& updates, Store& store);

}  // namespace qb
