/*
 * Runs the follow-up page: a patient picker above an inbox of unmatched results and clinical
 * records, with the actions on them. An action typically goes through runAction to the store, and
 * its outcome goes to _report, which keeps the text as status and calls _redraw. The inbox is thus
 * read again from the store after a change, not edited in place. A row index holds only until the
 * next redraw, so the handlers take the row or its id out of the model before they act.
 */
#include "clinical/screens/clinical_records.h"

#include "clinical/follow_up_store.h"
#include "clinical/screens/clinical_record_dialogs.h"
#include "clinical/screens/inbox_list.h"
#include "clinical/screens/patient_picker.h"
#include "ui/action_guard.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qb {

namespace {

// Records read at a time: more than a screen holds, a small part of a busy practice's years.
constexpr int kInboxPage = 200;

}  // namespace

ClinicalRecords::ClinicalRecords(Store& store, Id practice, QWidget* parent)
    : QWidget(parent), _store(store), _practice(practice) {
    const Theme& t = theme();
    setObjectName(QStringLiteral("ClinicalRecords"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(28, 24, 28, 20);
    page->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(
        styledText(QStringLiteral("Clinical follow-up"), QStringLiteral("heading"), t.type.headline, t.ink), 1);
    auto* escalate = textButton(QStringLiteral("Escalate overdue"), QStringLiteral("escalateOverdue"));
    connect(escalate, &QPushButton::clicked, this, [this] {
        // Success and failure both end in _report, so the inbox is read again either way. A count
        // of 0 is reported like any other.
        runAction(
            [&] {
                const auto flagged = FollowUpStore(_store).escalateOverdueClinicalRecords(_practice, localToday());
                _report(QStringLiteral("%1 overdue record(s) escalated.").arg(flagged));
            },
            [this](const QString& text) { _report(text); });
    });
    auto* certificate = textButton(QStringLiteral("Official certificate"), QStringLiteral("officialCertificate"));
    connect(certificate, &QPushButton::clicked, this, [this] {
        runAction([&] { FollowUpStore(_store).issueOfficialCertificate(_practice, _picker->file().value_or(0)); },
                  [this](const QString& text) { _report(text); });
    });
    auto* queue = tonalButton(QStringLiteral("Unmatched queue"), QStringLiteral("unmatchedQueue"));
    // This callback redraws without giving a new sentence, so an earlier status text stays on the
    // page.
    connect(queue, &QPushButton::clicked, this,
            [this] { follow_up_dialogs::queueResult(*this, _store, _practice, [this] { _redraw(); }); });
    _add = filledButton(QStringLiteral("Add record"), QStringLiteral("addRecord"));
    _add->setIcon(lineIcon(Glyph::plus, t.onPrimary));
    connect(_add, &QPushButton::clicked, this, &ClinicalRecords::addRecord);
    for (QPushButton* button : {escalate, certificate, queue, _add}) header->addWidget(button);
    page->addLayout(header);

    _picker = new PatientPicker(store, practice, QStringLiteral("Find patient by file, name, contact or membership"),
                                QStringLiteral("Patient file"));
    // Another patient starts from a single page again; otherwise the pages opened for the previous
    // one would carry over.
    connect(_picker, &PatientPicker::chosen, this, [this] {
        _shown = kInboxPage;
        _redraw();
    });
    // After a search only the status line is redone, as it may have to show or drop the picker's
    // failure; the inbox is not read again.
    connect(_picker, &PatientPicker::searched, this, &ClinicalRecords::_showStatus);
    page->addWidget(_picker);

    _statusText = styledText(QString(), QStringLiteral("statusText"), t.type.message, t.ink);
    page->addWidget(_statusText);

    // The page owns the model as its parent. The view only refers to it, since setModel does not
    // take ownership.
    _inbox = new InboxModel(this);
    _list = new InboxView;
    _list->setModel(_inbox);
    connect(_list, &InboxView::tapped, this, &ClinicalRecords::_open);
    connect(_list, &InboxView::actionTapped, this, &ClinicalRecords::_act);
    connect(_list, &InboxView::moreTapped, this, &ClinicalRecords::_showMore);
    page->addWidget(_list, 1);
    // The first _redraw needs this limit as well as the picker, the status text and the model, so
    // it comes last.
    _shown = kInboxPage;
    _picker->refresh();
    _redraw();
}

// Repeats the rule behind the disabled button, so a call by another way does nothing without a
// patient. runAction here covers the opening of the dialog, including the read of the encounters;
// the later save reports through the callback.
void ClinicalRecords::addRecord() {
    const auto file = _picker->file();
    if (!file) return;
    runAction(
        [&] {
            follow_up_dialogs::addRecord(*this, _store, _practice, *file,
                                         [this](const QString& text) { _report(text); });
        },
        [this](const QString& text) { _report(text); });
}

// The text has to be stored first, because the redraw shows the status from _status.
void ClinicalRecords::_report(const QString& text) {
    _status = text;
    _redraw();
}

void ClinicalRecords::_redraw() {
    const auto file = _picker->file();
    // Set before the store is read, so the button is right even when the read fails.
    _add->setEnabled(file.has_value());
    _showStatus();
    runAction(
        [&] {
            FollowUpStore inbox(_store);
            // One record past those shown tells whether more follow.
            Rows records = inbox.clinicalRecords(_practice, file, _shown + 1);
            // With 200 shown, 201 are asked for. If 201 come back, more follow and the last is
            // dropped, leaving 200; if 200 or fewer come back, all are listed and there is no more
            // to show.
            const bool more = records.size() > static_cast<std::size_t>(_shown);
            if (more) records.pop_back();
            // Unmatched results are asked for by practice alone, whichever patient is chosen, and
            // do not count towards the page limit.
            _inbox->setContent(inbox.unmatchedResults(_practice), std::move(records), file.has_value(), more);
        },
        [this](const QString& text) {
            // A failed read empties the inbox instead of leaving old rows. The text goes straight
            // to the label: _report would redraw, and a read that keeps failing would then call
            // itself without end. _status is left alone, so the next good redraw shows it again.
            _inbox->setContent({}, {}, false);
            _statusText->setText(text);
            _statusText->show();
        });
}

// Raises the limit, from 200 to 400 on the first tap, and reads the whole list again. Replacing
// the content can move the scroll bar, so its position is noted before and put back after.
void ClinicalRecords::_showMore() {
    const int scrolled = _list->verticalScrollBar()->value();
    _shown += kInboxPage;
    _redraw();
    _list->verticalScrollBar()->setValue(scrolled);
}

// The picker's failure goes before the page's own status, which is kept and returns once the
// picker has none. With neither, the label is hidden and takes no room.
void ClinicalRecords::_showStatus() {
    const QString text = _picker->failure().isEmpty() ? _status : _picker->failure();
    _statusText->setText(text);
    _statusText->setVisible(!text.isEmpty());
}

void ClinicalRecords::_open(int row) {
    // Taken before the action, as _report redraws and the same index may then stand for another
    // record.
    const Id id = _inbox->row(row).integer(QStringLiteral("id"));
    runAction(
        [&] {
            FollowUpStore(_store).openClinicalRecord(id);
            _report(QStringLiteral("Opened for review. Opening does not resolve the record."));
        },
        [this](const QString& failure) { _report(failure); });
}

void ClinicalRecords::_act(int row, const QPoint& at) {
    // A copy, because the dialog or menu opened from it is still in use after this method returns
    // and the model may be refilled meanwhile.
    const Row item = _inbox->row(row);
    if (_inbox->entry(row) == InboxModel::Entry::unmatched)
        _match(item);
    else
        _recordMenu(item, at);
}

// Without a chosen patient there is nobody to link to, and nothing opens. The file is copied into
// the step, so the result goes to the patient chosen when the dialog opened, even if the picker
// has changed since.
void ClinicalRecords::_match(const Row& result) {
    const auto file = _picker->file();
    if (!file) return;
    const Id id = result.integer(QStringLiteral("id"));
    follow_up_dialogs::confirmMatch(*this, result.text(QStringLiteral("title")), [this, id, file = *file] {
        // runAction sits inside the step because the store is called on confirmation, after _match
        // has returned; around the dialog it would not cover that call.
        runAction(
            [&] {
                FollowUpStore(_store).matchUnmatchedResult(_practice, id, file);
                _report(QStringLiteral("Result matched after review."));
            },
            [this](const QString& failure) { _report(failure); });
    });
}

void ClinicalRecords::_recordMenu(const Row& record, const QPoint& at) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recordActions"));
    // popup returns at once, so the menu cannot be a local object; it deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto item = [&](const QString& label, const QString& value) {
        QAction* action = menu->addAction(label);
        action->setObjectName(value);
        // Record and value are held as copies, since the references end with this method while the
        // menu is still open.
        connect(action, &QAction::triggered, this, [this, menu, record, value] {
            // Closes the menu before an action that may open a dialog. Qt puts the deletion off to
            // the event loop, so the values held here can still be used on the next line.
            menu->close();
            _recordAction(record, value);
        });
    };
    item(QStringLiteral("Assign owner"), QStringLiteral("assign"));
    if (record.text(QStringLiteral("kind")) == QLatin1String("Document")) {
        item(QStringLiteral("Add document version"), QStringLiteral("version"));
        item(QStringLiteral("Earlier versions"), QStringLiteral("versions"));
    }
    // Only moves open from the record's present status are offered: if they contain just
    // "Completed", the menu shows "Complete" and neither of the other two.
    const QStringList moves = clinicalRecordMoves(record.text(QStringLiteral("status")));
    const std::pair<const char*, const char*> statusItems[] = {
        {"Mark reviewed", "Reviewed"}, {"Complete", "Completed"}, {"Cancel", "Cancelled"}};
    for (const auto& [label, status] : statusItems)
        if (moves.contains(QLatin1String(status))) item(QLatin1String(label), QLatin1String(status));
    menu->popup(at);
}

// The three fixed values open a dialog, and anything else is taken as the name of the status to
// set. A new menu item therefore needs its own branch before the last one, or its value would be
// sent to the store as a status.
void ClinicalRecords::_recordAction(const Row& record, const QString& value) {
    const Id id = record.integer(QStringLiteral("id"));
    const auto report = [this](const QString& text) { _report(text); };
    runAction(
        [&] {
            if (value == QLatin1String("assign"))
                follow_up_dialogs::assign(*this, _store, record, report);
            else if (value == QLatin1String("version"))
                follow_up_dialogs::addVersion(*this, _store, id, report);
            else if (value == QLatin1String("versions"))
                follow_up_dialogs::earlierVersions(*this, FollowUpStore(_store).documentVersions(id));
            else {
                FollowUpStore(_store).updateClinicalRecordStatus(id, value);
                _report(QStringLiteral("Status updated."));
            }
        },
        report);
}

}  // namespace qb
