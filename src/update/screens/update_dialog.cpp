/*
 * Builds the update dialog's widgets once and from then on redraws them from the update
 * controller's state. The controller's changed() signal leads to refresh(), which the constructor
 * also calls once itself, so a dialog opened in the middle of an install shows the right state at
 * once. The install button only calls the controller; progress, status and failure come back
 * through the same signal. Apart from the notes it last showed, the dialog keeps no update state
 * of its own.
 */
#include "update/screens/update_dialog.h"

#include "ui/screen_parts.h"
#include "ui/theme.h"
#include "update/screens/release_notes_view.h"
#include "update/update_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// Steps of the progress bar over the whole archive.
constexpr int kProgressSteps = 1000;

}  // namespace

UpdateDialog::UpdateDialog(QWidget& context, UpdateController& updates, Store& store)
    : MaterialDialog(context, OutsideClick::Ignored), _updates(updates) {
    const Theme& t = theme();
    setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout* frame = dialogFrame(*this, QStringLiteral("UpdateDialog"), QStringLiteral("Quillbrook updates"));
    // refresh() writes to this label without a null check, so the object name must stay the one
    // dialogFrame gives its title.
    _title = findChild<QLabel*>(QStringLiteral("dialogTitle"));
    _intro = styledText(QStringLiteral("You have %1. Here's what changed:").arg(updates.version()),
                        QStringLiteral("updateIntro"), t.type.body, t.muted);
    frame->addWidget(_intro);
    _notesPlace = new QVBoxLayout;
    _notesPlace->setContentsMargins(0, 0, 0, 0);
    frame->addLayout(_notesPlace);
    _smallPrint = styledText(QStringLiteral("Your practice data is backed up first. Quillbrook then closes and reopens "
                                            "on the new version; finish any open forms before you start."),
                             QStringLiteral("updateSmallPrint"), t.type.smallPrint, t.muted);
    frame->addWidget(_smallPrint);
    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("updateProgress"));
    _progress->setTextVisible(false);
    frame->addWidget(_progress);
    _status = styledText(QString(), QStringLiteral("updateStatus"), t.type.message, t.muted);
    frame->addWidget(_status);

    _later = textButton(QStringLiteral("Later"), QStringLiteral("later"));
    connect(_later, &QPushButton::clicked, this, &QDialog::reject);
    _install = filledButton(QStringLiteral("Install and restart"), QStringLiteral("installAndRestart"));
    // The store is captured by reference and must outlive the dialog.
    connect(_install, &QPushButton::clicked, this, [this, &store] { _updates.install(store); });
    frame->addLayout(dialogButtons({_later, _install}));
    setDefaultButton(_install);
    setFixedWidth(t.size.updateDialog);

    connect(&updates, &UpdateController::changed, this, &UpdateDialog::refresh);
    refresh();
}

void UpdateDialog::refresh() {
    const std::optional<UpdateInfo>& release = _updates.available();
    _title->setText(release ? QStringLiteral("Update to Quillbrook %1").arg(release->version)
                            : QStringLiteral("Quillbrook updates"));
    setWindowTitle(_title->text());
    _intro->setVisible(release.has_value());
    _smallPrint->setVisible(release.has_value());
    std::optional<std::vector<ReleaseNote>> notes;
    if (release) notes = release->notes;
    // changed() also arrives with each step of the download, so the notes view is rebuilt only
    // when the notes differ. A release with an empty list still counts as different from no
    // release.
    if (notes != _shownNotes) {
        delete _notes;
        _notes = notes ? new ReleaseNotesView(*notes, theme().size.updateNotes) : nullptr;
        if (_notes) _notesPlace->addWidget(_notes);
        _shownNotes = std::move(notes);
    }

    const bool installing = _updates.installing();
    _progress->setVisible(installing);
    // No value while backing up and installing: the bar moves without one.
    const std::optional<double> share = _updates.progress();
    // A range of 0 to 0 puts QProgressBar in its busy state. With a share of 0.25 the range is 0
    // to 1000 and the value 250; the range goes first because setValue ignores values outside it.
    _progress->setRange(0, share ? kProgressSteps : 0);
    if (share) _progress->setValue(static_cast<int>(*share * kProgressSteps));
    _status->setText(_updates.status());
    // The controller's status also words the results of checks, so it stays hidden until an
    // install runs or has failed.
    _status->setVisible(installing || _updates.installFailed());
    setTextColour(*_status, _updates.installFailed() ? theme().error : theme().muted);

    _install->setVisible(release.has_value());
    _install->setEnabled(!installing);
    _later->setEnabled(!installing);
}

// Returns at once, as open() does not wait for an answer. The pointer dangles once the dialog has
// closed and deleted itself.
UpdateDialog* showUpdateDialog(QWidget& context, UpdateController& updates, Store& store) {
    auto* dialog = new UpdateDialog(context, updates, store);
    dialog->open();
    return dialog;
}

}  // namespace qb
