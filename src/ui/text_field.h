#pragma once

#include <QLineEdit>
#include <QRectF>
#include <QString>

namespace qb {

// The shell's text field: dense, filled white and outlined, with its label inside while the field is empty and
// unfocused, and above it, on the outline, while it is focused or filled. The placeholder text is the field's hint:
// it shows in the empty field only while the label is above.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(const QString& label = QString(), QWidget* parent = nullptr);

    QString label() const { return _label; }
    void setLabel(const QString& label);

    // Where the label is drawn, and the outline it sits inside or on.
    bool labelAbove() const;
    bool hintShown() const;
    QRectF labelRect() const;
    QRectF outlineRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The line edit underneath draws neither a panel nor the placeholder; the field draws both its own way.
    void hideOwnPanel();
    // Half the height of the label above the field, which stands out over the outline's top edge.
    int overhang() const;

    QString _label;
};

}  // namespace qb
