/*
 * Builds a scrolling column of release notes and works out how tall it should be. The constructor
 * fills one content widget; heightForWidth() asks that widget's layout for its height and caps it,
 * and sizeHint() uses the same calculation, so the two agree.
 */
#include "update/screens/release_notes_view.h"

#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {

// Without a published text the separator goes too: "Version 1.2.0", with no dangling dot.
QString heading(const ReleaseNote& note) {
    return note.published.isEmpty() ? QStringLiteral("Version %1").arg(note.version)
                                    : QStringLiteral("Version %1 · %2").arg(note.version, note.published);
}

// "•  " and the change beside it, so that a long change wraps under its own first word, not under the bullet.
QWidget* bulletLine(const QString& change) {
    const Theme& t = theme();
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Aligned to the top, so the bullet stays beside the first line when the change wraps over
    // several.
    layout->addWidget(styledText(QStringLiteral("•  "), QStringLiteral("bullet"), t.type.body, t.ink), 0, Qt::AlignTop);
    layout->addWidget(styledText(change, QStringLiteral("change"), t.type.body, t.ink), 1);
    return line;
}

}  // namespace

ReleaseNotesView::ReleaseNotesView(const std::vector<ReleaseNote>& notes, int greatestHeight, QWidget* parent)
    : QScrollArea(parent), _greatestHeight(greatestHeight) {
    const Theme& t = theme();
    setObjectName(QStringLiteral("ReleaseNotesView"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("releaseNotes"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (notes.empty())
        layout->addWidget(new EmptyNote(QStringLiteral("No release notes were published for this version.")));
    for (const ReleaseNote& note : notes) {
        layout->addWidget(styledText(heading(note), QStringLiteral("noteHeading"), t.type.strong, t.ink));
        for (const QString& change : note.changes) layout->addWidget(bulletLine(change));
        layout->addSpacing(t.size.noteGap);
    }
    // Takes up spare height, so that short notes stay together at the top.
    layout->addStretch();
    // The scroll area takes ownership of the content here. Its layout has to be in place by now,
    // or the content would not show.
    setWidget(content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The dialog's surface shows through.
    viewport()->setAutoFillBackground(false);
    // setWidget() switches this property on, so it has to be cleared after that call, not before.
    content->setAutoFillBackground(false);
    // Maximum makes the size hint the upper limit: a layout may shrink the view, which then
    // scrolls, but does not stretch it beyond its notes.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

int ReleaseNotesView::heightForWidth(int width) const {
    // Room for the scroll bar is kept, so the notes wrap the same whether it shows or not.
    const int textWidth = width - verticalScrollBar()->sizeHint().width();
    // With a greatest height of 300, notes that need 180 give 180, and notes that need 500 give
    // 300 and scroll.
    return std::min(_greatestHeight, widget()->layout()->heightForWidth(textWidth));
}

QSize ReleaseNotesView::sizeHint() const {
    const int width = QScrollArea::sizeHint().width();
    return {width, heightForWidth(width)};
}

}  // namespace qb
