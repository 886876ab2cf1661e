#pragma once

#include "store/store.h"

#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace qb {

// The administrator's screen for the structure of one practice: branches with their rooms, practitioners and
// weekly opening hours, and the practice's invoice, bank and tax settings. It owns no data: every redraw reads the
// store again.
class PracticeSetup : public QWidget {
    Q_OBJECT
public:
    PracticeSetup(Store& store, Id practice, QWidget* parent = nullptr);

    // Sets the status text and redraws everything from the store.
    void refresh(const QString& message);
    void addBranch();
    void addRoom(Id branch);
    void editHours(Id branch);
    // Adds a practitioner when none is given.
    void editPractitioner(const std::optional<Row>& practitioner);
    void editFinanceSettings();

    // A typed time of day: blank is none (closed); otherwise exactly HH:mm from 00:00 to 23:59.
    static std::optional<int> parseMinute(const QString& text);

private:
    void redraw();
    QWidget* branchCard(const Row& branch, const Rows& practitioners, const Rows& rooms);

    Store& _store;
    const Id _practice;
    QString _status;
    // Branch cards the user folded; the others show open.
    QSet<Id> _folded;
    QLabel* _statusLine;
    QVBoxLayout* _branches;
};

}  // namespace qb
