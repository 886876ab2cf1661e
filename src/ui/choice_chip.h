#pragma once

#include <QLayout>
#include <QList>
#include <QPushButton>

namespace qb {

// A choice chip: a checkable pill holding one choice. A text longer than the room the chip gets is cut at its end,
// and the whole text is the chip's tooltip.
class ChoiceChip : public QPushButton {
    Q_OBJECT
public:
    explicit ChoiceChip(const QString& text, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Lays its widgets out in rows, left to right, starting a new row when the next one does not fit; a widget wider
// than a whole row gets the row's width.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(int spacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items within the rectangle (or only measures) and gives back the height they need.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> _items;
};

}  // namespace qb
