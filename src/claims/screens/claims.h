#pragma once

#include "claims/claims_store.h"
#include "store/store.h"

#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace qb {

class ChoiceChip;
class ClaimEntryList;
class Pager;
class TextField;

// The medical-scheme claims worklist of one practice: the issued invoices without a claim and their claim-data
// problems, claim creation, the claim queue by state and the card of the current claim with the actions that record
// what happened to it. Every change of state rebuilds it from what the database then holds. Both lists read one
// page at a time and count the rest, so ten years of claims cost what one page costs.
class Claims : public QWidget {
    Q_OBJECT
public:
    Claims(Store& store, Id practice, QWidget* parent = nullptr);

    // --- creation panel ---
    void chooseInvoice(std::optional<Id> invoice);
    // Validation with every line code blank.
    std::vector<ClaimDataIssue> claimDataIssues(const Row& invoice);
    void createClaim();
    void configurePayerRule();

    // --- claim card ---
    void markSubmitted(Id claim, std::optional<Id> correction);
    void recordResponse(Id claim, const QString& requestKey);
    void assessResponsibility(const Row& claimLine);
    void recordAuthorisedAdjustment(Id claim);
    void recordTimeline(Id claim);
    void scheduleFollowup(Id claim);
    void prepareCorrection(Id claim);
    void requestReversal(Id claim, const QString& payerReference);
    void resolveReversal(Id reversal);
    void recordRecovery(Id reversal, std::int64_t expectedCents, std::int64_t recoveredCents);

    Store& store() { return _store; }
    // Shows the outcome of an action in the status line and reads everything again.
    void report(const QString& message);

private:
    void buildInvoicesCard(QVBoxLayout& column);
    void buildCreationPanel(QVBoxLayout& column);
    void buildQueue(QVBoxLayout& column);
    void rebuild();
    // The unclaimed invoices on the shown page, newest number first.
    Rows invoices();
    int unclaimedCount();
    // The chosen invoice while it is still unclaimed.
    std::optional<Row> unclaimedInvoice();
    void showInvoices();
    void showCreation(const Rows& unclaimed);
    void showQueue();
    void chooseFilter(const std::optional<QString>& filter);

    Store& _store;
    const Id _practice;

    std::optional<Id> _selectedInvoiceId;
    std::optional<Id> _selectedClaimId;
    QString _statusMessage;
    std::optional<QString> _queueFilter;
    std::vector<ClaimDataIssue> _claimIssues;
    std::vector<TextField*> _lineCodeFields;
    bool _invoicesExpanded = false;
    // All the practice's claims, as the queue last counted them.
    std::int64_t _claimCount = 0;

    QLabel* _banner;
    QLabel* _invoicesTitle;
    QToolButton* _invoicesToggle;
    QLabel* _noInvoices;
    ClaimEntryList* _invoiceList;
    Pager* _invoicePager;
    QComboBox* _invoiceChoice;
    QPushButton* _payerRule;
    QLabel* _payerRules;
    QVBoxLayout* _codeFields;
    QVBoxLayout* _issues;
    QPushButton* _create;
    std::vector<ChoiceChip*> _chips;
    ChoiceChip* _all;
    QStackedWidget* _queueBody;
    ClaimEntryList* _queue;
    Pager* _queuePager;
    QVBoxLayout* _card;
    QLabel* _status;
};

}  // namespace qb
