/*
 * Records a scheme exclusion against one of a patient's cover periods, and withdraws an exclusion
 * on written evidence. Recording starts at the static open(), which reads the memberships and
 * creates the dialog only if there is at least one. Both dialogs leave layout, buttons and error
 * reporting to the base class and supply a save step that calls CoverageExclusionStore. The period
 * chooser and the evidence box are not text fields, so the first dialog keeps its own pointers to
 * them and places them through an arrange step.
 */
#include "claims/screens/exclusion_dialogs.h"

#include "claims/coverage_exclusion_store.h"
#include "claims/coverage_store.h"
#include "clinical/screens/diary_parts.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qb {

namespace {

// Positions in the field list of the recording dialog, from system at 0 to reference at 6; keep
// both in the same order. The membership and the evidence have no entry because they are read from
// their own widgets.
enum Field { system, code, description, validFrom, validTo, source, reference };

// The lines of free text the evidence field shows.
constexpr int kEvidenceLines = 3;

// Gives the text of one choice. Scheme A with plan B and an empty valid_to reads "A / B · ", then
// the start date, then "to Open".
QString periodLine(const Row& membership) {
    const QString end = membership.text(QStringLiteral("valid_to"));
    return membership.text(QStringLiteral("scheme")) + QStringLiteral(" / ") + membership.text(QStringLiteral("plan")) +
           QStringLiteral(" · ") + membership.text(QStringLiteral("valid_from")) + QStringLiteral(" to ") +
           (end.isEmpty() ? QStringLiteral("Open") : end);
}

}  // namespace

RecordExclusionDialog* RecordExclusionDialog::open(QWidget& parent, Store& store, Id practice, Id file,
                                                   StatusSink status) {
    // Stays null unless the constructor completes, so callers must expect null, for instance when
    // the patient has no cover period.
    RecordExclusionDialog* dialog = nullptr;
    runAction(
        [&] {
            // Read anew at each opening; the choices then stay as they are for the life of the
            // dialog.
            const Rows memberships = CoverageStore(store).memberships(practice, file);
            if (memberships.empty()) {
                status(QStringLiteral("Add a medical scheme cover period before recording exclusions."));
                return;
            }
            // The sink is copied, not moved, because runAction is given the same one for its own
            // reports.
            dialog = new RecordExclusionDialog(parent, store, practice, file, memberships, status);
            // The qualified name is needed because the static open() of this class hides the one
            // inherited from QDialog. The call returns at once, so the caller gets the pointer
            // while the dialog is still showing.
            dialog->QDialog::open();
        },
        status);
    return dialog;
}

RecordExclusionDialog::RecordExclusionDialog(QWidget& parent, Store& store, Id practice, Id file,
                                             const Rows& memberships, StatusSink status)
    : CoverageDialog(parent, QStringLiteral("recordExclusionDialog"), QStringLiteral("Record scheme code exclusion"),
                     std::move(status)) {
    // The chooser and the evidence box are made before build(), because the arrange step places
    // them while build() runs.
    _membership = choiceField(QStringLiteral("membership"));
    for (const Row& membership : memberships)
        _membership->addItem(periodLine(membership), idData(membership.integer(QStringLiteral("id"))));
    // Preselecting the first period gives currentData() an id even if the user never touches the
    // chooser. This relies on open() refusing an empty list; with no entries the id would come out
    // as 0.
    _membership->setCurrentIndex(0);
    _evidence = notesField(QStringLiteral("evidence"), kEvidenceLines);
    // A placeholder for both date boxes. Valid from starts with today's date, so its hint shows
    // only once the box is cleared.
    const QString day = QStringLiteral("YYYY-MM-DD");
    build(
        {{QStringLiteral("System"), QStringLiteral("system")},
         {QStringLiteral("Code"), QStringLiteral("code")},
         {QStringLiteral("Description"), QStringLiteral("description")},
         {QStringLiteral("Valid from"), QStringLiteral("validFrom"), localToday(), day},
         {QStringLiteral("Valid to (optional)"), QStringLiteral("validTo"), {}, day},
         {QStringLiteral("Source"), QStringLiteral("source")},
         {QStringLiteral("Reference"), QStringLiteral("reference")}},
        QStringLiteral("Save exclusion"),
        [this, exclusions = CoverageExclusionStore(store), practice, file]() mutable {
            // An end date that is blank or only spaces becomes nullopt below, which leaves the
            // exclusion without an end.
            const QString end = text(validTo).trimmed();
            // The membership is identified by the id stored with the chosen entry, so the wording
            // or order of the choices can change without affecting what is saved.
            exclusions.addCoverageExclusion(practice, file,
                                            {.membershipId = _membership->currentData().toLongLong(),
                                             .system = text(system),
                                             .code = text(code),
                                             .description = text(description),
                                             .validFrom = text(validFrom),
                                             .validTo = end.isEmpty() ? std::nullopt : std::optional<QString>(end),
                                             .source = text(source),
                                             .reference = text(reference),
                                             .evidence = _evidence->toPlainText()});
            return QStringLiteral(
                "Evidence-backed exclusion saved; matching claims are flagged on its effective "
                "dates.");
        },
        [this](QVBoxLayout& content, const QList<QWidget*>& fields) {
            // Puts the period first and the evidence last, with the seven text fields between them
            // in list order.
            content.addWidget(captioned(QStringLiteral("Membership"), _membership));
            for (QWidget* field : fields) content.addWidget(field);
            content.addWidget(captioned(QStringLiteral("Evidence"), _evidence));
        });
}

WithdrawExclusionDialog::WithdrawExclusionDialog(QWidget& parent, Store& store, Id practice, Id exclusion,
                                                 StatusSink status)
    : CoverageDialog(parent, QStringLiteral("withdrawExclusionDialog"), QStringLiteral("Withdraw scheme exclusion"),
                     std::move(status)) {
    build({{QStringLiteral("Scheme evidence / reference"), QStringLiteral("withdrawalEvidence")}},
          QStringLiteral("Record withdrawal"),
          [this, exclusions = CoverageExclusionStore(store), practice, exclusion]() mutable {
              // Position 0 is the only field of this dialog. The exclusion id was captured when
              // the dialog was built, so a later redraw of the screen does not change which
              // exclusion is withdrawn.
              exclusions.withdrawCoverageExclusion(practice, exclusion, text(0));
              return QStringLiteral("Exclusion withdrawal recorded with evidence.");
          });
}

}  // namespace qb
