#pragma once

#include "ui/material_dialog.h"

#include <QString>
#include <QStringList>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qb {

// What the diary's dialogs share: the title, the body and the buttons at the foot, the last of which is the main one;
// refusals show on the kit's error line above them.
class DiaryDialog : public MaterialDialog {
    Q_OBJECT
public:
    DiaryDialog(QWidget& parent, const QString& objectName, const QString& title);

protected:
    QVBoxLayout& body() { return *_body; }
    void setTitle(const QString& title);
    // A flat button, or the filled main one, which Enter presses; added left to right.
    QPushButton* addButton(const QString& text, const QString& name, bool main = false);
    // A scrolling list in the body; entries go into the returned layout between clearList and fitList.
    QVBoxLayout* addList(const QString& name);
    static void clearList(QVBoxLayout& list);
    // As tall as its entries at the dialog's width, up to a third of the window.
    void fitList(QVBoxLayout& list);
    // One entry of such a list: a strong first line, a muted second one, and the entry's buttons at its end.
    static QWidget* listEntry(const QString& name, const QString& first, const QString& second,
                              const QList<QPushButton*>& buttons);

private:
    QLabel* _title;
    QVBoxLayout* _body;
    QHBoxLayout* _buttons;
};

// Whether what a confirmation does can be put right afterwards. Enter confirms a reversible action at once; before a
// destructive one the keys start on the button that keeps things as they are.
enum class Consequence { Reversible, Destructive };

// A question before a front-desk action: lines of facts, the button that keeps things as they are and the one that
// acts. Accepted when the user confirms.
class ConfirmDialog : public DiaryDialog {
    Q_OBJECT
public:
    ConfirmDialog(QWidget& parent, const QString& objectName, const QString& title, const QStringList& lines,
                  const QString& keepText, const QString& confirmText, Consequence consequence);
};

}  // namespace qb
