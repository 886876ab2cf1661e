#pragma once

#include "ui/line_icons.h"
#include "ui/text_field.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace qb {

// The list panes' search field: a search icon in front and, at its end, a clear button while it holds text (it
// empties the field), else the hint "Ctrl+F".
class SearchField : public TextField {
    Q_OBJECT
public:
    explicit SearchField(QWidget* parent = nullptr);
    // Whether the end of the field shows the "Ctrl+F" hint.
    bool shortcutHintShown() const { return text().isEmpty(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _follow();

    QAction* _clear;
};

// The rows of a list pane's table as the user reads them, one text per cell.
class ListRows : public QAbstractTableModel {
    Q_OBJECT
public:
    ListRows(QStringList titles, QObject* parent = nullptr) : QAbstractTableModel(parent), _titles(std::move(titles)) {}
    void setRows(std::vector<QStringList> rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList _titles;
    std::vector<QStringList> _rows;
};

// A table whose columns share the width in fixed proportions; the view builds only the rows in sight.
class ListTable : public QTableView {
    Q_OBJECT
public:
    ListTable(std::vector<int> shares, QWidget* parent = nullptr);
    // Makes every row open with a click; the row under the pointer is then highlighted whole.
    void openRows(std::function<void(int row)> open);
    // The row under the pointer, or -1; only followed while rows open.
    int hoveredRow() const { return _hovered; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void _hover(int row);

    std::vector<int> _shares;
    std::function<void(int row)> _open;
    int _hovered = -1;
};

// What a list pane shows: header, columns, the rows for a search text and the empty state's words.
struct ListContent {
    QString name;  // the pane's object name
    Glyph icon;    // the empty state's
    QString title;
    QString subtitle;
    QString hint;
    QStringList columns;
    std::vector<int> shares;
    std::function<std::vector<QStringList>(const QString& search)> rows;
    QString emptyTitle;  // with no search text
    QString emptyText;
    // Runs for a clicked row; rows do not react when it is empty.
    std::function<void(int row)> open;
};

// The patient register's and the code list's pane: header with its action, the status line, the shared search
// field, the table or the empty state, and the count line.
class ListPane : public QWidget {
    Q_OBJECT
public:
    // Borrows the search field, which outlives the pane; its text runs the query again at every change. The
    // actions stand at the header's right, in order.
    ListPane(TextField& search, ListContent content, const QList<QPushButton*>& actions, const QString& status,
             QWidget* parent = nullptr);
    // Runs the query with the search field's text and shows its rows.
    void refresh();

    // The count line: the number of rows, and the refine hint when the query stopped at its limit.
    static QString countText(std::size_t rows);

private:
    TextField& _search;
    ListContent _content;
    ListRows* _rows;
    ListTable* _table;
    QStackedWidget* _body;
    QWidget* _empty = nullptr;
    QLabel* _count;
};

// The shared empty state: the icon in a round badge, the title and the text centred beneath, and the action.
QWidget* emptyState(const QIcon& icon, const QString& title, const QString& text, QPushButton* action = nullptr);

}  // namespace qb
