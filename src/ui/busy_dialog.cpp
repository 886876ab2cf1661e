/*
 * Shows a progress bar in a dialog that stays up until the running work calls finish. The bar
 * starts without a count, and progress gives it one as soon as a total is known. The owner of the
 * work must call finish on failure as well, or the window stays covered.
 */
#include "ui/busy_dialog.h"

#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace qb {

BusyDialog::BusyDialog(QWidget& parent, const QString& name, const QString& title, const QString& text)
    : MaterialDialog(parent, OutsideClick::Ignored) {
    const Theme& t = theme();
    QVBoxLayout* layout = dialogFrame(*this, name, title);
    layout->addWidget(supportingText(text, QStringLiteral("dialogText")));
    _bar = new QProgressBar;
    _bar->setObjectName(QStringLiteral("busyProgress"));
    _bar->setTextVisible(false);
    // Moving without a count until the first step reports one.
    _bar->setRange(0, 0);
    _bar->setFixedHeight(t.size.progressHeight);
    _bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: %3px; }"
                                       "QProgressBar::chunk { background: %2; border-radius: %3px; }")
                            .arg(rgba(t.primary, 0.16), t.primary.name())
                            .arg(t.size.progressHeight / 2));
    layout->addWidget(_bar);
    setFixedWidth(t.size.dialogWidth);
}

void BusyDialog::progress(int done, int total) {
    // A total of 0 would set the range back to 0..0, which Qt draws as the endless animation.
    if (total <= 0) return;
    _bar->setRange(0, total);
    _bar->setValue(done);
}

void BusyDialog::finish() {
    _finished = true;
    accept();
}

void BusyDialog::reject() {
    // QDialog sends Escape and the window's close request here, so both do nothing before finish.
    if (_finished) MaterialDialog::reject();
}

}  // namespace qb
