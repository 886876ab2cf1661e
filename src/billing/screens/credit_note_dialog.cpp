/*
 * Lets the user credit units of one issued invoice of a patient. The static open reads the
 * invoices first and opens nothing if there are none or the read fails. The chosen invoice drives
 * the rest: each change makes showLines rebuild the line rows and the list of unit fields, and
 * issue reads that same list to build the credit. The two must therefore stay in step, with a
 * field in the list only as long as its row exists.
 */
#include "billing/screens/credit_note_dialog.h"

#include "billing/billing_store.h"
#include "billing/screens/finance_dialog_parts.h"
#include "store/money_text.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qb {

namespace {

// The units field's width and the line list's most height, in logical pixels.
constexpr int kUnitsWidth = 96;
constexpr int kListHeight = 260;

// A whole number of at least 1; anything else is skipped.
std::optional<std::int64_t> positiveUnits(const QString& typed) {
    // The conversion fails for empty text, for "2.5" and for numbers too large for the type. So "
    // 3 " gives 3, while "0", "-1" and "abc" give none.
    bool whole = false;
    const std::int64_t units = typed.trimmed().toLongLong(&whole);
    if (!whole || units < 1) return std::nullopt;
    return units;
}

}  // namespace

CreditNoteDialog* CreditNoteDialog::open(QWidget& parent, Store& store, Id practice, Id file,
                                         FinanceStatusSink& status) {
    CreditNoteDialog* dialog = nullptr;
    runAction(
        [&] {
            const Rows invoices = BillingStore(store).invoicesForPatient(practice, file);
            // Returning here leaves dialog null, so nothing is opened and the caller gets null,
            // just as after a failed read.
            if (invoices.empty()) {
                status.reportIfShown(QStringLiteral("No issued invoices are available to credit."));
                return;
            }
            dialog = new CreditNoteDialog(parent, store, practice, file, invoices, status);
        },
        [&](const QString& text) { status.reportIfShown(text); });
    if (dialog) static_cast<QDialog*>(dialog)->open();
    return dialog;
}

CreditNoteDialog::CreditNoteDialog(QWidget& parent, Store& store, Id practice, Id file, const Rows& invoices,
                                   FinanceStatusSink& status)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store), _practice(practice), _file(file), _status(status) {
    const Theme& t = theme();
    QVBoxLayout* layout =
        financeDialogLayout(*this, QStringLiteral("CreditNoteDialog"), QStringLiteral("Issue linked credit note"));

    _invoice = new DropDown;
    _invoice->setObjectName(QStringLiteral("invoice"));
    BillingStore billing(store);
    for (const Row& invoice : invoices) {
        const Id id = invoice.integer(QStringLiteral("id"));
        // The text is only for reading. The row id travels as the item's data, and showLines and
        // issue take the invoice from there.
        _invoice->addItem(invoice.text(QStringLiteral("prefix_snapshot")) + invoice.text(QStringLiteral("number")) +
                              QStringLiteral(" \u00b7 ") + plainRandsSignAfterR(billing.invoiceBalance(id)) +
                              QStringLiteral(" balance"),
                          QVariant::fromValue(id));
    }
    layout->addWidget(captioned(QStringLiteral("Issued invoice"), _invoice));

    _reason = new QPlainTextEdit;
    _reason->setObjectName(QStringLiteral("reason"));
    _reason->setTabChangesFocus(true);
    // Two lines: a one-line field's height and one line more.
    _reason->setFixedHeight(t.size.fieldHeight + QFontMetrics(_reason->font()).lineSpacing());
    layout->addWidget(captioned(QStringLiteral("Reason for credit"), _reason));

    auto* lines = new QWidget;
    lines->setObjectName(QStringLiteral("creditLines"));
    _lines = new QVBoxLayout(lines);
    _lines->setContentsMargins(0, 0, 0, 0);
    _lines->setSpacing(10);
    QScrollArea* scroll = scrolledList(lines);
    scroll->setMaximumHeight(kListHeight);
    layout->addWidget(scroll);

    connect(addDialogButtons(*this, *layout, QStringLiteral("Cancel"), QStringLiteral("cancel"),
                             QStringLiteral("Issue credit note"), QStringLiteral("issueCreditNote")),
            &QPushButton::clicked, this, &CreditNoteDialog::issue);
    setFixedWidth(t.size.dialogWidth);

    // Filled once by hand, and connected only afterwards. Adding the first item already makes it
    // the current one, so an earlier connection would have built the rows during construction too.
    showLines();
    connect(_invoice, &QComboBox::currentIndexChanged, this, &CreditNoteDialog::showLines);
}

void CreditNoteDialog::showLines() {
    // An item taken from a layout belongs to the caller, but deleting it does not delete its
    // widget, so both go. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = _lines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The fields were just deleted with their rows; without this, issue would read through
    // dangling pointers.
    _units.clear();
    runAction(
        [&] {
            BillingStore billing(_store);
            for (const Row& line : billing.invoiceLines(_invoice->currentData().value<Id>())) {
                const Id id = line.integer(QStringLiteral("id"));
                const std::int64_t available = billing.availableCreditUnits(id);
                auto* row = new QWidget;
                row->setObjectName(QStringLiteral("creditLine"));
                auto* columns = new QHBoxLayout(row);
                columns->setContentsMargins(0, 0, 0, 0);
                columns->addWidget(
                    listEntry(QStringLiteral("creditLineText"), line.text(QStringLiteral("description")),
                              QStringLiteral("%1 units available \u00b7 R").arg(available) +
                                  plainAmount(line.integer(QStringLiteral("unit_cents"))) + QStringLiteral(" each")),
                    1);
                auto* units = new TextField(QStringLiteral("Units"));
                units->setObjectName(QStringLiteral("units"));
                // Starts with everything still available, so an untouched form credits the whole
                // rest of the invoice. To credit one line only, the other fields must be emptied
                // or set to 0.
                units->setText(QString::number(available));
                units->setFixedWidth(kUnitsWidth);
                columns->addWidget(units);
                _lines->addWidget(row);
                _units.emplace_back(id, units);
            }
            // Keeps a few rows together at the top. It is an item of the layout as well, and the
            // next rebuild removes it with the rows.
            _lines->addStretch();
        },
        [&](const QString& text) { showRefusal(text); });
}

void CreditNoteDialog::issue() {
    CreditUnits credit;
    // Lines without a positive whole number are left out, not refused: "2", "0" and an empty field
    // give one entry of 2. Units above the available number are passed on as typed.
    for (const auto& [line, field] : _units)
        if (const auto units = positiveUnits(field->text())) credit[line] = *units;
    if (credit.empty()) {
        showRefusal(QStringLiteral("Enter at least one positive unit quantity."));
        return;
    }
    attempt([&] {
        BillingStore billing(_store);
        const Id note = billing.issueCreditNote(_practice, _file, _invoice->currentData().value<Id>(),
                                                _reason->toPlainText(), credit);
        // The number documents print, not the row id.
        std::int64_t number = 0;
        // Issuing returns the row id, so the patient's notes are searched for it: a note with id
        // 57 and number 12 is reported as CN-12.
        for (const Row& issued : billing.creditNotesForPatient(_practice, _file))
            if (issued.integer(QStringLiteral("id")) == note) number = issued.integer(QStringLiteral("number"));
        _status.reportIfShown(QStringLiteral("Credit note CN-%1 recorded against the invoice.").arg(number));
        // Reached only if nothing above threw; otherwise the dialog stays open with the reason and
        // units as typed.
        accept();
    });
}

}  // namespace qb
