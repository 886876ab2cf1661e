#pragma once

#include "store/store.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace qb {

// The follow-up inbox as one list: the practice's unmatched results, the note when there are no records, then the
// records in work order, and a row that shows more when the list holds only the first of them. Painted rows, so
// that a long inbox scrolls without a widget per record.
class InboxModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Entry { unmatched, note, record, more };
    enum Role {
        EntryRole = Qt::UserRole + 1,  // Entry
        IdRole,                        // the result's or the record's id
        KindRole,                      // a record's kind
        DetailsRole,                   // a record's details, or the unmatched result's note
        FactsRole,                     // "Recorded <day> · …" of a record
        ActionEnabledRole,             // whether the row's button or menu can be used
    };

    using QAbstractListModel::QAbstractListModel;
    void setContent(Rows unmatched, Rows records, bool fileChosen, bool more = false);
    const Row& row(int index) const;
    Entry entry(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Rows _unmatched;
    Rows _records;
    bool _fileChosen = false;
    bool _more = false;
};

// Paints an inbox row as a card: the kind's icon, the title line, the details and the facts, and at its end the
// match button of an unmatched result or the actions menu of a record.
class InboxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the row's button or menu sits within the row's rectangle; empty for the note.
    static QRect actionRect(const QModelIndex& index, const QRect& row);
};

// The list itself: a tap on a row's button or menu, or anywhere else on it.
class InboxView : public QListView {
    Q_OBJECT
public:
    explicit InboxView(QWidget* parent = nullptr);
    // What the pointer at that point of the viewport explains: "Record actions" over a record's menu.
    QString toolTipAt(const QPoint& at) const;

signals:
    void tapped(int row);
    void actionTapped(int row, const QPoint& global);
    void moreTapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};

}  // namespace qb
