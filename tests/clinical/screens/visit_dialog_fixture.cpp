/*
 * Opens a visit for each test and the dialog over it, reading the visit's row again at every
 * opening.
 */
#include "clinical/screens/visit_dialog_fixture.h"

#include "clinical/screens/visit_dialog.h"

#include <QPlainTextEdit>
#include <QTimer>

namespace qb::test {

void VisitDialogTest::SetUp() {
    DiaryScreenTest::SetUp();
    encounter = openVisit(ann);
}

QDialog* VisitDialogTest::openDialog() {
    auto* dialog = new VisitDialog(
        *window, *store, *store->database.one(QStringLiteral("SELECT * FROM encounters WHERE id=?"), {encounter}));
    dialog->open();
    ScreenDriver::settle();
    return dialog;
}

QPlainTextEdit* VisitDialogTest::note(QDialog* dialog) {
    return screen.find<QPlainTextEdit>(QStringLiteral("note"), dialog);
}

QTimer* VisitDialogTest::draftTimer(QDialog* dialog) {
    return dialog->findChild<QTimer*>(QStringLiteral("draftSaveTimer"));
}

// Requires a running timer, so it also proves that typing started one. It is stopped before its
// signal is sent by hand; otherwise the same pause could fire a second time.
void VisitDialogTest::firePause(QDialog* dialog) {
    QTimer* timer = draftTimer(dialog);
    ASSERT_TRUE(timer->isActive());
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout");
}

QString VisitDialogTest::status(QDialog* dialog) { return screen.label(QStringLiteral("status"), dialog); }

}  // namespace qb::test
