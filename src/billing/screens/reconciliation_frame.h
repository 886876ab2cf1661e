#pragma once

#include "ui/material_dialog.h"

namespace qb {

// The plain frame around the remittance reconciliation screen: no title and no buttons, nearly the window's size,
// closed by Escape or a click beside it. Without a screen to hold it says that matching is not in this build.
class ReconciliationFrame : public MaterialDialog {
    Q_OBJECT
public:
    // Takes the screen over.
    ReconciliationFrame(QWidget& parent, QWidget* reconciliation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // min(window width − 48, 1180) by min(window height − 48, 760).
    void sizeToWindow();

    QWidget* _content;
};

}  // namespace qb
