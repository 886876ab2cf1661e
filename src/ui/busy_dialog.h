#pragma once

#include "ui/material_dialog.h"

class QProgressBar;

namespace qb {

// Stands over the window while asynchronous work runs, so that nothing else can be used meanwhile: what is
// happening and how far it has come. It takes no input and cannot be dismissed; only finish closes it.
class BusyDialog : public MaterialDialog {
    Q_OBJECT
public:
    BusyDialog(QWidget& parent, const QString& name, const QString& title, const QString& text);

    // Pages copied of the page count; the bar moves only while a count is known.
    void progress(int done, int total);
    void finish();

public slots:
    void reject() override;

private:
    QProgressBar* _bar;
    bool _finished = false;
};

}  // namespace qb
