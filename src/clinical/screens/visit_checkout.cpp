// The visit dialog's checkout: the private invoice of a signed visit and the receipts taken against it.
#include "clinical/screens/visit_dialog.h"

#include "billing/billing_store.h"
#include "clinical/clinical_store.h"
#include "store/clock.h"
#include "store/money_text.h"
#include "store/permissions.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

// Destroying _checkout needs the complete Checkout type, which is known here, where its members
// are used.
VisitDialog::~VisitDialog() = default;

namespace {

TextField* billingField(const QString& label, const QString& name, const QString& text = QString()) {
    auto* field = new TextField(label);
    field->setObjectName(name);
    field->setText(text);
    return field;
}

// A widget without an entry in stretches gets 1, so the second list may be shorter than the first.
// {3, 1, 1} gives the first widget three fifths of the stretch.
QHBoxLayout* row(const QList<QWidget*>& widgets, const QList<int>& stretches) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    for (qsizetype i = 0; i < widgets.size(); ++i) line->addWidget(widgets[i], stretches.value(i, 1));
    return line;
}

QVBoxLayout* column(QWidget& owner) {
    auto* layout = new QVBoxLayout(&owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return layout;
}

// An amount typed in rand, read exactly; none for anything that is not a finite decimal number of at least zero.
std::optional<DecimalAmount> typedRands(const QString& text) {
    const auto amount = readDecimalAmount(text.trimmed());
    // Zero is allowed here, as a free service or a nil member amount may be typed. The number of
    // decimals travels with the result, which lets invoiceMedicineDetails refuse more than two.
    if (!amount || amount->hundredths < 0) return std::nullopt;
    return amount;
}

}  // namespace

// Joins the encounter's id and the current time in microseconds: encounter 42 at 1700000000000000
// gives "42-1700000000000000". The key names one receipt, not one press of the button; receive()
// decides when a new one is due.
QString VisitDialog::newPaymentKey() const {
    return QStringLiteral("%1-%2").arg(encounterId()).arg(microsSinceEpoch());
}

// Builds both halves of the checkout, drafting and issued, in one section and leaves it to
// redrawCheckout() to show one of them. The invoice title, its lines and the balance stay blank
// until then. _diagnosis must already exist when the account lacks the clinical permission,
// because it is placed here.
QWidget* VisitDialog::buildCheckout() {
    const Theme& t = theme();
    // redrawCheckout() takes a null _checkout to mean that there is no checkout to draw, so this
    // must come before any redraw that should show it.
    _checkout = std::make_unique<Checkout>();
    Checkout& c = *_checkout;
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("checkout"));
    QVBoxLayout* layout = column(*section);

    c.drafting = new QWidget;
    c.drafting->setObjectName(QStringLiteral("drafting"));
    QVBoxLayout* drafting = column(*c.drafting);
    drafting->addWidget(
        styledText(QStringLiteral("Private invoice"), QStringLiteral("checkoutHeading"), t.type.emphasis, t.ink));
    c.service =
        billingField(QStringLiteral("Service"), QStringLiteral("billedService"), QStringLiteral("Consultation"));
    c.units = billingField(QStringLiteral("Units"), QStringLiteral("units"), QStringLiteral("1"));
    c.units->setInputMethodHints(Qt::ImhDigitsOnly);
    // The practice's default fee is only a starting value: applyTariff() overwrites it, and
    // whatever the field holds when a button is pressed is what serviceLine() reads.
    c.price = billingField(QStringLiteral("Price (R)"), QStringLiteral("price"),
                           plainAmount(BillingStore(_store).defaultFeeForBilling(practice())));
    c.price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    drafting->addLayout(row({c.service, c.units, c.price}, {3, 1, 1}));
    c.tariff = billingField(QStringLiteral("Tariff code (SYSTEM:CODE)"), QStringLiteral("tariff"));
    auto* apply = textButton(QStringLiteral("Apply service-date tariff"), QStringLiteral("applyTariff"));
    connect(apply, &QPushButton::clicked, this, &VisitDialog::applyTariff);
    drafting->addLayout(row({c.tariff, apply}, {1, 0}));
    // An account without the clinical permission gets the diagnosis field among the billing
    // fields. issue() falls back on its text when the encounter has no primary diagnosis in the
    // store.
    if (!_store.can(permission::clinical)) drafting->addWidget(_diagnosis);
    c.nappi = billingField(QStringLiteral("NAPPI product · optional"), QStringLiteral("nappi"));
    drafting->addWidget(c.nappi);

    auto* medicineToggle = new QToolButton;
    medicineToggle->setObjectName(QStringLiteral("medicineToggle"));
    medicineToggle->setText(QStringLiteral("Medicine details (optional)"));
    medicineToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    medicineToggle->setArrowType(Qt::RightArrow);
    medicineToggle->setCheckable(true);
    medicineToggle->setAutoRaise(true);
    medicineToggle->setFont(t.font(t.type.emphasis));
    medicineToggle->setCursor(Qt::PointingHandCursor);
    medicineToggle->setStyleSheet(
        QStringLiteral("QToolButton#medicineToggle { border: none; background: transparent; }"));
    drafting->addWidget(medicineToggle);
    drafting->addWidget(styledText(QStringLiteral("Complete all fields when billing a medicine."),
                                   QStringLiteral("medicineHint"), t.type.message, t.muted));
    auto* medicine = new QWidget;
    medicine->setObjectName(QStringLiteral("medicineDetails"));
    QVBoxLayout* medicineLayout = column(*medicine);
    c.medicineName = billingField(QStringLiteral("Medicine name"), QStringLiteral("medicineName"));
    c.medicineQuantity =
        billingField(QStringLiteral("Medicine quantity / pack size"), QStringLiteral("medicineQuantity"));
    c.dosage = billingField(QStringLiteral("Dosage and directions"), QStringLiteral("dosage"));
    c.memberAmount = billingField(QStringLiteral("Member amount (R)"), QStringLiteral("memberAmount"));
    c.memberAmount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    medicineLayout->addLayout(row({c.medicineName, c.medicineQuantity}, {1, 1}));
    medicineLayout->addLayout(row({c.dosage, c.memberAmount}, {2, 1}));
    medicine->hide();
    // Folding the details away only hides them. Text typed there stays and is still read by
    // invoiceMedicineDetails(), so a half-filled medicine stops the preview and the issue even
    // while folded.
    connect(medicineToggle, &QToolButton::toggled, this, [medicine, medicineToggle](bool open) {
        medicine->setVisible(open);
        medicineToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    drafting->addWidget(medicine);

    c.overrideReason =
        billingField(QStringLiteral("Rate override reason · authorised users only"), QStringLiteral("overrideReason"));
    drafting->addWidget(c.overrideReason);
    c.rule = styledText(QString(), QStringLiteral("selectedRule"), t.type.message, t.muted);
    drafting->addWidget(c.rule);
    c.preview = tonalButton(QStringLiteral("Preview draft"), QStringLiteral("previewDraft"));
    connect(c.preview, &QPushButton::clicked, this, &VisitDialog::previewDraft);
    c.issue = filledButton(QStringLiteral("Issue invoice"), QStringLiteral("issueInvoice"));
    connect(c.issue, &QPushButton::clicked, this, &VisitDialog::issue);
    // Neither button stretches; the stretch added after them takes the spare width and keeps both
    // at the left.
    auto* buttons = row({c.preview, c.issue}, {0, 0});
    buttons->addStretch();
    drafting->addLayout(buttons);
    layout->addWidget(c.drafting);

    c.issued = new QWidget;
    c.issued->setObjectName(QStringLiteral("issued"));
    QVBoxLayout* issued = column(*c.issued);
    c.invoiceTitle = styledText(QString(), QStringLiteral("invoiceTitle"), t.type.emphasis, t.ink);
    issued->addWidget(c.invoiceTitle);
    c.invoiceLines = new QVBoxLayout;
    c.invoiceLines->setSpacing(4);
    issued->addLayout(c.invoiceLines);
    c.balance = styledText(QString(), QStringLiteral("balance"), t.type.strong, t.ink);
    issued->addWidget(c.balance);
    c.receiptAmount = billingField(QStringLiteral("Receipt amount (R)"), QStringLiteral("receiptAmount"));
    c.receiptAmount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    c.method = new DropDown;
    c.method->setObjectName(QStringLiteral("method"));
    // The chosen caption goes to recordPayment as the method itself, so rewording or translating
    // an entry changes what the store is given.
    c.method->addItems({QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("EFT")});
    c.reference = billingField(QStringLiteral("Reference (optional)"), QStringLiteral("reference"));
    c.payer = billingField(QStringLiteral("Paid by"), QStringLiteral("payer"), QStringLiteral("Patient"));
    issued->addLayout(row({c.receiptAmount, captioned(QStringLiteral("Method"), c.method)}, {1, 1}));
    issued->addLayout(row({c.reference, c.payer}, {1, 1}));
    auto* record = filledButton(QStringLiteral("Record receipt"), QStringLiteral("recordReceipt"));
    connect(record, &QPushButton::clicked, this, &VisitDialog::receive);
    issued->addWidget(record, 0, Qt::AlignLeft);
    layout->addWidget(c.issued);

    // The first receipt needs a key before receive() has ever run.
    _paymentKey = newPaymentKey();
    return section;
}

// Decides by issued() which half is in view, then fills the issued half from the store. Signing
// governs only the preview and issue buttons; the fields and the tariff lookup can be used before
// it. Without a checkout the call does nothing.
void VisitDialog::redrawCheckout(bool isSigned) {
    if (!_checkout) return;
    const Theme& t = theme();
    Checkout& c = *_checkout;
    const auto invoice = issued();
    c.drafting->setVisible(!invoice);
    c.issued->setVisible(invoice.has_value());
    c.preview->setEnabled(isSigned);
    c.issue->setEnabled(isSigned);
    c.rule->setText(QStringLiteral("Selected rule: ") + c.selectedRule);
    c.rule->setVisible(!c.selectedRule.isEmpty());
    // Emptied before the early return below, so that a redraw neither repeats the lines of the one
    // before nor leaves old ones behind when no issued invoice is found.
    clearLater(*c.invoiceLines);
    if (!invoice) return;
    BillingStore billing(_store);
    const Id id = invoice->integer(QStringLiteral("id"));
    c.invoiceTitle->setText(QStringLiteral("Invoice %1%2  ·  %3")
                                .arg(invoice->text(QStringLiteral("prefix_snapshot")))
                                .arg(invoice->integer(QStringLiteral("number")))
                                .arg(plainRands(billing.invoiceTotal(id))));
    const Rows lines = billing.invoiceLines(id);
    QStringList medicines;
    for (const Row& line : lines) {
        c.invoiceLines->addWidget(styledText(QStringLiteral("%1 × %2  ·  %3 each")
                                                 .arg(line.text(QStringLiteral("description")))
                                                 .arg(line.integer(QStringLiteral("units")))
                                                 .arg(plainRands(line.integer(QStringLiteral("unit_cents")))),
                                             QStringLiteral("invoiceLine"), t.type.body, t.ink));
        // A line without a medicine name is a plain service and adds nothing to the medicine list.
        if (line.text(QStringLiteral("medicine_name")).isEmpty()) continue;
        // One arg() call with four strings fills the markers in a single pass, so a "%2" inside a
        // medicine's name stays as it was typed.
        QString medicine =
            QStringLiteral("Medicine: %1 · %2 · %3 · member %4")
                .arg(line.text(QStringLiteral("medicine_name")), line.text(QStringLiteral("medicine_quantity")),
                     line.text(QStringLiteral("medicine_dosage")),
                     plainRands(line.integer(QStringLiteral("member_amount_cents"))));
        if (!line.text(QStringLiteral("nappi_code")).isEmpty())
            medicine += QStringLiteral(" · NAPPI ") + line.text(QStringLiteral("nappi_code"));
        medicines.append(medicine);
    }
    // Medicines are held back until the services are all listed: lines A and B, with a medicine on
    // A, read A, B, medicine of A.
    for (const QString& medicine : medicines)
        c.invoiceLines->addWidget(styledText(medicine, QStringLiteral("medicineLine"), t.type.body, t.muted));
    c.balance->setText(QStringLiteral("Balance: ") + plainRands(billing.invoiceBalance(id)));
}

// Without the finance permission the answer is none and the billing store is not asked. issued()
// is then empty too, so redrawCheckout() keeps the drafting half and receive() refuses a receipt.
std::optional<Row> VisitDialog::invoice() {
    if (!_store.can(permission::finance)) return std::nullopt;
    return BillingStore(_store).invoiceForEncounter(encounterId());
}

// An invoice in a state other than Issued counts as none. A draft saved by previewDraft()
// therefore leaves the drafting fields open for changes.
std::optional<Row> VisitDialog::issued() {
    auto found = invoice();
    if (found && found->text(QStringLiteral("state")) == QLatin1String("Issued")) return found;
    return std::nullopt;
}

// Reads the fields afresh at each call and throws UserError on bad input, so it is called inside
// act(). Units "2" and price "450.00" give 2 units at 45000 cents; units "1.5" or a blank field
// fail the whole-number test.
ServiceLine VisitDialog::serviceLine() const {
    const Checkout& c = *_checkout;
    bool whole = false;
    const std::int64_t units = c.units->text().trimmed().toLongLong(&whole);
    const auto price = typedRands(c.price->text());
    if (!whole || !price) throw UserError(QStringLiteral("Enter valid units and a price in ZAR."));
    return {.description = c.service->text(), .units = units, .unitCents = price->hundredths};
}

MedicineByLine VisitDialog::invoiceMedicineDetails() const {
    const Checkout& c = *_checkout;
    const QString name = c.medicineName->text().trimmed(), quantity = c.medicineQuantity->text().trimmed(),
                  dosage = c.dosage->text().trimmed(), member = c.memberAmount->text().trimmed();
    // The medicine is all or nothing: four blank fields mean no medicine, while one filled field
    // makes the other three required. This test must come first, since a blank member amount reads
    // as no amount and would be refused below.
    if (name.isEmpty() && quantity.isEmpty() && dosage.isEmpty() && member.isEmpty()) return {};
    const auto amount = typedRands(member);
    if (name.isEmpty() || quantity.isEmpty() || dosage.isEmpty() || !amount)
        throw UserError(QStringLiteral("Complete medicine name, quantity, dosage and member amount."));
    // The amount is kept in whole cents, so "12.345" is refused rather than cut, while "12.50"
    // becomes 1250.
    if (amount->decimals > 2)
        throw UserError(QStringLiteral("Medicine member amount must use no more than two decimals."));
    // Key 0 is the place of the only service line, as both callers bill the list {line}. Billing
    // several lines would need a key for each line with a medicine.
    return {{0, {.name = name, .quantity = quantity, .dosage = dosage, .memberAmountCents = amount->hundredths}}};
}

void VisitDialog::applyTariff() {
    Checkout& c = *_checkout;
    // The success text names the rule, which is known only once the action has run.
    QString selected;
    act(
        [&] {
            // Exactly one colon is required: "ABC" splits into one part and "A:B:C" into three,
            // and both are refused.
            const QStringList parts = c.tariff->text().trimmed().split(QLatin1Char(':'));
            if (parts.size() != 2) throw UserError(QStringLiteral("Enter a tariff code as SYSTEM:CODE."));
            // The rate is looked up for the encounter's own service day and practitioner, not for
            // today or the user at the screen.
            const FeeScheduleSelection selection = BillingStore(_store).selectFeeSchedule(
                practice(), {.system = parts[0].trimmed(),
                             .code = parts[1].trimmed(),
                             .serviceDay = _encounter.text(QStringLiteral("service_day")),
                             .encounter = encounterId(),
                             .practitioner = _encounter.text(QStringLiteral("practitioner"))});
            // The fields change only once the lookup has returned, so a code that is refused
            // leaves the former service, price and rule in place.
            c.service->setText(selection.description);
            c.price->setText(plainAmount(selection.amountCents));
            c.selectedRule = selection.rule;
            selected = QStringLiteral("Selected rule: ") + selection.rule;
        },
        selected);
}

void VisitDialog::previewDraft() {
    Checkout& c = *_checkout;
    QString preview;
    act(
        [&] {
            // Both reads come before the store is touched, so a mistyped field is reported without
            // saving a draft.
            const ServiceLine line = serviceLine();
            const MedicineByLine medicines = invoiceMedicineDetails();
            BillingStore billing(_store);
            // A preview writes: the draft is saved first and the total is then read back for its
            // id, which makes the figure the billing store's own. issue() doesn't take up this
            // draft's id but reads the fields again, so edits made after a preview count.
            const Id draft =
                billing.saveDraftInvoice(encounterId(), {line}, medicines, {.nappiCode = c.nappi->text().trimmed()});
            preview = QStringLiteral("Draft preview · %1 · not yet issued")
                          .arg(plainRands(billing.previewInvoice(draft).totalCents));
        },
        preview);
}

// Turns the fields as they stand into the issued invoice. The units, price and product code are
// checked before the price override is recorded, so a mistake in those leaves no override behind.
void VisitDialog::issue() {
    Checkout& c = *_checkout;
    act([&] {
        const ServiceLine line = serviceLine();
        const QString serviceDay = _encounter.text(QStringLiteral("service_day"));
        const QString nappi = c.nappi->text().trimmed();
        // The product is optional, so a blank field skips the check. A filled one is validated for
        // the service day, not for the day of issue.
        if (!nappi.isEmpty()) ClinicalStore(_store).validateClinicalCode(QStringLiteral("NAPPI"), nappi, serviceDay);
        BillingStore billing(_store);
        const QString reason = c.overrideReason->text().trimmed();
        // The dialog keeps no other price: the typed one is both the price before and after the override.
        if (!reason.isEmpty()) billing.overrideVisitPrice(encounterId(), line.unitCents, line.unitCents, reason);
        // The primary diagnosis in the store wins; the dialog's own field is read only when the
        // encounter has none.
        const auto diagnosis = ClinicalStore(_store).primaryDiagnosis(encounterId());
        const QString tariff = c.tariff->text();
        // A tariff is optional for a private invoice: with no colon, as in a blank field, system
        // and code are both sent empty. "SYS:123" sends SYS and 123.
        const bool coded = tariff.contains(QLatin1Char(':'));
        const MedicineByLine medicines = invoiceMedicineDetails();
        billing.issuePrivateInvoice(
            encounterId(), {line}, medicines,
            {.system = coded ? tariff.section(QLatin1Char(':'), 0, 0).trimmed() : QString(),
             .code = coded ? tariff.section(QLatin1Char(':'), -1).trimmed() : QString(),
             .diagnosisCode = diagnosis ? diagnosis->text(QStringLiteral("code")) : _diagnosis->text().trimmed(),
             .overrideReason = reason,
             .nappiCode = nappi});
    });
}

void VisitDialog::receive() {
    Checkout& c = *_checkout;
    act(
        [&] {
            const auto amount = readDecimalAmount(c.receiptAmount->text().trimmed());
            // Zero is refused here, unlike in typedRands, because a receipt must carry money: "0"
            // fails and "0.01" passes as 1 cent.
            if (!amount || amount->hundredths <= 0) throw UserError(QStringLiteral("Enter a payment amount in ZAR."));
            // The invoice is looked up again at each press, so the receipt goes to the one that
            // the store holds as issued at that moment.
            const auto invoice = issued();
            if (!invoice) throw UserError(QStringLiteral("Issue the invoice before recording payment."));
            BillingStore(_store).recordPayment(practice(), file(),
                                               {.amountCents = amount->hundredths,
                                                .method = c.method->currentText(),
                                                .reference = c.reference->text(),
                                                .invoice = invoice->integer(QStringLiteral("id")),
                                                .operationKey = _paymentKey,
                                                .payerName = c.payer->text()});
            // Reached only when recordPayment has returned. If it throws, the amount, the
            // reference and the key all stay, and pressing again sends the same receipt under the
            // same key. The method and payer are kept for a further receipt.
            c.receiptAmount->clear();
            c.reference->clear();
            // A saved receipt uses up its key; with a new one, a second payment of the same amount
            // counts as an operation of its own.
            _paymentKey = newPaymentKey();
        },
        QStringLiteral("Receipt saved. Any amount above the invoice balance remains unapplied."));
}

}  // namespace qb
