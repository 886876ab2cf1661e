/*
 * Builds the follow-up inbox's dialogs as free functions that return once the dialog is open,
 * before the user has answered. The work is therefore left in a step that runs later: it reads the
 * fields, calls the store and then tells the caller. Such a step holds the store by reference, so
 * the store must outlive the dialog, and holds ids and callbacks as copies. Its field pointers are
 * good only while the dialog still has those fields.
 */
#include "clinical/screens/clinical_record_dialogs.h"

#include "clinical/clinical_store.h"
#include "clinical/follow_up_store.h"
#include "clinical/screens/diary_parts.h"
#include "clinical/screens/form_dialog.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb::follow_up_dialogs {

namespace {

// Returns the box itself and not the captioned widget around it, so the caller can fill it now and
// read it when saving.
QComboBox* choice(FormDialog& dialog, const QString& caption, const QString& name) {
    QComboBox* box = choiceField(name);
    dialog.addWidget(captioned(caption, box));
    return box;
}

}  // namespace

// Both fields open with the record's present values, so saving without an edit sends the same
// owner and next action again.
void assign(QWidget& parent, Store& store, const Row& record, const StatusReport& report) {
    auto* dialog = new FormDialog(parent, QStringLiteral("assignDialog"), QStringLiteral("Assign clinician"));
    TextField* owner =
        dialog->addField(QStringLiteral("Owner"), QStringLiteral("owner"), record.text(QStringLiteral("owner")));
    TextField* next = dialog->addField(QStringLiteral("Next action"), QStringLiteral("nextAction"),
                                       record.text(QStringLiteral("next_action")));
    // The id is copied out because the save step runs after this function has returned, when the
    // caller's record may be gone.
    const Id id = record.integer(QStringLiteral("id"));
    dialog->finish(
        QStringLiteral("Cancel"), QStringLiteral("Save assignment"),
        [&store, id, owner, next, report] {
            // If the store call throws, the success sentence below is skipped.
            FollowUpStore(store).assignClinicalRecord(id, owner->text(), next->text());
            report(QStringLiteral("Clinician assigned."));
        },
        report);
    dialog->open();
}

// Both fields start empty, and their texts go to the store just as typed, without a check or
// trimming here.
void addVersion(QWidget& parent, Store& store, Id record, const StatusReport& report) {
    auto* dialog = new FormDialog(parent, QStringLiteral("versionDialog"), QStringLiteral("Add document version"));
    TextField* summary = dialog->addField(QStringLiteral("Version summary"), QStringLiteral("versionSummary"));
    TextField* localName = dialog->addField(QStringLiteral("Local file name"), QStringLiteral("localFileName"));
    dialog->finish(
        QStringLiteral("Cancel"), QStringLiteral("Save version"),
        [&store, record, summary, localName, report] {
            FollowUpStore(store).addDocumentVersion(record, summary->text(), localName->text());
            report(QStringLiteral("Document version saved."));
        },
        report);
    dialog->open();
}

// Only shows the rows, in the order given. Their texts are copied into labels while the dialog is
// built, so the rows need not outlive the call and a temporary may be passed.
void earlierVersions(QWidget& parent, const Rows& versions) {
    const Theme& t = theme();
    auto* dialog = new FormDialog(parent, QStringLiteral("versionsDialog"), QStringLiteral("Earlier versions"));
    // With no versions the loop below adds nothing, and this note is the dialog's whole content.
    if (versions.empty()) dialog->addWidget(new EmptyNote(QStringLiteral("No earlier versions recorded.")));
    for (const Row& version : versions) {
        auto* entry = new QWidget;
        entry->setObjectName(QStringLiteral("version"));
        auto* lines = new QVBoxLayout(entry);
        // Without margins of its own, an entry keeps its two lines close together, while the gap
        // between entries is left to the dialog.
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        // Version 3 with the summary "Signed copy" reads "v3 · Signed copy". The summary is put in
        // last, so a place marker such as "%1" inside it is left as it is.
        lines->addWidget(styledText(QStringLiteral("v%1 · %2")
                                        .arg(version.integer(QStringLiteral("version")))
                                        .arg(version.text(QStringLiteral("summary"))),
                                    QStringLiteral("versionTitle"), t.type.emphasis, t.ink));
        lines->addWidget(styledText(version.text(QStringLiteral("local_name")) + QStringLiteral(" · ") +
                                        version.text(QStringLiteral("recorded_by")),
                                    QStringLiteral("versionDetail"), t.type.message, t.muted));
        dialog->addWidget(entry);
    }
    // There is nothing to save, so the button is wired straight to accept.
    QObject::connect(dialog->addButton(QStringLiteral("Close"), QStringLiteral("close"), true), &QPushButton::clicked,
                     dialog, &QDialog::accept);
    dialog->open();
}

// Asks before linking and leaves the work to the caller's step, which runs on acceptance only;
// keeping the result unmatched calls nothing. A title of "Lipid panel" is quoted within the
// question.
void confirmMatch(QWidget& parent, const QString& title, std::function<void()> confirmed) {
    auto* dialog =
        new ConfirmDialog(parent, QStringLiteral("matchDialog"), QStringLiteral("Review unmatched result"),
                          {QStringLiteral("Link \"%1\" to the selected patient after checking identity?").arg(title)},
                          QStringLiteral("Keep unmatched"), QStringLiteral("Confirm match"), Consequence::Destructive);
    // Moving the step into the connection keeps it alive after this function returns. With the
    // dialog as context, the connection ends when the dialog is destroyed.
    QObject::connect(dialog, &QDialog::accepted, dialog, std::move(confirmed));
    dialog->open();
}

void queueResult(QWidget& parent, Store& store, Id practice, std::function<void()> queued) {
    auto* dialog = new FormDialog(parent, QStringLiteral("queueDialog"), QStringLiteral("Queue unmatched result"));
    TextField* title = dialog->addField(QStringLiteral("Title"), QStringLiteral("resultTitle"));
    TextField* details = dialog->addField(QStringLiteral("Details"), QStringLiteral("resultDetails"));
    // Opens on today's date as a suggestion that can be typed over.
    TextField* received =
        dialog->addField(QStringLiteral("Received YYYY-MM-DD"), QStringLiteral("receivedOn"), localToday());
    // The callback is moved into the step, which then owns it for as long as the dialog may need
    // it. No report is handed to finish here, unlike in the dialogs that take one.
    dialog->finish(QStringLiteral("Cancel"), QStringLiteral("Queue result"),
                   [&store, practice, title, details, received, queued = std::move(queued)] {
                       // The day alone is trimmed; title and details are passed on as typed.
                       FollowUpStore(store).addUnmatchedResult(practice, title->text(), details->text(),
                                                               received->text().trimmed());
                       // Reached only when the store call has not thrown, so the inbox is redrawn
                       // after the result is in the store.
                       queued();
                   });
    dialog->open();
}

// The encounters are read before the dialog is created, so if that read throws, no dialog is left
// half built and the exception reaches the caller.
void addRecord(QWidget& parent, Store& store, Id practice, Id file, const StatusReport& report) {
    const Rows encounters = ClinicalStore(store).patientEncounters(practice, file);
    auto* dialog =
        new FormDialog(parent, QStringLiteral("addRecordDialog"), QStringLiteral("Add clinical follow-up record"));
    QComboBox* kind = choice(*dialog, QStringLiteral("Record type"), QStringLiteral("recordType"));
    kind->addItems(clinicalRecordKinds());
    kind->setCurrentIndex(0);
    QComboBox* encounter =
        choice(*dialog, QStringLiteral("Linked encounter · optional"), QStringLiteral("linkedEncounter"));
    // Added without data, which is how the save step tells it from a real visit: its currentData
    // is an invalid QVariant. It is also the choice the box opens with.
    encounter->addItem(QStringLiteral("No encounter"));
    for (const Row& visit : encounters)
        encounter->addItem(visit.text(QStringLiteral("service_day")) + QStringLiteral(" · ") +
                               visit.text(QStringLiteral("practitioner")),
                           idData(visit.integer(QStringLiteral("id"))));
    encounter->setCurrentIndex(0);
    TextField* title = dialog->addField(QStringLiteral("Title"), QStringLiteral("recordTitle"));
    QPlainTextEdit* details = dialog->addNotes(QStringLiteral("Result, document summary or action details"),
                                               QStringLiteral("recordDetails"), 4);
    TextField* occurred = dialog->addField(QStringLiteral("Received / recorded on · YYYY-MM-DD"),
                                           QStringLiteral("recordedOn"), localToday());
    TextField* due = dialog->addField(QStringLiteral("Follow-up due · optional YYYY-MM-DD"), QStringLiteral("dueOn"));
    dialog->finish(QStringLiteral("Cancel"), QStringLiteral("Save record"),
                   [&store, practice, file, kind, encounter, title, details, occurred, due, report] {
                       // A due field left blank or holding only spaces becomes no due day, not an
                       // empty text.
                       const QString dueText = due->text().trimmed();
                       const QVariant linked = encounter->currentData();
                       // A visit with id 12 gives an encounterId of 12, while "No encounter" gives
                       // none. The texts are read now, so they include the user's last edit.
                       FollowUpStore(store).addClinicalRecord(
                           practice,
                           {.file = file,
                            .kind = kind->currentText(),
                            .title = title->text(),
                            .details = details->toPlainText(),
                            .occurredOn = occurred->text(),
                            .dueOn = dueText.isEmpty() ? std::nullopt : std::optional(dueText),
                            .encounterId = linked.isValid() ? std::optional(linked.toLongLong()) : std::nullopt});
                       // With "Document" chosen this reads "Document record saved." The box is
                       // read once more here, so the dialog must still exist at this point.
                       report(kind->currentText() + QStringLiteral(" record saved."));
                   });
    dialog->open();
}

}  // namespace qb::follow_up_dialogs
