#include "claims/screens/remittance_line_review_dialog.h"

#include "claims/claim_rules.h"
#include "store/money_text.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qb {

RemittanceLineReviewDialog::RemittanceLineReviewDialog(QWidget& parent, Store& store, Id practice, const Row& line,
                                                       const Rows& candidates, Status status)
    : MaterialDialog(parent, OutsideClick::Ignored),
      _workflow(store),
      _practice(practice),
      _line(line.integer(QStringLiteral("id"))),
      _status(std::move(status)) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout =
        dialogFrame(*this, QStringLiteral("lineReviewDialog"),
                    QStringLiteral("Review %1 line").arg(line.text(QStringLiteral("transaction_reference"))));

    _claimLine = new DropDown;
    _claimLine->setObjectName(QStringLiteral("verifiedClaimLine"));
    const auto held = line.optInteger(QStringLiteral("claim_line_id"));
    for (const Row& candidate : candidates) {
        _candidates.push_back(candidate.integer(QStringLiteral("line_id")));
        _claimLine->addItem(QStringLiteral("%1 · %2 %3 · approved %4")
                                .arg(candidate.text(QStringLiteral("claim_reference")),
                                     candidate.text(QStringLiteral("code")), candidate.text(QStringLiteral("decision")),
                                     plainRands(candidate.integer(QStringLiteral("approved_cents")))));
        if (held && _candidates.back() == *held) _claimLine->setCurrentIndex(_claimLine->count() - 1);
    }
    if (!held || _claimLine->currentIndex() < 0) _claimLine->setCurrentIndex(0);
    layout->addWidget(captioned(QStringLiteral("Verified claim line"), _claimLine));

    _paid = new TextField(QStringLiteral("Paid amount (cents)"));
    _paid->setObjectName(QStringLiteral("paidCents"));
    _paid->setText(line.text(QStringLiteral("paid_cents")));
    _offset = new TextField(QStringLiteral("Offset (cents)"));
    _offset->setObjectName(QStringLiteral("offsetCents"));
    _offset->setText(line.text(QStringLiteral("offset_cents")));
    auto* amounts = new QHBoxLayout;
    amounts->addWidget(_paid);
    amounts->addWidget(_offset);
    layout->addLayout(amounts);

    _evidence = new QPlainTextEdit;
    _evidence->setObjectName(QStringLiteral("reviewEvidence"));
    _evidence->setFixedHeight(QFontMetrics(theme().font(theme().type.body)).lineSpacing() * 2 +
                              theme().size.fieldPadding * 2);
    layout->addWidget(captioned(QStringLiteral("Review evidence"), _evidence));

    auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* confirm = filledButton(QStringLiteral("Save review"), QStringLiteral("saveReview"));
    connect(confirm, &QPushButton::clicked, this, &RemittanceLineReviewDialog::save);
    setDefaultButton(confirm);
    layout->addLayout(dialogButtons({cancel, confirm}));
    setFixedWidth(theme().size.wideDialogWidth);
}

void RemittanceLineReviewDialog::save() {
    runAction(
        [&] {
            const std::int64_t paid = wholeNumber(_paid->text());
            const std::int64_t offset = wholeNumber(_offset->text());
            _workflow.reviewRemittanceLine(_practice, _line, _candidates.at(size_t(_claimLine->currentIndex())), paid,
                                           offset, _evidence->toPlainText());
            _status(QStringLiteral("ERA line reviewed with evidence."));
            accept();
        },
        _status);
}

}  // namespace qb
