/*
 * Lays out one claim as a column of sections: figures, regulatory clocks, recorded history, claim
 * lines and the buttons that act on it. The constructor does the reading and building in one pass,
 * and nothing here refreshes a card afterwards, so changed data needs a new card. The money
 * figures are read once and passed both to the section that shows them and to the one that chooses
 * buttons, so the two agree. The open submission must be looked up before the buttons are added,
 * and the claim lines are kept in a member because a later click looks them up by row. Button
 * clicks are handed to the Claims screen, which must outlive the card.
 */
#include "claims/screens/claim_card.h"

#include "claims/claim_deadlines.h"
#include "claims/claim_followups.h"
#include "claims/claim_money.h"
#include "claims/claims_store.h"
#include "claims/screens/claims.h"
#include "store/clock.h"
#include "store/money_text.h"
#include "ui/choice_chip.h"
#include "ui/entry_list.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qb {

namespace {

// The overloads differ on blanks: an empty plain string becomes a dash, but an optional that holds
// an empty string is returned as it is. For days only a missing value gives the dash, so 0 is
// written "0".
QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }
QString orDash(const std::optional<QString>& text) { return text ? *text : QStringLiteral("—"); }
QString orDash(const std::optional<int>& days) { return days ? QString::number(*days) : QStringLiteral("—"); }

// An amount as the card writes it: "R", the rand with two decimals, the minus after the "R".
QString cardRands(std::int64_t cents) { return plainRandsSignAfterR(cents); }

// One text of an entry; its colour comes from the card's one style sheet, so that a busy claim's hundreds of
// entries share it instead of each styling its own labels.
QLabel* entryText(const QString& text, const QString& name, const TypeStyle& type) {
    // Plain text format keeps stored wording literal: a reason containing "<b>" shows those
    // characters instead of turning bold.
    auto* label = new QLabel(text);
    // The object name is what the card's style sheet selects on, so it must stay "entryTitle" or
    // "entryDetail" for the label to get its colour.
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(theme().font(type));
    return label;
}

// One compact entry of the card: a line and the detail under it.
QWidget* entry(const QString& title, const QString& detail, const QString& name) {
    auto* box = new QWidget;
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(1);
    layout->addWidget(entryText(title, QStringLiteral("entryTitle"), theme().type.body));
    // An empty detail adds no label, which avoids a blank line under the title.
    if (!detail.isEmpty()) layout->addWidget(entryText(detail, QStringLiteral("entryDetail"), theme().type.label));
    return box;
}

// A pale primary box holding a part of the card that stands apart, such as its figures.
QFrame* tinted(const QString& name) {
    const Theme& t = theme();
    auto* box = new QFrame;
    box->setObjectName(name);
    // The selector names this one frame. A bare QFrame rule would also reach the labels inside,
    // since QLabel derives from QFrame, and would paint the tint a second time behind them.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: %3px; }")
                           .arg(name, rgba(t.primary, 0.06))
                           .arg(t.radius.card / 2));
    return box;
}

QWidget* divider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(theme().hairline.name()));
    return line;
}

}  // namespace

// Gives other source files access to entry, which is private to this one through the unnamed
// namespace.
QWidget* cardEntry(const QString& title, const QString& detail, const QString& name) {
    return entry(title, detail, name);
}

// The row is copied into _claim, so the caller's row may go once construction ends. The screen and
// its database are held by reference and must stay alive as long as the card.
ClaimCard::ClaimCard(Claims& screen, const Row& claim)
    : _screen(screen),
      _db(screen.store().database),
      _claim(claim),
      _id(claim.integer(QStringLiteral("id"))),
      _corrections(screen, claim) {
    setObjectName(QStringLiteral("claimCard"));
    shapeCard(*this, Elevation::Flat);
    const Theme& t = theme();
    // Appends to the sheet already on the card, so it has to follow shapeCard. Setting only these
    // two rules would discard whatever sheet was there.
    setStyleSheet(styleSheet() + QStringLiteral(" QLabel#entryTitle { color: %1; } QLabel#entryDetail { color: %2; }")
                                     .arg(t.ink.name(), t.muted.name()));
    const ClaimReceivableSummary figures = ClaimMoney(screen.store()).claimReceivableSummary(_id);
    // Takes the newest submission still in one of the two states, not simply the newest. With id 4
    // Submitted and id 7 in some other state, id 4 is chosen. No match leaves the optional empty,
    // and the button for recording a response is then left out.
    _openSubmission = _db.one(QStringLiteral("SELECT request_key, correction_version_id FROM claim_submissions "
                                             "WHERE claim_id=? AND state IN ('Unknown','Submitted') "
                                             "ORDER BY id DESC LIMIT 1"),
                              {_id});

    // The layout is installed on the card, so widgets added to it become the card's children and
    // are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(8);
    layout->addWidget(styledText(QStringLiteral("Claim %1 · payer ref %2")
                                     .arg(_id)
                                     .arg(orDash(claim.text(QStringLiteral("external_reference")))),
                                 QStringLiteral("claimHeading"), t.type.strong, t.ink));
    // The calls run in the order the sections appear from top to bottom, with the correction
    // entries between the timeline events and the submission attempts.
    addFigures(*layout, figures);
    addClocks(*layout);
    addEvents(*layout);
    _corrections.addEntries(*layout);
    addAttempts(*layout);
    addDecisions(*layout);
    addFollowups(*layout);
    addLines(*layout);
    addActions(*layout, figures);
}

void ClaimCard::addFigures(QVBoxLayout& layout, const ClaimReceivableSummary& figures) {
    const Theme& t = theme();
    QFrame* box = tinted(QStringLiteral("claimFigures"));
    auto* flow = new FlowLayout(18);
    flow->setContentsMargins(14, 10, 14, 10);
    box->setLayout(flow);
    const std::pair<const char*, std::int64_t> shown[] = {
        {"Outstanding", figures.outstandingCents}, {"Scheme pending", figures.schemePendingCents},
        {"Patient due", figures.patientDueCents},  {"Under review", figures.underReviewCents},
        {"Adjusted", figures.adjustedCents},       {"Paid to member", figures.memberFollowupCents}};
    for (const auto& [label, cents] : shown) {
        QLabel* figure = styledText(QLatin1String(label) + QLatin1Char(' ') + cardRands(cents),
                                    QStringLiteral("claimFigure"), t.type.emphasis, t.ink);
        // Without wrapping, a label and its amount stay together on one line, and the flow layout
        // arranges whole figures.
        figure->setWordWrap(false);
        flow->addWidget(figure);
    }
    layout.addWidget(box);
}

void ClaimCard::addClocks(QVBoxLayout& layout) {
    const Theme& t = theme();
    const ClaimClocks c = ClaimDeadlines(_screen.store()).claimRegulatoryClocks(_id);
    // The first two places are filled one at a time and the other seven in a single call, in the
    // order of their numbers. A new place in the middle means renumbering the later ones and
    // moving the matching argument. The resubmitted and settled dates have a template of their
    // own, numbered from %1 again.
    const QString text =
        QStringLiteral(
            "Regulation 6 tracking · service fourth-month %1 (%2 days) · scheme received %3 · notify-by %4 "
            "(%5 days) · returned %6 · correction 60-day %7 (%8 days) · returned fourth-month %9")
            .arg(c.serviceFourthMonth)
            .arg(c.fourthMonthAlert)
            .arg(c.schemeReceivedOn.value_or(QStringLiteral("not recorded")), orDash(c.noticeDue),
                 orDash(c.noticeAlert), orDash(c.returnedOn), orDash(c.correctionDue60Days), orDash(c.correctionAlert),
                 orDash(c.returnFourthMonth)) +
        QStringLiteral(" · resubmitted %1 · settled %2").arg(orDash(c.resubmittedOn), orDash(c.settledOn));
    // A clock due within a week, or overdue, turns the line red.
    const auto near = [](const std::optional<int>& days) { return days && *days <= 7; };
    // A count of 7 or -3 makes the line urgent, while 8 or a missing count does not. One urgent
    // count out of the three is enough. The returned fourth-month date is shown but plays no part
    // in the colour.
    const bool urgent = near(c.fourthMonthAlert) || near(c.noticeAlert) || near(c.correctionAlert);
    QFrame* box = tinted(QStringLiteral("claimClocksBox"));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 10, 14, 10);
    QLabel* clocks = styledText(text, QStringLiteral("claimClocks"), t.type.label, urgent ? t.error : t.ink);
    // The property carries the same flag as the colour, so the state can be read from the label
    // without comparing colours.
    clocks->setProperty("urgent", urgent);
    inner->addWidget(clocks);
    layout.addWidget(box);
}

void ClaimCard::addEvents(QVBoxLayout& layout) {
    std::vector<EntryRow> rows;
    // DESC applies to id alone: days run from earliest to latest, and among events of the same day
    // the one with the highest id comes first.
    for (const Row& e : _db.rows(QStringLiteral("SELECT kind, event_day, external_reference, reason, evidence FROM "
                                                "claim_timeline_events WHERE claim_id=? ORDER BY event_day, id DESC"),
                                 {_id}))
        rows.push_back(
            {.title = e.text(QStringLiteral("kind")) + QStringLiteral(" · ") + e.text(QStringLiteral("event_day")),
             .detail = e.text(QStringLiteral("external_reference")) + QStringLiteral(" · ") +
                       e.text(QStringLiteral("reason")) + QStringLiteral(" · ") + e.text(QStringLiteral("evidence"))});
    addList(layout, QStringLiteral("claimEvents"), std::move(rows));
}

void ClaimCard::addAttempts(QVBoxLayout& layout) {
    std::vector<EntryRow> rows;
    // The latest version comes first. A null resolved_at is written as "pending" and never reaches
    // localMinuteOf, and an empty payer reference becomes a dash.
    for (const Row& s : _db.rows(QStringLiteral("SELECT version, state, request_key, transmitted_at, resolved_at, "
                                                "payer_reference FROM claim_submissions WHERE claim_id=? "
                                                "ORDER BY version DESC"),
                                 {_id}))
        rows.push_back({.title = QStringLiteral("Submission v%1 · %2")
                                     .arg(s.integer(QStringLiteral("version")))
                                     .arg(s.text(QStringLiteral("state"))),
                        .detail = QStringLiteral("Request %1 · transmitted %2 · resolved %3 · payer ref %4")
                                      .arg(s.text(QStringLiteral("request_key")),
                                           localMinuteOf(s.text(QStringLiteral("transmitted_at"))),
                                           s.isNull(QStringLiteral("resolved_at"))
                                               ? QStringLiteral("pending")
                                               : localMinuteOf(s.text(QStringLiteral("resolved_at"))),
                                           orDash(s.text(QStringLiteral("payer_reference"))))});
    // The request, both instants and the payer's reference need two lines.
    addList(layout, QStringLiteral("submissionAttempts"), std::move(rows), {}, 2);
}

void ClaimCard::addDecisions(QVBoxLayout& layout) {
    std::vector<EntryRow> rows;
    // Gives one entry per stored response, not per submission, running from the oldest version up,
    // the reverse of the attempts list. Two lines with one response each in v1 and v2 make four
    // entries: both lines of v1, then both of v2.
    for (const Row& d : _db.rows(
             QStringLiteral("SELECT s.version, s.payer_reference, l.system, l.code, r.decision, r.approved_cents, "
                            "r.response, r.recorded_at FROM claim_submission_responses r JOIN claim_submissions s ON "
                            "s.id=r.submission_id JOIN claim_lines l ON l.id=r.claim_line_id WHERE s.claim_id=? "
                            "ORDER BY s.version, l.id"),
             {_id}))
        rows.push_back(
            {.title = QStringLiteral("v%1 · %2:%3 · %4 %5")
                          .arg(d.integer(QStringLiteral("version")))
                          .arg(d.text(QStringLiteral("system")), d.text(QStringLiteral("code")),
                               d.text(QStringLiteral("decision")), d.text(QStringLiteral("approved_cents"))),
             .detail = QStringLiteral("Payer %1 · %2 · %3")
                           .arg(d.text(QStringLiteral("payer_reference")), d.text(QStringLiteral("response")),
                                localMinuteOf(d.text(QStringLiteral("recorded_at"))))});
    addList(layout, QStringLiteral("payerDecisions"), std::move(rows));
}

void ClaimCard::addFollowups(QVBoxLayout& layout) {
    std::vector<EntryRow> rows;
    // The entries keep the order in which claimFollowups returns them; nothing is sorted here.
    for (const Row& f : ClaimFollowups(_screen.store()).claimFollowups(_id))
        rows.push_back({.title = QStringLiteral("Follow-up · %1 · due %2")
                                     .arg(f.text(QStringLiteral("owner")), f.text(QStringLiteral("due_on"))),
                        .detail = QStringLiteral("%1 · %2 · assigned %3")
                                      .arg(f.text(QStringLiteral("reason")), f.text(QStringLiteral("evidence")),
                                           localMinuteOf(f.text(QStringLiteral("created_at"))))});
    addList(layout, QStringLiteral("claimFollowups"), std::move(rows));
}

void ClaimCard::addLines(QVBoxLayout& layout) {
    layout.addWidget(divider());
    // Kept in a member because the click handler below runs long after this method has returned.
    _lines = ClaimsStore(_screen.store()).claimLines(_id);
    std::vector<EntryRow> rows;
    // Pushes exactly one entry per line, in the same order, so a row number in the list is also an
    // index into _lines. Skipping or sorting entries here would open the assessment for the wrong
    // line.
    for (const Row& line : _lines) {
        // A missing approved amount differs from zero: null leaves the text after the decision
        // blank, while 0 is written out as an amount. A line charged 45000 cents and still Pending
        // with null reads "Charged R450.00 · Pending" and takes no action.
        const auto approved = line.optInteger(QStringLiteral("approved_cents"));
        const QString decision = line.text(QStringLiteral("decision"));
        // A decided line can be assessed for what the patient owes and what is disputed.
        rows.push_back({.title = line.text(QStringLiteral("system")) + QLatin1Char(':') +
                                 line.text(QStringLiteral("code")) + QStringLiteral(" · ") +
                                 line.text(QStringLiteral("description")),
                        .detail = QStringLiteral("Charged ") +
                                  cardRands(line.integer(QStringLiteral("charged_cents"))) + QStringLiteral(" · ") +
                                  decision + QLatin1Char(' ') + (approved ? cardRands(*approved) : QString()),
                        .takesActions = decision != QLatin1String("Pending")});
    }
    EntryList* list = addList(
        layout, QStringLiteral("claimLines"), std::move(rows),
        {{lineIcon(Glyph::wallet, theme().primary), QStringLiteral("Assess patient due and disputed balance")}});
    // The handler ignores the action number because the list has only one action. It copies
    // nothing, so it relies on _lines staying unchanged after the list is filled.
    connect(list, &EntryList::actionClicked, this,
            [this](int row, int) { _screen.assessResponsibility(_lines[static_cast<std::size_t>(row)]); });
}

// The rows must be set before the list is fitted to them and before its count decides whether it
// shows. An empty list is still added to the layout, only hidden, and the pointer is returned so
// that a caller can connect to its signals.
EntryList* ClaimCard::addList(QVBoxLayout& layout, const QString& name, std::vector<EntryRow> rows,
                              std::vector<EntryAction> actions, int detailLines) {
    auto* list = new EntryList(name, std::move(actions), detailLines);
    list->setRows(std::move(rows));
    list->fitRows();
    list->setVisible(list->count() > 0);
    layout.addWidget(list);
    return list;
}

void ClaimCard::addActions(QVBoxLayout& layout, const ClaimReceivableSummary& figures) {
    auto* holder = new QWidget;
    auto* row = new FlowLayout(8);
    holder->setLayout(row);
    // Wires a button to its handler and appends it, so the order of the calls below is the order
    // of the buttons. Using the card as the connection's context ends the link when the card is
    // destroyed.
    const auto action = [&](QPushButton* button, auto run) {
        connect(button, &QPushButton::clicked, this, run);
        row->addWidget(button);
    };
    // The state comes from the row copied at construction, so the choice of buttons reflects the
    // claim as it was then. A ready claim with nothing under review and no open submission gets
    // "Mark as submitted", "Record scheme date" and "Assign follow-up", plus whatever the
    // correction entries add.
    const QString state = _claim.text(QStringLiteral("state"));
    if (state == claim_state::ready)
        action(tonalButton(QStringLiteral("Mark as submitted"), QStringLiteral("markSubmitted")),
               [this] { _screen.markSubmitted(_id, std::nullopt); });
    // A zero or negative balance under review offers no adjustment.
    if (figures.underReviewCents > 0) {
        QPushButton* adjust =
            textButton(QStringLiteral("Record authorised adjustment"), QStringLiteral("recordAdjustment"));
        adjust->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        action(adjust, [this] { _screen.recordAuthorisedAdjustment(_id); });
    }
    // The request key is copied into the handler, so the response is recorded against the
    // submission found when the card was built, even if a newer one has been stored since.
    if (_openSubmission)
        action(
            tonalButton(QStringLiteral("Record scheme response"), QStringLiteral("recordResponse")),
            [this, key = _openSubmission->text(QStringLiteral("request_key"))] { _screen.recordResponse(_id, key); });
    // The corrections are told whether a submission is open, not which one.
    _corrections.addCorrectionActions(*row, _openSubmission.has_value());
    action(textButton(QStringLiteral("Record scheme date"), QStringLiteral("recordTimeline")),
           [this] { _screen.recordTimeline(_id); });
    // The reversal has its own call, apart from the other correction actions, which places it
    // between the scheme date and the follow-up.
    _corrections.addReversalAction(*row);
    action(textButton(QStringLiteral("Assign follow-up"), QStringLiteral("scheduleFollowup")),
           [this] { _screen.scheduleFollowup(_id); });
    // The rule and the button row go in last, which keeps them at the foot of the card.
    layout.addWidget(divider());
    layout.addWidget(holder);
}

}  // namespace qb
