#include "claims/screens/claim_dialog.h"

#include "claims/claims_store.h"

#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

ClaimDialog::ClaimDialog(QWidget& parent, const QString& name, const QString& title)
    : MaterialDialog(parent, OutsideClick::Dismisses) {
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout* frame = dialogFrame(*this, name, title);
    auto* body = new QWidget;
    _content = new QVBoxLayout(body);
    _content->setContentsMargins(0, 0, 0, 0);
    _content->setSpacing(12);
    auto* scroll = _scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dialogContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    // The dialog's surface shows through, as it does behind the title and the buttons.
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    frame->addWidget(scroll, 1);
    _message = styledText(QString(), QStringLiteral("dialogMessage"), theme().type.message, theme().error);
    _message->hide();
    frame->addWidget(_message);
    setFixedWidth(theme().size.wideDialogWidth);
}

TextField* ClaimDialog::addField(const QString& label, const QString& name, const QString& initial,
                                 const QString& hint) {
    auto* field = new TextField(label);
    field->setObjectName(name);
    field->setText(initial);
    field->setPlaceholderText(hint);
    _content->addWidget(field);
    return field;
}

QLabel* ClaimDialog::addText(const QString& text, const QString& name) {
    QLabel* label = supportingText(text, name);
    _content->addWidget(label);
    return label;
}

void ClaimDialog::finish(const QString& confirmText, std::function<void()> confirm) {
    auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* ok = filledButton(confirmText, QStringLiteral("confirm"));
    setDefaultButton(ok);
    connect(ok, &QPushButton::clicked, this,
            [this, confirm = std::move(confirm)] { runAction(confirm, [this](const QString& t) { showMessage(t); }); });
    static_cast<QVBoxLayout*>(layout())->addLayout(dialogButtons({cancel, ok}));
    // The content shows whole while it fits in most of the window, and scrolls beyond that.
    QWidget* body = _scroll->widget();
    const int width =
        theme().size.wideDialogWidth - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    const int wanted = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    _scroll->setMinimumHeight(std::min(wanted, parentWidget()->window()->height() * 3 / 5));
    open();
}

void ClaimDialog::showMessage(const QString& text) {
    _message->setText(text);
    _message->setVisible(!text.isEmpty());
}

}  // namespace qb

namespace qb {

std::optional<LineCode> typedLineCode(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2) return std::nullopt;
    return LineCode{.system = parts[0].trimmed(), .code = parts[1].trimmed()};
}

}  // namespace qb
