#pragma once

#include "store/store.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QGridLayout;
class QVBoxLayout;

namespace qb {

// One patient's file in the patients section: identity and allergies, then the cards the account may see (contact
// and identity, medical aid, appointments, account, change history), in two columns on a wide screen. Every drawing
// reads the file afresh; only the details dialog writes.
class PatientFile : public QWidget {
    Q_OBJECT
public:
    PatientFile(Store& store, Id practice, Id file, std::function<void()> back, std::function<void()> bookVisit,
                QWidget* parent = nullptr);

    // The badge's letters: the first character of the first word and, with two words or more, of the last one.
    static QString initials(const QString& name);
    // The account chip's text for the sum of the balances.
    static QString accountSummary(std::int64_t balanceCents);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    // The allergies, or why they could not be read.
    QWidget* header(const Row& patient, const Rows& allergies, const QString& allergyFailure);
    QWidget* contactCard(const Row& patient);
    QWidget* medicalAidCard();
    QWidget* appointmentsCard();
    QWidget* accountCard();
    QWidget* historyCard();
    // The card, or in its place one that says why it could not be read.
    QWidget* card(const QString& title, const std::function<QWidget*()>& build);
    void placeCards();
    void editDetails(const Row& patient);

    Store& _store;
    const Id _practice;
    const Id _file;
    std::function<void()> _back;
    std::function<void()> _bookVisit;
    QString _status;
    QVBoxLayout* _page;
    QWidget* _content = nullptr;
    QGridLayout* _grid = nullptr;
    QList<QWidget*> _cards;
    int _columns = 0;
};

}  // namespace qb
