/*
 * Turns what a user types after a payer's answer into calls on ClaimCorrections and puts the
 * outcome in the claims screen's status line. A static open creates the dialog, the constructor
 * lays out its fields, and the callback given to finish does the work on confirmation. There are
 * two orders of work. The correction dialog writes first and closes after success, so a refusal
 * leaves the typed text in place. The reversal and recovery dialogs copy their fields, close, and
 * then write through reportOutcome.
 */
#include "claims/screens/correction_dialogs.h"

#include "claims/claim_corrections.h"
#include "claims/claim_rules.h"
#include "claims/screens/claims.h"
#include "ui/action_guard.h"
#include "ui/text_field.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <functional>
#include <map>

namespace qb {

namespace {

// The dialog has closed: runs the step and shows its success sentence, or its failure, in the status line.
void reportOutcome(Claims& screen, const std::function<QString()>& step) {
    // The step is an argument of report, so it has to return before anything is shown: a step that
    // throws never reaches its success sentence, and the second callback reports the failure text
    // instead.
    runAction([&] { screen.report(step()); }, [&screen](const QString& failure) { screen.report(failure); });
}

// Builds the SYSTEM:CODE form that the field label asks for: system "A" with code "12" gives
// "A:12". It serves both to name a rejected line and to prefill its field.
QString lineCodeText(const Row& line) {
    return line.text(QStringLiteral("system")) + QLatin1Char(':') + line.text(QStringLiteral("code"));
}

}  // namespace

// Filters the claim's lines before any dialog exists, so the constructor gets at least one
// rejected line and shows at least one code field. Lines with another decision are left out.
void PrepareCorrectionDialog::open(Claims& screen, Id claim) {
    Rows rejected;
    for (const Row& line : ClaimsStore(screen.store()).claimLines(claim))
        if (line.text(QStringLiteral("decision")) == QLatin1String("Rejected")) rejected.push_back(line);
    if (rejected.empty()) return screen.report(QStringLiteral("There are no rejected lines to correct."));
    new PrepareCorrectionDialog(screen, claim, rejected);
}

// The rejected rows are a local of open, which returns while the dialog is still showing, so the
// finish callback holds its own copy of them.
PrepareCorrectionDialog::PrepareCorrectionDialog(Claims& screen, Id claim, const Rows& rejected)
    : ClaimDialog(screen, QStringLiteral("prepareCorrectionDialog"),
                  QStringLiteral("Prepare corrected claim version")) {
    addText(QStringLiteral("Previously approved lines and invoice amounts are carried forward unchanged."),
            QStringLiteral("correctionIntro"));
    // One field per rejected line, in the order of the rows: _codes[i] belongs to rejected[i], and
    // the save below pairs them by that index. A field left untouched submits the line's present
    // code again.
    for (const Row& line : rejected)
        _codes.push_back(addField(QStringLiteral("Rejected line %1 · SYSTEM:CODE").arg(lineCodeText(line)),
                                  QStringLiteral("correctedCode"), lineCodeText(line)));
    _reason = addField(QStringLiteral("Correction reason"), QStringLiteral("correctionReason"));
    // Open until the version is saved: a refusal shows here and on the status line, and what was typed stays.
    finish(QStringLiteral("Save version"), [this, &screen, claim, rejected] {
        runAction(
            [&] {
                // Keyed by claim line id, so what is stored does not depend on the order of the
                // fields.
                std::map<Id, LineCode> codes;
                for (std::size_t i = 0; i < rejected.size(); ++i) {
                    const auto code = typedLineCode(_codes[i]->text());
                    // Thrown before the database is touched: if two of three codes can be read and
                    // the third cannot, no version is created for any of them.
                    if (!code) throw UserError(QStringLiteral("Enter SYSTEM:CODE for each rejected line."));
                    codes[rejected[i].integer(QStringLiteral("id"))] = *code;
                }
                // This is the row id of the new version, not the number a user knows. The query
                // below reads that number, so row 57 may be reported as "Correction v2".
                const Id version =
                    ClaimCorrections(screen.store()).createClaimCorrection(claim, codes, _reason->text());
                const auto number =
                    screen.store()
                        .database
                        .scalar(QStringLiteral("SELECT version FROM claim_correction_versions WHERE id=?"), {version})
                        .integer();
                // Reached only when the save and the read of its number have both succeeded. An
                // exception above skips it, which is what keeps the dialog open.
                accept();
                screen.report(
                    QStringLiteral("Correction v%1 prepared. Original and approved line snapshots remain preserved.")
                        .arg(number));
            },
            [this, &screen](const QString& failure) {
                showMessage(failure);
                screen.report(failure);
            });
    });
}

void ReversalRequestDialog::open(Claims& screen, Id claim, const QString& payerReference) {
    new ReversalRequestDialog(screen, claim, payerReference);
}

// The payer reference comes from the claim card and is passed on unchanged; the user types only
// the reason.
ReversalRequestDialog::ReversalRequestDialog(Claims& screen, Id claim, const QString& payerReference)
    : ClaimDialog(screen, QStringLiteral("reversalRequestDialog"), QStringLiteral("Request claim reversal")) {
    _reason = addField(QStringLiteral("Reason for reversal"), QStringLiteral("reversalReason"));
    finish(QStringLiteral("Record pending request"), [this, &screen, claim, payerReference] {
        // Copied while the dialog is open, because the step runs after accept has closed it and
        // should not depend on its fields.
        const QString reason = _reason->text();
        accept();
        reportOutcome(screen, [&] {
            ClaimCorrections(screen.store()).requestClaimReversal(claim, payerReference, reason);
            return QStringLiteral("Reversal request is pending. No claim or recovery balance was changed.");
        });
    });
}

void ReversalResponseDialog::open(Claims& screen, Id reversal) { new ReversalResponseDialog(screen, reversal); }

// The checkbox decides which answer is recorded. Left unticked, as it starts, the response counts
// as a rejection by the scheme, and the reference and evidence are sent along in both cases.
ReversalResponseDialog::ReversalResponseDialog(Claims& screen, Id reversal)
    : ClaimDialog(screen, QStringLiteral("reversalResponseDialog"), QStringLiteral("Record scheme reversal response")) {
    _confirmed = new QCheckBox(QStringLiteral("Scheme confirmed reversal"));
    _confirmed->setObjectName(QStringLiteral("schemeConfirmed"));
    content().addWidget(_confirmed, 0, Qt::AlignLeft);
    _reference = addField(QStringLiteral("Confirmation reference"), QStringLiteral("confirmationReference"));
    _evidence = addField(QStringLiteral("Evidence"), QStringLiteral("reversalEvidence"));
    finish(QStringLiteral("Record response"), [this, &screen, reversal] {
        const bool confirmed = _confirmed->isChecked();
        const QString reference = _reference->text(), evidence = _evidence->text();
        accept();
        reportOutcome(screen, [&] {
            ClaimCorrections(screen.store()).confirmClaimReversal(reversal, confirmed, reference, evidence);
            return confirmed ? QStringLiteral(
                                   "Confirmed reversal recorded; settled amounts remain tracked as "
                                   "recoverable.")
                             : QStringLiteral("Scheme rejected the reversal request; original claim decisions remain.");
        });
    });
}

// The dialog gets the difference, not the two totals: 50000 cents expected and 20000 recovered
// prefill the amount with 30000. The user may overwrite it with a smaller part payment.
void RecoveryDialog::open(Claims& screen, Id reversal, std::int64_t expectedCents, std::int64_t recoveredCents) {
    new RecoveryDialog(screen, reversal, expectedCents - recoveredCents);
}

RecoveryDialog::RecoveryDialog(Claims& screen, Id reversal, std::int64_t outstandingCents)
    : ClaimDialog(screen, QStringLiteral("recoveryDialog"), QStringLiteral("Record confirmed claim recovery")) {
    _amount = addField(QStringLiteral("Recovered amount · cents"), QStringLiteral("recoveredAmount"),
                       QString::number(outstandingCents));
    _reference = addField(QStringLiteral("Unique bank/reference"), QStringLiteral("recoveryReference"));
    _evidence = addField(QStringLiteral("Evidence"), QStringLiteral("recoveryEvidence"));
    finish(QStringLiteral("Record recovery"), [this, &screen, reversal] {
        const QString amount = _amount->text(), reference = _reference->text(), evidence = _evidence->text();
        accept();
        // The amount is still text when the dialog closes and is parsed inside the step, so a
        // refusal of the number takes the same way to the status line as a refusal by the store.
        reportOutcome(screen, [&] {
            ClaimCorrections(screen.store()).recordClaimRecovery(reversal, wholeNumber(amount), reference, evidence);
            return QStringLiteral("Recovery recorded separately from the patient account.");
        });
    });
}

}  // namespace qb
