/*
 * Lays out a practice's branches as cards with their practitioners, rooms and opening hours, and
 * opens the dialogs that change them. The frame of the page is built once; redraw empties and
 * refills only the list of cards, reading the store afresh each time. Every dialog is given a
 * callback into refresh, which stores a status message and redraws, so edits come back through the
 * store and not through the widgets. Which branches are folded is kept by id outside the cards, so
 * it survives a redraw.
 */
#include "shell/practice_setup.h"

#include "shell/finance_settings_dialog.h"
#include "shell/setup_dialogs.h"
#include "store/errors.h"
#include "store/formatters.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace qb {

namespace {

// The test is whether both times are present, not their value, so opening at minute 0, midnight,
// still counts as open. If either one is missing the day reads as closed.
QString hoursLine(const Row& day) {
    const auto opens = day.optInteger(QStringLiteral("opens_minute"));
    const auto closes = day.optInteger(QStringLiteral("closes_minute"));
    const QString times = opens && closes ? clockTime(static_cast<int>(*opens)) + QStringLiteral("–") +
                                                clockTime(static_cast<int>(*closes))
                                          : QStringLiteral("Closed");
    return weekdayName(static_cast<int>(day.integer(QStringLiteral("weekday")))) + QStringLiteral("  ") + times;
}

// A number as the card shows it: "—" when there is none, as a Fact shows an empty value.
QString shown(const Row& row, const QString& column) {
    const QString text = row.text(column);
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// A small capital heading over one column of a branch card.
QLabel* columnHeading(const QString& text) {
    QLabel* heading = styledText(text.toUpper(), QStringLiteral("columnHeading"), theme().type.overline, theme().muted);
    // Starts from the label's own font so that only the letter spacing changes, not the size or
    // weight.
    QFont spaced = heading->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    heading->setFont(spaced);
    return heading;
}

// The new column is already part of the row when it is returned; the caller adds its lines beneath
// the heading.
QVBoxLayout* column(QHBoxLayout& row, const QString& heading, int stretch) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(6);
    layout->addWidget(columnHeading(heading));
    row.addLayout(layout, stretch);
    return layout;
}

QLabel* bodyText(const QString& text, const QString& name) {
    return styledText(text, name, theme().type.body, theme().ink);
}

QLabel* mutedText(const QString& text, const QString& name) {
    return styledText(text, name, theme().type.body, theme().muted);
}

}  // namespace

// Turns a time into minutes after midnight: "08:30" gives 8 * 60 + 30 = 510, and the largest
// result is 1439 for "23:59". Blank text means no time and is not an error. Anything else throws,
// including "8:30" without the leading zero and "24:00".
std::optional<int> PracticeSetup::parseMinute(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Static, so the pattern is built on the first use and shared by later calls.
    static const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):([0-5][0-9])$"));
    const QRegularExpressionMatch match = time.match(trimmed);
    if (!match.hasMatch())
        throw UserError(QStringLiteral("Enter hours as HH:mm, or leave both fields blank for closed."));
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

PracticeSetup::PracticeSetup(Store& store, Id practice, QWidget* parent)
    : QWidget(parent), _store(store), _practice(practice) {
    const Theme& t = theme();
    setObjectName(QStringLiteral("PracticeSetup"));

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 28, 32, 32);
    layout->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(headline(QStringLiteral("Practice setup"), QStringLiteral("setupTitle")));
    titles->addWidget(supportingText(QStringLiteral("Branches, rooms, practitioners and local booking hours."),
                                     QStringLiteral("setupSubtitle")));
    header->addLayout(titles, 1);
    auto* settings = textButton(QStringLiteral("Invoice and bank settings"), QStringLiteral("financeSettings"));
    connect(settings, &QPushButton::clicked, this, &PracticeSetup::editFinanceSettings);
    auto* practitioner = textButton(QStringLiteral("Add practitioner"), QStringLiteral("addPractitioner"));
    // No row means a new practitioner; the Edit button on a card passes the existing one.
    connect(practitioner, &QPushButton::clicked, this, [this] { editPractitioner(std::nullopt); });
    auto* branch = filledButton(QStringLiteral("Add branch"), QStringLiteral("addBranch"));
    connect(branch, &QPushButton::clicked, this, &PracticeSetup::addBranch);
    for (QPushButton* button : {settings, practitioner, branch}) header->addWidget(button, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    _statusLine = styledText(QString(), QStringLiteral("setupStatus"), t.type.body, t.onPrimaryContainer);
    _statusLine->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px; padding: 10px 14px;")
                                   .arg(t.onPrimaryContainer.name(), rgba(t.primary, 0.10))
                                   .arg(t.radius.card));
    _statusLine->hide();
    layout->addWidget(_statusLine);

    auto* branches = new QWidget;
    branches->setObjectName(QStringLiteral("branches"));
    // This layout holds nothing but what redraw puts there, because redraw clears all of it.
    // Anything meant to stay, like the header, status line and note, belongs in the outer layout.
    _branches = new QVBoxLayout(branches);
    _branches->setContentsMargins(0, 0, 0, 0);
    _branches->setSpacing(12);
    layout->addWidget(branches);
    layout->addWidget(mutedText(
        QStringLiteral("Changing practitioner details does not rewrite bookings, invoices or claims already recorded."),
        QStringLiteral("setupNote")));
    layout->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Needs the status line and the branch layout, so it runs once both exist.
    redraw();
}

void PracticeSetup::refresh(const QString& message) {
    // The message is stored, not just shown, so it stays up when folding a card redraws the page.
    // It lasts until the next refresh, and an empty message hides the line.
    _status = message;
    redraw();
}

// open() returns at once, so nothing can be read from the dialog here; the page learns of a change
// through the callback. The other dialogs are opened the same way.
void PracticeSetup::addBranch() {
    (new AddBranchDialog(*this, _store, _practice, [this](const QString& m) { refresh(m); }))->open();
}

void PracticeSetup::addRoom(Id branch) {
    (new AddRoomDialog(*this, _store, _practice, branch, [this](const QString& m) { refresh(m); }))->open();
}

void PracticeSetup::editHours(Id branch) {
    (new BranchHoursDialog(*this, _store, _practice, branch, [this](const QString& m) { refresh(m); }))->open();
}

// A given row is edited, none starts a new practitioner. Practitioners are listed under a branch,
// so a practice without branches gets a message instead of the dialog.
void PracticeSetup::editPractitioner(const std::optional<Row>& practitioner) {
    bool noBranch = false;
    // Asks the store again and does not rely on the cards, which show the branches as they were at
    // the last redraw.
    runAction([&] { noBranch = _store.branchesForSetup(_practice).empty(); }, [this](const QString& m) { refresh(m); });
    if (noBranch) {
        refresh(QStringLiteral("Add a branch before configuring practitioners."));
        return;
    }
    (new PractitionerDialog(*this, _store, _practice, practitioner, [this](const QString& m) { refresh(m); }))->open();
}

void PracticeSetup::editFinanceSettings() {
    (new FinanceSettingsDialog(*this, _store, _practice, [this](const QString& m) { refresh(m); }))->open();
}

void PracticeSetup::redraw() {
    _statusLine->setText(_status);
    // Sets the line from the stored message first. A load error below replaces only the label's
    // text, so the next redraw that succeeds shows the stored message again.
    _statusLine->setVisible(!_status.isEmpty());
    // The fold button that starts a redraw sits inside one of these cards, so the cards must not
    // be destroyed while its click is still being handled.
    clearLater(*_branches);
    runAction(
        [&] {
            const Rows branches = _store.branchesForSetup(_practice);
            // With no branches there is nothing to hang practitioners or rooms on, so a note is
            // shown and the other two queries are skipped.
            if (branches.empty()) {
                _branches->addWidget(
                    new EmptyNote(QStringLiteral("Add the first branch to configure appointment "
                                                 "resources.")));
                return;
            }
            // Both lists are read once for the whole practice and each card picks out its own
            // lines, which avoids two queries per branch. They also come before the first card, so
            // a failure in either leaves only the error line.
            const Rows practitioners = _store.practitionersForSetup(_practice);
            const Rows rooms = _store.roomsForSetup(_practice);
            for (const Row& branch : branches) _branches->addWidget(branchCard(branch, practitioners, rooms));
        },
        [&](const QString& text) {
            _statusLine->setText(text);
            _statusLine->show();
        });
}

QWidget* PracticeSetup::branchCard(const Row& branch, const Rows& practitioners, const Rows& rooms) {
    const Theme& t = theme();
    const Id id = branch.integer(QStringLiteral("id"));
    // Only folded branches are remembered, so a newly added one starts open.
    const bool open = !_folded.contains(id);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("branch-%1").arg(id));
    // The selector names this one card, which keeps its border and background off the frames
    // inside it, such as the divider.
    card->setStyleSheet(
        QStringLiteral("QFrame#branch-%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
            .arg(id)
            .arg(t.surface.name(), t.hairline.name())
            .arg(t.radius.card));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 16, 20, 18);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* fold = new QPushButton;
    fold->setObjectName(QStringLiteral("foldBranch"));
    fold->setFlat(true);
    fold->setToolTip(open ? QStringLiteral("Fold") : QStringLiteral("Open"));
    fold->setIcon(style()->standardIcon(open ? QStyle::SP_TitleBarUnshadeButton : QStyle::SP_TitleBarShadeButton));
    fold->setStyleSheet(QStringLiteral("QPushButton { padding: 4px; }"));
    // Captures the state the card was drawn in, and a click switches to the opposite. The redraw
    // then makes a new button that holds the new state.
    connect(fold, &QPushButton::clicked, this, [this, id, open] {
        if (open)
            _folded.insert(id);
        else
            _folded.remove(id);
        redraw();
    });
    header->addWidget(fold, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = styledText(branch.text(QStringLiteral("name")), QStringLiteral("branchName"), t.type.cardTitle, t.ink);
    titles->addWidget(name);
    QString where = branch.text(QStringLiteral("address"));
    if (!branch.text(QStringLiteral("phone")).isEmpty())
        where += QStringLiteral(" · ") + branch.text(QStringLiteral("phone"));
    titles->addWidget(mutedText(where, QStringLiteral("branchWhere")));
    header->addLayout(titles, 1);
    layout->addLayout(header);
    // A folded card ends here with just its name, address and phone. The buttons below join the
    // header only on an open card, and the hours of a folded branch are not queried.
    if (!open) return card;

    auto* hoursButton = textButton(QStringLiteral("Operating hours"), QStringLiteral("operatingHours"));
    connect(hoursButton, &QPushButton::clicked, this, [this, id] { editHours(id); });
    auto* roomButton = textButton(QStringLiteral("Add room"), QStringLiteral("addRoom"));
    connect(roomButton, &QPushButton::clicked, this, [this, id] { addRoom(id); });
    header->addWidget(hoursButton, 0, Qt::AlignTop);
    header->addWidget(roomButton, 0, Qt::AlignTop);

    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(t.hairline.name()));
    layout->addWidget(divider);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(28);
    // The stretch factors 5, 2 and 3 give practitioners about half of the width, rooms a fifth and
    // hours three tenths.
    QVBoxLayout* staff = column(*columns, QStringLiteral("Practitioners"), 5);
    for (const Row& practitioner : practitioners) {
        // The list covers every branch of the practice, so those of other branches are passed
        // over.
        if (practitioner.integer(QStringLiteral("branch_id")) != id) continue;
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("practitioner-%1").arg(practitioner.integer(QStringLiteral("id"))));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(styledText(practitioner.text(QStringLiteral("display_name")) + QStringLiteral(" · ") +
                                       practitioner.text(QStringLiteral("discipline")),
                                   QStringLiteral("practitionerLine"), t.type.emphasis, t.ink));
        text->addWidget(mutedText(QStringLiteral("Reg %1 · PCNS %2 · Group %3 · from %4")
                                      .arg(shown(practitioner, QStringLiteral("registration_number")),
                                           shown(practitioner, QStringLiteral("pcns_number")),
                                           shown(practitioner, QStringLiteral("group_number")),
                                           shown(practitioner, QStringLiteral("valid_from"))),
                                  QStringLiteral("practitionerNumbers")));
        row->addLayout(text, 1);
        auto* edit = textButton(QStringLiteral("Edit"), QStringLiteral("editPractitioner"));
        // The row is captured by copy, because the list it comes from is local to redraw and gone
        // by the time the button is clicked.
        connect(edit, &QPushButton::clicked, this, [this, practitioner] { editPractitioner(practitioner); });
        row->addWidget(edit, 0, Qt::AlignVCenter);
        staff->addWidget(line);
    }
    // The columns share one height, so the stretch at the end keeps a short one's lines together
    // at the top.
    staff->addStretch();

    QVBoxLayout* roomList = column(*columns, QStringLiteral("Rooms"), 2);
    for (const Row& room : rooms)
        if (room.integer(QStringLiteral("branch_id")) == id)
            roomList->addWidget(bodyText(room.text(QStringLiteral("name")), QStringLiteral("room")));
    roomList->addStretch();

    QVBoxLayout* hours = column(*columns, QStringLiteral("Opening hours"), 3);
    // Unlike the other two lists, the hours are read per card. This runs inside redraw's guarded
    // action, so it needs no error handling of its own.
    for (const Row& day : _store.branchHours(id))
        hours->addWidget(bodyText(hoursLine(day), QStringLiteral("hoursLine")));
    hours->addStretch();
    layout->addLayout(columns);
    return card;
}

}  // namespace qb
