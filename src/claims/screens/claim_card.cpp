#include "claims/screens/claim_card.h"

#include "claims/claims_store.h"
#include "claims/screens/claims.h"
#include "store/money_text.h"
#include "ui/choice_chip.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

namespace {

QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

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

}  // namespace

ClaimCard::ClaimCard(Claims& screen, const Row& claim)
    : _screen(screen), _claim(claim), _id(claim.integer(QStringLiteral("id"))) {
    setObjectName(QStringLiteral("claimCard"));
    shapeCard(*this, Elevation::Flat);
    const Theme& t = theme();
    Database& db = screen.store().database;
    _openSubmission = db.one(QStringLiteral("SELECT request_key, correction_version_id FROM claim_submissions "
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
    addLines(*layout);
    addActions(*layout);
}

void ClaimCard::addLines(QVBoxLayout& layout) {
    for (const Row& line : ClaimsStore(_screen.store()).claimLines(_id)) {
        const auto approved = line.optInteger(QStringLiteral("approved_cents"));
        layout.addWidget(
            entry(line.text(QStringLiteral("system")) + QStringLiteral(":") + line.text(QStringLiteral("code")) +
                      QStringLiteral(" · ") + line.text(QStringLiteral("description")),
                  QStringLiteral("Charged ") + plainRandsSignAfterR(line.integer(QStringLiteral("charged_cents"))) +
                      QStringLiteral(" · ") + line.text(QStringLiteral("decision")) + QLatin1Char(' ') +
                      (approved ? plainRandsSignAfterR(*approved) : QString()),
                  QStringLiteral("claimLine")));
    }
}

void ClaimCard::addActions(QVBoxLayout& layout) {
    auto* row = new FlowLayout(8);
    const auto action = [&](QPushButton* button, auto run) {
        connect(button, &QPushButton::clicked, this, run);
        row->addWidget(button);
    };
    const QString state = _claim.text(QStringLiteral("state"));
    if (state == claim_state::ready)
        action(tonalButton(QStringLiteral("Mark as submitted"), QStringLiteral("markSubmitted")),
               [this] { _screen.markSubmitted(_id, std::nullopt); });
    if (_openSubmission)
        action(
            tonalButton(QStringLiteral("Record scheme response"), QStringLiteral("recordResponse")),
            [this, key = _openSubmission->text(QStringLiteral("request_key"))] { _screen.recordResponse(_id, key); });
    auto* holder = new QWidget;
    holder->setLayout(row);
    layout.addWidget(holder);
}

}  // namespace qb
