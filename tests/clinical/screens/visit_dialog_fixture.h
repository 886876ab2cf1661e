#pragma once

#include "clinical/screens/diary_screen_fixture.h"

#include <QDialog>

class QPlainTextEdit;
class QTimer;

namespace qb::test {

// The visit dialog of Ann's Monday visit, opened over the diary's window as the diary opens it.
class VisitDialogTest : public DiaryScreenTest {
protected:
    void SetUp() override;

    QDialog* openDialog();
    QPlainTextEdit* note(QDialog* dialog);
    QTimer* draftTimer(QDialog* dialog);
    // The pause in typing that the draft save waits for, without waiting for it.
    void firePause(QDialog* dialog);
    QString status(QDialog* dialog);

    Id encounter = 0;
};

}  // namespace qb::test
