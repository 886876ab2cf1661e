/*
 * Gives a dialog its names, title, body and button row, and returns the parts for the caller to
 * fill.
 */
#include "update/screens/dialog_frame.h"

#include "ui/material_dialog.h"
#include "ui/screen_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qb {

DialogFrame frameDialog(MaterialDialog& dialog, const QString& objectName, const QString& title) {
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    // The dialog deletes itself on closing, so it must be created with new, and the returned
    // pointers end with it.
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(14);
    QLabel* titleText = headline(title, QStringLiteral("dialogTitle"));
    layout->addWidget(titleText);
    auto* body = new QVBoxLayout;
    body->setSpacing(12);
    layout->addLayout(body);
    auto* buttons = new QHBoxLayout;
    // Added first, so that buttons appended later are pushed to the right.
    buttons->addStretch();
    layout->addLayout(buttons);
    return {titleText, body, buttons};
}

}  // namespace qb
