/*
 * Stages CSV files and lets the user match money received to the advice and terminal batches that
 * explain it, with the workflow doing the storing. rebuild() is the hub: it reads the worklists,
 * the review items and the suggestions into members, then refills the drop-downs and both lists
 * from them. The drop-downs hold pointers into those members and the lists format entries from
 * them on demand, so the data may be replaced only together with a refill. The actions that stage
 * or match call the workflow inside runAction() and then rebuild(); the two dialogs trigger it
 * through their accepted signal.
 */
#include "claims/screens/remittance_reconciliation.h"

#include "claims/screens/reconciliation_list.h"
#include "claims/screens/remittance_line_review_dialog.h"
#include "claims/screens/review_resolution_dialog.h"
#include "store/formatters.h"
#include "store/money_text.h"
#include "store/platform_services.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace qb {

namespace {

// The entries the list shows at the least: where the window is too low for them, the page scrolls instead.
constexpr int kLeastListEntries = 6;

// The largest CSV file staged whole: a year of a busy practice's advice is a small fraction of it.
constexpr qsizetype kMostCsvBytes = 256 * 1024 * 1024;

const QString kColumnHelp = QStringLiteral(
    "ERA columns: transaction_ref, payer, payee, claim_reference, line_reference, paid_cents, offset_cents, "
    "received_day, payment_to_member. Bank columns: transaction_ref, payer, payee, account_reference, amount_cents, "
    "transaction_day. Terminal columns: batch_reference, merchant_id, deposit_reference, net_amount_cents, "
    "transaction_day. Terminal amounts are net settlement cents; link each batch to a bank deposit with evidence. "
    "Bank debits retain their negative sign and are held.");

const QString kDot = QStringLiteral(" · ");

// Decides by state alone whether a worklist row may be offered. Rows in other states stay out of
// the drop-downs but still appear in the list below.
bool openForMatching(const Row& row) {
    const QString state = row.text(QStringLiteral("state"));
    return state == remittance_state::unmatched || state == remittance_state::partial;
}

// Shows the amount still open, not the original one: a row with 250 cents unreconciled reads
// "reference · R2.50 · payer".
QString offerText(const Row& row) {
    return row.text(QStringLiteral("reference")) + kDot +
           RemittanceReconciliation::_money(row.integer(QStringLiteral("unreconciled_cents"))) + kDot +
           row.text(QStringLiteral("payer"));
}

// The deposit reference is part of the text so that the user can find the bank credit that belongs
// to the batch.
QString batchOfferText(const Row& row) {
    return row.text(QStringLiteral("batch_reference")) + kDot +
           RemittanceReconciliation::_money(row.integer(QStringLiteral("unreconciled_cents"))) +
           QStringLiteral(" · deposit ") + row.text(QStringLiteral("deposit_reference"));
}

// Takes a pointer because the drop-downs hold rows by pointer; it must not be null.
Id idOf(const Row* row) { return row->integer(QStringLiteral("id")); }

// Keeps the button at its own size hint, so a row's spare width goes to the fields. Returning the
// same button lets the call wrap its creation.
QPushButton* rowButton(QPushButton* button) {
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

}  // namespace

QString RemittanceReconciliation::_money(std::int64_t cents) { return plainRands(cents); }

// The widgets must exist before the first rebuild(), which fills the drop-downs and lists and
// switches between _content and _readFailure without testing them for null.
RemittanceReconciliation::RemittanceReconciliation(Store& store, Id practice, QWidget* parent)
    : QWidget(parent), _store(store), _practice(practice), _workflow(store) {
    setObjectName(QStringLiteral("remittanceReconciliation"));
    const Theme& t = theme();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("reconciliationPage"));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reconciliationScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width and grows with its height. Once the viewport is lower
    // than the page's minimum height, the page keeps that minimum and scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The first field, not the page, takes the keyboard when the screen opens.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(page);
    // The viewport and the page must both let go of their background, or the one left would paint
    // over the window's colour.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #reconciliationPage { background: transparent; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(10);
    layout->addWidget(
        styledText(QStringLiteral("Local remittance reconciliation"), QStringLiteral("title"), t.type.headline, t.ink));
    layout->addWidget(styledText(QStringLiteral("CSV files are read from this PC and stored in the local practice "
                                                "database. No network service is called."),
                                 QStringLiteral("subtitle"), t.type.body, t.muted));
    // The failure text sits beside _content and not inside it, so it can stay visible while
    // rebuild() hides the controls.
    _readFailure = styledText(QString(), QStringLiteral("readFailure"), t.type.message, t.error);
    _readFailure->hide();
    layout->addWidget(_readFailure);
    _content = buildControls();
    layout->addWidget(_content, 1);
    rebuild();
}

// Makes an empty drop-down with its own entry model. It offers nothing until offer() gives it
// rows, and the caller must store the result in a member, because later callbacks refer to that
// Offer.
RemittanceReconciliation::Offer RemittanceReconciliation::makeOffer(const QString& name) {
    Offer made;
    made.box = new DropDown;
    made.box->setObjectName(name);
    made.texts = new ReconciliationEntries(made.box);
    made.box->setModel(made.texts);
    // A year of open items, one line each: the list measures one entry, not every entry, whenever it is laid out.
    qobject_cast<QListView*>(made.box->view())->setUniformItemSizes(true);
    // The width hint comes from a minimum of 12 characters and not from the longest entry, so a
    // long reference can't push the rest of the row aside and the entries need not be measured for
    // it.
    made.box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    made.box->setMinimumContentsLength(12);
    return made;
}

// Creates the controls that rebuild() and the actions use, and connects them. The returned widget
// has no parent yet; the constructor's layout takes it over.
QWidget* RemittanceReconciliation::buildControls() {
    const Theme& t = theme();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* staging = new QHBoxLayout;
    // The second argument of each item is the value stage() reads back through currentData(). The
    // visible label can be reworded freely, but a changed value would alter which staging call is
    // made or the kind passed to it.
    _fileType = new DropDown;
    _fileType->setObjectName(QStringLiteral("fileType"));
    _fileType->addItem(QStringLiteral("ERA advice"), QStringLiteral("ERA"));
    _fileType->addItem(QStringLiteral("Bank CSV"), QStringLiteral("Bank"));
    _fileType->addItem(QStringLiteral("Card terminal"), QStringLiteral("Terminal"));
    staging->addWidget(captioned(QStringLiteral("File type"), _fileType));
    _path = new TextField(QStringLiteral("Full path to local CSV file"));
    _path->setObjectName(QStringLiteral("csvPath"));
    staging->addWidget(_path, 1, Qt::AlignBottom);
    auto* stageButton = rowButton(filledButton(QStringLiteral("Stage CSV"), QStringLiteral("stageCsv")));
    stageButton->setIcon(lineIcon(Glyph::upload, t.onPrimary));
    connect(stageButton, &QPushButton::clicked, this, &RemittanceReconciliation::stage);
    staging->addWidget(stageButton, 0, Qt::AlignBottom);
    layout->addLayout(staging);
    layout->addWidget(styledText(kColumnHelp, QStringLiteral("columnHelp"), t.type.footnote, t.muted));

    auto* matching = new QHBoxLayout;
    _bank = makeOffer(QStringLiteral("bankCredit"));
    _advice = makeOffer(QStringLiteral("eraAdvice"));
    matching->addWidget(captioned(QStringLiteral("Positive bank credit"), _bank.box), 1);
    matching->addWidget(captioned(QStringLiteral("ERA advice"), _advice.box), 1);
    // One amount field serves both the advice match and the terminal batch match; both read it
    // through matchCents(). The bank credit drop-down is shared in the same way.
    _amount = new TextField(QStringLiteral("Match amount (R)"));
    _amount->setObjectName(QStringLiteral("matchAmount"));
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    matching->addWidget(_amount, 0, Qt::AlignBottom);
    auto* matchButton = rowButton(tonalButton(QStringLiteral("Match amount"), QStringLiteral("matchAmountButton")));
    connect(matchButton, &QPushButton::clicked, this, &RemittanceReconciliation::reconcile);
    matching->addWidget(matchButton, 0, Qt::AlignBottom);
    layout->addLayout(matching);

    auto* terminal = new QHBoxLayout;
    _batch = makeOffer(QStringLiteral("terminalBatch"));
    terminal->addWidget(captioned(QStringLiteral("Card terminal batch"), _batch.box), 1);
    _evidence = new TextField(QStringLiteral("Terminal match evidence"));
    _evidence->setObjectName(QStringLiteral("terminalEvidence"));
    terminal->addWidget(_evidence, 1, Qt::AlignBottom);
    auto* terminalButton =
        rowButton(tonalButton(QStringLiteral("Match batch to bank"), QStringLiteral("matchBatchButton")));
    connect(terminalButton, &QPushButton::clicked, this, &RemittanceReconciliation::matchTerminalDeposit);
    terminal->addWidget(terminalButton, 0, Qt::AlignBottom);
    layout->addLayout(terminal);

    // The loop takes the addresses of the three members, which stay valid as long as this screen,
    // so the callback can keep the pointer. The boxes must have been made by then. The activated
    // signal comes from a user's choice and not from setCurrentIndex(), so the rebuild() below
    // doesn't set it off again.
    for (Offer* o : {&_bank, &_advice, &_batch})
        connect(o->box, &QComboBox::activated, this, [this, o](int index) {
            // The box's index is also the position in rows. The id is kept and not the row
            // pointer, because the rebuild() that follows replaces the rows the pointers refer to.
            o->selected = index >= 0 ? std::optional<Id>(idOf(o->rows.at(size_t(index)))) : std::nullopt;
            rebuild();
        });

    _status = styledText(QString(), QStringLiteral("status"), t.type.message, t.primary);
    _status->hide();
    layout->addWidget(_status);

    _previewHeading =
        styledText(QStringLiteral("Exact match preview"), QStringLiteral("previewHeading"), t.type.strong, t.ink);
    layout->addWidget(_previewHeading);
    _preview = new ReconciliationList(QStringLiteral("preview"));
    // The number sent by the preview is the position in _suggestions, which reviewMatch() uses as
    // its index.
    connect(&_preview->delegate(), &ReconciliationDelegate::pressed, this, &RemittanceReconciliation::reviewMatch);
    layout->addWidget(_preview);

    layout->addWidget(buildListHeadings());
    _list = new ReconciliationList(QStringLiteral("entries"));
    _list->setMinimumHeight(kLeastListEntries * ReconciliationDelegate::entryHeight());
    connect(&_list->delegate(), &ReconciliationDelegate::pressed, this, &RemittanceReconciliation::pressEntry);
    layout->addWidget(_list, 1);
    return content;
}

// Lays out the headings with kColumnShares as stretch factors, so the array needs a share for each
// title, in the same order.
QWidget* RemittanceReconciliation::buildListHeadings() {
    const Theme& t = theme();
    auto* headings = new QFrame;
    headings->setObjectName(QStringLiteral("listHeadings"));
    headings->setStyleSheet(QStringLiteral("#listHeadings { border-top: 1px solid %1; border-bottom: 1px solid %1; }")
                                .arg(t.hairline.name()));
    auto* row = new QHBoxLayout(headings);
    row->setContentsMargins(t.size.fieldPadding, t.size.fieldPadding / 2, t.size.fieldPadding, t.size.fieldPadding / 2);
    row->setSpacing(0);
    const QStringList titles = {QStringLiteral("Reference / source"), QStringLiteral("Type"), QStringLiteral("Amount"),
                                QStringLiteral("Unreconciled"), QStringLiteral("State")};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        auto* heading = styledText(titles[i], QString(), t.type.overline, t.muted);
        heading->setWordWrap(false);
        // Positions 2 and 3 are the money columns, Amount and Unreconciled; they are aligned
        // right.
        if (i == 2 || i == 3) heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The first heading gets no left margin because the row already has its own padding there;
        // the others keep half a padding on both sides.
        heading->setContentsMargins(i == 0 ? 0 : t.size.fieldPadding / 2, 0, t.size.fieldPadding / 2, 0);
        row->addWidget(heading, kColumnShares[i]);
    }
    return headings;
}

// The pointers in rows must refer to _worklist or _batches as they are now, so this has to run
// again whenever those are replaced.
void RemittanceReconciliation::offer(Offer& o, std::vector<const Row*> rows, QString (*text)(const Row&)) {
    o.rows = std::move(rows);
    // Searches after the move, so that the iterator belongs to o.rows and can be turned into an
    // index below. With nothing selected, no id compares equal and the search ends at end().
    const auto chosen =
        std::find_if(o.rows.begin(), o.rows.end(), [&](const Row* row) { return idOf(row) == o.selected; });
    if (chosen == o.rows.end()) o.selected.reset();
    // Mutes the signals the box itself sends while its entries and index change. The model's
    // signals still reach the box, so it sees the new entries.
    const QSignalBlocker quiet(o.box);
    // The function outlives this call and holds o by reference, which is why o must be a member
    // and not a local. It formats a row when asked for it, not all rows now.
    o.texts->setEntries(int(o.rows.size()),
                        [&o, text](int row) { return ReconciliationEntry{.first = text(*o.rows.at(size_t(row)))}; });
    // Puts the selection back at its new position: with ids 4, 9 and 12 and 9 selected, the index
    // is 1. Without a selection, -1 leaves the box blank.
    o.box->setCurrentIndex(o.selected ? int(chosen - o.rows.begin()) : -1);
}

// Brings the screen into line with the database. It runs after an action whether that succeeded or
// failed, and after a choice in a drop-down, so a selection survives just as long as its row is
// still offered.
void RemittanceReconciliation::rebuild() {
    try {
        using Columns = LocalRemittanceWorkflow::WorklistColumns;
        // The reads go into locals first. If one of them throws, the members are untouched and the
        // row pointers held by the drop-downs still refer to live rows.
        Rows worklist = _workflow.remittanceWorklist(_practice, Columns::shown);
        Rows items = _workflow.remittanceExceptions(_practice);
        // Works from the worklist just read, so it must come before that worklist is moved into
        // its member.
        std::vector<ExactMatchSuggestion> suggestions = LocalRemittanceWorkflow::exactRemittanceMatchPreview(worklist);
        Rows batches = _workflow.terminalBatchWorklist(_practice, Columns::shown);

        // From here until the three offer() calls are done, the drop-downs hold pointers to rows
        // that have been replaced, so nothing in between may ask them for text.
        _worklist = std::move(worklist);
        _batches = std::move(batches);
        _items = std::move(items);
        _suggestions = std::move(suggestions);
        // These point into _worklist and _batches, not into the locals, and stay valid until the
        // next rebuild() replaces the two.
        std::vector<const Row*> credits, advices, openBatches;
        for (const Row& row : _worklist) {
            if (!openForMatching(row)) continue;
            // A row that isn't from the bank counts as advice, without a test of its amounts. A
            // bank row must be a credit with something left to match: a debit of -5000 cents stays
            // in the list but is not offered.
            if (row.text(QStringLiteral("kind")) != QLatin1String("Bank"))
                advices.push_back(&row);
            else if (row.integer(QStringLiteral("amount_cents")) > 0 &&
                     row.integer(QStringLiteral("unreconciled_cents")) > 0)
                credits.push_back(&row);
        }
        // For batches the open amount alone decides; their state is not looked at.
        for (const Row& row : _batches)
            if (row.integer(QStringLiteral("unreconciled_cents")) > 0) openBatches.push_back(&row);
        offer(_bank, std::move(credits), offerText);
        offer(_advice, std::move(advices), offerText);
        offer(_batch, std::move(openBatches), batchOfferText);
        // The heading above the review items takes a row of its own, but only if there are items.
        // Three transactions, two batches and four items give 3 + 2 + 4 + 1 = 10 rows; without
        // items it is 5. listEntry() relies on this same count.
        const size_t listed = _worklist.size() + _batches.size() + (_items.empty() ? 0 : _items.size() + 1);
        _list->entries().setEntries(int(listed), [this](int row) { return listEntry(row); });
        // Limits the height to three entries, not the content: with seven suggestions the preview
        // is three entries high and still holds all seven. With none, the heading and the preview
        // are both hidden.
        const int shown = std::min<int>(int(_suggestions.size()), 3);
        _preview->setFixedHeight(shown * ReconciliationDelegate::entryHeight());
        _preview->entries().setEntries(int(_suggestions.size()), [this](int row) { return suggestionEntry(row); });
        _previewHeading->setVisible(shown > 0);
        _preview->setVisible(shown > 0);
        // The failure text and the controls are switched together, here and in the handler below,
        // so the page shows one or the other.
        _readFailure->hide();
        _content->show();
    } catch (const std::exception& failure) {
        // The finance screen offers this screen without a permission test of its own.
        _readFailure->setText(errorText(failure));
        _readFailure->show();
        _content->hide();
    }
}

// Walks the sections by subtracting each section's size from the index. With three transactions,
// two batches and four items, row 4 becomes 4 - 3 = 1, the second batch; row 5 becomes 0 after the
// batches, the heading; row 6 is the first item.
ReconciliationEntry RemittanceReconciliation::listEntry(int at) const {
    auto index = size_t(at);
    if (index < _worklist.size()) {
        const Row& row = _worklist[index];
        QString second = row.text(QStringLiteral("payer")) + QStringLiteral(" → ") + row.text(QStringLiteral("payee")) +
                         kDot + row.text(QStringLiteral("transaction_day"));
        if (const std::int64_t offsets = row.integer(QStringLiteral("offset_cents")))
            second += QStringLiteral(" · offsets ") + _money(offsets);
        // The columns follow the order of the headings after the first one: type, amount,
        // unreconciled, state.
        return {
            .kind = ReconciliationEntry::Kind::transaction,
            .first = row.text(QStringLiteral("reference")) + kDot + row.text(QStringLiteral("source_name")),
            .second = second,
            .columns = {row.text(QStringLiteral("kind")), _money(row.integer(QStringLiteral("amount_cents"))),
                        _money(row.integer(QStringLiteral("unreconciled_cents"))), row.text(QStringLiteral("state"))},
            .id = row.integer(QStringLiteral("id"))};
    }
    index -= _worklist.size();
    if (index < _batches.size()) {
        const Row& row = _batches[index];
        const QString deposit = QStringLiteral(" · deposit ") + row.text(QStringLiteral("deposit_reference"));
        // A batch packs its net and open amounts into a single column, as in "R500.00 · R200.00
        // open" for 50000 and 20000 cents.
        return {.kind = ReconciliationEntry::Kind::batch,
                .first = QStringLiteral("Terminal batch ") + row.text(QStringLiteral("batch_reference")) + kDot +
                         row.text(QStringLiteral("source_name")),
                .second = row.text(QStringLiteral("transaction_day")) + QStringLiteral(" · merchant ") +
                          row.text(QStringLiteral("merchant_id")) + deposit,
                .columns = {_money(row.integer(QStringLiteral("net_cents"))) + kDot +
                            _money(row.integer(QStringLiteral("unreconciled_cents"))) + QStringLiteral(" open")},
                .id = row.integer(QStringLiteral("id"))};
    }
    index -= _batches.size();
    // Reached only when there are review items, since rebuild() counts no heading row without
    // them.
    if (index == 0) return {.kind = ReconciliationEntry::Kind::heading, .first = QStringLiteral("Open review items")};
    // The heading used up position 0, so item n sits at n + 1.
    const Row& item = _items.at(index - 1);
    // An item tied to an advice line carries the line's id, any other its own id. The button text
    // tells pressEntry() which of the two it has, so the texts and the ids must be changed
    // together.
    const auto line = item.optInteger(QStringLiteral("line_id"));
    return {.kind = ReconciliationEntry::Kind::reviewItem,
            .first = item.text(QStringLiteral("kind")) + kDot + item.text(QStringLiteral("reference")),
            .second = item.text(QStringLiteral("details")),
            .button = line ? QStringLiteral("Review line") : QStringLiteral("Review"),
            .id = line.value_or(item.integer(QStringLiteral("id")))};
}

// The id here is the position in _suggestions and not a database key, so it loses its meaning at
// the next rebuild().
ReconciliationEntry RemittanceReconciliation::suggestionEntry(int row) const {
    const ExactMatchSuggestion& s = _suggestions.at(size_t(row));
    return {.kind = ReconciliationEntry::Kind::suggestion,
            .first = s.bankReference + QStringLiteral(" ↔ ") + s.adviceReference,
            .second = _money(s.amountCents) + QStringLiteral(" · payer and payee agree"),
            .button = QStringLiteral("Review & match"),
            .id = Id(row)};
}

// An empty text hides the label, so it takes no room in the layout.
void RemittanceReconciliation::setStatus(const QString& text) {
    _status->setText(text);
    _status->setVisible(!text.isEmpty());
}

// Reads the file whole, checks its encoding and hands the text to the staging call for its type.
// The path is cleared only when that call has returned, so after a failure the user can correct
// what was typed.
void RemittanceReconciliation::stage() {
    const QString path = _path->text().trimmed();
    // An empty path and a folder are turned away here too, before anything is read.
    if (!QFileInfo(path).isFile()) return setStatus(QStringLiteral("CSV file does not exist."));
    runAction(
        [&] {
            // The file can disappear between the test above and this read, so a missing result
            // gets the same message. This return leaves just the action; the rebuild() below still
            // runs.
            const std::optional<QByteArray> bytes = readSmallFile(path, kMostCsvBytes);
            if (!bytes) return setStatus(QStringLiteral("CSV file does not exist."));
            QStringDecoder utf8(QStringDecoder::Utf8);
            // The target type matters: decode() returns an object that does the conversion when it
            // is turned into a QString. With auto, hasError() would be asked before any byte had
            // been decoded.
            const QString text = utf8.decode(*bytes);
            if (utf8.hasError()) throw FormatError(QStringLiteral("The file is not valid UTF-8 text."));
            const QString name = QFileInfo(path).fileName();
            const QString kind = _fileType->currentData().toString();
            const bool terminal = kind == QLatin1String("Terminal");
            // The order of the arguments differs: the remittance call takes the kind before the
            // file name. Both are strings, so the compiler would accept them swapped.
            const StagingResult result = terminal ? _workflow.stageTerminalBatchCsv(_practice, name, text)
                                                  : _workflow.stageRemittanceCsv(_practice, kind, name, text);
            // Tested first, because a repeated file needs its own message in place of the counts.
            if (result.duplicates)
                setStatus(
                    QStringLiteral("That exact file was already imported. No duplicate transactions were added."));
            else if (terminal)
                setStatus(QStringLiteral("%1 terminal batches staged").arg(result.transactions));
            else
                setStatus(QStringLiteral("%1 transactions staged · %2 held for review.")
                              .arg(result.transactions)
                              .arg(result.exceptions));
            _path->clear();
        },
        [this](const QString& failure) { setStatus(failure); });
    rebuild();
}

// Turns the typed text into whole cents, so "12.50" gives 1250. It sets the status itself, so a
// caller that gets nothing back just returns.
std::optional<std::int64_t> RemittanceReconciliation::matchCents() {
    const std::optional<DecimalAmount> amount = readDecimalAmount(_amount->text().trimmed());
    if (!amount) setStatus(QStringLiteral("Enter a valid amount."));
    return amount ? std::optional<std::int64_t>(amount->hundredths) : std::nullopt;
}

// Matches the two selected ids for the typed amount. Afterwards rebuild() drops a selection whose
// row is no longer open and keeps one that is only partly matched.
void RemittanceReconciliation::reconcile() {
    const auto cents = matchCents();
    if (!cents) return;
    // Both selections are optionals that the action dereferences, so this test has to come first.
    if (!_bank.selected || !_advice.selected)
        return setStatus(QStringLiteral("Choose both a bank credit and ERA advice."));
    runAction(
        [&] {
            _workflow.reconcileRemittance(_practice, *_bank.selected, *_advice.selected, *cents);
            setStatus(QStringLiteral("Match recorded. A receipt is posted once the full ERA amount is reconciled."));
        },
        [this](const QString& failure) { setStatus(failure); });
    rebuild();
}

// Uses the same amount field and bank selection as reconcile(), but with a batch in place of the
// advice. The ids go to the workflow with the batch first and the bank credit second.
void RemittanceReconciliation::matchTerminalDeposit() {
    const auto cents = matchCents();
    if (!cents) return;
    if (!_bank.selected || !_batch.selected)
        return setStatus(QStringLiteral("Choose a bank deposit and terminal batch."));
    runAction(
        [&] {
            _workflow.matchTerminalBatchToDeposit(_practice, *_batch.selected, *_bank.selected, *cents,
                                                  _evidence->text());
            setStatus(
                QStringLiteral("Card terminal batch matched to the bank deposit. No receipt was added; card "
                               "receipts remain the source of collected amounts."));
        },
        [this](const QString& failure) { setStatus(failure); });
    rebuild();
}

// Records the suggested pair for its full amount; the drop-downs and the amount field play no
// part.
void RemittanceReconciliation::reviewMatch(int suggestion) {
    // Taken as a copy because rebuild() replaces _suggestions.
    const ExactMatchSuggestion chosen = _suggestions.at(size_t(suggestion));
    runAction(
        [&] {
            _workflow.reconcileRemittance(_practice, chosen.bankId, chosen.adviceId, chosen.amountCents);
            setStatus(
                QStringLiteral("Match recorded. A single receipt is posted when the complete ERA amount is "
                               "evidenced."));
        },
        [this](const QString& failure) { setStatus(failure); });
    rebuild();
}

// Tells the two kinds of review item apart by the button text set in listEntry(), which must stay
// word for word the same. The entry's id is an advice line's id in the first case and a review
// item's id in the second.
void RemittanceReconciliation::pressEntry(int row) {
    const ReconciliationEntry entry = _list->entries().entry(row);
    if (entry.button == QLatin1String("Review line"))
        reviewLine(entry.id);
    else
        resolveException(entry.id);
}

void RemittanceReconciliation::reviewLine(Id adviceLine) {
    runAction(
        [&] {
            // The list may be older than the database, so the line is read again and may no longer
            // be held.
            const std::optional<Row> line = _workflow.remittanceExceptionLine(_practice, adviceLine);
            if (!line) return setStatus(QStringLiteral("This ERA line is no longer held for review."));
            const Rows candidates = _workflow.remittanceEligibleClaimLines(_practice);
            // The dialog needs at least one claim line to choose from, so it isn't opened without
            // any.
            if (candidates.empty()) return setStatus(QStringLiteral("No resolved claim lines are available to map."));
            auto* dialog = new RemittanceLineReviewDialog(*window(), _store, _practice, *line, candidates,
                                                          [this](const QString& text) { setStatus(text); });
            // open() returns at once, so the rebuild hangs on the accepted signal; after a cancel
            // nothing has changed and nothing is read.
            connect(dialog, &QDialog::accepted, this, &RemittanceReconciliation::rebuild);
            dialog->open();
        },
        [this](const QString& failure) { setStatus(failure); });
}

// Opens the dialog without reading the item again; the workflow call behind its confirm button is
// what settles it.
void RemittanceReconciliation::resolveException(Id item) {
    auto* dialog = new ReviewResolutionDialog(*window(), _store, _practice, item,
                                              [this](const QString& text) { setStatus(text); });
    connect(dialog, &QDialog::accepted, this, &RemittanceReconciliation::rebuild);
    dialog->open();
}

}  // namespace qb
