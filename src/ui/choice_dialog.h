#pragma once

#include "ui/material_dialog.h"

#include <QString>
#include <functional>
#include <vector>

namespace qb {

// One answer of a question: the button's object name and text, and whether it is the filled, main one.
struct Choice {
    QString name;
    QString text;
    bool main = false;
};

// A question with its answers as buttons, in the order given. It closes on any answer, and dismissing it (Escape,
// a click beside it) answers nothing.
class ChoiceDialog : public MaterialDialog {
    Q_OBJECT
public:
    ChoiceDialog(QWidget& parent, const QString& name, const QString& title, const QString& text,
                 const std::vector<Choice>& choices);

    // Opens the question; done runs once, after it closed, with the chosen answer's name or an empty one.
    static void ask(QWidget& parent, const QString& name, const QString& title, const QString& text,
                    const std::vector<Choice>& choices, std::function<void(const QString& chosen)> done);

    QString chosen() const { return _chosen; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString _chosen;
    QWidget* _main = nullptr;
};

}  // namespace qb
