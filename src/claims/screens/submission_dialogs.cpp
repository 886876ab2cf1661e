/*
 * Collects what the user knows about a claim's way through a scheme, namely that it was sent, how
 * each line was decided and which rules the payer applies, and writes it through ClaimsStore. Each
 * open() creates its dialog, and the constructor adds the fields and ends with finish(), which
 * receives the confirm step. The submission and response dialogs read and check their fields first
 * and then save inside closeAndRun(), whose callback returns the sentence to report. The payer
 * rule dialog saves through runAction() and calls accept() itself.
 */
#include "claims/screens/submission_dialogs.h"

#include "claims/screens/claims.h"
#include "store/formatters.h"
#include "store/money_text.h"
#include "ui/action_guard.h"
#include "ui/choice_chip.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qb {

namespace {

// The chosen text becomes part of the stored submission reference, so rewording an entry also
// changes what later submissions record.
const QStringList kChannels{QStringLiteral("Switch"), QStringLiteral("Scheme portal"), QStringLiteral("Email"),
                            QStringLiteral("Fax")};

}  // namespace

void MarkSubmittedDialog::open(Claims& screen, Id claim, std::optional<Id> correction) {
    new MarkSubmittedDialog(screen, claim, correction);
}

// An empty correction means an ordinary submission. Otherwise it changes the title and is passed
// on to the store with the claim.
MarkSubmittedDialog::MarkSubmittedDialog(Claims& screen, Id claim, std::optional<Id> correction)
    : ClaimDialog(screen, QStringLiteral("markSubmittedDialog"),
                  correction ? QStringLiteral("Mark corrected claim as submitted")
                             : QStringLiteral("Mark claim as submitted")) {
    _channel = new DropDown;
    _channel->setObjectName(QStringLiteral("channel"));
    _channel->addItems(kChannels);
    content().addWidget(captioned(QStringLiteral("Sent via"), _channel));
    _reference = addField(QStringLiteral("Submission or transaction reference"), QStringLiteral("reference"));
    addText(QStringLiteral("From the switch, portal or your sent email. Leave blank if there is none."),
            QStringLiteral("referenceHelp"));
    finish(QStringLiteral("Mark submitted"), [this, claim, correction] {
        // The fields are read into locals before closeAndRun(), so the save works from plain
        // strings and not from the widgets.
        const QString channel = _channel->currentText();
        QString reference = _reference->text().trimmed();
        // A blank reference is replaced by one made of the claim id and the time in milliseconds:
        // claim 42 at 1700000000000000 microseconds gives "C42-1700000000000". Sent by email, it
        // is stored as "Email · C42-1700000000000".
        if (reference.isEmpty()) reference = QStringLiteral("C%1-%2").arg(claim).arg(microsSinceEpoch() / 1000);
        closeAndRun([&] {
            ClaimsStore(store()).beginClaimSubmission(claim, channel + QStringLiteral(" · ") + reference, correction);
            return QStringLiteral("Claim marked as submitted via %1. Record the scheme response when it arrives.")
                .arg(channel);
        });
    });
}

// Reads the claim's lines and finds out whether this submission was a correction before the dialog
// is built, because that decides which lines can be edited.
void ResponseDialog::open(Claims& screen, Id claim, const QString& requestKey) {
    Store& store = screen.store();
    const Rows lines = ClaimsStore(store).claimLines(claim);
    const bool correction = !store.database
                                 .scalar(QStringLiteral("SELECT correction_version_id FROM claim_submissions "
                                                        "WHERE claim_id=? AND request_key=?"),
                                         {claim, requestKey})
                                 .isNull();
    new ResponseDialog(screen, claim, requestKey, lines, correction);
}

// Adds one set of controls per claim line and keeps them in _lines in the order of the lines.
// decisions() walks _lines and returns its results in that same order.
ResponseDialog::ResponseDialog(Claims& screen, Id claim, const QString& requestKey, const Rows& lines, bool correction)
    : ClaimDialog(screen, QStringLiteral("responseDialog"), QStringLiteral("Record scheme response")) {
    const Theme& t = theme();
    addText(QStringLiteral("Capture what the scheme decided, from its response, remittance advice or portal. "
                           "Submitted as %1.")
                .arg(requestKey),
            QStringLiteral("responseIntro"));
    _reference = addField(QStringLiteral("Scheme claim reference"), QStringLiteral("schemeReference"));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Row& line = lines[i];
        // Counts from 1, so the object names agree with the line number in the message from
        // decisions().
        const QString n = QString::number(i + 1);
        LineControls controls{
            .line = line, .locked = correction && line.text(QStringLiteral("decision")) == QLatin1String("Approved")};
        content().addWidget(styledText(line.text(QStringLiteral("system")) + QLatin1Char(' ') +
                                           line.text(QStringLiteral("code")) + QStringLiteral(" · ") +
                                           rands(line.integer(QStringLiteral("charged_cents"))) +
                                           QStringLiteral(" charged"),
                                       QStringLiteral("lineHeading") + n, t.type.strong, t.ink));
        if (controls.locked) {
            addText(QStringLiteral("Approved on the original claim; unchanged."), QStringLiteral("lineLocked") + n);
        } else {
            auto* choice = new QHBoxLayout;
            choice->setSpacing(8);
            // A button group is exclusive by default. Each line needs its own, or a choice on one
            // line would undo the choice on another.
            auto* group = new QButtonGroup(this);
            auto* approved = new ChoiceChip(QStringLiteral("Approved"));
            approved->setObjectName(QStringLiteral("approved") + n);
            auto* rejected = new ChoiceChip(QStringLiteral("Rejected"));
            rejected->setObjectName(QStringLiteral("rejected") + n);
            group->addButton(approved);
            group->addButton(rejected);
            // Set before the toggled signal is connected, so the callback doesn't run for it. The
            // amount field and the label "Note (optional)" already fit the approved state.
            approved->setChecked(true);
            choice->addWidget(approved);
            choice->addWidget(rejected);
            choice->addStretch();
            content().addLayout(choice);
            controls.approved = approved;
            // Filled with the charged amount, so a line approved in full needs no typing.
            controls.amount = addField(QStringLiteral("Approved R"), QStringLiteral("amount") + n,
                                       plainAmount(line.integer(QStringLiteral("charged_cents"))));
            controls.note = addField(QStringLiteral("Note (optional)"), QStringLiteral("note") + n);
            // Watching the approved chip is enough, since the group switches it off when the other
            // is chosen. Hiding the amount doesn't clear it, so it is back if the user returns to
            // approved. The pointers are captured by value because controls ends with this pass of
            // the loop.
            connect(approved, &QPushButton::toggled, this, [amount = controls.amount, note = controls.note](bool on) {
                amount->setVisible(on);
                note->setLabel(on ? QStringLiteral("Note (optional)") : QStringLiteral("Rejection reason"));
            });
        }
        _lines.push_back(controls);
    }
    finish(QStringLiteral("Save response"), [this, claim, requestKey] {
        // Both checks run before closeAndRun(), so a bad amount or a missing reference leaves the
        // dialog open with its entries. decisions() has already shown its own message when it
        // returns nothing.
        const auto decided = decisions();
        if (!decided) return;
        const QString reference = _reference->text().trimmed();
        if (reference.isEmpty()) {
            showMessage(QStringLiteral("Enter the scheme claim reference."));
            return;
        }
        closeAndRun([&] {
            ClaimsStore(store()).resolveClaimSubmission(claim, requestKey, reference, *decided);
            return QStringLiteral("Scheme response recorded line by line.");
        });
    });
}

// Returns a decision for every line or none at all: the first unusable amount ends the loop, so a
// partly read response can't be saved.
std::optional<std::vector<PayerLineDecision>> ResponseDialog::decisions() {
    std::vector<PayerLineDecision> decided;
    for (std::size_t i = 0; i < _lines.size(); ++i) {
        const LineControls& c = _lines[i];
        // Must be tested first, because the chips and fields of a locked line were never made. Its
        // amount comes from approved_cents and not from the charged amount.
        if (c.locked) {
            decided.push_back(
                {.decision = QStringLiteral("Approved"),
                 .approvedCents = c.line.optInteger(QStringLiteral("approved_cents")),
                 .response = QStringLiteral("Previously approved line preserved from the original claim.")});
            continue;
        }
        const QString note = c.note->text().trimmed();
        // A rejected line carries no approved amount. Its hidden amount field isn't read, so
        // leftover text there can't block saving.
        if (!c.approved->isChecked()) {
            decided.push_back({.decision = QStringLiteral("Rejected"),
                               .response = note.isEmpty() ? QStringLiteral("Rejected by scheme.") : note});
            continue;
        }
        // Accepts a decimal comma by turning it into a point: "1250,50" is read as 1250.50, which
        // is 125050 cents.
        const auto amount = readDecimalAmount(c.amount->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
        // Zero and the full charge are both allowed. For a charge of 45000 cents, 450.00 passes
        // and 450.01, which is 45001 cents, is refused.
        if (!amount || amount->hundredths < 0 || amount->hundredths > c.line.integer(QStringLiteral("charged_cents"))) {
            showMessage(QStringLiteral("Line %1: enter an approved amount up to the charged amount.").arg(i + 1));
            return std::nullopt;
        }
        decided.push_back({.decision = QStringLiteral("Approved"),
                           .approvedCents = amount->hundredths,
                           .response = note.isEmpty() ? QStringLiteral("Approved by scheme.") : note});
    }
    return decided;
}

void PayerRuleDialog::open(Claims& screen, Id practice, const Row& cover, const LineCode& code,
                           const QString& serviceDay) {
    new PayerRuleDialog(screen, practice, cover, code, serviceDay);
}

// The code system, code and start day are filled in from the caller but stay editable. The scheme
// and plan can't be changed here; they are shown in the title and come from the cover.
PayerRuleDialog::PayerRuleDialog(Claims& screen, Id practice, const Row& cover, const LineCode& code,
                                 const QString& serviceDay)
    : ClaimDialog(screen, QStringLiteral("payerRuleDialog"),
                  QStringLiteral("Payer rules · %1 / %2")
                      .arg(cover.text(QStringLiteral("scheme")), cover.text(QStringLiteral("plan")))) {
    TextField* system = addField(QStringLiteral("Code system"), QStringLiteral("ruleSystem"), code.system);
    TextField* ruleCode = addField(QStringLiteral("Code"), QStringLiteral("ruleCode"), code.code);
    TextField* from = addField(QStringLiteral("Valid from · YYYY-MM-DD"), QStringLiteral("ruleValidFrom"), serviceDay);
    TextField* to = addField(QStringLiteral("Valid to · optional"), QStringLiteral("ruleValidTo"));
    TextField* source = addField(QStringLiteral("Payer source"), QStringLiteral("ruleSource"));
    TextField* reference = addField(QStringLiteral("Payer rule reference"), QStringLiteral("ruleReference"));
    auto* evidence = new QPlainTextEdit;
    evidence->setObjectName(QStringLiteral("ruleEvidence"));
    // Lets Tab move on to the check boxes instead of typing a tab into the evidence.
    evidence->setTabChangesFocus(true);
    evidence->setFixedHeight(evidence->fontMetrics().lineSpacing() * 3 + 2 * (evidence->frameWidth() + 4));
    content().addWidget(captioned(QStringLiteral("Rule evidence"), evidence));
    auto* referral = new QCheckBox(QStringLiteral("Require a patient referral record"));
    referral->setObjectName(QStringLiteral("requireReferral"));
    auto* authorisation = new QCheckBox(QStringLiteral("Require matching service authorisation"));
    authorisation->setObjectName(QStringLiteral("requireAuthorisation"));
    content().addWidget(referral);
    content().addWidget(authorisation);
    // Copied out of the row now, because cover is only a reference and may be gone when the button
    // is pressed.
    const QString scheme = cover.text(QStringLiteral("scheme")), plan = cover.text(QStringLiteral("plan"));
    // The fields are local pointers and not members, so the callback takes copies of them; their
    // contents are read at the moment of saving.
    finish(QStringLiteral("Save payer rule"), [=, this] {
        runAction(
            [&] {
                // A blank end day becomes an empty optional, a rule without an end, and not an
                // empty string. The other fields are passed on as typed.
                const QString end = to->text().trimmed();
                ClaimsStore(store()).addClaimPayerRule({.practice = practice,
                                                        .scheme = scheme,
                                                        .plan = plan,
                                                        .system = system->text(),
                                                        .code = ruleCode->text(),
                                                        .validFrom = from->text(),
                                                        .validTo = end.isEmpty() ? std::nullopt : std::optional(end),
                                                        .referral = referral->isChecked(),
                                                        .authorisation = authorisation->isChecked(),
                                                        .source = source->text(),
                                                        .reference = reference->text(),
                                                        .evidence = evidence->toPlainText()});
                // Reached only if the store call didn't throw, so a refused rule stays on screen
                // to be corrected.
                accept();
                // The this-> is needed: inside the constructor the bare name means its parameter,
                // not the method.
                this->screen().report(
                    QStringLiteral("Evidence-backed payer rule saved for %1 / %2.").arg(scheme, plan));
            },
            [this](const QString& failure) { this->screen().report(failure); });
    });
}

}  // namespace qb
