#include "shell/failure_screen.h"
#include "platform/wording.h"

#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qb {

FailureScreen::FailureScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FailureScreen"));
    setFont(theme().font(theme().type.body));
    auto* text = new QLabel(QString::fromUtf8(platform::wording::startFailure()));
    text->setObjectName(QStringLiteral("FailureText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
}

}  // namespace qb
