#pragma once

#include "billing/billing_store.h"
#include "billing/screens/finance_status_sink.h"
#include "ui/material_dialog.h"

#include <QDate>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace qb {

class AgeingRun;
class EntryList;
class FlowLayout;

// The debtor tools a row of the ageing starts that other dialogs own. Each opens its dialog over the given parent
// for the row and runs done once that dialog has closed, whatever its outcome.
struct DebtorRowTools {
    using Tool = std::function<void(QWidget& parent, const AgeingRow& row, std::function<void()> done)>;
    Tool dispute;
    Tool arrangement;
    Tool writeOff;
};

// The finance screen's "Debtors ageing" tool: the practice's open invoices aged as at a day, with the bucket and
// responsibility totals, each row's debtor tools and its evidence, and the ageing CSV. A large practice is read in
// steps while a progress bar moves, so the window keeps painting.
class DebtorAgeingDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Opens on today's local date.
    static DebtorAgeingDialog* open(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status,
                                    DebtorRowTools tools);
    QDate asAt() const { return _day; }
    // True while the ageing is being read.
    bool computing() const { return _work != nullptr; }

signals:
    // The ageing for the as-at day is read and shown, or its failure is.
    void ageingShown();

private:
    DebtorAgeingDialog(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status, DebtorRowTools tools);
    // Reads the ageing for the as-at day again, the first part at once and the rest in steps, and shows it.
    void recompute();
    // The rows of a finished run, or its failure.
    void _show(const std::function<std::vector<AgeingRow>()>& rows);
    void _showTotals();
    void changeDay();
    void exportCsv();
    void runTool(int row, int tool);

    Store& _store;
    Id _practice;
    FinanceStatusSink& _status;
    DebtorRowTools _tools;
    QDate _day;
    std::vector<AgeingRow> _rows;
    QLabel* _title;
    FlowLayout* _chips;
    QStackedWidget* _body;
    QWidget* _reading;
    QProgressBar* _progress;
    std::vector<QPushButton*> _actions;
    // Owns the steps of the run under way; gone when none is.
    QObject* _work = nullptr;
    EntryList* _list;
    QLabel* _empty;
    QLabel* _error;
};

}  // namespace qb
