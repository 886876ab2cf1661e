/*
 * Looks widgets up by object name below the root widget, sends them key and mouse events and reads
 * back what they show. The named steps go through find, which settles pending events first, so a
 * step sees the result of the one before. A widget that find misses is recorded as a failure
 * without ending the test, and the step then does nothing or returns an empty result. typeHere and
 * pressHere follow the keyboard focus instead of a name.
 */
#include "support/screen_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>

namespace qb::test {

void ScreenDriver::showActive(QWidget& screen, int width, int height) {
    screen.resize(width, height);
    screen.show();
    QApplication::setActiveWindow(&screen);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&screen));
}

void ScreenDriver::settle() {
    // processEvents does not deliver deferred deletes by itself, so without this line a closed
    // dialog could still be found by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void ScreenDriver::snapshot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("QB_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    settle();
    // On a real display the whole screen, open drop-down lists included, as a screenshot tool takes it.
    const QPixmap shot =
        QGuiApplication::platformName() == QLatin1String("offscreen") ? window.grab() : window.screen()->grabWindow(0);
    shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool ScreenDriver::has(const QString& name) {
    settle();
    // Uses findChild rather than find, because here a missing widget is an answer and not a
    // failure.
    return _root()->findChild<QWidget*>(name) != nullptr;
}

void ScreenDriver::type(const QString& name, const QString& text, QWidget* within) {
    QLineEdit* field = find<QLineEdit>(name, within);
    if (!field) return;
    field->clear();
    // Typed keys pass through the field's own input handling, which setText would bypass.
    QTest::keyClicks(field, text);
}

void ScreenDriver::click(const QString& name, QWidget* within) {
    if (auto* button = find<QAbstractButton>(name, within)) QTest::mouseClick(button, Qt::LeftButton);
}

QDialog* ScreenDriver::dialog(const QString& name) {
    QDialog* open = find<QDialog>(name);
    // A dialog that exists but is hidden fails the test too, yet is still returned.
    EXPECT_TRUE(open && open->isVisible()) << name.toStdString();
    return open;
}

QString ScreenDriver::label(const QString& name, QWidget* within) {
    QLabel* shown = find<QLabel>(name, within);
    return shown && shown->isVisible() ? shown->text() : QString();
}

QString ScreenDriver::text(const QString& name, QWidget* within) {
    QLineEdit* field = find<QLineEdit>(name, within);
    return field ? field->text() : QString();
}

namespace {

QWidget* keyTarget() {
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused : QApplication::activeWindow();
}

}  // namespace

void ScreenDriver::typeHere(const QString& text) {
    settle();
    QTest::keyClicks(keyTarget(), text);
}

void ScreenDriver::pressHere(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    settle();
    QTest::keyClick(keyTarget(), key, modifiers);
}

QString ScreenDriver::refusal(QWidget* dialog) {
    settle();
    // A null dialog, a missing error line and a hidden one all read as no refusal.
    auto* line = dialog ? dialog->findChild<QLabel*>(QStringLiteral("dialogError")) : nullptr;
    if (!line || !line->isVisible()) return QString();
    return wholeInView(*line) ? line->text() : QStringLiteral("(cut off)");
}

bool ScreenDriver::wholeInView(const QWidget& widget) {
    if (!widget.isVisible()) return false;
    QRect area = widget.rect();
    for (const QWidget* inner = &widget; !inner->isWindow(); inner = inner->parentWidget()) {
        // Each step moves the rectangle into the parent's coordinates and compares it there. A
        // widget 20 high at y 90 in a parent 100 high covers rows 90 to 109, past the last row 99,
        // so it is cut off.
        area.translate(inner->pos());
        if (!inner->parentWidget()->rect().contains(area)) return false;
    }
    return true;
}

std::string ScreenDriver::focused() {
    // Called for its effect alone: a screen that is built on demand has to exist before its focus
    // can be read.
    _root();
    settle();
    QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName().toStdString() : std::string();
}

}  // namespace qb::test
