/*
 * Shows a set of audit events in a dialog of fixed content size. The rows arrive already read, and
 * the dialog makes no query of its own. The static open builds the dialog and shows it, while the
 * constructor turns each row into an icon and text entry and keeps the order it was given. An
 * empty set gets a centred note in place of the scrolled list.
 */
#include "billing/screens/activity_dialog.h"

#include "billing/screens/finance_dialog_parts.h"
#include "store/clock.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qb {

namespace {

// The content area, in logical pixels.
constexpr int kContentWidth = 620;
constexpr int kContentHeight = 500;

// The row is made without a parent and gets one when the constructor adds it to the list's layout.
// The text has the stretch factor of 1, so it takes the spare width while the icon stays at the
// top beside the first line.
QWidget* eventRow(const Row& event) {
    const Theme& t = theme();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("activityEvent"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(lineIcon(Glyph::restore, t.muted).pixmap(t.size.cardIcon));
    line->addWidget(icon, 0, Qt::AlignTop);
    // One blank between entity and id, even when the id is empty.
    line->addWidget(
        listEntry(QStringLiteral("activityEntry"),
                  event.text(QStringLiteral("action")) + QStringLiteral(" · ") + event.text(QStringLiteral("entity")) +
                      QLatin1Char(' ') + event.text(QStringLiteral("entity_id")),
                  localMinuteOf(event.text(QStringLiteral("occurred_at"))) + QStringLiteral(" · ") +
                      event.text(QStringLiteral("actor"))),
        1);
    return row;
}

}  // namespace

// The static open hides QDialog's member of the same name, hence the cast. QDialog::open returns
// at once, so the caller gets the pointer while the dialog is still on screen.
ActivityDialog* ActivityDialog::open(QWidget& parent, const Rows& events) {
    auto* dialog = new ActivityDialog(parent, events);
    static_cast<QDialog*>(dialog)->open();
    return dialog;
}

ActivityDialog::ActivityDialog(QWidget& parent, const Rows& events) : MaterialDialog(parent, OutsideClick::Ignored) {
    QVBoxLayout* layout =
        financeDialogLayout(*this, QStringLiteral("ActivityDialog"), QStringLiteral("Local practice activity"));
    QWidget* content = nullptr;
    if (events.empty()) {
        auto* none = new EmptyNote(QStringLiteral("No activity recorded."));
        none->setObjectName(QStringLiteral("noActivityRecorded"));
        none->setAlignment(Qt::AlignCenter);
        content = none;
    } else {
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("activityEvents"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 12, 0);
        rows->setSpacing(10);
        for (const Row& event : events) rows->addWidget(eventRow(event));
        // The stretch takes up spare height, so a few events sit together at the top.
        rows->addStretch();
        content = scrolledList(list);
    }
    // Both branches have set content by now, and the one size keeps the dialog equally large with
    // or without events.
    content->setFixedSize(kContentWidth, kContentHeight);
    layout->addWidget(content);
    addDialogButtons(*this, *layout, QStringLiteral("Close"), QStringLiteral("close"));
}

}  // namespace qb
