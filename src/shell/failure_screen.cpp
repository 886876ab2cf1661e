/*
 * Builds a page holding one centred, wrapping sentence, which a static function picks from the
 * reason so that it can also be had without a widget.
 */
#include "shell/failure_screen.h"
#include "platform/wording.h"

#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qb {

QString FailureScreen::sentence(Reason reason) {
    if (reason == Reason::AlreadyOpen)
        return QStringLiteral(
            "The practice data is already open in another Quillbrook window. Switch to that window, "
            "or close it and start Quillbrook again.");
    // Reached for every reason but AlreadyOpen, so a reason added to the enum would get this
    // general text.
    return QString::fromUtf8(platform::wording::startFailure());
}

FailureScreen::FailureScreen(Reason reason, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FailureScreen"));
    setFont(theme().font(theme().type.body));
    auto* text = new QLabel(sentence(reason));
    text->setObjectName(QStringLiteral("FailureText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
}

}  // namespace qb
