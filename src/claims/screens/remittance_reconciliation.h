#pragma once

#include "claims/local_remittance_workflow.h"

#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace qb {

class ReconciliationEntries;
class ReconciliationList;
struct ReconciliationEntry;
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
    // A drop-down of rows, each row's text made when it is shown.
    struct Offer {
        QComboBox* box = nullptr;
        ReconciliationEntries* texts = nullptr;
        std::vector<const Row*> rows{};
        std::optional<Id> selected{};
    };

    QWidget* buildControls();
    QWidget* buildListHeadings();
    Offer makeOffer(const QString& name);
    // Refills the drop-down, clearing a selection that is no longer offered.
    static void offer(Offer& offer, std::vector<const Row*> rows, QString (*text)(const Row&));
    void rebuild();
    // The list's entry at the row: the worklist's transactions, then the batches, then the open review items
    // under their heading.
    ReconciliationEntry listEntry(int row) const;
    ReconciliationEntry suggestionEntry(int row) const;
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
    // What the list shows, as read at the last build: its entries are made from these when drawn.
    Rows _worklist;
    Rows _batches;
    Rows _items;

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
