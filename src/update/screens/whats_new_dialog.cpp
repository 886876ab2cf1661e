/*
 * Shows release notes in a dialog that deletes itself on closing, either at once or after a screen
 * has first been drawn. The delayed way installs an event filter on the screen, which waits for
 * one paint event and then opens the dialog from a zero timer.
 */
#include "update/screens/whats_new_dialog.h"

#include "ui/screen_parts.h"
#include "ui/theme.h"
#include "update/screens/release_notes_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qb {

WhatsNewDialog::WhatsNewDialog(QWidget& context, const std::vector<ReleaseNote>& notes)
    : MaterialDialog(context, OutsideClick::Dismisses) {
    const Theme& t = theme();
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout* frame = dialogFrame(*this, QStringLiteral("WhatsNewDialog"),
                                     QStringLiteral("What's new in Quillbrook %1").arg(programVersion()));
    auto* view = new ReleaseNotesView(notes, t.size.whatsNewNotes);
    view->setFixedWidth(t.size.updateDialog);
    frame->addWidget(view);
    auto* gotIt = filledButton(QStringLiteral("Got it"), QStringLiteral("gotIt"));
    connect(gotIt, &QPushButton::clicked, this, &QDialog::accept);
    frame->addLayout(dialogButtons({gotIt}));
    setDefaultButton(gotIt);
}

WhatsNewDialog* showWhatsNew(QWidget& context, const std::vector<ReleaseNote>& notes) {
    auto* dialog = new WhatsNewDialog(context, notes);
    dialog->open();
    return dialog;
}

namespace {

// Waits for its screen's first paint, then opens "What's new" on the next turn of the event loop, after the frame.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget& screen, std::vector<ReleaseNote> notes)
        : QObject(&screen), _screen(screen), _notes(std::move(notes)) {
        // The screen is also the parent, so a watch whose screen is never painted is deleted with
        // it.
        screen.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        // Removed at the first paint, so that a second one cannot queue a second dialog.
        _screen.removeEventFilter(this);
        // The filter runs before the screen handles the paint, so the opening has to wait a turn.
        // With the watch as context, the timer's call is dropped if the screen is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (_screen.isVisible()) showWhatsNew(_screen, _notes);
            deleteLater();
        });
        return false;
    }

private:
    QWidget& _screen;
    std::vector<ReleaseNote> _notes;
};

}  // namespace

void showWhatsNewAfterFirstFrame(QWidget& screen, std::vector<ReleaseNote> notes) {
    new FirstFrameWatch(screen, std::move(notes));
}

}  // namespace qb
