#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QListView>
#include <vector>

namespace qb {

// One entry of a long list: a first line, a muted line beneath it and a text at its end; the list's action icons
// are drawn on it unless it takes none.
struct EntryRow {
    QString title{};
    QString detail{};
    QString trailing{};
    bool takesActions = true;
};

// An icon button drawn at the end of every entry, after its trailing text.
struct EntryAction {
    QIcon icon;
    QString tooltip;
};

class EntryModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(std::vector<EntryRow> rows);
    const EntryRow& at(int row) const { return _rows[static_cast<std::size_t>(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<EntryRow> _rows;
};

// A list that may hold thousands of entries: the view paints only the rows in sight, each a title and its detail lines
// high with its trailing text and action icons, so no widget is made per entry.
class EntryList : public QListView {
    Q_OBJECT
public:
    // A detail may wrap onto as many lines as given.
    EntryList(const QString& name, std::vector<EntryAction> actions = {}, int detailLines = 1,
              QWidget* parent = nullptr);
    void setRows(std::vector<EntryRow> rows);
    // For a list inside a page that scrolls: as tall as all its rows, with no scrolling of its own.
    void fitRows();
    int count() const { return _model->rowCount(); }
    const EntryRow& entry(int row) const { return _model->at(row); }
    const std::vector<EntryAction>& actions() const { return _actions; }
    // Where an action's icon of an entry is drawn, in the viewport's coordinates.
    QRect actionRect(int row, int action) const;

signals:
    void entryClicked(int row);
    void actionClicked(int row, int action);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The action under a point of the viewport, or -1.
    int actionAt(const QModelIndex& index, const QPoint& point) const;

    std::vector<EntryAction> _actions;
    EntryModel* _model;
};

}  // namespace qb
