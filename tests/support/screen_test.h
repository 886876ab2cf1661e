#pragma once

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include <QWidget>

class QDialog;

namespace qb::test {

// Drives a real screen through its widgets the way a user would: finds widgets by object name, types, clicks and
// reads what the user would read. The screen is whatever the root step gives when asked, so it may be built lazily.
class ScreenDriver {
public:
    explicit ScreenDriver(std::function<QWidget*()> root) : _root(std::move(root)) {}

    // Shows the widget as the active window at the given size.
    static void showActive(QWidget& screen, int width, int height);
    // Lets closed dialogs and replaced pages go, so that finding a widget finds the live one.
    static void settle();
    // Saves what the window shows as <name>.png in the folder QB_SCREENSHOT_DIR names; nothing without it.
    static void snapshot(QWidget& window, const QString& name);

    template <class T>
    T* find(const QString& name, QWidget* within = nullptr) {
        settle();
        T* widget = (within ? within : _root())->template findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    bool has(const QString& name);
    // Replaces the text of a line edit by typing.
    void type(const QString& name, const QString& text, QWidget* within = nullptr);
    void click(const QString& name, QWidget* within = nullptr);
    // The open dialog of that name; fails the test when none is visible.
    QDialog* dialog(const QString& name);
    // What a visible label of that name reads; empty when it is hidden.
    QString label(const QString& name, QWidget* within = nullptr);
    // The text of a line edit.
    QString text(const QString& name, QWidget* within = nullptr);
    // Whether all of the widget is in view: shown, and inside each widget around it up to its window, so that no
    // scrolling part, dialog or window edge cuts any of it off.
    static bool wholeInView(const QWidget& widget);
    // What the dialog's error line reads: empty while it is hidden, "(cut off)" while part of it is out of view.
    QString refusal(QWidget* dialog);
    // Types, or presses one key, as a user does without clicking first: the keys go wherever the focus is, and to
    // the active window when nothing has it.
    void typeHere(const QString& text);
    void pressHere(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The object name of the widget that keys typed now would reach.
    std::string focused();

private:
    std::function<QWidget*()> _root;
};

}  // namespace qb::test
