/*
 * Holds the reconciliation widget, or a note in its place, and keeps it sized to the parent window
 * at construction and at each resize of that window.
 */
#include "billing/screens/reconciliation_frame.h"

#include "ui/screen_parts.h"

#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {

// The room left around the frame, and the largest it grows, in logical pixels.
constexpr int kMargin = 48;
constexpr int kMaxWidth = 1180;
constexpr int kMaxHeight = 760;

}  // namespace

ReconciliationFrame::ReconciliationFrame(QWidget& parent, QWidget* reconciliation)
    : MaterialDialog(parent, OutsideClick::Dismisses) {
    setObjectName(QStringLiteral("ReconciliationFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (!reconciliation) {
        auto* note = new EmptyNote(QStringLiteral("Remittance matching is not available in this build yet."));
        note->setObjectName(QStringLiteral("reconciliationNotAvailable"));
        note->setAlignment(Qt::AlignCenter);
        reconciliation = note;
    }
    // Set before sizeToWindow, which uses it without a null check.
    _content = reconciliation;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_content);
    sizeToWindow();
}

// Acts only on the parent's resize and still passes the event to the base class, whose answer
// decides whether it is consumed.
bool ReconciliationFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        sizeToWindow();
        adjustSize();
    }
    return MaterialDialog::eventFilter(watched, event);
}

// A window of 1000 by 900 gives 952 by 760: the margin limits the width, the maximum the height.
void ReconciliationFrame::sizeToWindow() {
    const QWidget* window = parentWidget();
    _content->setFixedSize(std::min(window->width() - kMargin, kMaxWidth),
                           std::min(window->height() - kMargin, kMaxHeight));
}

}  // namespace qb
