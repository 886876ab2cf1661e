#include "billing/screens/evidence_dialog.h"

#include "billing/screens/finance_dialog_parts.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

QPlainTextEdit* twoLineBox(const QString& name) {
    auto* box = new QPlainTextEdit;
    box->setObjectName(name);
    box->setTabChangesFocus(true);
    box->setFixedHeight(TextField().sizeHint().height() + QFontMetrics(box->font()).lineSpacing());
    return box;
}

void EvidenceDialog::ask(QWidget& parent, const EvidenceQuestion& question, FinanceStatusSink& status,
                         std::function<void(const QString& evidence)> decide) {
    static_cast<QDialog*>(new EvidenceDialog(parent, question, status, std::move(decide)))->open();
}

EvidenceDialog::EvidenceDialog(QWidget& parent, const EvidenceQuestion& question, FinanceStatusSink& status,
                               std::function<void(const QString& evidence)> decide)
    : MaterialDialog(parent, OutsideClick::Dismisses), _status(status), _decide(std::move(decide)) {
    QVBoxLayout* layout = financeDialogLayout(*this, question.name, question.title);
    _evidence = twoLineBox(QStringLiteral("evidence"));
    layout->addWidget(captioned(question.fieldLabel, _evidence));
    QPushButton* confirm = addDialogButtons(*this, *layout, question.backText, QStringLiteral("back"),
                                            question.confirmText, QStringLiteral("confirm"));
    connect(confirm, &QPushButton::clicked, this, [this] {
        // Read before it closes; the decision goes on once it has.
        const QString typed = _evidence->toPlainText();
        const auto decide = _decide;
        FinanceStatusSink& status = _status;
        accept();
        // The dialog that asked outlives this question, which closes with it.
        runAction([&] { decide(typed); }, [&](const QString& text) { status.reportIfShown(text); });
    });
    setFixedWidth(theme().size.dialogWidth);
}

}  // namespace qb
