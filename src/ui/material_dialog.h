#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;

namespace qb {

// A modal dialog drawn inside its window: a scrim dims the whole window behind it and the dialog sits on the scrim
// as a rounded, raised surface, sized to its content and kept centred as the window resizes. Keys stay among the
// dialog's own controls while it is open, and focus goes back where it was when it closes. Escape rejects it, as
// any dialog; a click on the scrim rejects it only where the dialog allows that. Enter presses the button that has
// the keyboard focus, and otherwise the dialog's default button, wherever the focus has been before.
class MaterialDialog : public QDialog {
    Q_OBJECT
public:
    enum class OutsideClick { Ignored, Dismisses };
    MaterialDialog(QWidget& parent, OutsideClick outsideClick);
    ~MaterialDialog() override;

    // The button that Enter presses while no other button has the focus.
    void setDefaultButton(QPushButton* button);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool moveFocus(bool next, Qt::FocusReason reason);
    void fit();
    void place();

    QPointer<QWidget> _scrim;
    QPointer<QWidget> _focusBefore;
    QPointer<QPushButton> _defaultButton;
};

}  // namespace qb
