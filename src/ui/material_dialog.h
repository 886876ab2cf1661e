#pragma once

#include <QDialog>
#include <QPointer>

namespace qb {

// A modal dialog drawn inside its window: a scrim dims the whole window behind it and the dialog sits on the scrim
// as a rounded, raised surface, sized to its content and kept centred as the window resizes. Keys stay among the
// dialog's own controls while it is open, and focus goes back where it was when it closes. Escape rejects it, as
// any dialog; a click on the scrim rejects it only where the dialog allows that.
class MaterialDialog : public QDialog {
    Q_OBJECT
public:
    enum class OutsideClick { Ignored, Dismisses };
    MaterialDialog(QWidget& parent, OutsideClick outsideClick);
    ~MaterialDialog() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool moveFocus(bool next, Qt::FocusReason reason);
    void fit();
    void place();

    QPointer<QWidget> _scrim;
    QPointer<QWidget> _focusBefore;
};

}  // namespace qb
