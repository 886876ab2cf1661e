#pragma once

#include "store/store.h"

#include <QAbstractListModel>
#include <vector>

namespace qb {

// What a line of the diary offers the front desk.
enum class LineAction { CheckIn, Move, Missed, Cancel, OpenVisit };

// The name an action goes by, as tests and assistive tools find it: "checkIn", "move", "missed", "cancel",
// "openVisit".
QString actionName(LineAction action);
// What its button reads; empty for Cancel, which is a cross with its tooltip.
QString actionText(LineAction action);

// One appointment as its line reads: the texts, and either the actions its status and the account allow or the
// status label.
struct DiaryLine {
    Row row;
    QString time;
    QString patient;
    QString details;
    QString status;  // empty when the line offers actions
    std::vector<LineAction> actions;
};

// The day's or the week's appointments, in the order of the read, as the diary's list shows them.
class DiaryRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TimeRole = Qt::UserRole + 1, PatientRole, DetailsRole, StatusRole, ActionsRole };

    explicit DiaryRows(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Replaces the lines with those of one read; the week view puts each row's day before its time.
    void show(const Rows& rows, bool week, bool clinical);
    bool week() const { return _week; }
    const DiaryLine& line(int row) const { return _lines[static_cast<std::size_t>(row)]; }
    // The line of that appointment, or an invalid index when it is not shown.
    QModelIndex indexOf(Id appointment) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // "time", "patient", "details", "status" and "actions".
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<DiaryLine> _lines;
    bool _week = false;
};

}  // namespace qb
