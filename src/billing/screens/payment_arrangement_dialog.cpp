/*
 * Builds the form for an invoice's agreed payment schedule, writes it through DebtorRecordsStore
 * and lists the arrangements already held. The base class supplies the form layout, the guarded
 * run and the redraw, while this class supplies the fields, the entries and the two writes. Saving
 * checks that the numbers can be read, records the arrangement and then closes the dialog.
 * Cancelling asks for evidence in a second dialog, writes the decision and redraws, so the dialog
 * stays open on the updated list.
 */
#include "billing/screens/payment_arrangement_dialog.h"

#include "billing/debtor_records_store.h"
#include "billing/screens/evidence_dialog.h"
#include "billing/screens/finance_dialog_parts.h"
#include "store/errors.h"
#include "store/money_text.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// A whole number as typed, blanks around it ignored; none for "2.5" or text.
std::optional<std::int64_t> wholeNumber(const TextField& field) {
    // toLongLong clears ok for an empty field and for a number beyond 64 bits, so both give none.
    // Only the form is checked, not the range: "0" gives 0 and "-3" gives -3.
    bool ok = false;
    const qlonglong value = field.text().trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

}  // namespace

// The base gets the invoice id and the wording; the body then adds the fields from top to bottom,
// since the order of the addWidget calls is the order on screen. The invoice number appears only
// in the title, and the writes use the id.
PaymentArrangementDialog::PaymentArrangementDialog(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                                   FinanceStatusSink& status)
    : DebtorRecordDialog(
          parent, store, practice, row.invoiceId, status,
          {.name = QStringLiteral("PaymentArrangementDialog"),
           .title = QStringLiteral("Payment arrangement \u00b7 invoice %1").arg(row.number),
           .explanation = QStringLiteral("Record the agreed schedule as follow-up evidence. It does not alter the "
                                         "invoice balance; receipts still need to be allocated normally.")}) {
    _amount = field(QStringLiteral("Agreed amount (R)"), QStringLiteral("amount"), Qt::ImhFormattedNumbersOnly);
    form().addWidget(_amount);
    _installments = field(QStringLiteral("Installments"), QStringLiteral("installments"), Qt::ImhDigitsOnly);
    // With the values filled in here the schedule reads as three payments 30 days apart, the first
    // due today, so the last falls 60 days from now. All three can be overtyped before saving.
    _installments->setText(QStringLiteral("3"));
    _cadence = field(QStringLiteral("Days between payments"), QStringLiteral("cadence"), Qt::ImhDigitsOnly);
    _cadence->setText(QStringLiteral("30"));
    auto* schedule = new QHBoxLayout;
    schedule->setSpacing(12);
    schedule->addWidget(_installments, 1);
    schedule->addWidget(_cadence, 1);
    form().addLayout(schedule);
    _firstDue = field(QStringLiteral("First due date \u00b7 YYYY-MM-DD"), QStringLiteral("firstDue"), Qt::ImhDate);
    _firstDue->setText(localToday());
    form().addWidget(_firstDue);
    _evidence = twoLineBox(QStringLiteral("evidence"));
    form().addWidget(captioned(QStringLiteral("Agreement evidence / contact reference"), _evidence));
    addRecords(QStringLiteral("arrangements"), 4);
    connect(addDialogButtons(*this, form(), QStringLiteral("Close"), QStringLiteral("close"),
                             QStringLiteral("Save arrangement"), QStringLiteral("saveArrangement")),
            &QPushButton::clicked, this, &PaymentArrangementDialog::save);
}

// Reads the arrangements from the store at each call and keeps no copy, so a cancelled one shows
// its new state as soon as the list is drawn again.
void PaymentArrangementDialog::listRecords(QVBoxLayout& records) {
    for (const Row& arrangement : DebtorRecordsStore(_store).debtorPaymentArrangements(_practice, _invoice)) {
        // Any text in decision_status counts as cancelled, whatever it says; only an empty one
        // leaves the arrangement active and cancellable.
        const bool cancelled = !arrangement.text(QStringLiteral("decision_status")).isEmpty();
        // Each arg call takes its three texts together and fills the places in one pass. Chained
        // single calls would also replace a "%2" that somebody typed in the agreement evidence.
        QHBoxLayout* row =
            addRecordRow(records, QStringLiteral("arrangement"),
                         listEntry(QStringLiteral("arrangementEntry"),
                                   QStringLiteral("%1 \u00b7 %2 payments every %3 days")
                                       .arg(plainRands(arrangement.integer(QStringLiteral("total_cents"))),
                                            arrangement.text(QStringLiteral("installment_count")),
                                            arrangement.text(QStringLiteral("cadence_days"))),
                                   QStringLiteral("First due %1 \u00b7 %2 \u00b7 %3")
                                       .arg(arrangement.text(QStringLiteral("first_due_day")),
                                            cancelled ? QStringLiteral("Cancelled") : QStringLiteral("Active"),
                                            arrangement.text(QStringLiteral("agreement_evidence")))));
        // An entry ends in either the mark or the cancel button, never both, so a cancelled
        // arrangement offers no second cancellation here.
        if (cancelled) {
            auto* mark = new QLabel;
            mark->setObjectName(QStringLiteral("cancelledMark"));
            mark->setPixmap(style()->standardIcon(QStyle::SP_DialogCancelButton).pixmap(theme().size.noteIcon));
            mark->setToolTip(QStringLiteral("Cancelled"));
            row->addWidget(mark);
        } else {
            // The id is copied out because the row belongs to this loop, while the click comes
            // long after it has ended.
            const Id id = arrangement.integer(QStringLiteral("id"));
            QToolButton* cancel = iconButton(QStringLiteral("cancelArrangement"), QStyle::SP_DialogDiscardButton,
                                             QStringLiteral("Cancel arrangement"));
            connect(cancel, &QToolButton::clicked, this, [this, id] { cancelArrangement(id); });
            row->addWidget(cancel);
        }
    }
}

// Runs inside the base's guarded run, so an error thrown by the checks or by the store skips
// accept and the dialog stays open with the entries as typed.
void PaymentArrangementDialog::save() {
    run([&] {
        const auto amount = readDecimalAmount(_amount->text().trimmed());
        const auto installments = wholeNumber(*_installments);
        const auto cadence = wholeNumber(*_cadence);
        // Must come before the write, which dereferences all three optionals. One unreadable value
        // is enough to refuse the whole form, with the same message for each.
        if (!amount || !installments || !cadence)
            throw UserError(QStringLiteral("Enter an amount and whole-number schedule values."));
        // The amount travels in cents: 1500.50 typed in the field is 150050 hundredths. The first
        // due date and the evidence go to the store exactly as typed.
        DebtorRecordsStore(_store).recordDebtorPaymentArrangement(_practice, _invoice,
                                                                  {.totalCents = amount->hundredths,
                                                                   .installmentCount = *installments,
                                                                   .firstDueDay = _firstDue->text(),
                                                                   .cadenceDays = *cadence,
                                                                   .agreementEvidence = _evidence->toPlainText()});
        accept();
    });
}

// The new dialog collects the evidence and passes it to the callback, which holds the
// arrangement's id by value. The redraw comes after the write, so the entry changes from the
// button to the mark; if the write throws, the list is left as it was.
void PaymentArrangementDialog::cancelArrangement(Id arrangement) {
    EvidenceDialog::ask(*this,
                        {.name = QStringLiteral("CancelArrangementDialog"),
                         .title = QStringLiteral("Cancel payment arrangement"),
                         .fieldLabel = QStringLiteral("Cancellation evidence"),
                         .backText = QStringLiteral("Back"),
                         .confirmText = QStringLiteral("Cancel plan")},
                        _status, [this, arrangement](const QString& evidence) {
                            DebtorRecordsStore(_store).cancelDebtorPaymentArrangement(_practice, arrangement, evidence);
                            redraw();
                        });
}

}  // namespace qb
