/*
 * Turns the appointments of one read into finished lines and serves them to a view as a flat list
 * model. show builds each line's texts once, along with either its actions or a status label, and
 * data answers from those stored lines, so a changed appointment appears only after another show.
 * An action's name and its button's text come from one table indexed by LineAction.
 */
#include "clinical/screens/diary_rows.h"

#include "store/formatters.h"

#include <iterator>

namespace qb {

namespace {

QString timeRange(const Row& row) {
    return clockTime(static_cast<int>(row.integer(QStringLiteral("start")))) + QStringLiteral(" – ") +
           clockTime(static_cast<int>(row.integer(QStringLiteral("finish"))));
}

QString detailLine(const Row& row) {
    QString line =
        row.text(QStringLiteral("practitioner")) + QStringLiteral("  /  ") + row.text(QStringLiteral("room"));
    // The optional parts add their own separators, so a missing one leaves no gap: practitioner
    // "Lee", room "2" and series 7 without branch or type give "Lee  /  2  ·  series 7".
    if (!row.isNull(QStringLiteral("branch"))) line += QStringLiteral("  ·  ") + row.text(QStringLiteral("branch"));
    const QString type = row.text(QStringLiteral("appointment_type"));
    if (!type.isEmpty()) line += QStringLiteral("  ·  ") + type;
    if (!row.isNull(QStringLiteral("series_id")))
        line += QStringLiteral("  ·  series ") + QString::number(row.integer(QStringLiteral("series_id")));
    return line;
}

DiaryLine lineOf(const Row& row, bool week, bool clinical) {
    DiaryLine line{
        .row = row,
        .time = week ? row.text(QStringLiteral("day")) + QStringLiteral("  ") + timeRange(row) : timeRange(row),
        .patient = row.text(QStringLiteral("name")) + QStringLiteral("  ·  #") +
                   QString::number(row.integer(QStringLiteral("file"))),
        .details = detailLine(row),
        .status = {},
        .actions = {}};
    // A line gets actions or a status label, not both. Booked offers four actions; Arrived offers
    // the visit to a clinical account and otherwise reads "Arrived"; NoShow reads "Missed", and
    // other statuses show as stored.
    const QString status = row.text(QStringLiteral("status"));
    if (status == QLatin1String("Booked"))
        line.actions = {LineAction::CheckIn, LineAction::Move, LineAction::Missed, LineAction::Cancel};
    else if (status == QLatin1String("Arrived") && clinical)
        line.actions = {LineAction::OpenVisit};
    else
        line.status = status == QLatin1String("NoShow") ? QStringLiteral("Missed") : status;
    return line;
}

}  // namespace

namespace {

// Each action's name and its button's text, in the order of LineAction.
struct ActionWords {
    const char* name;
    const char* text;
};
constexpr ActionWords kActionWords[] = {
    {"checkIn", "Check in"}, {"move", "Move"}, {"missed", "Missed"}, {"cancel", ""}, {"openVisit", "Open visit"}};

// Catches a table whose length no longer matches the enum (now 4 + 1 = 5), but not one in the
// wrong order. It counts from OpenVisit, so an action added after that must take its place here.
static_assert(std::size(kActionWords) == static_cast<std::size_t>(LineAction::OpenVisit) + 1);

const ActionWords& wordsOf(LineAction action) { return kActionWords[static_cast<int>(action)]; }

}  // namespace

QString actionName(LineAction action) { return QString::fromLatin1(wordsOf(action).name); }

QString actionText(LineAction action) { return QString::fromLatin1(wordsOf(action).text); }

void DiaryRows::show(const Rows& rows, bool week, bool clinical) {
    // The reset brackets every change, _week included, so that views see old or new lines and no
    // mixture. It invalidates indexes held from before; find a line again with indexOf.
    beginResetModel();
    _week = week;
    _lines.clear();
    _lines.reserve(rows.size());
    for (const Row& row : rows) _lines.push_back(lineOf(row, week, clinical));
    endResetModel();
}

QModelIndex DiaryRows::indexOf(Id appointment) const {
    for (std::size_t i = 0; i < _lines.size(); ++i)
        if (_lines[i].row.integer(QStringLiteral("id")) == appointment) return index(static_cast<int>(i));
    return {};
}

int DiaryRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_lines.size());
}

QVariant DiaryRows::data(const QModelIndex& index, int role) const {
    // The row is checked here because line() indexes the vector without a check.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const DiaryLine& shown = line(index.row());
    switch (role) {
        case TimeRole:
            return shown.time;
        case Qt::DisplayRole:
        case PatientRole:
            return shown.patient;
        case DetailsRole:
            return shown.details;
        case StatusRole:
            return shown.status;
        case ActionsRole: {
            QStringList names;
            for (const LineAction action : shown.actions) names << actionName(action);
            return names;
        }
        case Qt::AccessibleTextRole:
            return QStringList{shown.time, shown.patient, shown.details, shown.status}.join(QStringLiteral(", "));
        default:
            return {};
    }
}

QHash<int, QByteArray> DiaryRows::roleNames() const {
    return {{TimeRole, "time"},
            {PatientRole, "patient"},
            {DetailsRole, "details"},
            {StatusRole, "status"},
            {ActionsRole, "actions"}};
}

}  // namespace qb
