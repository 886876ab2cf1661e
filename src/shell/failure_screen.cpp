#include "shell/failure_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qb {

FailureScreen::FailureScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FailureScreen"));
    auto* text =
        new QLabel(QStringLiteral("Unable to open local practice data. Check Windows folder access and restart."));
    text->setObjectName(QStringLiteral("FailureText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
}

}  // namespace qb
