#include "claims/screens/claim_card.h"

#include "claims/claim_money.h"
#include "claims/claims_store.h"
#include "claims/screens/claims.h"
#include "store/money_text.h"
#include "ui/choice_chip.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

// An amount as the card writes it: "R", the rand with two decimals, the minus after the "R".
QString cardRands(std::int64_t cents) { return plainRandsSignAfterR(cents); }

// One compact entry of the card: a line and the detail under it.
QWidget* entry(const QString& title, const QString& detail, const QString& name) {
    const Theme& t = theme();
    auto* box = new QWidget;
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(1);
    layout->addWidget(styledText(title, QStringLiteral("entryTitle"), t.type.body, t.ink));
    layout->addWidget(styledText(detail, QStringLiteral("entryDetail"), t.type.label, t.muted));
    return box;
}

// A pale primary box holding a part of the card that stands apart, such as its figures.
QFrame* tinted(const QString& name) {
    const Theme& t = theme();
    auto* box = new QFrame;
    box->setObjectName(name);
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

ClaimCard::ClaimCard(Claims& screen, const Row& claim)
    : _screen(screen), _db(screen.store().database), _claim(claim), _id(claim.integer(QStringLiteral("id"))) {
    setObjectName(QStringLiteral("claimCard"));
    shapeCard(*this, Elevation::Flat);
    const Theme& t = theme();
    const ClaimReceivableSummary figures = ClaimMoney(screen.store()).claimReceivableSummary(_id);
    _openSubmission = _db.one(QStringLiteral("SELECT request_key, correction_version_id FROM claim_submissions "
                                             "WHERE claim_id=? AND state IN ('Unknown','Submitted') "
                                             "ORDER BY id DESC LIMIT 1"),
                              {_id});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(8);
    layout->addWidget(styledText(QStringLiteral("Claim %1 · payer ref %2")
                                     .arg(_id)
                                     .arg(orDash(claim.text(QStringLiteral("external_reference")))),
                                 QStringLiteral("claimHeading"), t.type.strong, t.ink));
    addFigures(*layout, figures);
    addEvents(*layout);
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
        figure->setWordWrap(false);
        flow->addWidget(figure);
    }
    layout.addWidget(box);
}

void ClaimCard::addEvents(QVBoxLayout& layout) {
    for (const Row& e : _db.rows(QStringLiteral("SELECT kind, event_day, external_reference, reason, evidence FROM "
                                                "claim_timeline_events WHERE claim_id=? ORDER BY event_day, id DESC"),
                                 {_id}))
        layout.addWidget(
            entry(e.text(QStringLiteral("kind")) + QStringLiteral(" · ") + e.text(QStringLiteral("event_day")),
                  e.text(QStringLiteral("external_reference")) + QStringLiteral(" · ") +
                      e.text(QStringLiteral("reason")) + QStringLiteral(" · ") + e.text(QStringLiteral("evidence")),
                  QStringLiteral("claimEvent")));
}

void ClaimCard::addLines(QVBoxLayout& layout) {
    layout.addWidget(divider());
    for (const Row& line : ClaimsStore(_screen.store()).claimLines(_id)) {
        const auto approved = line.optInteger(QStringLiteral("approved_cents"));
        const QString decision = line.text(QStringLiteral("decision"));
        QWidget* shown = entry(
            line.text(QStringLiteral("system")) + QLatin1Char(':') + line.text(QStringLiteral("code")) +
                QStringLiteral(" · ") + line.text(QStringLiteral("description")),
            QStringLiteral("Charged ") + cardRands(line.integer(QStringLiteral("charged_cents"))) +
                QStringLiteral(" · ") + decision + QLatin1Char(' ') + (approved ? cardRands(*approved) : QString()),
            QStringLiteral("claimLine"));
        if (decision == QLatin1String("Pending")) {
            layout.addWidget(shown);
            continue;
        }
        auto* assess = new QToolButton;
        assess->setObjectName(QStringLiteral("assessLine"));
        assess->setToolTip(QStringLiteral("Assess patient due and disputed balance"));
        assess->setText(QStringLiteral("⚖"));
        assess->setAutoRaise(true);
        assess->setCursor(Qt::PointingHandCursor);
        connect(assess, &QToolButton::clicked, this, [this, line] { _screen.assessResponsibility(line); });
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(shown, 1);
        rowLayout->addWidget(assess, 0, Qt::AlignVCenter);
        layout.addWidget(row);
    }
}

void ClaimCard::addActions(QVBoxLayout& layout, const ClaimReceivableSummary& figures) {
    auto* holder = new QWidget;
    auto* row = new FlowLayout(8);
    holder->setLayout(row);
    const auto action = [&](QPushButton* button, auto run) {
        connect(button, &QPushButton::clicked, this, run);
        row->addWidget(button);
    };
    const QString state = _claim.text(QStringLiteral("state"));
    if (state == claim_state::ready)
        action(tonalButton(QStringLiteral("Mark as submitted"), QStringLiteral("markSubmitted")),
               [this] { _screen.markSubmitted(_id, std::nullopt); });
    if (figures.underReviewCents > 0) {
        QPushButton* adjust =
            textButton(QStringLiteral("Record authorised adjustment"), QStringLiteral("recordAdjustment"));
        adjust->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        action(adjust, [this] { _screen.recordAuthorisedAdjustment(_id); });
    }
    if (_openSubmission)
        action(
            tonalButton(QStringLiteral("Record scheme response"), QStringLiteral("recordResponse")),
            [this, key = _openSubmission->text(QStringLiteral("request_key"))] { _screen.recordResponse(_id, key); });
    action(textButton(QStringLiteral("Record scheme date"), QStringLiteral("recordTimeline")),
           [this] { _screen.recordTimeline(_id); });
    layout.addWidget(divider());
    layout.addWidget(holder);
}

}  // namespace qb
