#pragma once

#include "billing/day_end_store.h"
#include "billing/screens/finance_status_sink.h"
#include "ui/material_dialog.h"

#include <map>

class QGridLayout;
class QPlainTextEdit;
class QVBoxLayout;

namespace qb {

class RemittanceDayEnd;
class TextField;

// The figures of today read when the cash-up opens; they are not read again while it is open.
struct CashupFigures {
    CashupAmounts expected;
    DayEndSummary summary;
    UnmatchedRemittanceSummary remittances;
    UnmatchedTerminalSummary terminals;
};

// The finance screen's "Day-end cash-up": today's figures, each opening the rows behind it, the cash-up form that
// closes the day, and the day's aggregate CSV. Outcomes go to the finance status line.
class CashupDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Reads today's figures and opens on them; a failed read opens nothing and shows its message in a snack bar.
    static CashupDialog* open(QWidget& parent, Store& store, RemittanceDayEnd& remittances, Id practice,
                              FinanceStatusSink& status);

private:
    CashupDialog(QWidget& parent, Store& store, RemittanceDayEnd& remittances, Id practice, FinanceStatusSink& status,
                 const CashupFigures& figures);
    // Laid out for the given width.
    QWidget* figures(const CashupFigures& figures, int width);
    QWidget* form(const CashupFigures& figures);
    // A button that opens the rows behind a figure.
    QPushButton* drillDown(const QString& text, const QString& name, const DayEndSelection& selection);
    void addGroupings(QVBoxLayout& layout, const DayEndSummary& summary);
    void exportCsv();
    void closeDay();

    Store& _store;
    RemittanceDayEnd& _remittances;
    const Id _practice;
    FinanceStatusSink& _status;
    TextField* _float;
    TextField* _withdrawals;
    std::map<QString, TextField*> _counted;
    QPlainTextEdit* _explanation;
};

}  // namespace qb
