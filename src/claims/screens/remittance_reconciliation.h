#pragma once

#include "claims/local_remittance_workflow.h"

#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QStringListModel;

namespace qb {

class ReconciliationList;
class TextField;

// The local remittance workflow's one screen: stages ERA, bank and card-terminal CSV files from a typed path,
// lists what is staged with its open amounts, matches bank credits to ERA advice and terminal batches to
// deposits, offers the exact matches and lists the open review items. Every figure is read afresh at each build.
class RemittanceReconciliation : public QWidget {
    Q_OBJECT
public:
    RemittanceReconciliation(Store& store, Id practice, QWidget* parent = nullptr);

    // Amounts as this screen writes them: "R2.50", "-R2.50", no thousands separator.
    static QString _money(std::int64_t cents);

private:
    // A drop-down of rows, each entry's id beside its text.
    struct Offer {
        QComboBox* box = nullptr;
        QStringListModel* texts = nullptr;
        std::vector<Id> ids{};
        std::optional<Id> selected{};
    };

    QWidget* buildControls();
    QWidget* buildListHeadings();
    Offer makeOffer(const QString& name);
    // Refills the drop-down, clearing a selection that is no longer offered.
    static void offer(Offer& offer, const std::vector<std::pair<Id, QString>>& entries);
    void rebuild();
    void setStatus(const QString& text);

    void stage();
    void reconcile();
    void matchTerminalDeposit();
    void reviewMatch(int suggestion);
    void reviewLine(Id adviceLine);
    void resolveException(Id item);
    void pressEntry(int row);
    // The "Match amount (R)" text in cents; none, with the reader's sentence in the status line, when unreadable.
    std::optional<std::int64_t> matchCents();

    Store& _store;
    Id _practice;
    LocalRemittanceWorkflow _workflow;
    std::vector<ExactMatchSuggestion> _suggestions;

    QComboBox* _fileType = nullptr;
    TextField* _path = nullptr;
    TextField* _amount = nullptr;
    TextField* _evidence = nullptr;
    Offer _bank;
    Offer _advice;
    Offer _batch;
    QLabel* _status = nullptr;
    QLabel* _previewHeading = nullptr;
    ReconciliationList* _preview = nullptr;
    ReconciliationList* _list = nullptr;
    QWidget* _content = nullptr;
    QLabel* _readFailure = nullptr;
};

}  // namespace qb
