#include "claims/screens/money_dialogs.h"

#include "claims/claim_money.h"
#include "claims/claim_timeline.h"
#include "claims/screens/claims.h"
#include "store/money_text.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace qb {

namespace {

// Rand typed into a money dialog, in cents, rounded half away from zero past the second decimal.
std::int64_t typedRand(const QString& text) {
    const auto amount = readDecimalAmount(text.trimmed());
    if (!amount) throw UserError(QStringLiteral("Enter a valid amount."));
    return amount->hundredths;
}

}  // namespace

void AssessmentDialog::open(Claims& screen, const Row& line) {
    const auto latest = screen.store().database.one(
        QStringLiteral("SELECT * FROM claim_line_assessments WHERE claim_line_id=? ORDER BY id DESC LIMIT 1"),
        {line.value(QStringLiteral("id"))});
    new AssessmentDialog(screen, line, latest);
}

AssessmentDialog::AssessmentDialog(Claims& screen, const Row& line, const std::optional<Row>& latest)
    : ClaimDialog(screen, QStringLiteral("assessmentDialog"), QStringLiteral("Assess claim line balance")) {
    const std::int64_t unapproved =
        line.integer(QStringLiteral("charged_cents")) - line.optInteger(QStringLiteral("approved_cents")).value_or(0);
    addText(QStringLiteral("Unapproved balance: R") + plainAmount(unapproved), QStringLiteral("unapprovedBalance"));
    const auto earlier = [&](const char* column) {
        return plainAmount(latest ? latest->integer(QLatin1String(column)) : 0);
    };
    TextField* due = addField(QStringLiteral("Patient responsibility (R)"), QStringLiteral("patientDue"),
                              earlier("patient_due_cents"));
    TextField* disputed =
        addField(QStringLiteral("Under review (R)"), QStringLiteral("disputed"), earlier("disputed_cents"));
    TextField* evidence = addCountedField(QStringLiteral("Assessment evidence"), QStringLiteral("evidence"), 500);
    if (latest)
        addText(QStringLiteral("Saving adds a new audit entry; prior assessments remain in history."),
                QStringLiteral("historyNote"));
    const Id id = line.integer(QStringLiteral("id"));
    finish(QStringLiteral("Save assessment"), [this, id, due, disputed, evidence] {
        const std::int64_t dueCents = typedRand(due->text()), disputedCents = typedRand(disputed->text());
        const QString proof = evidence->text();
        closeAndRun([&] {
            ClaimMoney(store()).assessClaimLineResponsibility(id, dueCents, disputedCents, proof);
            return QStringLiteral("Claim responsibility assessment saved locally.");
        });
    });
}

AdjustmentDialog::AdjustmentDialog(Claims& screen, Id claim)
    : ClaimDialog(screen, QStringLiteral("adjustmentDialog"), QStringLiteral("Record authorised scheme adjustment")) {
    TextField* amount = addField(QStringLiteral("Amount (R)"), QStringLiteral("amount"), QStringLiteral("0.00"));
    TextField* reference = addField(QStringLiteral("Scheme reference"), QStringLiteral("schemeReference"));
    TextField* evidence = addCountedField(QStringLiteral("Authorisation evidence"), QStringLiteral("evidence"), 500);
    finish(QStringLiteral("Record adjustment"), [this, claim, amount, reference, evidence] {
        const std::int64_t cents = typedRand(amount->text());
        const QString ref = reference->text().trimmed(), proof = evidence->text();
        closeAndRun([&] {
            ClaimMoney(store()).recordClaimAdjustment(
                claim, cents, proof, QStringLiteral("claim-adjustment:%1:%2").arg(claim).arg(ref), ref);
            return QStringLiteral("Authorised claim adjustment recorded in the local receivables journal.");
        });
    });
}

TimelineDialog::TimelineDialog(Claims& screen, Id claim)
    : ClaimDialog(screen, QStringLiteral("timelineDialog"), QStringLiteral("Record scheme timeline event")) {
    auto* kind = new DropDown;
    kind->setObjectName(QStringLiteral("eventKind"));
    kind->addItems(claimEventKinds());
    content().addWidget(captioned(QStringLiteral("Event"), kind));
    TextField* day = addField(QStringLiteral("Event date · YYYY-MM-DD"), QStringLiteral("eventDay"), localToday());
    TextField* reference = addField(QStringLiteral("Scheme reference"), QStringLiteral("schemeReference"));
    TextField* reason = addField(QStringLiteral("Reason (for correction / late review)"), QStringLiteral("reason"));
    TextField* evidence = addField(QStringLiteral("Evidence / proof of delivery"), QStringLiteral("evidence"));
    finish(QStringLiteral("Record"), [this, claim, kind, day, reference, reason, evidence] {
        const QString chosen = kind->currentText();
        const QString texts[] = {day->text(), reference->text(), reason->text(), evidence->text()};
        closeAndRun([&] {
            ClaimTimeline(store()).recordClaimTimelineEvent(claim, chosen, texts[0], texts[1], texts[2], texts[3]);
            return chosen + QStringLiteral(
                                " event recorded. Deadline clocks updated; review displayed dates against the relevant "
                                "scheme rules.");
        });
    });
}

}  // namespace qb
