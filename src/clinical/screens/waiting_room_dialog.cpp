/*
 * Shows a practice's waiting queue in two views built from the same list: one for staff with
 * action buttons, one for patients without entry buttons. No queue data is kept between actions:
 * each action writes through a short-lived QueueStore, and redraw then empties the list and reads
 * the queue again. The view flag _public decides which query redraw runs and which kind of entry
 * it builds. Entry buttons go through act or openVisit, so refusals and redrawing are handled in
 * one place.
 */
#include "clinical/screens/waiting_room_dialog.h"

#include "clinical/queue_store.h"
#include "store/clock.h"
#include "store/permissions.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// Whole minutes since the arrival; empty when the arrival cannot be read as an instant.
QString minutesWaiting(const QString& arrivedAt) {
    // An ISO text without an offset is read as local time; secsTo compares instants, so two
    // different offsets still subtract correctly.
    const QDateTime arrived = QDateTime::fromString(arrivedAt, Qt::ISODate);
    if (!arrived.isValid()) return {};
    // Integer division drops the started minute: 59 seconds give 0 and 150 seconds give 2.
    return QString::number(arrived.secsTo(localNow()) / 60);
}

}  // namespace

WaitingRoomDialog::WaitingRoomDialog(QWidget& parent, Store& store, Id practice, DiaryVisits::Visit visit)
    : DiaryDialog(parent, QStringLiteral("waitingRoomDialog"), QStringLiteral("Waiting room")),
      _store(store),
      _practice(practice),
      _visit(std::move(visit)) {
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* callNext = filledButton(QStringLiteral("Call next"), QStringLiteral("callNext"));
    connect(callNext, &QPushButton::clicked, this, [this] {
        runAction([&] { QueueStore(_store).callNext(_practice); }, [this](const QString& text) { showRefusal(text); });
        redraw();
    });
    top->addWidget(callNext);
    // Created without a text because redraw sets the label to match the view.
    _switch = textButton(QString(), QStringLiteral("switchView"));
    connect(_switch, &QPushButton::clicked, this, [this] {
        _public = !_public;
        redraw();
    });
    top->addWidget(_switch);
    top->addStretch();
    body().addLayout(top);
    _entries = addList(QStringLiteral("queueEntries"));
    connect(addButton(QStringLiteral("Close"), QStringLiteral("close")), &QPushButton::clicked, this, &QDialog::reject);
    // Room for three actions beside an entry's two lines.
    setFixedWidth(theme().size.dialogWidth * 3 / 2);
    // Must come last: redraw writes to both _switch and _entries, which have no value until the
    // lines above have run.
    redraw();
}

// The error line is cleared after the action, so an action that throws skips the clearing. The
// redraw stands outside attempt, because a refusal often means that the queue has changed since
// the list was drawn.
void WaitingRoomDialog::act(const std::function<void()>& action) {
    attempt([&] {
        action();
        showRefusal(QString());
    });
    redraw();
}

// Starts the encounter first and then asks the _visit callback for a dialog to show it. With no
// callback, or one that returns null, the encounter is still started and just the list changes.
void WaitingRoomDialog::openVisit(Id entry) {
    attempt([&] {
        const Row encounter = QueueStore(_store).startWalkInFromQueue(_practice, entry);
        showRefusal(QString());
        if (QDialog* visit = _visit ? _visit(*this, encounter) : nullptr) {
            // open() returns at once, so the redraw at the end of this method runs while the visit
            // is still on screen. This connection reads the queue again when the visit closes, to
            // pick up what was changed in it.
            connect(visit, &QDialog::finished, this, &WaitingRoomDialog::redraw);
            visit->open();
        }
    });
    redraw();
}

void WaitingRoomDialog::redraw() {
    setTitle(_public ? QStringLiteral("Waiting room display") : QStringLiteral("Waiting room"));
    _switch->setText(_public ? QStringLiteral("Staff view") : QStringLiteral("Public display"));
    // Emptied before the query, so entries of the other view or of an earlier state do not stay on
    // screen when reading fails.
    clearList(*_entries);
    attempt([&] {
        QueueStore queue(_store);
        const Rows entries = _public ? queue.publicWaitingDisplay(_practice) : queue.waitingRoom(_practice);
        // Asked once for each redraw and handed to staffEntry, so all entries of one drawing
        // follow the same answer.
        const bool clinical = _store.can(permission::clinical);
        for (const Row& entry : entries) {
            const QString file = QString::number(entry.integer(QStringLiteral("file")));
            const QString name = QStringLiteral("entry-%1").arg(entry.integer(QStringLiteral("id")));
            // File 12 reads "#12" before the name here, while staffEntry puts it after the name.
            // The empty action list keeps buttons off the public display.
            _entries->addWidget(_public ? listEntry(name,
                                                    QStringLiteral("#") + file + QStringLiteral("  ") +
                                                        entry.text(QStringLiteral("name")),
                                                    entry.text(QStringLiteral("practitioner")) +
                                                        QStringLiteral("  ·  ") + entry.text(QStringLiteral("status")),
                                                    {})
                                        : staffEntry(entry, clinical));
        }
        if (entries.empty()) {
            auto* none = new EmptyNote(QStringLiteral("No patients waiting."));
            none->setAlignment(Qt::AlignCenter);
            _entries->addWidget(none);
        }
    });
    fitList(*_entries);
}

QWidget* WaitingRoomDialog::staffEntry(const Row& entry, bool clinical) {
    // Copied out of the row because the button handlers run long after redraw's rows are gone;
    // they capture the id by value.
    const Id id = entry.integer(QStringLiteral("id"));
    const QString status = entry.text(QStringLiteral("status"));
    QList<QPushButton*> actions;
    // Buttons are collected in the order of the calls below, which is the order listEntry receives
    // them in.
    const auto action = [&](const QString& text, const QString& name, auto step) {
        QPushButton* button = textButton(text, name);
        connect(button, &QPushButton::clicked, this, step);
        actions.append(button);
    };
    if (status == QLatin1String("Waiting") || status == QLatin1String("Called"))
        action(QStringLiteral("Route"), QStringLiteral("route"),
               [this, id] { act([&] { QueueStore(_store).routeToConsultation(_practice, id); }); });
    // An entry that already has an appointment or an encounter gets no such button, since
    // openVisit starts a new walk-in encounter for the entry.
    if (clinical && entry.isNull(QStringLiteral("appointment_id")) && entry.isNull(QStringLiteral("encounter_id")))
        action(QStringLiteral("Open visit"), QStringLiteral("openVisit"), [this, id] { openVisit(id); });
    action(QStringLiteral("Check out"), QStringLiteral("checkOut"),
           [this, id] { act([&] { QueueStore(_store).checkoutVisit(_practice, id); }); });
    return listEntry(QStringLiteral("entry-%1").arg(id),
                     entry.text(QStringLiteral("name")) + QStringLiteral("  ·  #") +
                         QString::number(entry.integer(QStringLiteral("file"))),
                     entry.text(QStringLiteral("practitioner")) + QStringLiteral("  ·  ") + status +
                         QStringLiteral("  ·  waiting ") + minutesWaiting(entry.text(QStringLiteral("arrived_at"))) +
                         QStringLiteral(" min"),
                     actions);
}

}  // namespace qb
