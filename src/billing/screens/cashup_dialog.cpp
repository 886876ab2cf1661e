/*
 * Builds the day-end cash-up from one set of figures and saves the counted amounts. The static
 * open reads all figures before it constructs the dialog; the constructor turns them into
 * drill-down buttons and a prefilled form, and keeps only the form's fields and references to the
 * store, the remittances and the status sink, which must outlive the dialog. From then on each
 * button works alone: a figure opens its records, the export writes today's CSV, and closing the
 * day parses the fields and hands them to the store. A refused or failed step leaves the dialog
 * open.
 */
#include "billing/screens/cashup_dialog.h"

#include "billing/remittance_day_end.h"
#include "billing/screens/day_end_records_dialog.h"
#include "billing/screens/finance_dialog_parts.h"
#include "store/money_text.h"
#include "ui/action_guard.h"
#include "ui/default_application.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace qb {

namespace {

const QString kDot = QStringLiteral(" \u00b7 ");

// A method without an entry counts as 0 cents. It is looked up with find, as operator[] would
// insert an entry and does not work on a const map.
std::int64_t amountFor(const CashupAmounts& amounts, const QString& method) {
    const auto found = amounts.find(method);
    return found == amounts.end() ? 0 : found->second;
}

QLabel* overline(const QString& text) {
    const Theme& t = theme();
    return styledText(text.toUpper(), QStringLiteral("sectionHeading"), t.type.overline, t.muted);
}

// A part of the dialog under its heading; gives back its layout.
QWidget* titledBlock(const QString& title, QVBoxLayout*& layout) {
    // The block has no parent yet: the caller must add it to a layout, which then takes ownership.
    // The layout argument is only an output, and whatever it pointed to before is overwritten.
    auto* block = new QWidget;
    layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(overline(title));
    return block;
}

// A typed amount in cents, rounded half away from zero; none for text that is not a number.
std::optional<std::int64_t> typedCents(const TextField& field) {
    // Spaces around the number are dropped first, so " 12.50 " gives 1250. The sign is not tested
    // here; a caller that needs an amount of zero or more must check it, as closeDay does for the
    // float and the withdrawals.
    const auto amount = readDecimalAmount(field.text().trimmed());
    if (!amount) return std::nullopt;
    return amount->hundredths;
}

}  // namespace

CashupDialog* CashupDialog::open(QWidget& parent, Store& store, RemittanceDayEnd& remittances, Id practice,
                                 FinanceStatusSink& status) {
    CashupDialog* dialog = nullptr;
    runAction(&parent, [&] {
        // Taken once, so that all four reads concern the same day even if midnight passes between
        // them.
        const QString today = localToday();
        // Read in this order; designated members are initialised in the order written.
        const CashupFigures figures{.expected = DayEndStore(store).cashupExpected(practice, today),
                                    .summary = DayEndStore(store).dayEndSummary(practice, today),
                                    .remittances = remittances.dayEndUnmatchedRemittances(practice, today),
                                    .terminals = remittances.dayEndTerminalBatchSummary(practice, today)};
        // The figures live only until this block ends. The constructor and its helpers therefore
        // copy what they need into texts and selections and keep no reference to them.
        dialog = new CashupDialog(parent, store, remittances, practice, status, figures);
    });
    // The static open hides the one inherited from QDialog, so the call goes through the base
    // type. After a failed read dialog is still null, and null is returned.
    if (dialog) static_cast<QDialog*>(dialog)->open();
    return dialog;
}

CashupDialog::CashupDialog(QWidget& parent, Store& store, RemittanceDayEnd& remittances, Id practice,
                           FinanceStatusSink& status, const CashupFigures& figures)
    : MaterialDialog(parent, OutsideClick::Ignored),
      _store(store),
      _remittances(remittances),
      _practice(practice),
      _status(status) {
    const Theme& t = theme();
    QVBoxLayout* layout = financeDialogLayout(*this, QStringLiteral("CashupDialog"),
                                              QStringLiteral("Day-end cash-up \u00b7 ") + figures.summary.day);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("cashupContent"));
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(12);
    QScrollArea* scroll = scrolledList(content);
    // The figures and the form scroll together when the window is too short for both.
    const int width = t.size.reportDialog - layout->contentsMargins().left() - layout->contentsMargins().right();
    // The figures keep room for the scroll bar, which a short window shows beside them.
    QScrollBar* bar = scroll->verticalScrollBar();
    // Applies the style before the first show, so that the size hint below is the bar's real
    // width.
    bar->ensurePolished();
    // The parameter figures hides the method of the same name, hence this->. The width passed is
    // what is left beside the scroll bar: with 552 pixels and a bar of 12, the buttons are laid
    // out for 540.
    sections->addWidget(this->figures(figures, width - bar->sizeHint().width()));
    addGroupings(*sections, figures.summary);
    sections->addWidget(form(figures));
    // A layout whose height does not depend on its width answers -1 to heightForWidth, and then
    // the size hint is used. The result is capped at three fifths of the parent's window: 800
    // pixels give 800 * 3 / 5 = 480. The multiplication has to come first, since 3 / 5 alone is 0
    // in integers.
    scroll->setFixedHeight(
        std::min(content->heightForWidth(width) > 0 ? content->heightForWidth(width) : content->sizeHint().height(),
                 parent.window()->height() * 3 / 5));
    layout->addWidget(scroll);

    QPushButton* exportButton = tonalButton(QStringLiteral("Export aggregate CSV"), QStringLiteral("exportCsv"));
    connect(exportButton, &QPushButton::clicked, this, &CashupDialog::exportCsv);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton* closeDayButton = filledButton(QStringLiteral("Close day"), QStringLiteral("closeDay"));
    connect(closeDayButton, &QPushButton::clicked, this, &CashupDialog::closeDay);
    setDefaultButton(closeDayButton);
    layout->addSpacing(6);
    layout->addLayout(dialogButtons({exportButton, cancel, closeDayButton}));
    setFixedWidth(t.size.reportDialog);
}

QPushButton* CashupDialog::drillDown(const QString& text, const QString& name, const DayEndSelection& selection) {
    QPushButton* button = tonalButton(text, name);
    // The selection is captured by value, because callers pass a temporary that is gone by the
    // time of the click. With this as the context object, the connection ends together with the
    // dialog.
    connect(button, &QPushButton::clicked, this,
            [this, selection] { DayEndRecordsDialog::open(*this, _store, _remittances, _practice, selection); });
    return button;
}

QWidget* CashupDialog::figures(const CashupFigures& figures, int width) {
    const DayEndSummary& day = figures.summary;
    QVBoxLayout* layout = nullptr;
    QWidget* block = titledBlock(QStringLiteral("Day-end figures"), layout);
    // Two to a row, each as wide as its column, where both fit half the width; else each takes a whole row, so that
    // a busy practice's counts and amounts are read in full.
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The gap between the columns is taken off first: a width of 540 with a spacing of 8 leaves
    // (540 - 8) / 2 = 266 for each button.
    const int half = (width - grid->spacing()) / 2;
    // Each button with whether its text fits half the width. Placing waits until all are
    // collected, because a button's place also depends on the one after it.
    std::vector<std::pair<QPushButton*, bool>> shown;
    const auto figure = [&](const QString& text, const QString& section) {
        QPushButton* button = drillDown(text, QStringLiteral("figure:") + section, {.section = section});
        // The hint must be measured with the style's font and padding, which a button not yet
        // shown gets only by polishing.
        button->ensurePolished();
        const bool fits = button->sizeHint().width() <= half;
        // Both columns equal, whatever their texts.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        shown.emplace_back(button, fits);
    };
    figure(QStringLiteral("%1 encounters").arg(day.encounters), QStringLiteral("Encounters"));
    figure(QStringLiteral("%1 invoices \u00b7 %2").arg(day.invoicesIssued).arg(plainRands(day.invoiceValueCents)),
           QStringLiteral("Invoices"));
    figure(QStringLiteral("Credits \u00b7 ") + plainRands(day.creditValueCents), QStringLiteral("Credit notes"));
    figure(QStringLiteral("%1 no-shows").arg(day.noShows), QStringLiteral("No-shows"));
    figure(QStringLiteral("%1 unbilled encounters").arg(day.unbilledEncounters), QStringLiteral("Unbilled encounters"));
    figure(QStringLiteral("%1 rejected claims").arg(day.rejectedClaims), QStringLiteral("Rejected claims"));
    figure(QStringLiteral("%1 overdue approvals").arg(day.overdueClaimApprovals), QStringLiteral("Overdue approvals"));
    figure(QStringLiteral("%1 unmatched bank deposits \u00b7 %2")
               .arg(figures.remittances.unmatchedBankCount)
               .arg(plainRands(figures.remittances.unmatchedBankCents)),
           QStringLiteral("Unmatched bank deposits"));
    figure(QStringLiteral("%1 unmatched ERA items \u00b7 %2")
               .arg(figures.remittances.unmatchedEraCount)
               .arg(plainRands(figures.remittances.unmatchedEraCents)),
           QStringLiteral("Unmatched ERA items"));
    figure(QStringLiteral("%1 unmatched terminal batches \u00b7 %2")
               .arg(figures.terminals.unmatchedTerminalCount)
               .arg(plainRands(figures.terminals.unmatchedTerminalCents)),
           QStringLiteral("Unmatched terminal batches"));
    // Here at walks the buttons and row the grid, so the order of the figures is kept. Two
    // neighbours share a row only if both fit: fits of yes, yes, no, yes give a pair, then a full
    // row for the third and another for the fourth. A narrow button before a wide one also stands
    // alone, and so does a last one without a partner.
    for (size_t at = 0, row = 0; at < shown.size(); ++row) {
        const bool paired = at + 1 < shown.size() && shown[at].second && shown[at + 1].second;
        // The pairing was decided before at moves on, so the second button, if there is one, is
        // the next in order.
        grid->addWidget(shown[at++].first, int(row), 0, 1, paired ? 1 : 2);
        if (paired) grid->addWidget(shown[at++].first, int(row), 1);
    }
    layout->addLayout(grid);

    layout->addWidget(overline(QStringLiteral("Takings by method")));
    // The refund buttons share the width of the widest.
    auto* takings = new QGridLayout;
    takings->setSpacing(8);
    takings->setColumnStretch(0, 1);
    for (const QString& method : cashupMethods()) {
        // Read once before either button is added. The first button makes the grid grow, so asking
        // again for the second would put it one row lower.
        const int row = takings->rowCount();
        takings->addWidget(
            drillDown(method + QStringLiteral(" \u00b7 received ") +
                          plainRands(amountFor(day.receiptsByMethod, method)) + QStringLiteral(" \u00b7 refunds ") +
                          plainRands(amountFor(day.refundsByMethod, method)),
                      QStringLiteral("receipts:") + method, {.section = QStringLiteral("Receipts"), .method = method}),
            row, 0);
        takings->addWidget(drillDown(QStringLiteral("View %1 refunds").arg(method), QStringLiteral("refunds:") + method,
                                     {.section = QStringLiteral("Refunds"), .method = method}),
                           row, 1);
    }
    layout->addLayout(takings);
    return block;
}

void CashupDialog::addGroupings(QVBoxLayout& layout, const DayEndSummary& summary) {
    // One heading with its buttons. The section and kind also go into the selection, so they must
    // be words the records dialog understands, while the name is only shown.
    struct Grouping {
        QString name;
        QString section;
        QString kind;
        // Refers to the summary's own vector without copying it. That holds because the groupings
        // do not outlive this call.
        const std::vector<DayEndGroup>& rows;
        bool withCents;
    };
    const Grouping groupings[] = {
        {QStringLiteral("Encounters by branch"), QStringLiteral("Encounters"), QStringLiteral("branch"),
         summary.encountersByBranch, false},
        {QStringLiteral("Encounters by practitioner"), QStringLiteral("Encounters"), QStringLiteral("practitioner"),
         summary.encountersByPractitioner, false},
        {QStringLiteral("Invoices by branch"), QStringLiteral("Invoices"), QStringLiteral("branch"),
         summary.invoicesByBranch, true},
        {QStringLiteral("Invoices by practitioner"), QStringLiteral("Invoices"), QStringLiteral("practitioner"),
         summary.invoicesByPractitioner, true},
        {QStringLiteral("Activity by local user"), QStringLiteral("Activity"), QStringLiteral("user"),
         summary.activityByUser, false},
    };
    for (const Grouping& grouping : groupings) {
        // A grouping without rows leaves no bare heading behind.
        if (grouping.rows.empty()) continue;
        layout.addWidget(overline(grouping.name));
        // One to a line: a label runs to a practitioner's whole name.
        auto* buttons = new QVBoxLayout;
        buttons->setSpacing(8);
        for (const DayEndGroup& row : grouping.rows) {
            const QString figure = grouping.withCents
                                       ? QStringLiteral("%1, %2").arg(row.count).arg(plainRands(row.cents))
                                       : QString::number(row.count);
            // A branch "North" with 3 encounters reads "Encounters by branch: North (3)". The
            // texts are passed in one arg call, which fills all places in a single pass, so a
            // label that itself contains "%1" stays as it is.
            buttons->addWidget(
                drillDown(QStringLiteral("%1: %2 (%3)").arg(grouping.name, row.label, figure),
                          QStringLiteral("group:%1:%2").arg(grouping.kind, row.label),
                          {.section = grouping.section, .groupBy = grouping.kind, .groupLabel = row.label}));
        }
        layout.addLayout(buttons);
    }
}

QWidget* CashupDialog::form(const CashupFigures& figures) {
    QVBoxLayout* layout = nullptr;
    QWidget* block = titledBlock(QStringLiteral("Cash-up"), layout);
    auto* cash = new QHBoxLayout;
    cash->setSpacing(12);
    // Both fields are created here and read again in closeDay, so form must have run before the
    // day can be closed; the constructor sees to that.
    _float = new TextField(QStringLiteral("Opening cash float (R)"));
    _float->setObjectName(QStringLiteral("openingFloat"));
    _withdrawals = new TextField(QStringLiteral("Cash withdrawals (R)"));
    _withdrawals->setObjectName(QStringLiteral("cashWithdrawals"));
    for (TextField* field : {_float, _withdrawals}) {
        // Starts at zero, so a field left alone is a valid amount and not an empty text that
        // closeDay refuses.
        field->setText(plainAmount(0));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        cash->addWidget(field, 1);
    }
    layout->addLayout(cash);
    const DayEndSummary& day = figures.summary;
    for (const QString& method : cashupMethods()) {
        auto* field =
            new TextField(method + QStringLiteral(" received ") + plainRands(amountFor(day.receiptsByMethod, method)) +
                          QStringLiteral(" \u00b7 refunded ") + plainRands(amountFor(day.refundsByMethod, method)) +
                          QStringLiteral(" \u00b7 counted (R)"));
        field->setObjectName(QStringLiteral("counted:") + method);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Prefilled with the expected amount, not with the receipts in the label. A method left
        // untouched is therefore submitted as counted exactly as expected.
        field->setText(plainAmount(amountFor(figures.expected, method)));
        // The layout places the field and the map finds it again: closeDay walks this map, so a
        // field that is not entered here would never be submitted.
        _counted[method] = field;
        layout->addWidget(field);
    }
    _explanation = new QPlainTextEdit;
    _explanation->setObjectName(QStringLiteral("varianceExplanation"));
    // Tab moves on to the next control instead of typing a tab into the text.
    _explanation->setTabChangesFocus(true);
    // Two lines: a one-line field's height and one line more.
    _explanation->setFixedHeight(_float->sizeHint().height() + QFontMetrics(_explanation->font()).lineSpacing());
    layout->addWidget(captioned(QStringLiteral("Variance explanation"), _explanation));
    return block;
}

void CashupDialog::exportCsv() {
    attemptReported(*this, _status, [&] {
        // The CSV comes from a new call to the store for today, not from the figures on screen.
        // The message below is reached only if both the export and the opening succeed without
        // throwing.
        openWithDefaultApplication(DayEndStore(_store).exportDayEndCsv(_practice, localToday()));
        _status.reportIfShown(QStringLiteral("PHI-free day-end CSV exported locally."));
    });
}

void CashupDialog::closeDay() {
    // Every field is parsed before the store is touched, so a typing error saves nothing. Any
    // throw also skips accept, which keeps the dialog open with what was typed.
    attemptReported(*this, _status, [&] {
        const auto openingFloat = typedCents(*_float);
        const auto withdrawals = typedCents(*_withdrawals);
        // The tests for a missing amount come first; only after them may the values be
        // dereferenced and compared with zero.
        if (!openingFloat || !withdrawals || *openingFloat < 0 || *withdrawals < 0)
            throw UserError(QStringLiteral("Enter valid non-negative cash float and withdrawal values."));
        CashupAmounts counted;
        // The first field that is no number ends the whole attempt. An amount below zero is not
        // refused here but passed on as typed.
        for (const auto& [method, field] : _counted) {
            const auto cents = typedCents(*field);
            if (!cents) throw UserError(QStringLiteral("Enter each counted amount as a number of rand."));
            counted[method] = *cents;
        }
        DayEndStore(_store).closeCashup(_practice, localToday(),
                                        {.counted = counted,
                                         .explanation = _explanation->toPlainText(),
                                         .cashWithdrawalsCents = *withdrawals,
                                         .openingFloatCents = *openingFloat});
        _status.reportIfShown(QStringLiteral("Day-end totals saved."));
        // Comes last, so the dialog closes only after the store has taken the totals.
        accept();
    });
}

}  // namespace qb
