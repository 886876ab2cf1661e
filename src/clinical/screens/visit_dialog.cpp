/*
 * Builds the form for one encounter section by section, loads the signed note or its draft into
 * the editor, and then fills the labels in one redraw. User actions on the chart, observations,
 * diagnosis, services and signing go through act(), which runs the store call, shows the outcome
 * and redraws from the store whether or not it succeeded. Typing takes a separate path: a change
 * restarts a short timer, and its timeout saves the draft. Whether any signed version exists is
 * the shared switch: it ends draft saving, turns signing into amending, and changes the headings
 * and buttons. The draft version number ties the saves together, since the number returned by one
 * save is handed to the next and to signing.
 */
#include "clinical/screens/visit_dialog.h"

#include "clinical/clinical_store.h"
#include "store/clock.h"
#include "store/errors.h"
#include "store/permissions.h"
#include "ui/action_guard.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {

const QString kUnableToSave = QStringLiteral("Unable to save. Check the local database.");
// Counted in QString units (UTF-16), not bytes. The counter text in fitNote() spells this limit
// out as "20,000", so the two must change together.
constexpr int kNoteLimit = 20000;
// Length of the quiet spell before a draft is saved. A change at 0 ms and another at 500 ms lead
// to one save at 1200 ms, because the second restarts the timer.
constexpr int kDraftPauseMs = 700;

// Order matters here: insertTemplate() joins the headings as they stand. The list is built on the
// first call and shared afterwards.
const QStringList& templateHeadings() {
    static const QStringList headings{QStringLiteral("Subjective / reason for visit:"),
                                      QStringLiteral("Relevant history:"),
                                      QStringLiteral("Allergies reviewed (or unknown):"),
                                      QStringLiteral("Current medicines reviewed (or none reported):"),
                                      QStringLiteral("Objective / examination and observations:"),
                                      QStringLiteral("Assessment:"),
                                      QStringLiteral("Plan, advice and follow-up:")};
    return headings;
}

// Starts empty on purpose; redraw() supplies the text, so a label made here must exist before the
// first redraw.
QLabel* bodyText(const QString& name) { return styledText(QString(), name, theme().type.body, theme().ink); }

// A field and the button that saves it, side by side; the buttons share one width so the fields line up.
QHBoxLayout* fieldRow(const QList<QWidget*>& fields, QPushButton* button) {
    // Marks the button for the width pass in the constructor, which gives the marked buttons the
    // width of the widest one. A button without this property keeps its own width.
    button->setProperty("sideButton", true);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Equal stretch splits the spare width evenly between the fields, while the button, with
    // stretch 0, takes none of it.
    for (QWidget* field : fields) row->addWidget(field, 1);
    row->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

// Rows "Penicillin" and "Latex" with ", " give "Penicillin, Latex". No rows give an empty string,
// so callers either choose another wording for an empty list or hide the label.
QString joined(const Rows& rows, const std::function<QString(const Row&)>& part, const QString& separator) {
    QStringList parts;
    for (const Row& row : rows) parts.append(part(row));
    return parts.join(separator);
}

}  // namespace

// The order of the steps matters: the sections create the widgets, the status line follows, then
// the stored note is loaded, the draft signals are connected, and redraw() comes last because it
// writes to nearly all of these. The widget pointers have no initial value, so none may be used
// before its build step has run.
VisitDialog::VisitDialog(QWidget& parent, Store& store, Row encounter)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store), _encounter(std::move(encounter)) {
    const Theme& t = theme();
    // Qt deletes the dialog once it closes, so it has to be created with new and its pointer must
    // not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // This read runs outside runAction, unlike those in redraw(), so an exception from it leaves
    // the constructor and reaches whoever opens the dialog.
    const Row patient = ClinicalStore(_store).chartPatient(practice(), file());
    const QString title = QStringLiteral("Visit  /  %1  /  #%2  /  %3")
                              .arg(patient.text(QStringLiteral("name")))
                              .arg(file())
                              .arg(patient.text(QStringLiteral("dob")));
    QVBoxLayout* frame = dialogFrame(*this, QStringLiteral("visitDialog"), title);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("visitBody"));
    content->setFixedWidth(t.size.formDialogWidth);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    body->addWidget(buildChart());
    body->addWidget(buildNote());
    body->addWidget(buildEntries());
    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("checkoutDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(t.hairline.name()));
    body->addWidget(divider);
    if (_store.can(permission::finance))
        body->addWidget(buildCheckout());
    else
        body->addWidget(styledText(QStringLiteral("Billing details require the Billing or Administrator role."),
                                   QStringLiteral("billingNotice"), t.type.body, t.muted));
    body->addStretch();

    // Two passes are needed because the widest button is known only after all have been measured:
    // hints of 90, 120 and 105 give a fixed width of 120 to the three. The search covers children
    // of content, so it must come after the sections have been added to it.
    int sideWidth = 0;
    const auto sideButtons = content->findChildren<QPushButton*>();
    for (QPushButton* button : sideButtons)
        if (button->property("sideButton").toBool()) sideWidth = std::max(sideWidth, button->sizeHint().width());
    for (QPushButton* button : sideButtons)
        if (button->property("sideButton").toBool()) button->setFixedWidth(sideWidth);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("visitScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // QScrollArea::setWidget turns on background filling for its widget, so both the viewport and
    // the body have to be made transparent for the dialog's own surface to show through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #visitBody { background: transparent; }"));
    // The body has a fixed width and the horizontal bar is off, so the vertical bar gets room of
    // its own. Without the extra width it would cover the right edge of the form, with no way to
    // scroll there.
    scroll->setFixedWidth(t.size.formDialogWidth + scroll->verticalScrollBar()->sizeHint().width());
    // Most of the window's height; the body scrolls within it.
    scroll->setFixedHeight(parent.height() * 2 / 3);
    frame->addWidget(scroll);
    // Under the sections but outside the scrolling body, so an action's outcome shows wherever the body stands.
    _status = styledText(QString(), QStringLiteral("status"), t.type.message, t.muted);
    // Stays hidden until setStatus() is given some text. Nothing may report a status before this
    // label exists.
    _status->hide();
    frame->addWidget(_status);

    auto* close = textButton(QStringLiteral("Close"), QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    frame->addLayout(dialogButtons({close}));

    // The stored note comes first, so that its text starts no draft save of its own.
    _draftTimer = new QTimer(this);
    _draftTimer->setObjectName(QStringLiteral("draftSaveTimer"));
    _draftTimer->setSingleShot(true);
    _draftTimer->setInterval(kDraftPauseMs);
    connect(_draftTimer, &QTimer::timeout, this, [this] { saveDraft(); });
    const Rows signedVersions = versions();
    // A signed note takes precedence over a stored draft, and the newest version is loaded so that
    // an amendment starts from the current wording.
    if (!signedVersions.empty()) {
        _note->setPlainText(signedVersions.back().text(QStringLiteral("content")));
    } else if (const auto draft = ClinicalStore(_store).noteDraft(encounterId())) {
        _note->setPlainText(draft->text(QStringLiteral("content")));
        // The next save passes this number back to the store. With no stored draft it stays 0,
        // which is what the first save then sends.
        _draftVersion = draft->integer(QStringLiteral("version"));
    }
    connect(_note, &QPlainTextEdit::textChanged, this, &VisitDialog::scheduleDraftSave);
    // Moving the cursor also restarts the pause, so the save waits until both typing and moving
    // have rested. A move in an unchanged, unsigned note therefore ends in a save too.
    connect(_note, &QPlainTextEdit::cursorPositionChanged, this, &VisitDialog::scheduleDraftSave);
    redraw();
}

// The three ids come from the row handed to the constructor. That row is const, so the dialog
// stays on the same encounter, practice and file for its whole life.
Id VisitDialog::encounterId() const { return _encounter.integer(QStringLiteral("id")); }
Id VisitDialog::practice() const { return _encounter.integer(QStringLiteral("practice")); }
Id VisitDialog::file() const { return _encounter.integer(QStringLiteral("file")); }

// An empty result is the test for an unsigned note used throughout the dialog, and back() is the
// current version. Because it is read anew, a signature made since the last redraw is noticed by
// the next save or sign.
Rows VisitDialog::versions() { return ClinicalStore(_store).noteVersions(encounterId()); }

QWidget* VisitDialog::buildChart() {
    auto* chart = new QWidget;
    auto* layout = new QVBoxLayout(chart);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(styledText(
        QStringLiteral("Service date %1  ·  %2")
            .arg(_encounter.text(QStringLiteral("service_day")), _encounter.text(QStringLiteral("practitioner"))),
        QStringLiteral("serviceDate"), theme().type.strong, theme().ink));
    _earlier = bodyText(QStringLiteral("earlierEncounters"));
    _allergies = bodyText(QStringLiteral("allergies"));
    _medicines = bodyText(QStringLiteral("medicines"));
    for (QLabel* line : {_earlier, _allergies, _medicines}) layout->addWidget(line);

    layout->addLayout(
        entryRow(QStringLiteral("Add allergy"), QStringLiteral("allergyField"), QStringLiteral("Save allergy"),
                 QStringLiteral("saveAllergy"),
                 [this](const QString& text) { ClinicalStore(_store).addAllergy(practice(), file(), text); }));
    layout->addLayout(
        entryRow(QStringLiteral("Add current medicine"), QStringLiteral("medicineField"),
                 QStringLiteral("Save medicine"), QStringLiteral("saveMedicine"),
                 [this](const QString& text) { ClinicalStore(_store).addPatientMedicine(practice(), file(), text); }));
    return chart;
}

// The click handler runs long after this call has returned, so it keeps its own copies of field
// and save; a reference to save would point at a temporary that is gone.
QHBoxLayout* VisitDialog::entryRow(const QString& label, const QString& name, const QString& buttonText,
                                   const QString& buttonName, const std::function<void(const QString&)>& save) {
    auto* field = new TextField(label);
    field->setObjectName(name);
    auto* button = textButton(buttonText, buttonName);
    connect(button, &QPushButton::clicked, this, [this, field, save] {
        act([&] {
            // If save throws, clear() is skipped and the typed text stays in the field for another
            // try.
            save(field->text());
            field->clear();
        });
    });
    return fieldRow({field}, button);
}

QWidget* VisitDialog::buildNote() {
    const Theme& t = theme();
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    _noteHeading = styledText(QString(), QStringLiteral("noteHeading"), t.type.emphasis, t.ink);
    _amendments = styledText(QString(), QStringLiteral("amendments"), t.type.message, t.muted);
    layout->addWidget(_noteHeading);
    layout->addWidget(_amendments);
    _versions = new QVBoxLayout;
    _versions->setSpacing(8);
    layout->addLayout(_versions);

    _note = new QPlainTextEdit;
    _note->setObjectName(QStringLiteral("note"));
    // Lets the keyboard user leave the note with Tab instead of inserting a tab character.
    _note->setTabChangesFocus(true);
    // Connected before the draft signals and kept for the dialog's life, so stored text loaded
    // later is measured as well. fitNote() writes to _noteCount, so the note's text must not
    // change before that label is created below.
    connect(_note, &QPlainTextEdit::textChanged, this, &VisitDialog::fitNote);
    layout->addWidget(captioned(QStringLiteral("Reason for visit, assessment and plan"), _note));
    _noteCount = styledText(QString(), QStringLiteral("noteCount"), t.type.footnote, t.muted);
    _noteCount->setAlignment(Qt::AlignRight);
    layout->addWidget(_noteCount);
    // An empty new editor has emitted no textChanged, so the first count and height have to be set
    // by hand.
    fitNote();

    _template = textButton(QStringLiteral("Insert structured note template"), QStringLiteral("insertTemplate"));
    connect(_template, &QPushButton::clicked, this, &VisitDialog::insertTemplate);
    layout->addWidget(_template, 0, Qt::AlignRight);
    _reason = new TextField(QStringLiteral("Reason for amendment"));
    _reason->setObjectName(QStringLiteral("amendmentReason"));
    layout->addWidget(_reason);
    return section;
}

QWidget* VisitDialog::buildEntries() {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    _observationName = new TextField(QStringLiteral("Observation"));
    _observationName->setObjectName(QStringLiteral("observationName"));
    _observationName->setText(QStringLiteral("Blood pressure"));
    _observationValue = new TextField(QStringLiteral("Value"));
    _observationValue->setObjectName(QStringLiteral("observationValue"));
    _observationUnit = new TextField(QStringLiteral("Unit"));
    _observationUnit->setObjectName(QStringLiteral("observationUnit"));
    _observationUnit->setText(QStringLiteral("mmHg"));
    auto* saveObservation = textButton(QStringLiteral("Save observation"), QStringLiteral("saveObservation"));
    connect(saveObservation, &QPushButton::clicked, this, [this] {
        act([&] {
            ClinicalStore(_store).addObservation(encounterId(), _observationName->text(), _observationValue->text(),
                                                 _observationUnit->text());
            // Only the value is cleared; the name and unit stay, ready for a second reading of the
            // same kind.
            _observationValue->clear();
        });
    });
    layout->addLayout(fieldRow({_observationName, _observationValue, _observationUnit}, saveObservation));
    _observations = bodyText(QStringLiteral("observations"));
    layout->addWidget(_observations);

    _diagnosis = new TextField(QStringLiteral("Primary ICD-10 diagnosis"));
    _diagnosis->setObjectName(QStringLiteral("diagnosis"));
    // The field object is created either way, so _diagnosis can be dereferenced without a check,
    // but it is placed on the form with its button only for an account with the clinical
    // permission.
    if (_store.can(permission::clinical)) {
        auto* record = textButton(QStringLiteral("Record diagnosis"), QStringLiteral("recordDiagnosis"));
        // The text stays in the field after recording, unlike in the rows made by entryRow().
        connect(record, &QPushButton::clicked, this, [this] {
            act([&] { ClinicalStore(_store).addEncounterDiagnosis(encounterId(), _diagnosis->text()); },
                QStringLiteral("Primary diagnosis recorded."));
        });
        layout->addLayout(fieldRow({_diagnosis}, record));
    }

    layout->addLayout(
        entryRow(QStringLiteral("Confirm service for billing"), QStringLiteral("serviceToConfirm"),
                 QStringLiteral("Confirm service"), QStringLiteral("confirmService"),
                 [this](const QString& text) { ClinicalStore(_store).confirmEncounterService(encounterId(), text); }));
    _services = bodyText(QStringLiteral("confirmedServices"));
    layout->addWidget(_services);

    // Made without a caption because redraw() sets it according to whether the note is signed.
    _sign = filledButton(QString(), QStringLiteral("signNote"));
    _sign->setIcon(lineIcon(Glyph::pen, theme().onPrimary));
    connect(_sign, &QPushButton::clicked, this, &VisitDialog::signOrAmend);
    layout->addWidget(_sign, 0, Qt::AlignLeft);
    return section;
}

// Reads the store again and rewrites the labels in order. If a read throws, the refresh ends
// there: labels already set show the new state and the later ones keep their previous text. The
// editor and the entry fields are left alone, so a redraw never discards typing.
void VisitDialog::redraw() {
    runAction(
        [&] {
            ClinicalStore clinical(_store);
            const Rows earlier = clinical.priorEncounters(practice(), file(), encounterId());
            _earlier->setText(earlier.empty() ? QStringLiteral("No earlier encounters on this chart.")
                                              : QStringLiteral("Earlier encounters: ") +
                                                    joined(
                                                        earlier,
                                                        [](const Row& r) {
                                                            return r.text(QStringLiteral("service_day")) +
                                                                   QLatin1Char(' ') +
                                                                   r.text(QStringLiteral("practitioner"));
                                                        },
                                                        QStringLiteral("; ")));
            const Rows allergies = clinical.allergies(practice(), file());
            _allergies->setText(
                allergies.empty() ? QStringLiteral("Allergies: none recorded")
                                  : QStringLiteral("Allergies: ") +
                                        joined(
                                            allergies, [](const Row& r) { return r.text(QStringLiteral("substance")); },
                                            QStringLiteral(", ")));
            const Rows medicines = clinical.patientMedicines(practice(), file());
            _medicines->setText(medicines.empty()
                                    ? QStringLiteral("Medicines: none recorded")
                                    : QStringLiteral("Medicines: ") + joined(
                                                                          medicines,
                                                                          [](const Row& r) {
                                                                              // With an empty dose the sum ends in a space, which
                                                                              // trimmed() removes: "Paracetamol " becomes
                                                                              // "Paracetamol".
                                                                              return (r.text(QStringLiteral("name")) +
                                                                                      QLatin1Char(' ') +
                                                                                      r.text(QStringLiteral("dose")))
                                                                                  .trimmed();
                                                                          },
                                                                          QStringLiteral(", ")));
            const Rows observations = clinical.observations(encounterId());
            _observations->setText(joined(
                observations,
                [](const Row& r) {
                    return QStringList{r.text(QStringLiteral("name")), r.text(QStringLiteral("value")),
                                       r.text(QStringLiteral("unit"))}
                        .join(QLatin1Char(' '));
                },
                QStringLiteral(" · ")));
            _observations->setVisible(!observations.empty());
            const Rows services = clinical.encounterServices(encounterId());
            _services->setText(QStringLiteral("Confirmed services: ") +
                               joined(
                                   services, [](const Row& r) { return r.text(QStringLiteral("description")); },
                                   QStringLiteral(", ")));
            _services->setVisible(!services.empty());

            const Rows signedVersions = versions();
            const bool isSigned = !signedVersions.empty();
            _noteHeading->setText(isSigned ? QStringLiteral("Signed note · version %1")
                                                 .arg(signedVersions.back().integer(QStringLiteral("version")))
                                           : QStringLiteral("Consultation note"));
            // The first version is the original, so three signed versions read as 2 amendments.
            // With fewer than two the sentence has nothing to say, and the next step hides it.
            _amendments->setText(QStringLiteral("Original note and %1 attributed amendment(s) retained.")
                                     .arg(signedVersions.size() - 1));
            _amendments->setVisible(signedVersions.size() >= 2);
            redrawVersions(signedVersions);
            _template->setEnabled(!isSigned);
            _reason->setVisible(isSigned);
            _sign->setText(isSigned ? QStringLiteral("Save attributed amendment") : QStringLiteral("Sign note"));
            // Receives the flag from the same read as the headings above, so both parts of the
            // screen agree on whether the note is signed.
            redrawCheckout(isSigned);
        },
        [this](const QString& text) { setStatus(text, true); });
}

void VisitDialog::redrawVersions(const Rows& signedVersions) {
    const Theme& t = theme();
    // The layout outlives each redraw, so it must be emptied first; otherwise every action would
    // add a further set of version boxes below the old one.
    clearLater(*_versions);
    for (const Row& version : signedVersions) {
        auto* box = new QFrame;
        const std::int64_t number = version.integer(QStringLiteral("version"));
        // The number makes the name unique and ties the style sheet to this one frame: version 2
        // becomes "version-2" and is matched by "#version-2", so the labels inside do not pick up
        // the background.
        box->setObjectName(QStringLiteral("version-%1").arg(number));
        box->setStyleSheet(QStringLiteral("#version-%1 { background: %2; border-radius: %3px; }")
                               .arg(number)
                               .arg(rgba(t.primary, 0.06))
                               .arg(t.radius.card));
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(t.size.fieldPadding, t.size.fieldPadding, t.size.fieldPadding, t.size.fieldPadding);
        lines->setSpacing(4);
        lines->addWidget(styledText(QStringLiteral("Version %1  ·  %2")
                                        .arg(number)
                                        .arg(localMinuteOf(version.text(QStringLiteral("signed_at")))),
                                    QStringLiteral("versionTitle"), t.type.emphasis, t.ink));
        const QString reason = version.text(QStringLiteral("reason"));
        // Signing passes no reason to the store while amending does, so a version without one
        // simply gets no reason line.
        if (!reason.isEmpty())
            lines->addWidget(styledText(QStringLiteral("Reason: ") + reason, QStringLiteral("versionReason"),
                                        t.type.message, t.muted));
        lines->addWidget(
            styledText(version.text(QStringLiteral("content")), QStringLiteral("versionContent"), t.type.body, t.ink));
        _versions->addWidget(box);
    }
}

// The latest message replaces the one before it, and an empty text hides the line so that it takes
// up no space.
void VisitDialog::setStatus(const QString& text, bool failure) {
    _status->setText(text);
    setTextColour(*_status, failure ? theme().error : theme().primary);
    _status->setVisible(!text.isEmpty());
}

void VisitDialog::act(const std::function<void()>& action, const QString& successText) {
    runAction(
        [&] {
            // A throwing action jumps past the success message, so that text appears only after
            // the action has returned. A UserError carries a sentence meant for the user and is
            // shown as it is; a DatabaseError is replaced by the fixed text, which keeps its
            // technical detail off the screen.
            try {
                action();
                setStatus(successText, false);
            } catch (const UserError& refusal) {
                setStatus(QString::fromUtf8(refusal.what()), true);
            } catch (const DatabaseError&) {
                setStatus(kUnableToSave, true);
            }
        },
        [this](const QString& text) { setStatus(text, true); });
    // Runs after a failure too, because an action may have stored something before it threw. If
    // this refresh reports a failure, its message replaces the action's own.
    redraw();
}

void VisitDialog::scheduleDraftSave() {
    // Starts as true so that a failed read starts no timer: a draft save is scheduled only when
    // the note is known to be unsigned.
    bool isSigned = true;
    runAction([&] { isSigned = !versions().empty(); }, [this](const QString& text) { setStatus(text, true); });
    if (isSigned) return;
    _draftTimer->start();
}

// Called by the timer and by done(). A successful save is silent, and an exception leaves
// _draftVersion at the last number the store returned, since the assignment never takes place.
bool VisitDialog::saveDraft() {
    bool saved = false;
    runAction(
        [&] {
            try {
                // The note may have been signed since the timer was started. Nothing is written
                // then, yet the call still counts as saved, so that done() can go on and close the
                // dialog.
                if (versions().empty())
                    _draftVersion =
                        ClinicalStore(_store).saveNoteDraft(encounterId(), _note->toPlainText(), _draftVersion);
                saved = true;
            } catch (const UserError& refusal) {
                setStatus(QString::fromUtf8(refusal.what()), true);
            } catch (const DatabaseError&) {
                setStatus(kUnableToSave, true);
            }
        },
        [this](const QString& text) { setStatus(text, true); });
    return saved;
}

void VisitDialog::done(int result) {
    // A running timer means changes that have not been saved. With Close pressed 300 ms after the
    // last key, the remaining 400 ms are dropped and the save happens now. Once the timer has
    // fired, it is inactive and closing writes nothing more.
    if (_draftTimer->isActive()) {
        _draftTimer->stop();
        if (!saveDraft()) return;
    }
    MaterialDialog::done(result);
}

void VisitDialog::signOrAmend() {
    act([&] {
        ClinicalStore clinical(_store);
        if (!versions().empty()) {
            // The reason is cleared only after amendNote() has returned, so a refusal leaves it in
            // place to be corrected.
            clinical.amendNote(encounterId(), _note->toPlainText(), _reason->text());
            _reason->clear();
            // Leaves only the lambda; act() still shows its success text and redraws.
            return;
        }
        // The save below takes over from the pending one, so the timer must not fire for the same
        // text again.
        _draftTimer->stop();
        const QString text = _note->toPlainText();
        // Saving first makes the stored draft and the text about to be signed the same, and gives
        // signNote() the number of that very draft. If this save throws, signing is not reached. A
        // blank note is not saved here and goes to signNote() with the number already held.
        if (!text.trimmed().isEmpty()) _draftVersion = clinical.saveNoteDraft(encounterId(), text, _draftVersion);
        clinical.signNote(encounterId(), text, _draftVersion);
    });
}

void VisitDialog::insertTemplate() {
    // Spaces and line breaks alone count as blank. The check protects written text, because
    // setPlainText() below replaces the whole note and clears its undo history.
    if (!_note->toPlainText().trimmed().isEmpty()) {
        setStatus(QStringLiteral("The template can only be inserted into a blank note."), true);
        return;
    }
    // Setting the text emits textChanged, so the counter, the height and the draft timer follow by
    // themselves. Seven headings with blank lines between them and a final line break make 14
    // blocks, which fitNote() shows at its maximum of 8 lines.
    _note->setPlainText(templateHeadings().join(QStringLiteral("\n\n")) + QLatin1Char('\n'));
    _note->moveCursor(QTextCursor::End);
}

void VisitDialog::fitNote() {
    const QString text = _note->toPlainText();
    // Setting the shortened text emits textChanged and so runs this method again from inside
    // itself. That inner call finds the text within the limit and updates the count and height,
    // which is why the outer one just returns. A paste that reaches 20,005 is cut to 20,000.
    if (text.size() > kNoteLimit) {
        // The field stops input at the limit, as a one-line field's maximum length does.
        _note->setPlainText(text.left(kNoteLimit));
        _note->moveCursor(QTextCursor::End);
        return;
    }
    _noteCount->setText(QStringLiteral("%1 / 20,000").arg(text.size()));
    // Blocks are paragraphs, not wrapped lines, so one long paragraph still gets the minimum of 4
    // lines. Six paragraphs get 6 lines, and from 8 upward the height stays put and the editor
    // scrolls.
    const int lines = std::clamp(_note->document()->blockCount(), 4, 8);
    const QMargins margins = _note->contentsMargins();
    // The document margin counts twice, for top and bottom, and the widget's own margins are
    // added; without them the last line would be cut off.
    _note->setFixedHeight(lines * _note->fontMetrics().lineSpacing() + 2 * _note->document()->documentMargin() +
                          margins.top() + margins.bottom());
}

}  // namespace qb
