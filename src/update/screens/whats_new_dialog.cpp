#include "update/screens/whats_new_dialog.h"

#include "ui/screen_parts.h"
#include "ui/theme.h"
#include "update/screens/dialog_frame.h"
#include "update/screens/release_notes_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

WhatsNewDialog::WhatsNewDialog(QWidget& context, const std::vector<ReleaseNote>& notes)
    : MaterialDialog(context, OutsideClick::Dismisses) {
    const Theme& t = theme();
    const DialogFrame frame = frameDialog(*this, QStringLiteral("WhatsNewDialog"),
                                          QStringLiteral("What's new in Quillbrook %1").arg(programVersion()));
    auto* view = new ReleaseNotesView(notes, t.size.whatsNewNotes);
    view->setFixedWidth(t.size.updateDialog);
    frame.body->addWidget(view);
    auto* gotIt = filledButton(QStringLiteral("Got it"), QStringLiteral("gotIt"));
    connect(gotIt, &QPushButton::clicked, this, &QDialog::accept);
    frame.buttons->addWidget(gotIt);
    setDefaultButton(gotIt);
}

WhatsNewDialog* showWhatsNew(QWidget& context, const std::vector<ReleaseNote>& notes) {
    auto* dialog = new WhatsNewDialog(context, notes);
    dialog->open();
    return dialog;
}

}  // namespace qb
