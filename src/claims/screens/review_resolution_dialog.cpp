/*
 * Asks for written evidence and settles one review item with it; the constructor builds the fields
 * and holds the whole save step in the confirm button's callback.
 */
#include "claims/screens/review_resolution_dialog.h"

#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

ReviewResolutionDialog::ReviewResolutionDialog(QWidget& parent, Store& store, Id practice, Id item, Status status)
    : MaterialDialog(parent, OutsideClick::Ignored), _workflow(store) {
    // The screen opens the dialog and keeps no pointer to it, so it has to delete itself on
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = dialogFrame(*this, QStringLiteral("resolutionDialog"), QStringLiteral("Resolve review item"));
    _evidence = new QPlainTextEdit;
    _evidence->setObjectName(QStringLiteral("resolutionEvidence"));
    _evidence->setFixedHeight(QFontMetrics(theme().font(theme().type.body)).lineSpacing() * 3 +
                              theme().size.fieldPadding * 2);
    layout->addWidget(captioned(QStringLiteral("Evidence supporting the review decision"), _evidence));

    auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* confirm = filledButton(QStringLiteral("Resolve with evidence"), QStringLiteral("resolveWithEvidence"));
    // The constructor's arguments are gone by the time of the click, so the callback holds its
    // own. The same status function receives the success text and the failure text.
    connect(confirm, &QPushButton::clicked, this, [this, practice, item, status = std::move(status)] {
        runAction(
            [&] {
                _workflow.resolveRemittanceException(practice, item, _evidence->toPlainText());
                status(QStringLiteral("Review decision saved. The transaction can now be matched if valid."));
                // Comes last: if the workflow throws, this is skipped, the dialog stays open and
                // the typed evidence is kept.
                accept();
            },
            status);
    });
    setDefaultButton(confirm);
    layout->addLayout(dialogButtons({cancel, confirm}));
    setFixedWidth(theme().size.dialogWidth);
}

}  // namespace qb
