#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace qb {

// The pages of a list too long to read whole: "41–80 of 1,200" with buttons to the page before and after.
// Hidden while everything fits on one page.
class Pager : public QWidget {
    Q_OBJECT
public:
    // The children are named <name>Range, <name>Previous and <name>Next.
    Pager(const QString& name, int pageSize, QWidget* parent = nullptr);
    int pageSize() const { return _pageSize; }
    int page() const { return _page; }
    int offset() const { return _page * _pageSize; }
    // Keeps the page within the total, so a list that shrank shows its last page.
    void setTotal(int total);
    void setPage(int page);

signals:
    void pageChanged(int page);

private:
    void turn(int step);

    const int _pageSize;
    int _page = 0;
    int _total = 0;
    QLabel* _range;
    QToolButton* _previous;
    QToolButton* _next;
};

}  // namespace qb
