/*
 * Asks for a piece of evidence and hands the typed text to a callback. The confirming button
 * copies what it needs, closes the question and only then runs the callback, with failures
 * reported against the dialog that asked.
 */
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
    // Without this, Tab would type a tab character into the box instead of moving on to the next
    // field.
    box->setTabChangesFocus(true);
    // A temporary field is measured so that the box follows its size: a field 50 high and a line
    // spacing of 18 give 68.
    box->setFixedHeight(TextField().sizeHint().height() + QFontMetrics(box->font()).lineSpacing());
    return box;
}

void EvidenceDialog::ask(MaterialDialog& asker, const EvidenceQuestion& question, FinanceStatusSink& status,
                         std::function<void(const QString& evidence)> decide) {
    // No pointer is kept. The dialog frees itself on closing, through the attribute
    // financeDialogLayout sets.
    static_cast<QDialog*>(new EvidenceDialog(asker, question, status, std::move(decide)))->open();
}

EvidenceDialog::EvidenceDialog(MaterialDialog& asker, const EvidenceQuestion& question, FinanceStatusSink& status,
                               std::function<void(const QString& evidence)> decide)
    : MaterialDialog(asker, OutsideClick::Dismisses), _asker(asker), _status(status), _decide(std::move(decide)) {
    QVBoxLayout* layout = financeDialogLayout(*this, question.name, question.title);
    _evidence = twoLineBox(QStringLiteral("evidence"));
    layout->addWidget(captioned(question.fieldLabel, _evidence));
    QPushButton* confirm = addDialogButtons(*this, *layout, question.backText, QStringLiteral("back"),
                                            question.confirmText, QStringLiteral("confirm"));
    connect(confirm, &QPushButton::clicked, this, [this] {
        // Read before it closes; the decision goes on once it has.
        const QString typed = _evidence->toPlainText();
        // These copies live in the handler, so the decision does not lean on members of a dialog
        // that accept() has already marked for deletion.
        const auto decide = _decide;
        MaterialDialog& asker = _asker;
        FinanceStatusSink& status = _status;
        accept();
        // The dialog that asked outlives this question, which closes with it.
        attemptReported(asker, status, [&] { decide(typed); });
    });
    setFixedWidth(theme().size.dialogWidth);
}

}  // namespace qb
