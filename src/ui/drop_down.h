#pragma once

#include <QComboBox>
#include <QString>

namespace qb {

// The kit's drop-down: its list opens under the field and shows every choice, up to the theme's row count,
// without scrolling, the current choice in the theme's selection colour (the style sheet's).
class DropDown : public QComboBox {
    Q_OBJECT
public:
    explicit DropDown(QWidget* parent = nullptr);
    void showPopup() override;

protected:
    // The wheel scrolls the page or list the drop-down sits in; a choice changes only when the user picks one.
    void wheelEvent(QWheelEvent* event) override;
};

// The outlined drop-down of a form, with a chevron at its end in the muted colour, as wide as its form, nothing
// chosen until the user chooses.
QComboBox* choiceField(const QString& name);

}  // namespace qb
