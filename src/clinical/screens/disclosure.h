#pragma once

#include "store/store.h"

#include <QWidget>
#include <exception>
#include <functional>

class QVBoxLayout;

namespace qb {

// The "Disclosure requests" section: staff record the holder's requests for a dependant's notes, reviewers record
// authorities and decide the requests, and an approved request's notes are read here. What shows depends on what
// the signed-in account may do; everything is read again at each redraw, after every action.
class Disclosure : public QWidget {
    Q_OBJECT
public:
    Disclosure(Store& store, Id practice, QWidget* parent = nullptr);

private:
    void _redraw();
    void _report(const QString& text);
    void _fail(const std::exception_ptr& failure);
    QWidget* _authorityCard(const Row& authority);
    QWidget* _requestCard(const Row& request, bool reviewer);
    void _requestNotes();
    void _addAuthority();
    void _decide(Id request, bool approve);
    void _revoke(Id authority);
    void _showNotes(Id request);
    std::function<void(const QString&)> _reportStep();

    Store& _store;
    const Id _practice;
    QString _status;
    QWidget* _content = nullptr;
};

// The text a failed disclosure action shows: errorText, with a bad number's or date's description made plain.
QString disclosureFailureText(const std::exception_ptr& failure);

}  // namespace qb
