/*
 * Builds a form of text fields and hands their contents to BillingStore::saveTariff as one tariff.
 * The constructor creates the fields and connects the save button to save(), which converts the
 * amount to cents, calls the store and closes the dialog. An error thrown on the way skips the
 * closing and is left to attemptReported, so the fields keep what was typed.
 */
#include "billing/screens/tariff_schedule_dialog.h"

#include "billing/billing_store.h"
#include "billing/screens/finance_dialog_parts.h"
#include "store/money_text.h"
#include "ui/action_guard.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace qb {

TariffScheduleDialog::TariffScheduleDialog(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store), _practice(practice), _status(status) {
    QVBoxLayout* layout =
        financeDialogLayout(*this, QStringLiteral("TariffScheduleDialog"), QStringLiteral("Practice tariff schedule"));
    // Each call appends to the layout, so the order of the calls below is the order on screen.
    const auto field = [&](const QString& label, const QString& name, const QString& text = {}) {
        auto* edit = new TextField(label);
        edit->setObjectName(name);
        edit->setText(text);
        layout->addWidget(edit);
        return edit;
    };
    _system = field(QStringLiteral("Code system"), QStringLiteral("system"));
    _code = field(QStringLiteral("Procedure code"), QStringLiteral("code"));
    _description = field(QStringLiteral("Invoice description"), QStringLiteral("description"));
    _amount = field(QStringLiteral("Amount (R)"), QStringLiteral("amount"));
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _validFrom = field(QStringLiteral("Valid from (YYYY-MM-DD)"), QStringLiteral("validFrom"), localToday());
    _validTo = field(QStringLiteral("Valid to (optional)"), QStringLiteral("validTo"));
    connect(addDialogButtons(*this, *layout, QStringLiteral("Cancel"), QStringLiteral("cancel"),
                             QStringLiteral("Save tariff"), QStringLiteral("saveTariff")),
            &QPushButton::clicked, this, &TariffScheduleDialog::save);
    setFixedWidth(theme().size.dialogWidth);
}

void TariffScheduleDialog::save() {
    attemptReported(*this, _status, [&] {
        // Any number of decimals, rounded half away from zero to whole cents.
        const auto amount = readDecimalAmount(_amount->text());
        // Text that yields no amount stops here, before the store is called. An entry of 12.345
        // passes and is sent as 1235 cents.
        if (!amount) throw UserError(QStringLiteral("Enter the amount in ZAR."));
        // Trimmed first so that a field of blanks counts as empty and goes to the store as no end
        // date instead of as an empty string.
        const QString validTo = _validTo->text().trimmed();
        BillingStore(_store).saveTariff(
            _practice, {.system = _system->text(),
                        .code = _code->text(),
                        .description = _description->text(),
                        .amountCents = amount->hundredths,
                        .validFrom = _validFrom->text(),
                        .validTo = validTo.isEmpty() ? std::nullopt : std::optional<QString>(validTo)});
        // Reached only when saveTariff has returned, since an exception leaves the lambda; a
        // refused tariff gets neither this message nor the closing.
        _status.reportIfShown(
            QStringLiteral("Effective dated tariff saved. Existing invoices keep their captured prices."));
        accept();
    });
}

}  // namespace qb
