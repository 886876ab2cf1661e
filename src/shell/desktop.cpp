/*
 * Applies the theme to the whole application, then fills the window edge to edge with the sign-in
 * gate.
 */
#include "shell/desktop.h"

#include "shell/auth_gate.h"
#include "ui/theme.h"

#include <QApplication>
#include <QVBoxLayout>

namespace qb {

Desktop::Desktop(Store& store, DeviceMemory& devices, UpdateController& updates, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Desktop"));
    // Without this attribute a QWidget subclass does not paint a style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    applyTheme(*qApp);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthGate(store, devices, updates));
}

}  // namespace qb
