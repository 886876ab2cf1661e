#pragma once

#include "clinical/screens/diary_rows.h"

#include <QListView>

namespace qb {

class DiaryLineDelegate;

// The diary's list of appointment lines, painted rather than built from widgets so that a busy day or week draws
// at once: only the lines in sight are painted. Each line's actions are painted buttons that the pointer clicks;
// from the keyboard, Up and Down choose the line, Left and Right its action, and Enter or Space runs it.
class DiaryList : public QListView {
    Q_OBJECT
public:
    explicit DiaryList(DiaryRows& rows, QWidget* parent = nullptr);

    // Where a line draws one of its actions, in the viewport's coordinates; empty when the line does not offer it.
    QRect actionRect(const QModelIndex& index, LineAction action) const;
    // A text of a line (a role of DiaryRows) as it is painted, shortened with an ellipsis where it does not fit.
    QString shownText(const QModelIndex& index, int role) const;
    // As tall as its lines, so that a short day leaves no empty card below them.
    QSize sizeHint() const override;

signals:
    // The user ran an action of the line in that row.
    void actionTriggered(int row, LineAction action);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    struct Hit {
        int row = -1;
        int action = -1;  // the position among the line's actions
        bool operator==(const Hit&) const = default;
    };
    Hit hitAt(const QPoint& point) const;
    void setHover(const Hit& hit);
    void run(int row, int action);

    DiaryRows& _rows;
    DiaryLineDelegate* _delegate;
    Hit _pressed;
};

}  // namespace qb
