#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace qb {

// A modal dialog drawn inside its window: a scrim dims the whole window behind it and the dialog sits on the scrim
// as a rounded, raised surface, sized to its content and kept centred as the window resizes. Keys stay among the
// dialog's own controls while it is open, and focus goes back where it was when it closes. Escape rejects it, as
// any dialog; a click on the scrim rejects it only where the dialog allows that. Enter presses the button that has
// the keyboard focus, and otherwise the dialog's default button, wherever the focus has been before.
//
// Every dialog opens with the keys in its first field, or on its main button when it has no field. It never grows
// past its window: a body too tall for it scrolls between the title and the buttons, which stay in view. A refusal
// shows on the error line above the buttons, and the dialog keeps everything typed.
class MaterialDialog : public QDialog {
    Q_OBJECT
public:
    enum class OutsideClick { Ignored, Dismisses };
    MaterialDialog(QWidget& parent, OutsideClick outsideClick);
    ~MaterialDialog() override;

    // The button that Enter presses while no other button has the focus.
    void setDefaultButton(QPushButton* button);
    // For a confirmation that destroys: the keys start on the button that keeps things as they are, so that Enter
    // pressed without looking destroys nothing.
    void setSafeButton(QPushButton* button);

    // Runs one of the dialog's actions. A failure's sentence shows on the error line and goes to alsoShown, when
    // given (the screen's status line); a success clears the line.
    void attempt(const std::function<void()>& action, const std::function<void(const QString&)>& alsoShown = {});
    // Shows a sentence on the error line; an empty one hides the line.
    void showRefusal(const QString& text);
    // What the error line shows; empty while it is hidden.
    QString refusal() const;
    // The error line's colour where the dialog's messages are cautions rather than refusals.
    void setRefusalColour(const QColor& colour);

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
    void focusFirst();
    void fit();
    void place();
    // Where the buttons sit: the row holding the default button and its place in its layout, else the dialog's
    // last row.
    struct Foot {
        QBoxLayout* layout = nullptr;
        int index = 0;
    };
    Foot foot() const;
    // Moves what stands between the title and the buttons into an area that scrolls.
    void scrollBody();

    QPointer<QWidget> _scrim;
    QPointer<QWidget> _focusBefore;
    QPointer<QPushButton> _defaultButton;
    QPointer<QPushButton> _safeButton;
    QLabel* _errorLine = nullptr;
    QColor _refusalColour;
    bool _bodyScrolls = false;
};

}  // namespace qb
