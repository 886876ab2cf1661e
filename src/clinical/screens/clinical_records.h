#pragma once

#include "store/store.h"

#include <QWidget>

class QLabel;
class QPoint;
class QPushButton;

namespace qb {

class InboxModel;
class InboxView;
class PatientPicker;

// The "Clinical follow-up" section: the inbox in which clinicians work through a practice's results, documents,
// referrals and recalls, link unmatched results to patients and flag overdue items. Everything shown is read again
// at each redraw, after every action.
class ClinicalRecords : public QWidget {
    Q_OBJECT
public:
    ClinicalRecords(Store& store, Id practice, QWidget* parent = nullptr);

    // Opens the add-record dialog for the selected patient; nothing without one.
    void addRecord();

private:
    void _report(const QString& text);
    void _redraw();
    // The next records of the inbox below those shown, the list staying where it was scrolled.
    void _showMore();
    // The outcome of the last action, or why the patient search failed.
    void _showStatus();
    void _open(int row);
    void _act(int row, const QPoint& at);
    void _recordMenu(const Row& record, const QPoint& at);
    void _recordAction(const Row& record, const QString& value);
    void _match(const Row& result);

    Store& _store;
    const Id _practice;
    QString _status;
    PatientPicker* _picker = nullptr;
    QPushButton* _add = nullptr;
    QLabel* _statusText = nullptr;
    InboxModel* _inbox = nullptr;
    InboxView* _list = nullptr;
    // How many records the inbox reads: a page, and a page more each time the user asks.
    int _shown = 0;
};

}  // namespace qb
