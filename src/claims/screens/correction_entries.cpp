/*
 * Adds the follow-up to a payer's answer to a claim card: the newest correction, a pending
 * reversal and a recovery case that is still open. The constructor reads these three once, and the
 * add methods decide from them and the claim's state what to show and which buttons to offer. The
 * buttons write nothing themselves; they call the Claims screen, which opens a dialog or records
 * the step. The click handlers capture the screen pointer and copied values instead of this
 * object, so they do not depend on how long it lives.
 */
#include "claims/screens/correction_entries.h"

#include "claims/claim_corrections.h"
#include "claims/claim_rules.h"
#include "claims/screens/claim_card.h"
#include "claims/screens/claims.h"
#include "store/clock.h"
#include "store/money_text.h"
#include "ui/choice_chip.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// An entry with its own action at its right.
QWidget* entryWithAction(QWidget* entry, QPushButton* action) {
    // The box starts without a parent and gets one when the caller adds it to the card; the entry
    // and the button become its children here. The stretch of 1 gives spare width to the entry,
    // which keeps the button at the right edge.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(entry, 1);
    row->addWidget(action, 0, Qt::AlignVCenter);
    return box;
}

}  // namespace

// The optional rows stay empty when their query finds nothing, and the methods below read that as
// "do not show this part". Values are not refreshed later, so a change in the database needs a new
// object.
CorrectionEntries::CorrectionEntries(Claims& screen, const Row& claim)
    : _screen(screen),
      _claim(claim.integer(QStringLiteral("id"))),
      _state(claim.text(QStringLiteral("state"))),
      _payerReference(claim.text(QStringLiteral("external_reference"))) {
    Database& db = screen.store().database;
    // Versions are sorted downwards and cut to one row: with v1, v2 and v3 stored, only v3 is
    // shown and offered for resubmission.
    _correction = db.one(QStringLiteral("SELECT id, version, reason FROM claim_correction_versions WHERE claim_id=? "
                                        "ORDER BY version DESC LIMIT 1"),
                         {_claim});
    _pendingReversal = db.one(
        QStringLiteral("SELECT id, reason, requested_at FROM claim_reversals WHERE claim_id=? AND status='Pending'"),
        {_claim});
    // Picks the open case with the lowest id among the claim's reversals; a later one appears once
    // this one is in state Recovered. The inner sum adds up what has come in so far: recoveries of
    // 10000 and 5000 cents give 15000, and COALESCE gives 0 instead of null when there are none.
    _recoveryCase = db.one(
        QStringLiteral("SELECT k.*, (SELECT COALESCE(SUM(amount_cents),0) FROM claim_recoveries r WHERE "
                       "r.reversal_id=k.reversal_id) AS recovered FROM claim_recovery_cases k JOIN claim_reversals v "
                       "ON v.id=k.reversal_id WHERE v.claim_id=? AND k.state<>'Recovered' ORDER BY k.id LIMIT 1"),
        {_claim});
}

void CorrectionEntries::addEntries(QVBoxLayout& card) const {
    if (_correction) addCorrection(card);
    // A local pointer for the handlers to copy. Capturing the member would capture this, and a
    // click may come after this object is gone.
    Claims* screen = &_screen;
    if (_pendingReversal) {
        auto* respond = textButton(QStringLiteral("Record scheme response"), QStringLiteral("resolveReversal"));
        QObject::connect(respond, &QPushButton::clicked, respond,
                         [screen, reversal = _pendingReversal->integer(QStringLiteral("id"))] {
                             screen->resolveReversal(reversal);
                         });
        card.addWidget(entryWithAction(
            cardEntry(QStringLiteral("Reversal pending · ") + _pendingReversal->text(QStringLiteral("reason")),
                      localMinuteOf(_pendingReversal->text(QStringLiteral("requested_at"))),
                      QStringLiteral("pendingReversal")),
            respond));
    }
    if (_recoveryCase) {
        const Id reversal = _recoveryCase->integer(QStringLiteral("reversal_id"));
        // The amounts as read in the constructor serve both the label and the dialog. With 15000
        // of 40000 recovered the entry reads "15000/40000 cents" and the dialog is prefilled with
        // 25000.
        const std::int64_t expected = _recoveryCase->integer(QStringLiteral("expected_cents")),
                           recovered = _recoveryCase->integer(QStringLiteral("recovered"));
        auto* record = textButton(QStringLiteral("Record recovery"), QStringLiteral("recordRecovery"));
        QObject::connect(record, &QPushButton::clicked, record, [screen, reversal, expected, recovered] {
            screen->recordRecovery(reversal, expected, recovered);
        });
        card.addWidget(entryWithAction(
            cardEntry(QStringLiteral("Settled claim recovery · %1/%2 cents").arg(recovered).arg(expected), QString(),
                      QStringLiteral("recoveryCase")),
            record));
    }
}

// Needs a correction to be present, since _correction is dereferenced without a check; addEntries
// tests it before the call.
void CorrectionEntries::addCorrection(QVBoxLayout& card) const {
    const Theme& t = theme();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("latestCorrection"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->addWidget(styledText(QStringLiteral("Correction v%1 · %2")
                                   .arg(_correction->integer(QStringLiteral("version")))
                                   .arg(_correction->text(QStringLiteral("reason"))),
                               QStringLiteral("correctionTitle"), t.type.body, t.ink),
                    1);
    auto* toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("correctionToggle"));
    toggle->setAutoRaise(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setArrowType(Qt::DownArrow);
    head->addWidget(toggle);
    layout->addLayout(head);
    auto* lines = new QWidget;
    lines->setObjectName(QStringLiteral("correctionLines"));
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(16, 0, 0, 0);
    // The lines are read and built now, not when the user expands them, so opening the list costs
    // no query.
    for (const Row& line :
         ClaimCorrections(_screen.store()).correctionLines(_correction->integer(QStringLiteral("id"))))
        linesLayout->addWidget(
            cardEntry(line.text(QStringLiteral("system")) + QLatin1Char(':') + line.text(QStringLiteral("code")) +
                          QStringLiteral(" · ") + plainRandsSignAfterR(line.integer(QStringLiteral("charged_cents"))),
                      QStringLiteral("Original claim line #%1").arg(line.integer(QStringLiteral("claim_line_id"))),
                      QStringLiteral("correctionLine")));
    // Hidden at the start to agree with the down arrow set above, which stands for the collapsed
    // list.
    lines->hide();
    layout->addWidget(lines);
    // The arrow is set from the visibility after the switch. isVisible is also false while a
    // parent is hidden, but a click on the toggle means that the box around both is showing.
    QObject::connect(toggle, &QToolButton::clicked, lines, [toggle, lines] {
        lines->setVisible(!lines->isVisible());
        toggle->setArrowType(lines->isVisible() ? Qt::UpArrow : Qt::DownArrow);
    });
    card.addWidget(box);
}

// A claim whose state cannot be corrected gets no button. Otherwise "Prepare correction" is
// offered even when a version exists, so a further version can be made, while the resubmit button
// needs both a prepared version and no open submission.
void CorrectionEntries::addCorrectionActions(FlowLayout& row, bool openSubmission) const {
    if (!correctableClaim(_state)) return;
    Claims* screen = &_screen;
    const Id claim = _claim;
    if (_correction && !openSubmission) {
        auto* resubmit =
            textButton(QStringLiteral("Mark corrected version submitted"), QStringLiteral("markCorrectedSubmitted"));
        // The handler keeps the id of the version shown on this card, so the click submits that
        // version and does not look up the newest one again.
        QObject::connect(resubmit, &QPushButton::clicked, resubmit,
                         [screen, claim, correction = _correction->integer(QStringLiteral("id"))] {
                             screen->markSubmitted(claim, correction);
                         });
        row.addWidget(resubmit);
    }
    auto* prepare = textButton(QStringLiteral("Prepare correction"), QStringLiteral("prepareCorrection"));
    QObject::connect(prepare, &QPushButton::clicked, prepare, [screen, claim] { screen->prepareCorrection(claim); });
    row.addWidget(prepare);
}

// A pending reversal hides the request button, because its own entry on the card offers the
// scheme's response instead. Once that reversal is no longer pending, the claim's state alone
// decides.
void CorrectionEntries::addReversalAction(FlowLayout& row) const {
    if (!reversibleClaim(_state) || _pendingReversal) return;
    auto* request = textButton(QStringLiteral("Request reversal"), QStringLiteral("requestReversal"));
    QObject::connect(request, &QPushButton::clicked, request,
                     [screen = &_screen, claim = _claim, reference = _payerReference] {
                         screen->requestReversal(claim, reference);
                     });
    row.addWidget(request);
}

}  // namespace qb
