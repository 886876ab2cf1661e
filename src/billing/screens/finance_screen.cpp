/*
 * Runs the finance screen: a row of practice-wide tools, a patient search and chooser, and the
 * chosen patient's ledger. The state is the chosen file and the last status message, and redraw()
 * brings the widgets into line with both after reading the store again. Searching, choosing and
 * reporting all end in redraw(). Dialogs are given the screen itself as their status sink, so
 * their messages land on its status line.
 */
#include "billing/screens/finance_screen.h"

#include "billing/screens/accounting_periods_dialog.h"
#include "billing/screens/activity_dialog.h"
#include "billing/screens/billing_queue_dialog.h"
#include "billing/screens/credit_note_dialog.h"
#include "billing/screens/debtor_ageing_dialog.h"
#include "billing/screens/debtor_record_tools.h"
#include "billing/screens/documents_dialog.h"
#include "ui/entry_list.h"
#include "billing/screens/reconciliation_frame.h"
#include "billing/screens/refund_credit_dialog.h"
#include "billing/screens/statement_pdf_dialog.h"
#include "billing/screens/statement_recipients_dialog.h"
#include "billing/screens/tariff_schedule_dialog.h"
#include "billing/statement_store.h"
#include "store/clock.h"
#include "store/money_text.h"
#include "store/permissions.h"
#include "ui/action_guard.h"
#include "ui/choice_chip.h"
#include "ui/drop_down.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qb {

namespace {

// Turns one statement row into a list entry. The payer part is added only when the row names a
// payer, so other rows show just the time.
EntryRow ledgerEntry(const Row& row) {
    const QString payer = row.text(QStringLiteral("payer"));
    return {.title = row.text(QStringLiteral("kind")) + QStringLiteral(" · ") + row.text(QStringLiteral("reference")),
            .detail = localMinuteOf(row.text(QStringLiteral("occurred_at"))) +
                      (payer.isEmpty() ? QString() : QStringLiteral(" · Payer ") + payer),
            .trailing = plainRandsSignAfterR(row.integer(QStringLiteral("amount_cents")))};
}

// The note of the account area before a file is chosen: an icon over a title and a line of help.
QWidget* chooseNote() {
    const Theme& t = theme();
    auto* note = new QWidget;
    note->setObjectName(QStringLiteral("choosePatient"));
    auto* lines = new QVBoxLayout(note);
    // This stretch and the one at the end share the spare height, which keeps the note in the
    // middle of the card.
    lines->addStretch();
    auto* icon = new QLabel;
    icon->setPixmap(accentPixmap(lineIcon(Glyph::wallet, t.primary), t.size.emptyBadge, t.primary));
    icon->setAlignment(Qt::AlignCenter);
    lines->addWidget(icon);
    auto* title = styledText(QStringLiteral("Choose a patient to see their account"), QStringLiteral("chooseTitle"),
                             t.type.cardTitle, t.ink);
    title->setAlignment(Qt::AlignCenter);
    lines->addWidget(title);
    auto* help = styledText(QStringLiteral("Search above for invoices, receipts and statements, or use the tools for "
                                           "practice-wide work."),
                            QStringLiteral("chooseText"), t.type.body, t.muted);
    help->setAlignment(Qt::AlignCenter);
    lines->addWidget(help);
    lines->addStretch();
    return note;
}

}  // namespace

// Builds the widgets once, and later changes only alter their content or visibility. The store is
// held by reference and must outlive the screen.
Finance::Finance(Store& store, Id practice, std::function<void()> claimsAction, FinanceTools tools, QWidget* parent)
    : QWidget(parent),
      _store(store),
      _practice(practice),
      _claimsAction(std::move(claimsAction)),
      _tools(std::move(tools)) {
    setObjectName(QStringLiteral("Finance"));
    const Theme& t = theme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 16);
    layout->setSpacing(14);
    layout->addWidget(headline(QStringLiteral("Finance"), QStringLiteral("financeHeading")));

    auto* toolRow = new QWidget;
    toolRow->setObjectName(QStringLiteral("financeTools"));
    _toolRow = new FlowLayout(8);
    toolRow->setLayout(_toolRow);
    layout->addWidget(toolRow);
    // Needs _toolRow, and sets _periods, which redraw() uses without a check.
    buildTools();

    auto* search = new QHBoxLayout;
    search->setSpacing(12);
    _search = new TextField(QStringLiteral("Search patient files"));
    _search->setObjectName(QStringLiteral("patientSearch"));
    search->addWidget(_search, 1);
    _patient = new DropDown;
    _patient->setObjectName(QStringLiteral("patient"));
    search->addWidget(captioned(QStringLiteral("Patient"), _patient), 1);
    layout->addLayout(search);
    connect(_search, &QLineEdit::textChanged, this, &Finance::redraw);
    // activated fires only when the user picks an entry, so refilling the chooser in code does not
    // count as a choice.
    connect(_patient, &QComboBox::activated, this, &Finance::choose);

    _statement = new QWidget;
    _statement->setObjectName(QStringLiteral("statementHeading"));
    auto* statement = new QVBoxLayout(_statement);
    statement->setContentsMargins(0, 0, 0, 0);
    statement->setSpacing(8);
    _statementTitle = styledText(QString(), QStringLiteral("statementTitle"), t.type.emphasis, t.ink);
    statement->addWidget(_statementTitle);
    auto* accountTools = new QWidget;
    auto* accountRow = new FlowLayout(8);
    accountTools->setLayout(accountRow);
    // Adds a button that works on the chosen patient. The file is looked up at the click, not when
    // the button is made, so one button serves whichever patient is current and does nothing while
    // there is none.
    const auto accountTool = [&](const QString& label, const QString& name, auto open) {
        QPushButton* button = outlinedButton(label, name);
        // The opener is copied into the connection because the helper's parameter ends with the
        // call.
        connect(button, &QPushButton::clicked, this, [this, open] {
            if (_file) open(*_file);
        });
        accountRow->addWidget(button);
    };
    accountTool(QStringLiteral("Statement PDF"), QStringLiteral("statementPdf"),
                [this](Id file) { StatementPdfDialog::open(*this, _store, _practice, file, *this); });
    accountTool(QStringLiteral("Statement recipients"), QStringLiteral("statementRecipients"),
                [this](Id file) { StatementRecipientsDialog::open(*this, _store, _practice, file, *this); });
    accountTool(QStringLiteral("Refund credit"), QStringLiteral("refundCredit"),
                [this](Id file) { RefundCreditDialog::open(*this, _store, _practice, file, *this); });
    accountTool(QStringLiteral("PDF documents"), QStringLiteral("pdfDocuments"),
                [this](Id file) { DocumentsDialog::open(*this, _store, _practice, file, *this); });
    accountTool(QStringLiteral("Credit invoice"), QStringLiteral("creditInvoice"),
                [this](Id file) { CreditNoteDialog::open(*this, _store, _practice, file, *this); });
    statement->addWidget(accountTools);
    layout->addWidget(_statement);

    _statusLine = styledText(QString(), QStringLiteral("financeStatus"), t.type.message, t.primary);
    layout->addWidget(_statusLine);

    _account = new QStackedWidget;
    _noFile = chooseNote();
    _ledger = new EntryList(QStringLiteral("ledger"));
    _noActivity = new EmptyNote(QStringLiteral("No financial activity on this account yet."));
    _noActivity->setObjectName(QStringLiteral("noActivity"));
    _readError = styledText(QString(), QStringLiteral("accountError"), t.type.body, t.error);
    _readError->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The braced list needs a single element type, hence the casts to QWidget*.
    for (QWidget* page : {_noFile, static_cast<QWidget*>(_ledger), _noActivity, static_cast<QWidget*>(_readError)})
        _account->addWidget(page);
    // The account stands on a card of its own below the tools.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("accountCard"));
    shapeCard(*card, Elevation::Flat);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(4, 4, 4, 4);
    cardLayout->addWidget(_account);
    layout->addWidget(card, 1);
    // Comes last because it touches the widgets made above. It also gives the screen its first
    // content.
    redraw();
}

// Keeps the message until the next report, so it survives redraws caused by searching or choosing.
// An empty message hides the line. Since the whole screen is redrawn, a dialog that reports its
// outcome also gets the ledger read again.
void Finance::report(const QString& message) {
    _status = message;
    redraw();
}

void Finance::buildTools() {
    // Makes one practice-wide button and gives it back, so that a caller can keep it when its
    // visibility has to change later.
    const auto tool = [&](const QString& label, const QString& name, std::function<void()> open) {
        QPushButton* button = outlinedButton(label, name);
        connect(button, &QPushButton::clicked, this, [open = std::move(open)] { open(); });
        _toolRow->addWidget(button);
        return button;
    };
    // Calls the action without testing it, so the screen must be constructed with one set.
    tool(QStringLiteral("Medical claims"), QStringLiteral("medicalClaims"), [this] { _claimsAction(); });
    tool(QStringLiteral("Tariffs"), QStringLiteral("tariffs"),
         [this] { (new TariffScheduleDialog(*this, _store, _practice, *this))->open(); });
    tool(QStringLiteral("Remittance matching"), QStringLiteral("remittanceMatching"), [this] { openReconciliation(); });
    // The row tools are made afresh for each opening and refer to this screen's store and status
    // line.
    tool(QStringLiteral("Debtors ageing"), QStringLiteral("debtorsAgeing"), [this] {
        DebtorAgeingDialog::open(*this, _store, _practice, *this, debtorRecordTools(_store, _practice, *this));
    });
    tool(QStringLiteral("Activity"), QStringLiteral("activity"), [this] { openActivity(); });
    tool(QStringLiteral("Day-end cash-up"), QStringLiteral("dayEndCashUp"), [this] {
        // This tool is optional. When none was supplied, the click reports that on the status line
        // instead.
        if (_tools.dayEnd)
            _tools.dayEnd(*this, _store, _practice, *this);
        else
            report(QStringLiteral("Day-end cash-up is not available in this build yet."));
    });
    _periods = tool(QStringLiteral("Accounting periods"), QStringLiteral("accountingPeriods"),
                    [this] { (new AccountingPeriodsDialog(*this, _store, _practice, *this))->open(); });
    tool(QStringLiteral("Billing queue"), QStringLiteral("billingQueue"),
         [this] { BillingQueueDialog::open(*this, _store, _practice, *this); });
}

// Reads the patients, refills the chooser, then picks the page of the account area: error, choose
// note, ledger or empty note. It is safe to call at any time after construction, as it keeps no
// partial state between calls.
void Finance::redraw() {
    // Hidden rather than left out, so the tools keep their order.
    _periods->setVisible(_store.can(permission::usersManage));
    Rows patients;
    bool failed = false;
    // Shared by both reads below. The flag stays set once either fails, and if both fail the later
    // text is the one shown.
    const auto fail = [&](const QString& text) {
        failed = true;
        _readError->setText(text);
    };
    runAction([&] { patients = _store.patients(_practice, _search->text()); }, fail);
    {
        // Clearing and refilling move the current index, so the chooser's signals are held back
        // until this block ends.
        const QSignalBlocker quiet(_patient);
        _patient->clear();
        QString chosenName;
        for (const Row& patient : patients) {
            const Id file = patient.integer(QStringLiteral("file"));
            // The file number is stored as qlonglong, the same type that the lookup below and
            // choose() use.
            _patient->addItem(QStringLiteral("%1 · #%2").arg(patient.text(QStringLiteral("name"))).arg(file),
                              QVariant::fromValue<qlonglong>(file));
            if (_file == file) chosenName = patient.text(QStringLiteral("name"));
        }
        // Gives -1, no selection, when the chosen file is not among the matches. With file 12
        // chosen and a search that leaves it out, the chooser goes blank and the heading is
        // hidden, but _file stays 12 and its ledger is still read.
        _patient->setCurrentIndex(_file ? _patient->findData(QVariant::fromValue<qlonglong>(*_file)) : -1);
        _statement->setVisible(!chosenName.isEmpty());
        if (_file) _statementTitle->setText(QStringLiteral("Statement · %1 · #%2").arg(chosenName).arg(*_file));
    }
    _statusLine->setText(_status);
    _statusLine->setVisible(!_status.isEmpty());

    // Without a file there is no ledger to read, so the only question is whether the patient list
    // could be read.
    if (!_file) {
        _account->setCurrentWidget(failed ? static_cast<QWidget*>(_readError) : _noFile);
        return;
    }
    Rows ledger;
    runAction([&] { ledger = StatementStore(_store).statement(_practice, *_file); }, fail);
    // Also true when only the patient read failed, so the error page wins over a ledger that was
    // read successfully.
    if (failed) {
        _account->setCurrentWidget(_readError);
        return;
    }
    std::vector<EntryRow> entries;
    entries.reserve(ledger.size());
    for (const Row& row : ledger) entries.push_back(ledgerEntry(row));
    _ledger->setRows(std::move(entries));
    // Tests the rows as read, because entries has just been moved from and can no longer tell
    // whether there were any.
    _account->setCurrentWidget(ledger.empty() ? _noActivity : static_cast<QWidget*>(_ledger));
}

void Finance::choose(int index) {
    // A negative index stands for no entry and leaves the current choice alone.
    if (index < 0) return;
    _file = _patient->itemData(index).toLongLong();
    redraw();
}

void Finance::openActivity() {
    // The audit trail is read as an argument, before the dialog opens. If the read fails, no
    // dialog appears and the reason goes to the status line.
    runAction([&] { ActivityDialog::open(*this, _store.auditTrail(_practice)); },
              [&](const QString& text) { report(text); });
}

void Finance::openReconciliation() {
    // The factory for the frame's content is optional, and null is passed when there is none.
    auto* frame =
        new ReconciliationFrame(*this, _tools.reconciliation ? _tools.reconciliation(_store, _practice) : nullptr);
    // Reads the account again however the frame was closed, so that changes made while it was open
    // show up. The screen is the context, so nothing runs if it is destroyed first.
    connect(frame, &QDialog::finished, this, [this] { redraw(); });
    frame->open();
}

}  // namespace qb
