/*
 * Shows a practice's open invoice balances aged as at a chosen day, and starts the follow-up tools
 * for each row. Every change of day or finished tool goes through one recompute, which takes the
 * first step of a run at once and hands any remaining steps to timed work behind a progress bar.
 * Both ways end in the same display routine, which fills the row list and the total chips from one
 * shared vector. List positions are used as indices into that vector, so the two have to be
 * replaced together.
 */
#include "billing/screens/debtor_ageing_dialog.h"

#include "billing/ageing_run.h"
#include "billing/ageing_store.h"
#include "billing/screens/ageing_evidence_dialog.h"
#include "ui/entry_list.h"
#include "billing/screens/finance_dialog_parts.h"
#include "billing/screens/open_pdf.h"
#include "store/clock.h"
#include "store/formatters.h"
#include "store/money_text.h"
#include "store/stepped_work.h"
#include "ui/action_guard.h"
#include "ui/choice_chip.h"
#include "ui/date_picker_dialog.h"
#include "ui/default_application.h"
#include "ui/line_icons.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <array>

namespace qb {

namespace {

// The content area, in logical pixels.
constexpr int kContentWidth = 760;
constexpr int kContentHeight = 500;

// These texts are compared with each row's bucket when the totals are added up, so they must match
// the run's wording exactly, en dashes included. Their order is also the order of the chips.
const std::array<QString, 6> kBuckets{QStringLiteral("Current"),     QStringLiteral("1–30 days"),
                                      QStringLiteral("31–60 days"),  QStringLiteral("61–90 days"),
                                      QStringLiteral("91–120 days"), QStringLiteral("121+ days")};

QString titleFor(const QDate& day) { return QStringLiteral("Debtors ageing \u00b7 ") + day.toString(Qt::ISODate); }

// Turns one ageing row into list text: patient, invoice number and bucket as the title, the dates
// and the split of the balance as the detail, and the whole balance on the right.
EntryRow entryFor(const AgeingRow& row) {
    return {
        .title = QStringLiteral("%1 \u00b7 %2%3 \u00b7 %4")
                     .arg(row.patient, row.prefixSnapshot, QString::number(row.number), row.bucket),
        .detail = QStringLiteral("Issued %1 \u00b7 Due %2 \u00b7 %3 days overdue \u00b7 Scheme %4 \u00b7 Patient %5 "
                                 "\u00b7 Review %6 \u00b7 file #%7")
                      .arg(row.issuedDay, row.dueDay, QString::number(row.ageDays),
                           plainRandsSignAfterR(row.schemeBalanceCents), plainRandsSignAfterR(row.patientBalanceCents),
                           plainRandsSignAfterR(row.reviewBalanceCents), QString::number(row.file)),
        .trailing = plainRandsSignAfterR(row.balanceCents)};
}

}  // namespace

DebtorAgeingDialog* DebtorAgeingDialog::open(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status,
                                             DebtorRowTools tools) {
    // A failed read does not stop this dialog from opening: the constructor's recompute turns the
    // failure into text in the body.
    auto* dialog = new DebtorAgeingDialog(parent, store, practice, status, std::move(tools));
    static_cast<QDialog*>(dialog)->open();
    return dialog;
}

DebtorAgeingDialog::DebtorAgeingDialog(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status,
                                       DebtorRowTools tools)
    : MaterialDialog(parent, OutsideClick::Ignored),
      _store(store),
      _practice(practice),
      _status(status),
      _tools(std::move(tools)),
      _day(QDate::fromString(localToday(), Qt::ISODate)) {
    QVBoxLayout* layout = financeDialogLayout(*this, QStringLiteral("DebtorAgeingDialog"), titleFor(_day));
    // Looked up by object name, so it has to follow the call that builds the title. It is kept
    // because the title carries the as-at day and changes with it.
    _title = findChild<QLabel*>(QStringLiteral("dialogTitle"));
    const Theme& t = theme();

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ageingContent"));
    content->setFixedSize(kContentWidth, kContentHeight);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    QPushButton* change = tonalButton(QStringLiteral("Change as-at date"), QStringLiteral("changeAsAt"));
    connect(change, &QPushButton::clicked, this, &DebtorAgeingDialog::changeDay);
    top->addWidget(change);
    top->addStretch();
    QPushButton* csv = tonalButton(QStringLiteral("Export CSV"), QStringLiteral("exportCsv"));
    connect(csv, &QPushButton::clicked, this, &DebtorAgeingDialog::exportCsv);
    top->addWidget(csv);
    column->addLayout(top);
    // Kept together so that both can be disabled while a stepped read is under way.
    _actions = {change, csv};

    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("ageingTotals"));
    _chips = new FlowLayout(8);
    chips->setLayout(_chips);
    column->addWidget(chips);

    // The detail runs to two lines at this width.
    _list = new EntryList(
        QStringLiteral("ageingRows"),
        {{lineIcon(Glyph::clipboard, t.primary), QStringLiteral("Manage dispute and follow-up")},
         {lineIcon(Glyph::calendar, t.primary), QStringLiteral("Manage payment arrangement")},
         {lineIcon(Glyph::list, t.primary), QStringLiteral("Prepare reminder for confirmed patient balance")},
         {lineIcon(Glyph::wallet, t.primary), QStringLiteral("Request or approve write-off")}},
        2);
    _list->setCursor(Qt::PointingHandCursor);
    // The clicked position is also the row's index in _rows, because the list is filled from that
    // vector in order.
    connect(_list, &EntryList::entryClicked, this, [this](int row) {
        AgeingEvidenceDialog::open(*this, _store, _practice, _rows[static_cast<std::size_t>(row)],
                                   _day.toString(Qt::ISODate));
    });
    // The tool number passed on is the position in the action list above, so reordering those
    // actions means changing runTool as well.
    connect(_list, &EntryList::actionClicked, this, &DebtorAgeingDialog::runTool);
    _empty = new EmptyNote(QStringLiteral("No open invoice balances."));
    _empty->setObjectName(QStringLiteral("noOpenBalances"));
    _error = styledText(QString(), QStringLiteral("ageingError"), t.type.body, t.error);
    _reading = new QWidget;
    auto* reading = new QVBoxLayout(_reading);
    reading->setContentsMargins(0, 0, 0, 0);
    reading->addStretch();
    reading->addWidget(
        supportingText(QStringLiteral("Reading the practice's invoices…"), QStringLiteral("ageingReading")));
    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("ageingProgress"));
    _progress->setTextVisible(false);
    reading->addWidget(_progress);
    reading->addStretch();
    // One page is visible at a time: progress, rows, the empty note or the error text.
    _body = new QStackedWidget;
    _body->addWidget(_reading);
    _body->addWidget(_list);
    _body->addWidget(_empty);
    _body->addWidget(_error);
    column->addWidget(_body, 1);
    layout->addWidget(content);
    addDialogButtons(*this, *layout, QStringLiteral("Close"), QStringLiteral("close"));
    // Comes last because it writes to the title, chips, pages and buttons made above. When the
    // first step finishes the run, ageingShown is emitted in here, before a caller of open can
    // connect to it; computing() is then already false.
    recompute();
}

// Runs the first step directly, so a short ageing appears without a progress page. Only a run that
// still has work left goes on to the stepped part, and both ways end with ageingShown.
void DebtorAgeingDialog::recompute() {
    // A run for an earlier day is abandoned.
    delete std::exchange(_work, nullptr);
    const QString day = _day.toString(Qt::ISODate);
    _title->setText(titleFor(_day));
    setWindowTitle(titleFor(_day));
    std::shared_ptr<AgeingRun> run;
    bool finished = false;
    runAction(
        [&] {
            // The run is shared because the step and the completion callbacks below both hold it
            // after this method has returned.
            run = std::make_shared<AgeingRun>(_store, _practice, day);
            finished = run->step();
        },
        [&](const QString& text) {
            // The rows of the previous day are dropped as well, so the totals shown with the error
            // are zero and not those of another day.
            _rows.clear();
            _error->setText(text);
            _body->setCurrentWidget(_error);
            _showTotals();
            finished = true;
            // An empty run together with finished marks the failure as already shown, so the block
            // below only emits the signal.
            run.reset();
        });
    if (finished) {
        if (run) _show([&] { return run->rows(); });
        emit ageingShown();
        return;
    }
    // Totals appear with the rows; none are shown while they are read.
    _rows.clear();
    _chips->parentWidget()->hide();
    _progress->setRange(0, 1000);
    // Progress is in thousandths: 250 done of 2000 gives 125. The lower bound of 1 avoids dividing
    // by zero when the total is 0.
    _progress->setValue(static_cast<int>(1000 * run->done() / std::max<std::int64_t>(run->total(), 1)));
    _body->setCurrentWidget(_reading);
    // Neither a new day nor an export can be started from these buttons until the completion
    // callback enables them again.
    for (QPushButton* action : _actions) action->setEnabled(false);
    // The object is both the owner of the pending steps and the flag behind computing(). Deleting
    // it, as the top of this method does, is what abandons a run.
    _work = new QObject(this);
    SteppedWork::start(*_work, {[this, run] {
        const bool done = run->step();
        _progress->setValue(static_cast<int>(1000 * run->done() / std::max<std::int64_t>(run->total(), 1)));
        return done;
    }},
                       [this, run](std::exception_ptr failure) {
                           // Deletion is deferred because this callback belongs to the work that
                           // the object owns. The pointer is cleared at once, so computing() is
                           // already false when ageingShown is emitted.
                           _work->deleteLater();
                           _work = nullptr;
                           for (QPushButton* action : _actions) action->setEnabled(true);
                           _chips->parentWidget()->show();
                           _show([&] {
                               // Rethrown inside the function given to _show, so a failure in a
                               // later step takes the same path to the error page as one in
                               // collecting the rows.
                               if (failure) std::rethrow_exception(failure);
                               return run->rows();
                           });
                           emit ageingShown();
                       });
}

// The rows come as a function, not a value, so that whatever it throws is caught by the runAction
// here and ends up as text on the error page.
void DebtorAgeingDialog::_show(const std::function<std::vector<AgeingRow>()>& rows) {
    _rows.clear();
    bool failed = false;
    runAction([&] { _rows = rows(); },
              [&](const QString& text) {
                  failed = true;
                  _error->setText(text);
              });
    if (failed) {
        _body->setCurrentWidget(_error);
    } else {
        std::vector<EntryRow> entries;
        entries.reserve(_rows.size());
        for (const AgeingRow& row : _rows) entries.push_back(entryFor(row));
        _list->setRows(std::move(entries));
        // The cast gives both branches a common type; a label pointer and a list pointer have none
        // that the conditional could find by itself.
        _body->setCurrentWidget(_rows.empty() ? static_cast<QWidget*>(_empty) : _list);
    }
    _showTotals();
}

// Adds up _rows and rebuilds all nine chips. Each balance is counted by bucket and again by who is
// responsible: a row of 15000 cents in "1–30 days" with 10000 scheme and 5000 patient adds R150 to
// that bucket, R100 to Scheme and R50 to Patient.
void DebtorAgeingDialog::_showTotals() {
    std::array<std::int64_t, 6> buckets{};
    std::int64_t scheme = 0, patient = 0, review = 0;
    for (const AgeingRow& row : _rows) {
        for (std::size_t i = 0; i < kBuckets.size(); ++i)
            if (kBuckets[i] == row.bucket) buckets[i] += row.balanceCents;
        scheme += row.schemeBalanceCents;
        patient += row.patientBalanceCents;
        review += row.reviewBalanceCents;
    }
    // An item taken from a layout belongs to the taker, and deleting the item does not delete its
    // widget, so both are deleted here.
    while (QLayoutItem* item = _chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Theme& t = theme();
    const auto chip = [&](const QString& name, std::int64_t cents, const QColor& colour) {
        auto* shown = new StatusChip(name + QStringLiteral(": ") + plainRandsSignAfterR(cents), colour);
        shown->setObjectName(QStringLiteral("ageingTotal"));
        _chips->addWidget(shown);
    };
    // Buckets without a balance still get a chip showing zero, so the row of chips keeps its shape
    // from day to day.
    for (std::size_t i = 0; i < kBuckets.size(); ++i) chip(kBuckets[i], buckets[i], t.primary);
    chip(QStringLiteral("Scheme"), scheme, t.ink);
    chip(QStringLiteral("Patient"), patient, t.ink);
    chip(QStringLiteral("Under review"), review, t.ink);
}

void DebtorAgeingDialog::changeDay() {
    auto* picker = new DatePickerDialog(*this, _day, QDate(2000, 1, 1), QDate(2100, 1, 1));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Only a picked date reaches this; closing the picker without one leaves the day and the rows
    // as they are.
    connect(picker, &DatePickerDialog::picked, this, [this](const QDate& day) {
        _day = day;
        recompute();
    });
    picker->open();
}

void DebtorAgeingDialog::exportCsv() {
    runAction(
        [&] {
            // The export is computed by the store for the as-at day and does not use the rows in
            // the list. The status message follows last, so it is not given when the export or the
            // opening throws.
            openWithDefaultApplication(
                BillingStore(_store).exportInvoiceAgingCsv(_practice, _day.toString(Qt::ISODate)));
            _status.reportIfShown(QStringLiteral("As-at ageing CSV saved locally."));
        },
        [&](const QString& text) { _status.reportIfShown(text); });
}

void DebtorAgeingDialog::runTool(int index, int tool) {
    // A copy, since a recompute clears _rows and a reference into it would then dangle.
    const AgeingRow row = _rows[static_cast<std::size_t>(index)];
    // The reminder is the one tool handled here. It is prepared for the as-at day, and the ageing
    // is read again afterwards.
    if (tool == 2) {
        openPdf(_status, [&] {
            return AgeingStore(_store).prepareDebtorCollectionReminderPdf(_practice, row.invoiceId,
                                                                          _day.toString(Qt::ISODate));
        });
        recompute();
        return;
    }
    // With 2 already handled, 0 is the dispute, 1 the arrangement and what remains, 3, the
    // write-off.
    const DebtorRowTools::Tool& chosen = tool == 0 ? _tools.dispute : tool == 1 ? _tools.arrangement : _tools.writeOff;
    // An empty function means the caller supplied no such tool; the action's own tooltip then
    // names it in the message.
    if (!chosen) {
        _status.reportIfShown(_list->actions()[static_cast<std::size_t>(tool)].tooltip +
                              QStringLiteral(" is not available in this build yet."));
        return;
    }
    // The callback may outlive this dialog. The QPointer turns null when the dialog is destroyed,
    // so a late call does nothing.
    chosen(*this, row, [dialog = QPointer<DebtorAgeingDialog>(this)] {
        if (dialog) dialog->recompute();
    });
}

}  // namespace qb
