#pragma once

#include "store/store.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

namespace qb {

// One two-line entry of a claims list: a title, a muted subtitle and an optional trailing chip.
struct ClaimEntry {
    Id id = 0;
    QString title{};
    QString subtitle{};
    QString chip{};
};

// The entries of a list that may hold thousands, with the one that is highlighted.
class ClaimEntryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { subtitleRole = Qt::UserRole, chipRole, idRole, highlightedRole };
    using QAbstractListModel::QAbstractListModel;

    void setEntries(std::vector<ClaimEntry> entries, std::optional<Id> highlighted = std::nullopt);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ClaimEntry> _entries;
    std::optional<Id> _highlighted;
};

// Paints an entry as a compact card: the title, the subtitle under it, the chip at the right.
class ClaimEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A list of entries that tells which entry's id the user activated with a click or the keyboard.
class ClaimEntryList : public QListView {
    Q_OBJECT
public:
    explicit ClaimEntryList(const QString& name, QWidget* parent = nullptr);
    ClaimEntryModel& entries() { return _model; }
    // The row of the entry with that id, for tests and keyboard focus; -1 when it is not listed.
    int rowOf(Id id) const;

signals:
    void chosen(Id id);

private:
    ClaimEntryModel _model;
};

}  // namespace qb
