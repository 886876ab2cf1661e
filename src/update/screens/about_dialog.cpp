/*
 * Builds the About dialog and keeps it in step with the update controller. Without an updater the
 * constructor stops after the version, a short message and the Close button. Otherwise it adds the
 * labels and the action button, and the controller's changed signal runs refresh(), which reads
 * the whole state anew.
 */
#include "update/screens/about_dialog.h"

#include "store/formatters.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"
#include "update/screens/update_dialog.h"
#include "update/update_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

AboutDialog::AboutDialog(QWidget& context, UpdateController& updates, Store& store)
    : MaterialDialog(context, OutsideClick::Dismisses), _updates(updates) {
    const Theme& t = theme();
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout* frame = dialogFrame(*this, QStringLiteral("AboutDialog"), QStringLiteral("About Quillbrook"));
    auto* body = new QWidget;
    body->setFixedWidth(t.size.aboutBody);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    lines->addWidget(styledText(QStringLiteral("Quillbrook %1").arg(updates.version()), QStringLiteral("aboutVersion"),
                                t.type.title, t.ink));
    frame->addWidget(body);
    auto* buttons = dialogButtons({});
    frame->addLayout(buttons);

    auto* close = textButton(QStringLiteral("Close"), QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    setDefaultButton(close);
    // Returning here leaves the three member pointers null. refresh() uses them unchecked, so it
    // must be neither connected nor called on this path.
    if (!updates.hasUpdater()) {
        lines->addWidget(styledText(QStringLiteral("Automatic updates are not set up for this build."),
                                    QStringLiteral("aboutNoUpdates"), t.type.body, t.muted));
        return;
    }
    _lastChecked = styledText(QString(), QStringLiteral("aboutLastChecked"), t.type.body, t.muted);
    lines->addWidget(_lastChecked);
    _status = styledText(QString(), QStringLiteral("aboutStatus"), t.type.body, t.ink);
    lines->addWidget(_status);
    _action = filledButton(QString(), QStringLiteral("aboutAction"));
    // The store is captured by reference and must outlive the dialog. What the button does is
    // decided at the click, from the controller's state, not from the button's text.
    connect(_action, &QPushButton::clicked, this, [this, &store] {
        if (!_updates.available()) return _updates.check(true);
        // The update dialog opens over the same window once this one has gone.
        QPointer<QWidget> context = parentWidget();
        // Deletion on close goes through the event loop, so the members can still be used on the
        // next line. The QPointer turns null if the window is destroyed meanwhile.
        reject();
        if (context) showUpdateDialog(*context, _updates, store);
    });
    buttons->addWidget(_action);
    // Takes the default over from Close, so Enter now triggers the update action.
    setDefaultButton(_action);
    connect(&updates, &UpdateController::changed, this, &AboutDialog::refresh);
    // The labels and the button were made with empty texts; this first call fills them.
    refresh();
}

void AboutDialog::refresh() {
    const std::optional<QDateTime>& checked = _updates.lastChecked();
    // clockTime() is given minutes since midnight: 14:05 is passed as 14 * 60 + 5 = 845.
    _lastChecked->setText(checked ? QStringLiteral("Last checked at %1.")
                                        .arg(clockTime(checked->time().hour() * 60 + checked->time().minute()))
                                  : QStringLiteral("Not checked for updates yet."));
    _status->setText(_updates.status());
    _status->setVisible(!_updates.status().isEmpty());
    const std::optional<UpdateInfo>& release = _updates.available();
    _action->setText(release ? QStringLiteral("Update to %1").arg(release->version)
                             : QStringLiteral("Check for updates"));
    // Disabled only while a check runs and no release is known; a release already found can still
    // be opened during a new check.
    _action->setEnabled(release || !_updates.checking());
}

AboutDialog* showAboutAndUpdates(QWidget& context, UpdateController& updates, Store& store) {
    auto* dialog = new AboutDialog(context, updates, store);
    // open() returns without waiting for the dialog to close, so the pointer handed back is valid
    // only until then.
    dialog->open();
    return dialog;
}

}  // namespace qb
