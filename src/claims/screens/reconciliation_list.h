#pragma once

#include "store/store.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

namespace qb {

// One entry of the reconciliation screen's lists, as the user reads it.
struct ReconciliationEntry {
    enum class Kind { transaction, batch, heading, reviewItem, suggestion };
    Kind kind = Kind::transaction;
    QString first{};
    QString second{};
    // The right side: a transaction's kind, amount, unreconciled amount and state; a batch's one text.
    QStringList columns{};
    // The entry's button, or none.
    QString button{};
    Id id = 0;
};

// The entries of one list or drop-down, each made from the rows already read only when it is drawn or asked for, so
// a year of items opens at the cost of what is in sight.
class ReconciliationEntries : public QAbstractListModel {
    Q_OBJECT
public:
    using Maker = std::function<ReconciliationEntry(int row)>;
    using QAbstractListModel::QAbstractListModel;
    void setEntries(int count, Maker make);
    ReconciliationEntry entry(int row) const { return _make(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DisplayRole: the first line, then the second and the right side, one per line, for reading in tests.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int _count = 0;
    Maker _make;
};

// The shares of the width that the list's columns take, the headings' and the entries' alike.
inline constexpr int kColumnShares[] = {46, 10, 14, 14, 16};

// Paints an entry in the theme: its two lines, its right side in the columns of the headings, and its button,
// which emits pressed for the entry.
class ReconciliationDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where an entry's button is drawn within the entry's rectangle.
    static QRect buttonRect(const QRect& entry, const QString& text);
    static int entryHeight();

signals:
    void pressed(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// A list of entries drawn by the delegate, without a frame, on the screen's surface.
class ReconciliationList : public QListView {
    Q_OBJECT
public:
    ReconciliationList(const QString& name, QWidget* parent = nullptr);
    ReconciliationEntries& entries() { return _entries; }
    ReconciliationDelegate& delegate() { return _delegate; }

private:
    ReconciliationEntries _entries;
    ReconciliationDelegate _delegate;
};

}  // namespace qb
