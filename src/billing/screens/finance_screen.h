#pragma once

#include "billing/screens/finance_status_sink.h"
#include "store/store.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace qb {

class EntryList;
class FlowLayout;
class TextField;

// The tools of other areas that the finance screen starts; each opens its own dialog over the screen.
struct FinanceTools {
    // The day-end cash-up; none until it is part of the build.
    std::function<void(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status)> dayEnd;
    // The remittance reconciliation, built inside the frame the screen gives; none until it is part of the build.
    std::function<QWidget*(Store& store, Id practice)> reconciliation;
};

// The workspace's finance section for one practice: the practice-wide billing tools, a patient file found by
// search with its account ledger and account tools, and the status line the tools report on. It writes nothing
// itself; it reads the patients, the ledger and the tools it shows again at every redraw.
class Finance : public QWidget, public FinanceStatusSink {
    Q_OBJECT
public:
    Finance(Store& store, Id practice, std::function<void()> claimsAction, FinanceTools tools = {},
            QWidget* parent = nullptr);

    void report(const QString& message) override;
    // A screen the workspace has put away takes no more reports.
    bool stillShown() const override { return isVisible(); }
    QString shown() const override { return _status; }

    // Reads the patients for the search text, the chosen file's ledger and the tools shown, and draws them.
    void redraw();

private:
    // The practice-wide tools, in their order.
    void buildTools();
    void choose(int index);
    void openActivity();
    void openReconciliation();

    Store& _store;
    Id _practice;
    std::function<void()> _claimsAction;
    FinanceTools _tools;
    std::optional<Id> _file;
    QString _status;
    FlowLayout* _toolRow;
    QPushButton* _periods = nullptr;
    TextField* _search;
    QComboBox* _patient;
    QWidget* _statement;
    QLabel* _statementTitle;
    QLabel* _statusLine;
    QStackedWidget* _account;
    QWidget* _noFile;
    EntryList* _ledger;
    QWidget* _noActivity;
    QLabel* _readError;
};

}  // namespace qb
