/*
 * Builds the medical claims screen once and then refills it from the database through rebuild(),
 * which follows a choice, a page change or a finished action. The selected invoice, selected
 * claim, filter and status message are kept as members, and the widgets are filled from them.
 * rebuild() runs showQueue() before showInvoices(), because the number of unclaimed invoices is
 * worked out from the claim count that showQueue() stores. A new claim goes through
 * chooseInvoice(), which makes a code field per invoice line, and then createClaim(), which
 * validates before it stores. The remaining methods open dialogs.
 */
#include "claims/screens/claims.h"

#include "billing/billing_store.h"
#include "claims/claim_deadlines.h"
#include "claims/claim_followups.h"
#include "claims/coverage_store.h"
#include "claims/screens/claim_card.h"
#include "claims/screens/claim_dialog.h"
#include "claims/screens/claim_entry_list.h"
#include "claims/screens/correction_dialogs.h"
#include "claims/screens/followup_dialog.h"
#include "claims/screens/money_dialogs.h"
#include "claims/screens/submission_dialogs.h"
#include "store/formatters.h"
#include "ui/action_guard.h"
#include "ui/choice_chip.h"
#include "ui/drop_down.h"
#include "ui/line_icons.h"
#include "ui/pager.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {

// The worklist filters: the chip's label, its key and the chip's object name.
struct QueueFilter {
    const char* label;
    const char* key;
    const char* name;
};
// Label and key may differ: the chip that reads "Approved" filters by the key "Accepted". The
// order counts too, since _chips is filled from this array and showQueue() pairs the two by index.
constexpr QueueFilter kFilters[] = {
    {"Ready", "Ready", "filterReady"},          {"Awaiting response", "Awaiting response", "filterAwaiting"},
    {"Approved", "Accepted", "filterApproved"}, {"Partially approved", "PartiallyApproved", "filterPartial"},
    {"Rejected", "Rejected", "filterRejected"}, {"Returned lines", "Returned lines", "filterReturned"},
    {"Reversed", "Reversed", "filterReversed"},
};

// How many invoices needing claim data show before their list scrolls, and how many a page holds (each validated
// as it is shown).
constexpr int kInvoiceRowsShown = 4;
constexpr int kInvoicePage = 25;
// How many claims a page of the queue holds.
constexpr int kQueuePage = 50;
// The characters the unclaimed invoice choice always has room for.
constexpr int kInvoiceChoiceLength = 16;

// The practice's issued invoices without a claim; the encounter and patient always exist.
const QString kUnclaimed = QStringLiteral(
    "FROM invoices i WHERE i.practice=?1 AND i.state='Issued' AND NOT EXISTS(SELECT 1 FROM claims c WHERE "
    "c.invoice_id=i.id)");
// The %1 stands inside the subquery, so a caller can add a further condition or a page limit there
// and the joins then run only for the invoices that are left. The outer ORDER BY repeats the order
// because a join does not promise to keep that of the subquery. kUnclaimed has to be defined above
// this, as constants in one file are initialised from top to bottom.
const QString kUnclaimedColumns =
    QStringLiteral("SELECT i.id, i.number, i.prefix_snapshot, i.file, p.name, e.service_day FROM (SELECT i.* ") +
    kUnclaimed +
    QStringLiteral(
        "%1) i JOIN encounters e ON e.id=i.encounter_id JOIN patients p ON p.practice=i.practice AND p.file=i.file "
        "ORDER BY i.number DESC");

// Used by both the invoice list and the drop-down, so that an invoice reads the same in the two
// places.
QString invoiceName(const Row& invoice) {
    return invoiceNumberText(invoice.text(QStringLiteral("prefix_snapshot")),
                             invoice.integer(QStringLiteral("number"))) +
           QStringLiteral(" · ") + invoice.text(QStringLiteral("name"));
}

// The first two issue messages, then how many more there are.
QString issueSummary(const std::vector<ClaimDataIssue>& issues) {
    if (issues.empty()) return QStringLiteral("Ready for claim coding");
    QStringList shown;
    // The minimum keeps the loop inside a list of one issue. Five issues give two messages and
    // then "+3 more".
    for (std::size_t i = 0; i < std::min<std::size_t>(2, issues.size()); ++i) shown << issues[i].message;
    QString summary = shown.join(QStringLiteral(" · "));
    if (issues.size() > 2) summary += QStringLiteral(" · +%1 more").arg(issues.size() - 2);
    return summary;
}

QString issueLine(const ClaimDataIssue& issue) {
    return issue.field + (issue.line ? QStringLiteral(" · line %1").arg(*issue.line) : QString()) +
           QStringLiteral(": ") + issue.message;
}

// The plus sign appears only between two requirements, as in "SYSTEM:CODE · referral +
// authorisation". A flag counts as set only when it is exactly 1.
QString ruleText(const Row& rule) {
    const bool referral = rule.integer(QStringLiteral("require_referral")) == 1;
    const bool authorisation = rule.integer(QStringLiteral("require_authorisation")) == 1;
    return rule.text(QStringLiteral("system")) + QStringLiteral(":") + rule.text(QStringLiteral("code")) +
           QStringLiteral(" · ") + (referral ? QStringLiteral("referral") : QString()) +
           (referral && authorisation ? QStringLiteral(" + ") : QString()) +
           (authorisation ? QStringLiteral("authorisation") : QString());
}

QFrame* card(const QString& name) {
    auto* frame = new QFrame;
    frame->setObjectName(name);
    shapeCard(*frame, Elevation::Flat);
    return frame;
}

// The scroll area takes ownership of content. setWidget() turns on the content's background fill,
// so the fill is switched off after that call; done earlier, it would be undone and the content
// would cover the screen's background.
QScrollArea* scrolling(QWidget* content, const QString& name) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

}  // namespace

// Widgets first, data last: rebuild() asks the pagers for their offsets and writes to the banner,
// the status line, both lists and the card, so it may run only when all of them exist.
Claims::Claims(Store& store, Id practice, QWidget* parent) : QWidget(parent), _store(store), _practice(practice) {
    setObjectName(QStringLiteral("Claims"));
    const Theme& t = theme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(headline(QStringLiteral("Medical claims"), QStringLiteral("claimsTitle")));
    auto* manual = new StatusChip(QStringLiteral("⇪  Manual submission"), t.primary);
    manual->setObjectName(QStringLiteral("manualSubmission"));
    header->addWidget(manual, 0, Qt::AlignVCenter);
    header->addStretch();
    layout->addLayout(header);
    layout->addWidget(
        supportingText(QStringLiteral("Send claims through your switch or the scheme portal, then record each "
                                      "response here."),
                       QStringLiteral("claimsIntro")));
    _banner = styledText(QString(), QStringLiteral("deadlineBanner"), t.type.emphasis, t.warning);
    _banner->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: 10px 14px; }")
            .arg(t.warning.name(), t.notice.name())
            .arg(t.radius.card / 2));
    layout->addWidget(_banner);

    auto* body = new QHBoxLayout;
    body->setSpacing(20);
    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 8, 0);
    leftColumn->setSpacing(12);
    buildInvoicesCard(*leftColumn);
    buildCreationPanel(*leftColumn);
    leftColumn->addStretch();
    // This column grows when the invoices are expanded or code fields are added, so it scrolls by
    // itself. It shares the width with the queue two to three.
    body->addWidget(scrolling(left, QStringLiteral("creationColumn")), 2);
    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    buildQueue(*right);
    body->addLayout(right, 3);
    layout->addLayout(body, 1);

    _status = styledText(QString(), QStringLiteral("statusLine"), t.type.body, t.ink);
    layout->addWidget(_status);
    rebuild();
}

void Claims::buildInvoicesCard(QVBoxLayout& column) {
    const Theme& t = theme();
    QFrame* frame = card(QStringLiteral("invoicesCard"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 14, 14, 14);
    layout->setSpacing(10);
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    _invoicesTitle = styledText(QString(), QStringLiteral("invoicesTitle"), t.type.cardTitle, t.ink);
    titles->addWidget(_invoicesTitle);
    titles->addWidget(styledText(QStringLiteral("Review missing membership, provider and line code details before "
                                                "creating a claim."),
                                 QStringLiteral("invoicesSubtitle"), t.type.label, t.muted));
    head->addLayout(titles, 1);
    _invoicesToggle = new QToolButton;
    _invoicesToggle->setObjectName(QStringLiteral("invoicesToggle"));
    _invoicesToggle->setAutoRaise(true);
    _invoicesToggle->setCursor(Qt::PointingHandCursor);
    _invoicesToggle->setArrowType(Qt::DownArrow);
    _invoicesToggle->setToolTip(QStringLiteral("Show invoices needing claim data"));
    // The flag changes before rebuild(), which reads it to turn the arrow, to fill or empty the
    // list and to hide the pager when collapsed.
    connect(_invoicesToggle, &QToolButton::clicked, this, [this] {
        _invoicesExpanded = !_invoicesExpanded;
        rebuild();
    });
    head->addWidget(_invoicesToggle, 0, Qt::AlignTop);
    layout->addLayout(head);
    _noInvoices = new EmptyNote(QStringLiteral("No issued invoices need claim data."));
    _noInvoices->setObjectName(QStringLiteral("noInvoices"));
    layout->addWidget(_noInvoices);
    _invoiceList = new ClaimEntryList(QStringLiteral("invoiceEntries"));
    // Queued, so that the list finishes handling the click or key first: chooseInvoice() ends in
    // rebuild(), which resets the model of this same list.
    connect(
        _invoiceList, &ClaimEntryList::chosen, this, [this](Id invoice) { chooseInvoice(invoice); },
        Qt::QueuedConnection);
    layout->addWidget(_invoiceList);
    _invoicePager = new Pager(QStringLiteral("invoicePager"), kInvoicePage);
    // The new page needs no argument here, as invoices() asks the pager for its offset during the
    // rebuild.
    connect(_invoicePager, &Pager::pageChanged, this, &Claims::rebuild);
    layout->addWidget(_invoicePager);
    column.addWidget(frame);
}

// The layouts for code fields and issues start empty and keep their place above the create button.
// chooseInvoice() fills the first and showCreation() the second.
void Claims::buildCreationPanel(QVBoxLayout& column) {
    const Theme& t = theme();
    QFrame* frame = card(QStringLiteral("creationPanel"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 14, 18, 16);
    layout->setSpacing(10);
    layout->addWidget(styledText(QStringLiteral("Create claim from an issued invoice"), QStringLiteral("creationTitle"),
                                 t.type.strong, t.ink));
    _invoiceChoice = new DropDown;
    _invoiceChoice->setObjectName(QStringLiteral("unclaimedInvoice"));
    _invoiceChoice->setPlaceholderText(QStringLiteral("Choose an issued invoice"));
    // A long patient name narrows the shown text to the column, not the column's cards past its edge; the whole
    // text is in the list and the tooltip.
    _invoiceChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _invoiceChoice->setMinimumContentsLength(kInvoiceChoiceLength);
    connect(_invoiceChoice, &QComboBox::currentTextChanged, _invoiceChoice, &QWidget::setToolTip);
    // activated comes only from a choice by the user, not from setCurrentIndex(), so refilling the
    // drop-down in showCreation() does not lead back here. The item's data is the invoice id.
    connect(_invoiceChoice, &QComboBox::activated, this,
            [this](int index) { chooseInvoice(_invoiceChoice->itemData(index).toLongLong()); });
    layout->addWidget(captioned(QStringLiteral("Unclaimed invoice"), _invoiceChoice));
    _payerRule =
        textButton(QStringLiteral("Configure evidence-backed payer rule"), QStringLiteral("configurePayerRule"));
    _payerRule->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    connect(_payerRule, &QPushButton::clicked, this, &Claims::configurePayerRule);
    layout->addWidget(_payerRule, 0, Qt::AlignRight);
    _payerRules = styledText(QString(), QStringLiteral("effectivePayerRules"), t.type.label, t.muted);
    layout->addWidget(_payerRules);
    _codeFields = new QVBoxLayout;
    _codeFields->setSpacing(10);
    layout->addLayout(_codeFields);
    _issues = new QVBoxLayout;
    _issues->setSpacing(4);
    layout->addLayout(_issues);
    _create = filledButton(QStringLiteral("Validate and create claim"), QStringLiteral("createClaim"));
    connect(_create, &QPushButton::clicked, this, &Claims::createClaim);
    layout->addWidget(_create, 0, Qt::AlignRight);
    column.addWidget(frame);
}

void Claims::buildQueue(QVBoxLayout& column) {
    const Theme& t = theme();
    column.addWidget(styledText(QStringLiteral("Claim queue"), QStringLiteral("queueTitle"), t.type.cardTitle, t.ink));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(8);
    chips->setLayout(flow);
    _all = new ChoiceChip(QString());
    _all->setObjectName(QStringLiteral("filterAll"));
    // "All" clears the filter and shows no checked state of its own. It is kept out of _chips,
    // whose positions have to match kFilters.
    _all->setCheckable(false);
    _all->setIcon(lineIcon(Glyph::list, t.primary));
    connect(_all, &QPushButton::clicked, this, [this] { chooseFilter(std::nullopt); });
    flow->addWidget(_all);
    for (const QueueFilter& f : kFilters) {
        auto* chip = new ChoiceChip(QString());
        chip->setObjectName(QLatin1String(f.name));
        const QString key = QLatin1String(f.key);
        // Clicking the active chip again clears the filter: with "Ready" active, a click on it
        // passes no filter, while a click on "Rejected" switches to that one. The key is captured
        // by value because the local string ends with this pass of the loop.
        connect(chip, &QPushButton::clicked, this,
                [this, key] { chooseFilter(_queueFilter == key ? std::nullopt : std::optional(key)); });
        flow->addWidget(chip);
        _chips.push_back(chip);
    }
    column.addWidget(chips);

    // The empty note is page 0 and the list with its card is page 1. showQueue() selects them by
    // these numbers, so the order of the two addWidget() calls has to stay.
    _queueBody = new QStackedWidget;
    auto* none = new QWidget;
    auto* noneLayout = new QVBoxLayout(none);
    auto* empty = new EmptyNote(QStringLiteral("No claims match this worklist filter."));
    empty->setObjectName(QStringLiteral("noClaims"));
    empty->setAlignment(Qt::AlignCenter);
    noneLayout->addStretch();
    noneLayout->addWidget(empty);
    noneLayout->addStretch();
    _queueBody->addWidget(none);
    auto* listed = new QWidget;
    auto* listedLayout = new QVBoxLayout(listed);
    listedLayout->setContentsMargins(0, 0, 0, 0);
    listedLayout->setSpacing(10);
    _queue = new ClaimEntryList(QStringLiteral("claimQueue"));
    // Queued for the same reason as the invoice list: the rebuild resets the model of the list
    // that is sending the signal. Only the id is stored, and showQueue() reads the claim itself
    // again.
    connect(
        _queue, &ClaimEntryList::chosen, this,
        [this](Id claim) {
            _selectedClaimId = claim;
            rebuild();
        },
        Qt::QueuedConnection);
    listedLayout->addWidget(_queue, 2);
    _queuePager = new Pager(QStringLiteral("queuePager"), kQueuePage);
    connect(_queuePager, &Pager::pageChanged, this, &Claims::rebuild);
    listedLayout->addWidget(_queuePager);
    auto* cardHolder = new QWidget;
    // Refilled by showQueue() on each rebuild with the card of the current claim.
    _card = new QVBoxLayout(cardHolder);
    _card->setContentsMargins(0, 0, 0, 0);
    listedLayout->addWidget(scrolling(cardHolder, QStringLiteral("claimCardArea")), 3);
    _queueBody->addWidget(listed);
    column.addWidget(_queueBody, 1);
}

// The values bind in order to ?1, ?2 and ?3. With 25 to a page, an offset of 50 gives the 51st to
// 75th invoices counted from the highest number.
Rows Claims::invoices() {
    return _store.database.rows(kUnclaimedColumns.arg(QStringLiteral(" ORDER BY i.number DESC LIMIT ?2 OFFSET ?3")),
                                {_practice, _invoicePager->pageSize(), _invoicePager->offset()});
}

// _claimCount must be fresh, so showQueue() has to run first. With 40 issued invoices and 33
// claims the result is 7. COALESCE turns the null sum of a practice without tallies into 0.
int Claims::unclaimedCount() {
    // Issued invoices less the practice's claims: a claim is made only from an issued invoice of its own practice,
    // which stays issued, and an invoice has one claim at most; so the tally of issued invoices stands for a look-up
    // of every invoice's claim.
    return static_cast<int>(
        _store.database
            .scalar(QStringLiteral("SELECT COALESCE(SUM(invoices),0) FROM issued_invoice_tallies WHERE practice=?"),
                    {_practice})
            .integer() -
        _claimCount);
}

// Reads the selected invoice again each time, under the same conditions as the list, so it gives
// none once the invoice has a claim or is no longer issued. When it does give a row,
// _selectedInvoiceId is certainly set.
std::optional<Row> Claims::unclaimedInvoice() {
    if (!_selectedInvoiceId) return std::nullopt;
    return _store.database.one(kUnclaimedColumns.arg(QStringLiteral(" AND i.id=?2")), {_practice, *_selectedInvoiceId});
}

void Claims::chooseFilter(const std::optional<QString>& filter) {
    _queueFilter = filter;
    // The old page may lie past the end of the claims that match the new filter.
    _queuePager->setPage(0);
    rebuild();
}

std::vector<ClaimDataIssue> Claims::claimDataIssues(const Row& invoice) {
    const Id id = invoice.integer(QStringLiteral("id"));
    // One blank code per invoice line, so that the number of codes matches the lines before anyone
    // has typed them. This reads the lines and validates for a single invoice, so the cost of a
    // list grows with its rows.
    const std::vector<LineCode> blank(BillingStore(_store).invoiceLines(id).size());
    return ClaimsStore(_store).validateClaim(id, blank);
}

void Claims::report(const QString& message) {
    // Stored and not only shown, so that the message outlasts later rebuilds until another
    // replaces it or chooseInvoice() clears it. The rebuild also brings in whatever the reported
    // action changed.
    _statusMessage = message;
    rebuild();
}

// The stored message is shown first. A failure below overwrites only the label, so the next
// rebuild that succeeds shows the stored message again.
void Claims::rebuild() {
    _status->setText(_statusMessage);
    _status->setVisible(!_statusMessage.isEmpty());
    runAction(
        [&] {
            // The queue first, so that its permission gate stands before the screen's own reads.
            showQueue();
            // If showQueue() throws, the steps from here on are skipped and the banner and
            // invoices stay as they were.
            const ClaimDeadlineSummary due = ClaimDeadlines(_store).claimDeadlineSummary(_practice, localToday());
            _banner->setVisible(due.count > 0);
            if (due.count > 0)
                _banner->setText(QStringLiteral("%1 claim%2 need follow up by %3.")
                                     .arg(due.count)
                                     .arg(due.count == 1 ? QString() : QStringLiteral("s"))
                                     .arg(due.earliest));
            showInvoices();
        },
        [this](const QString& failure) {
            // Writes to the label directly: report() would call rebuild() again, and a failure
            // that repeats would then go round without end.
            _status->setText(failure);
            _status->show();
        });
}

void Claims::showInvoices() {
    // Counts the invoices of all pages, while the rows read below are one page.
    const int total = unclaimedCount();
    _invoicesTitle->setText(QStringLiteral("Invoices needing claim data · %1").arg(total));
    _invoicesToggle->setArrowType(_invoicesExpanded ? Qt::UpArrow : Qt::DownArrow);
    _invoicePager->setTotal(total);
    // Read even when the card is collapsed, because showCreation() offers the same rows in the
    // drop-down. Only the validation of each row is saved then. The pager has its new total before
    // it is asked for the offset.
    const Rows unclaimed = invoices();
    std::vector<ClaimEntry> entries;
    if (_invoicesExpanded)
        for (const Row& invoice : unclaimed)
            entries.push_back({.id = invoice.integer(QStringLiteral("id")),
                               .title = invoiceName(invoice),
                               .subtitle = issueSummary(claimDataIssues(invoice))});
    // Collapsed, neither the note nor the list shows; expanded, exactly one of them does.
    _noInvoices->setVisible(_invoicesExpanded && total == 0);
    _invoiceList->setVisible(_invoicesExpanded && total > 0);
    if (!_invoicesExpanded) _invoicePager->hide();
    // Taken before entries is moved away. Two entries give a list two rows high, while 25 give
    // four rows and the rest scrolls. With none, the height is left alone, as there is no first
    // row to measure.
    const int shown = std::min<int>(kInvoiceRowsShown, static_cast<int>(entries.size()));
    _invoiceList->entries().setEntries(std::move(entries));
    if (shown > 0) _invoiceList->setFixedHeight(_invoiceList->sizeHintForRow(0) * shown);
    showCreation(unclaimed);
}

void Claims::showCreation(const Rows& unclaimed) {
    // Looked up by id and not in the page's rows, since the selected invoice may stand on another
    // page.
    const std::optional<Row> chosen = unclaimedInvoice();
    {
        // Clearing and refilling pass through states that nobody chose; their change signals are
        // held back until the end of this block.
        const QSignalBlocker quiet(_invoiceChoice);
        _invoiceChoice->clear();
        const auto offer = [&](const Row& invoice) {
            _invoiceChoice->addItem(
                invoiceName(invoice) + QStringLiteral(" · ") + invoice.text(QStringLiteral("service_day")),
                QVariant::fromValue<qlonglong>(invoice.integer(QStringLiteral("id"))));
        };
        // The invoices of the page, and the chosen one while it is unclaimed, wherever it stands.
        for (const Row& invoice : unclaimed) offer(invoice);
        // The search keeps an invoice that is already on this page from being offered twice.
        // chosen is set only when _selectedInvoiceId is, so the dereference holds.
        if (chosen && _invoiceChoice->findData(QVariant::fromValue<qlonglong>(*_selectedInvoiceId)) < 0) offer(*chosen);
        // An index of -1 selects nothing and lets the placeholder text show.
        _invoiceChoice->setCurrentIndex(
            chosen ? _invoiceChoice->findData(QVariant::fromValue<qlonglong>(*_selectedInvoiceId)) : -1);
    }
    _payerRule->setVisible(_selectedInvoiceId.has_value());
    _create->setVisible(_selectedInvoiceId.has_value());

    QStringList rules;
    if (chosen) {
        // Cover and rules are judged at the day of service, not today. Without cover on that day
        // no rule is collected and the line stays hidden.
        const QString day = chosen->text(QStringLiteral("service_day"));
        if (const auto cover =
                CoverageStore(_store).coverageAt(_practice, chosen->integer(QStringLiteral("file")), day))
            for (const Row& rule : ClaimsStore(_store).claimPayerRules(_practice)) {
                // Both ends count, so a rule that ends on the service day still applies, and one
                // with a null or empty end has no end. The days are compared as text, which works
                // only while they are written year first and at a fixed width.
                const auto to = rule.optText(QStringLiteral("valid_to"));
                if (rule.text(QStringLiteral("scheme")) == cover->text(QStringLiteral("scheme")) &&
                    rule.text(QStringLiteral("plan")) == cover->text(QStringLiteral("plan")) &&
                    rule.text(QStringLiteral("valid_from")) <= day && (!to || to->isEmpty() || *to >= day))
                    rules << ruleText(rule);
            }
    }
    _payerRules->setText(QStringLiteral("Effective payer rules: ") + rules.join(QStringLiteral(" | ")));
    _payerRules->setVisible(!rules.isEmpty());

    // These are the issues of the last refused createClaim(). They stay through rebuilds until a
    // claim is created or an invoice is chosen.
    clearLater(*_issues);
    for (const ClaimDataIssue& issue : _claimIssues)
        _issues->addWidget(
            styledText(issueLine(issue), QStringLiteral("claimIssue"), theme().type.body, theme().error));
}

void Claims::showQueue() {
    ClaimsStore store(_store);
    // The entry under QString() is the count for all claims. The map is not const because
    // operator[] is used for reading: a key with no entry gives 0.
    std::map<QString, std::int64_t> counts = store.claimQueueCounts(_practice);
    _all->setText(QStringLiteral("All · %1").arg(counts[QString()]));
    for (std::size_t i = 0; i < _chips.size(); ++i) {
        const QString key = QLatin1String(kFilters[i].key);
        _chips[i]->setText(QLatin1String(kFilters[i].label) + QStringLiteral(" · %1").arg(counts[key]));
        // Set from _queueFilter and not left to the click, so the chips agree with the filter
        // however it was changed.
        _chips[i]->setChecked(_queueFilter == key);
    }
    // The count for the active filter, or for all claims when there is none.
    const auto matching = counts[_queueFilter.value_or(QString())];
    _queuePager->setTotal(static_cast<int>(matching));
    // The full count, not the filtered one: unclaimedCount() subtracts it later in the same
    // rebuild, and the number of unclaimed invoices must not change with the filter.
    _claimCount = counts[QString()];
    const Rows claims = store.claimQueue(_practice, _queueFilter, _queuePager->offset(), kQueuePage);

    // The chosen claim while the filter matches it, else the first the filter matches, on whichever page.
    std::optional<Row> current =
        _selectedClaimId ? store.queuedClaim(_practice, *_selectedClaimId, _queueFilter) : std::nullopt;
    if (!current && matching > 0) {
        // On the first page, claims already begins with the first match, so no further query is
        // needed. On a later page, say at offset 50, one row is read from offset 0 instead. The
        // check on matching means there is a first row to take.
        const Rows first = _queuePager->offset() == 0 ? Rows{} : store.claimQueue(_practice, _queueFilter, 0, 1);
        current = first.empty() ? claims.front() : first.front();
    }
    std::vector<ClaimEntry> entries;
    for (const Row& c : claims)
        entries.push_back({.id = c.integer(QStringLiteral("id")),
                           .title = c.text(QStringLiteral("name")) + QStringLiteral(" · Invoice ") +
                                    invoiceNumberText(c.text(QStringLiteral("invoice_prefix")),
                                                      c.integer(QStringLiteral("invoice_number"))) +
                                    QStringLiteral(" · ") + c.text(QStringLiteral("scheme")) + QStringLiteral(" / ") +
                                    c.text(QStringLiteral("plan")),
                           .subtitle = c.text(QStringLiteral("member_number")) + QStringLiteral(" · dependant ") +
                                       c.text(QStringLiteral("dependant_code")) + QStringLiteral(" · service ") +
                                       c.text(QStringLiteral("service_day")) + QStringLiteral(" · submit by ") +
                                       c.text(QStringLiteral("deadline")),
                           .chip = c.text(QStringLiteral("state"))});
    clearLater(*_card);
    // Page 0 is the empty note, shown when no claim matches the filter.
    _queueBody->setCurrentIndex(current ? 1 : 0);
    // The current claim may stand on another page; the card still shows it, and no row of this
    // page is highlighted.
    _queue->entries().setEntries(std::move(entries),
                                 current ? std::optional(current->integer(QStringLiteral("id"))) : std::nullopt);
    if (current) _card->addWidget(new ClaimCard(*this, *current));
    // Takes the spare height below the card, so that the card keeps to the top of its area.
    _card->addStretch();
}

void Claims::chooseInvoice(std::optional<Id> invoice) {
    // deleteLater() waits for the event loop, so each field is hidden at once; otherwise the old
    // fields would still be visible beside the new ones. The vector is emptied below so that no
    // pointer outlives its field.
    for (TextField* field : _lineCodeFields) {
        field->hide();
        field->deleteLater();
    }
    _lineCodeFields.clear();
    _selectedInvoiceId = invoice;
    // The message and issues belong to the previous choice. They are cleared before the action,
    // because its failure writes a new message.
    _statusMessage.clear();
    _claimIssues.clear();
    runAction(
        [&] {
            // Choosing no invoice leaves the panel without code fields, and showCreation() then
            // hides the two buttons.
            if (!invoice) return;
            const Rows lines = BillingStore(_store).invoiceLines(*invoice);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // Numbered from 1 for the user, in the order of the invoice lines. createClaim()
                // relies on this order when it collects the codes.
                auto* field = new TextField(QStringLiteral("Invoice line %1 code").arg(i + 1));
                field->setObjectName(QStringLiteral("lineCode%1").arg(i + 1));
                field->setPlaceholderText(QStringLiteral("SYSTEM:CODE"));
                _codeFields->addWidget(field);
                _lineCodeFields.push_back(field);
            }
        },
        [this](const QString& failure) { _statusMessage = failure; });
    // Outside the action, so that the screen is refreshed and the message shown after a failure
    // too.
    rebuild();
}

void Claims::createClaim() {
    if (!_selectedInvoiceId) return;
    std::vector<LineCode> codes;
    // Text that is not SYSTEM:CODE becomes a blank code and is not dropped: the list must keep one
    // code per line, in place, so that validation can judge each line.
    for (TextField* field : _lineCodeFields) codes.push_back(typedLineCode(field->text()).value_or(LineCode{}));
    runAction(
        [&] {
            ClaimsStore claims(_store);
            // Any issue ends the attempt before anything is stored. The issues are kept for
            // showCreation() to list in the rebuild below.
            if (auto issues = claims.validateClaim(*_selectedInvoiceId, codes); !issues.empty()) {
                _claimIssues = std::move(issues);
                _statusMessage = QStringLiteral("Fix the validation errors below before creating the claim.");
                return;
            }
            // Selecting the new claim brings up its card in the rebuild, provided the active
            // filter matches it; otherwise showQueue() falls back to the first match.
            _selectedClaimId = claims.createClaim(*_selectedInvoiceId, codes);
            _statusMessage = QStringLiteral("Claim snapshot created and checked against service date cover and codes.");
            _claimIssues.clear();
        },
        [this](const QString& failure) { _statusMessage = failure; });
    rebuild();
}

void Claims::configurePayerRule() {
    runAction(
        [&] {
            // Read again at the click, since the invoice may have been claimed after the screen
            // was drawn; in that case nothing opens.
            const auto invoice = unclaimedInvoice();
            if (!invoice) return;
            const QString day = invoice->text(QStringLiteral("service_day"));
            const auto cover =
                CoverageStore(_store).coverageAt(_practice, invoice->integer(QStringLiteral("file")), day);
            // A rule is set for the scheme and plan of a cover, so there must be one on the
            // service day. The cover is then handed on to the dialog.
            if (!cover) {
                report(QStringLiteral("A verified membership is required before setting payer rules."));
                return;
            }
            // Only the first line's code is offered as a starting value. With no fields, or with
            // text that does not parse, the dialog starts from a blank code.
            const auto first = _lineCodeFields.empty() ? std::nullopt : typedLineCode(_lineCodeFields.front()->text());
            PayerRuleDialog::open(*this, _practice, *cover, first.value_or(LineCode{}), day);
        },
        [this](const QString& failure) { report(failure); });
}

void Claims::markSubmitted(Id claim, std::optional<Id> correction) {
    MarkSubmittedDialog::open(*this, claim, correction);
}

void Claims::recordResponse(Id claim, const QString& requestKey) {
    // Opening runs inside runAction(), so a failure on the way goes to the status line. The
    // request key is passed on as it came.
    runAction([&] { ResponseDialog::open(*this, claim, requestKey); }, [this](const QString& f) { report(f); });
}

void Claims::assessResponsibility(const Row& claimLine) {
    runAction([&] { AssessmentDialog::open(*this, claimLine); }, [this](const QString& f) { report(f); });
}

// No pointer is kept here, so the dialog has to open itself and see to its own deletion.
void Claims::recordAuthorisedAdjustment(Id claim) { new AdjustmentDialog(*this, claim); }

void Claims::recordTimeline(Id claim) { new TimelineDialog(*this, claim); }

void Claims::scheduleFollowup(Id claim) {
    runAction(
        [&] {
            // The owners are read before the dialog is made: a follow-up needs someone to assign
            // it to, so with none the user gets a sentence in the status line instead of a dialog.
            const Rows owners = ClaimFollowups(_store).claimOwners(_practice);
            if (owners.empty())
                report(
                    QStringLiteral("Add an active local user assigned to this practice before assigning claim "
                                   "follow-up."));
            else
                new FollowupDialog(*this, claim, owners);
        },
        [this](const QString& failure) { report(failure); });
}

void Claims::prepareCorrection(Id claim) {
    runAction([&] { PrepareCorrectionDialog::open(*this, claim); }, [this](const QString& f) { report(f); });
}

void Claims::requestReversal(Id claim, const QString& payerReference) {
    ReversalRequestDialog::open(*this, claim, payerReference);
}

void Claims::resolveReversal(Id reversal) { ReversalResponseDialog::open(*this, reversal); }

// Both amounts are taken as the caller gives them and nothing is read here, so the caller has to
// pass current figures.
void Claims::recordRecovery(Id reversal, std::int64_t expectedCents, std::int64_t recoveredCents) {
    RecoveryDialog::open(*this, reversal, expectedCents, recoveredCents);
}

}  // namespace qb
