/*
 * Fills a form with one practice's stored finance settings and writes the edited values back in a
 * single store call. Amounts and rates are shown as decimals but held as whole hundredths, so one
 * pair of conversions serves both rand and percent. Saving first turns all typed numbers into
 * integers and only then calls the store, so a number refused on the way leaves the stored
 * settings untouched.
 */
#include "shell/finance_settings_dialog.h"

#include "billing/billing_store.h"
#include "store/money_text.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qb {

namespace {

// Accepts surrounding spaces and a minus sign, so " 12 " gives 12 and "-3" gives -3. Empty text,
// "12.5", "1,000" and numbers beyond 64 bits throw a UserError with the caller's sentence. Only
// the form of the number is judged here, not its range.
std::int64_t wholeNumber(const QString& typed, const QString& notAWholeNumber) {
    bool read = false;
    const std::int64_t number = typed.trimmed().toLongLong(&read);
    if (!read) throw UserError(notAWholeNumber);
    return number;
}

}  // namespace

// Loads the stored row before any field is made, because each field takes its starting text on
// creation. The layout comes last and places fields that already exist.
FinanceSettingsDialog::FinanceSettingsDialog(QWidget& parent, Store& store, Id practice, SetupReport report)
    : SetupDialog(parent, QStringLiteral("FinanceSettingsDialog"), QStringLiteral("Invoice, bank and tax settings"),
                  QStringLiteral("Save settings"), std::move(report)),
      _store(store),
      _practice(practice) {
    const Theme& t = theme();
    Row stored;
    // The load runs under the action guard, with a handler that shows a refusal's text in this
    // dialog.
    runAction([&] { stored = BillingStore(_store).practiceFinanceSettings(_practice); },
              [this](const QString& text) { showRefusal(text); });
    // These two helpers supply a starting value for a column the row does not have: empty text
    // here, and the given fallback for numbers, such as invoice number 1 or terms of 30 days.
    const auto text = [&](const QString& column) { return stored.has(column) ? stored.text(column) : QString(); };
    const auto number = [&](const QString& column, std::int64_t fallback) {
        return stored.has(column) ? stored.integer(column) : fallback;
    };

    _prefix = field(QStringLiteral("invoicePrefix"), QStringLiteral("Invoice prefix"),
                    text(QStringLiteral("invoice_prefix")));
    _nextNumber = field(QStringLiteral("nextInvoiceNumber"), QStringLiteral("Next invoice number"),
                        QString::number(number(QStringLiteral("next_invoice_number"), 1)));
    _terms = field(QStringLiteral("paymentTerms"), QStringLiteral("Invoice payment terms (days)"),
                   QString::number(number(QStringLiteral("payment_terms_days"), 30)));
    _fee = field(QStringLiteral("defaultFee"), QStringLiteral("Default fee (ZAR)"),
                 plainAmount(number(QStringLiteral("default_fee_cents"), 0)));
    _bankName = field(QStringLiteral("bankName"), QStringLiteral("Bank name"), text(QStringLiteral("bank_name")));
    _accountName =
        field(QStringLiteral("accountName"), QStringLiteral("Account name"), text(QStringLiteral("bank_account_name")));
    _accountNumber = field(QStringLiteral("accountNumber"), QStringLiteral("Account number"),
                           text(QStringLiteral("bank_account_number")));
    _branchCode =
        field(QStringLiteral("branchCode"), QStringLiteral("Branch code"), text(QStringLiteral("bank_branch_code")));
    _taxRegistered = new QCheckBox(QStringLiteral("Practice is tax registered"));
    _taxRegistered->setObjectName(QStringLiteral("taxRegistered"));
    // Only a stored 1 ticks the box; a missing column counts as 0 and leaves it clear.
    _taxRegistered->setChecked(number(QStringLiteral("tax_registered"), 0) == 1);
    // A basis point is a hundredth of a percent, just as a cent is a hundredth of a rand, so the
    // money formatter fits here too: 1500 basis points stand for 15 percent.
    _rate = field(QStringLiteral("taxRate"), QStringLiteral("Tax rate (%)"),
                  plainAmount(number(QStringLiteral("tax_rate_basis_points"), 0)));

    // Invoicing on the left, the bank on the right, tax beneath both.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->addWidget(_prefix, 0, 0);
    grid->addWidget(_nextNumber, 1, 0);
    // The terms field and its help line share one grid cell through this wrapper; its zero margins
    // keep the field in line with the others in the column.
    auto* terms = new QWidget;
    auto* termsLayout = new QVBoxLayout(terms);
    termsLayout->setContentsMargins(0, 0, 0, 0);
    termsLayout->setSpacing(4);
    termsLayout->addWidget(_terms);
    termsLayout->addWidget(styledText(QStringLiteral("Ageing starts after this due date."), QStringLiteral("termsHelp"),
                                      t.type.footnote, t.muted));
    // The help line makes this cell taller than a lone field. Aligning it and the account number
    // beside it to the top keeps the two fields level.
    grid->addWidget(terms, 2, 0, Qt::AlignTop);
    grid->addWidget(_fee, 3, 0);
    grid->addWidget(_bankName, 0, 1);
    grid->addWidget(_accountName, 1, 1);
    grid->addWidget(_accountNumber, 2, 1, Qt::AlignTop);
    grid->addWidget(_branchCode, 3, 1);
    grid->addWidget(_taxRegistered, 4, 0, Qt::AlignVCenter);
    grid->addWidget(_rate, 4, 1);
    // Equal stretch gives both columns the same share of spare width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    form()->addLayout(grid);
    setFixedWidth(t.size.formDialogWidth);
}

// The fields are read in a fixed order: fee, rate, invoice number, terms. With several bad entries
// the user is told of the first in that order. A fee of 650.00 becomes 65000 cents and a rate of
// 15 becomes 1500 basis points. The returned sentence reports success.
QString FinanceSettingsDialog::save() {
    const std::int64_t feeCents =
        typedHundredths(_fee->text(), QStringLiteral("Enter the default fee in rand, for example 650.00."));
    const std::int64_t rateBasisPoints =
        typedHundredths(_rate->text(), QStringLiteral("Enter the tax rate as a percentage, for example 15."));
    const std::int64_t nextNumber =
        wholeNumber(_nextNumber->text(), QStringLiteral("Enter the next invoice number as a whole number."));
    const std::int64_t terms =
        wholeNumber(_terms->text(), QStringLiteral("Enter the payment terms as a whole number of days."));
    // Text fields are handed over as typed, without trimming or checks here. The whole set is
    // written each time, including values the user did not change.
    BillingStore(_store).savePracticeFinanceSettings(_practice, {.invoicePrefix = _prefix->text(),
                                                                 .nextInvoiceNumber = nextNumber,
                                                                 .bankName = _bankName->text(),
                                                                 .bankAccountName = _accountName->text(),
                                                                 .bankAccountNumber = _accountNumber->text(),
                                                                 .bankBranchCode = _branchCode->text(),
                                                                 .defaultFeeCents = feeCents,
                                                                 .taxRegistered = _taxRegistered->isChecked(),
                                                                 .taxRateBasisPoints = rateBasisPoints,
                                                                 .paymentTermsDays = terms});
    return QStringLiteral("Practice invoice and bank settings saved.");
}

}  // namespace qb
