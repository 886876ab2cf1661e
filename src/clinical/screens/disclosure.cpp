/*
 * Draws the disclosure section and carries each of its actions from a button to the store and back
 * to the screen. _redraw builds the whole page anew from the store's rows, and the buttons on it
 * open dialogs whose save steps read the fields, call DisclosureStore and then _report. _report
 * keeps the message in _status and redraws, so the new page shows both the outcome and the changed
 * rows. A failure takes the same route after disclosureFailureText has worded it. Widgets of a
 * page live only until the next redraw; what must outlast it belongs in a member.
 */
#include "clinical/screens/disclosure.h"

#include "clinical/disclosure_store.h"
#include "clinical/screens/form_dialog.h"
#include "store/clock.h"
#include "store/formatters.h"
#include "store/permissions.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qb {

namespace {

// A file number typed as a whole decimal number.
Id fileNumber(const QString& typed) {
    bool ok = false;
    const Id number = typed.trimmed().toLongLong(&ok);
    // toLongLong also clears ok for an empty text and for a number beyond 64 bits, so those are
    // refused too. " 42 " gives 42, while "4.5" throws. The message's opening words are what
    // disclosureFailureText looks for; change them together.
    if (!ok) throw InvalidArgument(QStringLiteral("Invalid argument(s): \"%1\" is not a whole number.").arg(typed));
    return number;
}

// The frame has no parent yet: the layout it is added to takes it over. The name carries the row's
// id where the caller needs one card told from another, as in "request-7".
QFrame* card(const QString& name) {
    auto* frame = new QFrame;
    frame->setObjectName(name);
    shapeCard(*frame, Elevation::Flat);
    return frame;
}

// A card's two lines of text and what stands at its end.
QHBoxLayout* cardRow(QFrame& frame, const QString& first, const QString& second) {
    const Theme& t = theme();
    auto* row = new QHBoxLayout(&frame);
    row->setContentsMargins(18, 12, 14, 12);
    row->setSpacing(10);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    lines->addWidget(styledText(first, QStringLiteral("cardTitle"), t.type.emphasis, t.ink));
    lines->addWidget(styledText(second, QStringLiteral("cardDetail"), t.type.message, t.muted));
    // The text takes all the spare width, so widgets the caller adds to the returned row with
    // stretch 0 stand at the card's right end, in the order they are added.
    row->addLayout(lines, 1);
    return row;
}

// A dialog's save step whose failures read as the screen's failure text, in the dialog and on the status line.
std::function<void()> plainly(std::function<void()> save) {
    // The wrapped step runs later, from the dialog's confirm button, so it owns its copy of save.
    // The failure is worded inside the handler because std::current_exception returns null once
    // the handler is left. Rethrowing, rather than reporting here, lets FormDialog::finish skip
    // closing the dialog.
    return [save = std::move(save)] {
        try {
            save();
        } catch (...) {
            throw UserError(disclosureFailureText(std::current_exception()));
        }
    };
}

QLabel* sectionHeading(const QString& text, const QString& name) {
    return styledText(text, name, theme().type.cardTitle, theme().ink);
}

}  // namespace

// Replaces just the technical opening and keeps the detail after it: a file number typed as 12a
// reads: Check the file numbers and dates. "12a" is not a whole number. Text without that opening
// passes unchanged, so wording a failure a second time does no harm.
QString disclosureFailureText(const std::exception_ptr& failure) {
    QString text = errorText(failure);
    const QString invalid = QStringLiteral("Invalid argument(s): ");
    if (const auto at = text.indexOf(invalid); at >= 0)
        text.replace(at, invalid.size(), QStringLiteral("Check the file numbers and dates. "));
    return text;
}

Disclosure::Disclosure(Store& store, Id practice, QWidget* parent)
    : QWidget(parent), _store(store), _practice(practice) {
    setObjectName(QStringLiteral("Disclosure"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _redraw();
}

// The message must be stored before the redraw, which reads it to build the status line. It stays
// through to the next _report, which replaces it; an empty text removes the line altogether.
void Disclosure::_report(const QString& text) {
    _status = text;
    _redraw();
}

void Disclosure::_fail(const std::exception_ptr& failure) { _report(disclosureFailureText(failure)); }

void Disclosure::_redraw() {
    const Theme& t = theme();
    // A redraw can start inside a click on one of the old page's own buttons, as when _showNotes
    // fails. Deleting the page at once would destroy the button while its signal is still being
    // delivered, so deletion waits for the event loop. Hiding it first takes it out of sight and
    // out of the layout's space, so two pages don't show together meanwhile.
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    _content = new QWidget;
    auto* page = new QVBoxLayout(_content);
    page->setContentsMargins(24, 20, 24, 20);
    page->setSpacing(10);
    page->addWidget(headline(QStringLiteral("Dependant note disclosure"), QStringLiteral("heading")));
    page->addWidget(
        supportingText(QStringLiteral("Each access is time-limited and audited."), QStringLiteral("subheading")));

    // Read once for the whole page, so that the verify button, the authorities section and the
    // buttons on the request cards agree with one another.
    const bool reviewer = _store.can(permission::disclosureReview);
    auto* actions = new QHBoxLayout;
    if (_store.can(permission::disclosureRequest)) {
        auto* request = filledButton(QStringLiteral("Record holder request"), QStringLiteral("requestNotes"));
        connect(request, &QPushButton::clicked, this, &Disclosure::_requestNotes);
        actions->addWidget(request);
    }
    if (reviewer) {
        auto* verify = textButton(QStringLiteral("Verify authority"), QStringLiteral("addAuthority"));
        connect(verify, &QPushButton::clicked, this, &Disclosure::_addAuthority);
        actions->addWidget(verify);
    }
    actions->addStretch();
    page->addLayout(actions);
    if (!_status.isEmpty()) page->addWidget(styledText(_status, QStringLiteral("statusLine"), t.type.message, t.ink));

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("disclosureList"));
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(8);
    // A failed read becomes a line in the list, so the heading, action buttons and status line
    // still appear. This also matters in the constructor and after a save: an exception escaping
    // from here would leave the section without its new page, or make a completed save look
    // refused.
    try {
        // Requests are read before anything is added, so if that read fails the error stands
        // alone. If the authorities fail, their heading is already in place and the error follows
        // it.
        const Rows requests = DisclosureStore(_store).disclosureRequests(_practice);
        if (reviewer) {
            entries->addWidget(sectionHeading(QStringLiteral("Verified authorities"), QStringLiteral("authorities")));
            for (const Row& authority : DisclosureStore(_store).disclosureAuthorities(_practice))
                entries->addWidget(_authorityCard(authority));
            entries->addSpacing(8);
        }
        entries->addWidget(sectionHeading(QStringLiteral("Access requests"), QStringLiteral("requests")));
        for (const Row& request : requests) entries->addWidget(_requestCard(request, reviewer));
        if (requests.empty()) {
            auto* none = new EmptyNote(QStringLiteral("No disclosure requests recorded."));
            none->setAlignment(Qt::AlignCenter);
            entries->addWidget(none);
        }
    } catch (...) {
        entries->addWidget(styledText(disclosureFailureText(std::current_exception()), QStringLiteral("readError"),
                                      t.type.message, t.error));
    }
    entries->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    page->addWidget(scroll, 1);
    page->addWidget(styledText(
        QStringLiteral("Staff record a request reported by the holder. Confirm the requester's identity before "
                       "recording it; there is no online patient account."),
        QStringLiteral("footnote"), t.type.footnote, t.muted));
    layout()->addWidget(_content);
}

QWidget* Disclosure::_authorityCard(const Row& authority) {
    const Id id = authority.integer(QStringLiteral("id"));
    // Revocation is told by a filled revoked_at, not by the dates, so an authority past its
    // valid_to still offers Revoke.
    const bool revoked = !authority.isNull(QStringLiteral("revoked_at"));
    QFrame* frame = card(QStringLiteral("authority-%1").arg(id));
    const QString validTo = authority.text(QStringLiteral("valid_to"));
    // The four texts go to a single arg call, which fills the places in one pass. Chained calls
    // would search text already inserted, and a reference containing "%2" would then be filled
    // with a date. An empty valid_to reads "open", as in "2025-01-01 to open".
    QHBoxLayout* row = cardRow(
        *frame,
        authority.text(QStringLiteral("dependant_name")) + QStringLiteral("  /  ") +
            authority.text(QStringLiteral("representative_name")),
        QStringLiteral("Reference %1 · %2 to %3%4")
            .arg(authority.text(QStringLiteral("authority_reference")), authority.text(QStringLiteral("valid_from")),
                 validTo.isEmpty() ? QStringLiteral("open") : validTo,
                 revoked ? QStringLiteral(" · revoked") : QString()));
    if (revoked) {
        row->addWidget(new StatusChip(QStringLiteral("Revoked"), theme().muted), 0, Qt::AlignVCenter);
    } else {
        auto* revoke = textButton(QStringLiteral("Revoke"), QStringLiteral("revoke-%1").arg(id));
        connect(revoke, &QPushButton::clicked, this, [this, id] { _revoke(id); });
        row->addWidget(revoke, 0, Qt::AlignVCenter);
    }
    return frame;
}

// Without review rights the card ends in a status chip and has no buttons. A reviewer gets Deny
// and approve for Pending, Review notes for Approved, and nothing at the end for another status,
// which can still be read in the card's second line.
QWidget* Disclosure::_requestCard(const Row& request, bool reviewer) {
    const Id id = request.integer(QStringLiteral("id"));
    const QString status = request.text(QStringLiteral("status"));
    QFrame* frame = card(QStringLiteral("request-%1").arg(id));
    QString second = request.text(QStringLiteral("purpose")) + QStringLiteral("\n") + status +
                     QStringLiteral(" · requested ") + localMinuteOf(request.text(QStringLiteral("requested_at")));
    if (const QString expires = request.text(QStringLiteral("expires_at")); !expires.isEmpty())
        second += QStringLiteral(" · expires ") + expires;
    QHBoxLayout* row = cardRow(*frame,
                               request.text(QStringLiteral("dependant_name")) + QStringLiteral(" · account holder ") +
                                   request.text(QStringLiteral("requester_name")),
                               second);
    // Holding row by reference is sound because this helper is called only before the method
    // returns. The actions passed to it run on a later click, so they must capture id by value.
    const auto button = [&](const QString& text, const QString& name, bool filled, std::function<void()> act) {
        QPushButton* b = filled ? filledButton(text, name) : textButton(text, name);
        connect(b, &QPushButton::clicked, this, std::move(act));
        row->addWidget(b, 0, Qt::AlignVCenter);
    };
    if (!reviewer) {
        row->addWidget(new StatusChip(status, theme().primary), 0, Qt::AlignVCenter);
    } else if (status == QLatin1String("Pending")) {
        button(QStringLiteral("Deny"), QStringLiteral("deny-%1").arg(id), false, [this, id] { _decide(id, false); });
        // The doubled ampersand draws as one; a single one would be taken as the mark of a
        // keyboard shortcut.
        button(QStringLiteral("Review && approve"), QStringLiteral("approve-%1").arg(id), true,
               [this, id] { _decide(id, true); });
    } else if (status == QLatin1String("Approved")) {
        button(QStringLiteral("Review notes"), QStringLiteral("notes-%1").arg(id), false,
               [this, id] { _showNotes(id); });
    }
    return frame;
}

void Disclosure::_requestNotes() {
    auto* dialog =
        new FormDialog(*this, QStringLiteral("requestDialog"), QStringLiteral("Record account holder request"));
    dialog->addText(QStringLiteral("Reception records the holder’s request. Notes stay closed until an independent "
                                   "reviewer approves it."),
                    QStringLiteral("requestIntro"));
    TextField* dependant = dialog->addField(QStringLiteral("Dependant file number"), QStringLiteral("dependantFile"));
    TextField* holder = dialog->addField(QStringLiteral("Account holder file number"), QStringLiteral("holderFile"));
    QPlainTextEdit* purpose =
        dialog->addNotes(QStringLiteral("Purpose for requesting the notes"), QStringLiteral("purpose"), 3);
    // open returns at once and the save step runs on confirm, so the field pointers are captured
    // by value; the fields live in the dialog whose button runs the step. Both file numbers are
    // parsed before the store is called, so a bad one records nothing, and _report is reached only
    // when the store call did not throw.
    dialog->finish(
        QStringLiteral("Cancel"), QStringLiteral("Record request"), plainly([this, dependant, holder, purpose] {
            DisclosureStore(_store).requestDependentNotes(_practice, fileNumber(dependant->text()),
                                                          fileNumber(holder->text()), purpose->toPlainText());
            _report(QStringLiteral("Request recorded for independent review."));
        }),
        _reportStep());
    dialog->open();
}

void Disclosure::_addAuthority() {
    auto* dialog =
        new FormDialog(*this, QStringLiteral("authorityDialog"), QStringLiteral("Verify disclosure authority"));
    dialog->addText(QStringLiteral("A Clinician or Administrator records the authority check. A different reviewer "
                                   "must decide each notes request."),
                    QStringLiteral("authorityIntro"));
    TextField* dependant = dialog->addField(QStringLiteral("Dependant file"), QStringLiteral("dependantFile"));
    TextField* holder = dialog->addField(QStringLiteral("Account holder file"), QStringLiteral("holderFile"));
    TextField* reference = dialog->addField(QStringLiteral("Authority reference"), QStringLiteral("reference"));
    const QString hint = QStringLiteral("YYYY-MM-DD");
    TextField* from = dialog->addField(QStringLiteral("Valid from"), QStringLiteral("validFrom"), localToday(), hint);
    TextField* to = dialog->addField(QStringLiteral("Valid to (optional)"), QStringLiteral("validTo"), {}, hint);
    dialog->finish(QStringLiteral("Cancel"), QStringLiteral("Record verified authority"),
                   plainly([this, dependant, holder, reference, from, to] {
                       // A blank end date, spaces included, means no end and goes to the store as
                       // nullopt; other text is passed on as typed. The explicit std::optional
                       // gives both branches of the choice a common type, without which it would
                       // not compile.
                       const QString end = to->text();
                       DisclosureStore(_store).verifyDisclosureAuthority(
                           _practice, fileNumber(dependant->text()), fileNumber(holder->text()), reference->text(),
                           from->text(), end.trimmed().isEmpty() ? std::nullopt : std::optional(end));
                       _report(QStringLiteral("Authority check recorded."));
                   }),
                   _reportStep());
    dialog->open();
}

void Disclosure::_decide(Id request, bool approve) {
    auto* dialog =
        new FormDialog(*this, QStringLiteral("decisionDialog"),
                       approve ? QStringLiteral("Review and approve request") : QStringLiteral("Deny request"));
    QPlainTextEdit* reason = dialog->addNotes(QStringLiteral("Decision reason"), QStringLiteral("reason"), 3);
    // Only an approval has an expiry field, prefilled from disclosureLimitDay and open to editing.
    // For a denial the pointer stays null, so the save step must test it and sends an empty
    // expiry. The placeholder's limit is only a hint; nothing here checks the typed day.
    TextField* expiry = approve ? dialog->addField(QStringLiteral("Access expires on"), QStringLiteral("expiresOn"),
                                                   disclosureLimitDay(), QStringLiteral("YYYY-MM-DD (within 30 days)"))
                                : nullptr;
    dialog->finish(QStringLiteral("Cancel"), approve ? QStringLiteral("Approve") : QStringLiteral("Record denial"),
                   plainly([this, request, approve, reason, expiry] {
                       DisclosureStore(_store).decideDisclosureRequest(
                           request, approve, expiry ? expiry->text() : QString(), reason->toPlainText());
                       _report(approve ? QStringLiteral("Time-limited disclosure approved.")
                                       : QStringLiteral("Request denied and recorded."));
                   }),
                   _reportStep());
    dialog->open();
}

void Disclosure::_revoke(Id authority) {
    auto* dialog = new FormDialog(*this, QStringLiteral("revokeDialog"), QStringLiteral("Revoke disclosure authority"));
    TextField* reason = dialog->addField(QStringLiteral("Reason for revocation"), QStringLiteral("reason"));
    // The id is captured rather than the card or its row, since _report rebuilds the page and
    // replaces the card that opened this dialog.
    dialog->finish(QStringLiteral("Cancel"), QStringLiteral("Revoke access"), plainly([this, authority, reason] {
                       DisclosureStore(_store).revokeDisclosureAuthority(authority, reason->text());
                       _report(QStringLiteral("Authority revoked; pending and approved access closed."));
                   }),
                   _reportStep());
    dialog->open();
}

void Disclosure::_showNotes(Id request) {
    Rows notes;
    // The notes are read before the dialog is made, so a refusal goes to the status line and no
    // empty dialog opens. The return is needed: going on would show the failure as a file with no
    // signed notes.
    try {
        notes = DisclosureStore(_store).disclosedNoteVersions(request);
    } catch (...) {
        _fail(std::current_exception());
        return;
    }
    const Theme& t = theme();
    auto* dialog = new FormDialog(*this, QStringLiteral("notesDialog"), QStringLiteral("Approved dependant notes"));
    if (notes.empty())
        dialog->addWidget(new EmptyNote(QStringLiteral("No signed notes are available in this practice file.")));
    for (const Row& note : notes) {
        QFrame* entry = card(QStringLiteral("noteVersion"));
        auto* lines = new QVBoxLayout(entry);
        lines->setContentsMargins(14, 10, 14, 10);
        lines->addWidget(styledText(QStringLiteral("Version %1 · %2")
                                        .arg(note.integer(QStringLiteral("version")))
                                        .arg(localMinuteOf(note.text(QStringLiteral("signed_at")))),
                                    QStringLiteral("noteTitle"), t.type.emphasis, t.ink));
        QLabel* content =
            styledText(note.text(QStringLiteral("content")), QStringLiteral("noteContent"), t.type.body, t.ink);
        content->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(content);
        dialog->addWidget(entry);
    }
    // This dialog saves nothing, so it adds its one button directly instead of calling finish,
    // which would bring a cancel and a confirm button.
    connect(dialog->addButton(QStringLiteral("Close"), QStringLiteral("close"), true), &QPushButton::clicked, dialog,
            &QDialog::accept);
    dialog->open();
}

// Given to finish as its failure step, so that a refused save is shown on the page's status line
// as well as in the dialog. The text arrives already worded by plainly, so it goes to _report and
// not to _fail.
std::function<void(const QString&)> Disclosure::_reportStep() {
    return [this](const QString& text) { _report(text); };
}

}  // namespace qb
