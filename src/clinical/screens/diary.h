#pragma once

#include "clinical/screens/diary_rows.h"
#include "store/store.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qb {

class DiaryList;
class EmptyNote;

// The visit dialog that the diary and its waiting room open for an encounter: the builder gives the dialog, not yet
// open, whose closing they watch, or none.
struct DiaryVisits {
    using Visit = std::function<QDialog*(QWidget& parent, const Row& encounter)>;
    Visit visit{};
};

// The appointments section: one practice's day or week with the front-desk actions on each appointment and the
// launchers of booking, walk-in, waitlist, leave and the waiting room. Every drawing reads the day or week afresh.
class Diary : public QWidget {
    Q_OBJECT
public:
    Diary(Store& store, Id practice, DiaryVisits visits, QWidget* parent = nullptr);

    QDate selectedDate() const { return _date; }
    bool weekView() const { return _week; }

private:
    void buildHeader(QVBoxLayout& layout);
    void buildNavigation(QVBoxLayout& layout);
    void select(const QDate& date);
    void turnTo(const QDate& date, bool week);
    void pickDate();
    // Reads the day or the week and draws it.
    void redraw();
    // Runs an action of a line.
    void act(int line, LineAction action);
    // Re-reads when the dialog closes, if the diary is still shown.
    void redrawAfter(QDialog* dialog);

    void checkIn(const Row& row);
    void cancel(const Row& row);
    void markMissed(const Row& row);
    void openVisit(const Row& row);
    void walkIn();

    Store& _store;
    const Id _practice;
    DiaryVisits _visits;
    QDate _date;
    bool _week = false;

    QToolButton* _previous;
    QPushButton* _dateButton;
    QToolButton* _next;
    QPushButton* _viewSwitch;
    QLabel* _summary;
    DiaryRows* _rows;
    DiaryList* _list;
    EmptyNote* _empty;
};

}  // namespace qb
