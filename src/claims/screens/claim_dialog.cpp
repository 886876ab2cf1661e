/*
 * Builds the frame that the claims dialogs fill in: a title, a scrolling column of fields and
 * texts, a message line that starts hidden, and the buttons. Content goes in first and finish()
 * comes last, since it measures the content, wires the buttons and opens the dialog. The confirm
 * step then reads the fields and either refuses through showMessage() or goes to closeAndRun(),
 * which closes the dialog and sends the outcome to the Claims screen.
 */
#include "claims/screens/claim_dialog.h"

#include "claims/claims_store.h"
#include "claims/screens/claims.h"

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

ClaimDialog::ClaimDialog(Claims& screen, const QString& name, const QString& title)
    : MaterialDialog(screen, OutsideClick::Dismisses), _screen(screen) {
    // Closing deletes the object, so a dialog has to be made with new and its pointer dropped once
    // it has closed.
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
    // setWidget() takes ownership of body and turns its background fill on, so the fill can only
    // be switched off after this call.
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

TextField* ClaimDialog::addCountedField(const QString& label, const QString& name, int limit) {
    TextField* field = addField(label, name);
    field->setMaxLength(limit);
    QLabel* counter = styledText(QStringLiteral("0/%1").arg(limit), name + QStringLiteral("Count"), theme().type.label,
                                 theme().muted);
    counter->setAlignment(Qt::AlignRight);
    // The text starts empty, so the counter starts at 0; with a limit of 200, 17 characters show
    // as 17/200.
    connect(field, &QLineEdit::textChanged, counter, [counter, limit](const QString& text) {
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(limit));
    });
    _content->addWidget(counter);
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
    // A failure of the confirm step lands in the dialog's own message line, and the dialog stays
    // open with what was typed.
    connect(ok, &QPushButton::clicked, this,
            [this, confirm = std::move(confirm)] { runAction(confirm, [this](const QString& t) { showMessage(t); }); });
    // The cast is unchecked: the layout made by dialogFrame() must be a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(dialogButtons({cancel, ok}));
    // The content shows whole while it fits in most of the window, and scrolls beyond that.
    fitScrolledContent(
        *_scroll,
        theme().size.wideDialogWidth - layout()->contentsMargins().left() - layout()->contentsMargins().right(),
        parentWidget()->window()->height() * 3 / 5);
    // Returns at once, so the caller's code goes on while the dialog is showing.
    open();
}

Store& ClaimDialog::store() { return _screen.store(); }

void ClaimDialog::closeAndRun(const std::function<QString()>& action) {
    // The dialog closes before the action runs; deletion on close waits for the event loop, so the
    // members can still be used below.
    accept();
    runAction([&] { _screen.report(action()); }, [this](const QString& failure) { _screen.report(failure); });
}

void ClaimDialog::showMessage(const QString& text) {
    _message->setText(text);
    _message->setVisible(!text.isEmpty());
}

std::optional<LineCode> typedLineCode(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    // "a : B" gives system "a" and code "B"; "a:" also passes, with an empty code, while "a" and
    // "a:b:c" give none.
    if (parts.size() != 2) return std::nullopt;
    return LineCode{.system = parts[0].trimmed(), .code = parts[1].trimmed()};
}

}  // namespace qb
