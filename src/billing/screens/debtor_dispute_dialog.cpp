/*
 * Lists the open disputes of one invoice and records a new one or resolves an existing one. The
 * opener reads the disputes and keeps the open ones before any dialog exists; the constructor lays
 * them out as cards above the entry form. Recording and resolving each write to the store and then
 * accept the dialog, so the cards are never refreshed in place. Until a write succeeds, the dialog
 * stays open with what was typed.
 */
#include "billing/screens/debtor_dispute_dialog.h"

#include "billing/debtor_records_store.h"
#include "billing/screens/evidence_dialog.h"
#include "billing/screens/finance_dialog_parts.h"
#include "store/money_text.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qb {

namespace {

// The content's width in logical pixels; it scrolls when taller than the window allows.
constexpr int kContentWidth = 500;

// A typed amount in rand as cents; none for text that is not a number.
std::optional<std::int64_t> typedCents(const TextField& field) {
    // Surrounding spaces are ignored. The amount is carried as whole hundredths, so "150.50"
    // becomes 15050 without passing through floating point.
    const auto amount = readDecimalAmount(field.text().trimmed());
    return amount ? std::optional<std::int64_t>(amount->hundredths) : std::nullopt;
}

}  // namespace

DebtorDisputeDialog* DebtorDisputeDialog::open(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                               FinanceStatusSink& status) {
    // Remains null when the read fails, and the caller receives that null.
    DebtorDisputeDialog* dialog = nullptr;
    runAction(
        [&] {
            Rows open;
            // The store's answer may hold disputes in other states; only those whose status is
            // exactly "Open" get a card.
            for (const Row& dispute : DebtorRecordsStore(store).debtorDisputes(practice, row.invoiceId))
                if (dispute.text(QStringLiteral("status")) == QLatin1String("Open")) open.push_back(dispute);
            dialog = new DebtorDisputeDialog(parent, store, practice, row, open, status);
        },
        [&](const QString& text) { status.reportIfShown(text); });
    if (dialog) static_cast<QDialog*>(dialog)->open();
    return dialog;
}

DebtorDisputeDialog::DebtorDisputeDialog(QWidget& parent, Store& store, Id practice, const AgeingRow& row,
                                         const Rows& open, FinanceStatusSink& status)
    : MaterialDialog(parent, OutsideClick::Ignored),
      _store(store),
      _practice(practice),
      _invoice(row.invoiceId),
      _status(status) {
    QVBoxLayout* layout =
        financeDialogLayout(*this, QStringLiteral("DebtorDisputeDialog"),
                            QStringLiteral("Invoice %1%2 follow-up").arg(row.prefixSnapshot).arg(row.number));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("disputeContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const Row& dispute : open) column->addWidget(disputeCard(dispute));
    // With no open disputes the form starts at the top, without a line above it.
    if (!open.empty()) column->addWidget(divider());

    // Appends a field to the column and returns it, so the order of the calls below is the order
    // on screen.
    const auto addField = [&](const QString& label, const QString& name, const QString& text = {}) {
        auto* field = new TextField(label);
        field->setObjectName(name);
        field->setText(text);
        column->addWidget(field);
        return field;
    };
    _amount = addField(QStringLiteral("Disputed patient amount (R)"), QStringLiteral("amount"));
    _reason = addField(QStringLiteral("Reason"), QStringLiteral("reason"));
    // Prefilled with the signed-in user's name, or left blank when the store has none; it can be
    // overtyped.
    _owner = addField(QStringLiteral("Owner"), QStringLiteral("owner"), store.username().value_or(QString()));
    _nextAction = addField(QStringLiteral("Next action"), QStringLiteral("nextAction"));
    _nextActionOn =
        addField(QStringLiteral("Next action date (YYYY-MM-DD)"), QStringLiteral("nextActionOn"), localToday());
    _promiseDay = addField(QStringLiteral("Payment promise date (optional)"), QStringLiteral("promiseDay"));
    _promiseAmount = addField(QStringLiteral("Promised amount (R, optional)"), QStringLiteral("promiseAmount"));
    // This is a hint to on-screen keyboards and does not restrict what can be typed, so record()
    // still has to parse both amounts.
    for (TextField* amount : {_amount, _promiseAmount}) amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    QScrollArea* scroll = scrolledList(content);
    scroll->setFixedWidth(kContentWidth);
    // The form is as tall as its content needs, up to three fifths of the parent's window: in a
    // window 1000 pixels high it stops at 600 and scrolls. The content must be complete by now for
    // its size hint to count every card and field.
    scroll->setFixedHeight(std::min(content->sizeHint().height(), parent.window()->height() * 3 / 5));
    layout->addWidget(scroll);
    connect(addDialogButtons(*this, *layout, QStringLiteral("Close"), QStringLiteral("close"),
                             QStringLiteral("Record dispute"), QStringLiteral("recordDispute")),
            &QPushButton::clicked, this, &DebtorDisputeDialog::record);
}

// Builds the card of one open dispute: amount and owner as the heading, the reason and next step
// beneath, and a button that resolves it.
QWidget* DebtorDisputeDialog::disputeCard(const Row& dispute) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("openDispute"));
    shapeCard(*card, Elevation::Flat);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 8, 12);
    QString detail = dispute.text(QStringLiteral("reason")) + QStringLiteral("\nNext: %1 by %2")
                                                                  .arg(dispute.text(QStringLiteral("next_action")),
                                                                       dispute.text(QStringLiteral("next_action_on")));
    // A promise is optional, and its amount is read only when the dispute has a promise day.
    if (!dispute.isNull(QStringLiteral("promise_day")))
        detail += QStringLiteral("\nPromise: %1 \u00b7 %2")
                      .arg(dispute.text(QStringLiteral("promise_day")),
                           plainRands(dispute.integer(QStringLiteral("promise_amount_cents"))));
    row->addWidget(listEntry(QStringLiteral("disputeEntry"),
                             QStringLiteral("Open dispute \u00b7 %1 \u00b7 %2")
                                 .arg(plainRands(dispute.integer(QStringLiteral("amount_cents"))),
                                      dispute.text(QStringLiteral("owner"))),
                             detail),
                   1);
    // The id is copied for the button's handler, because the row it comes from is gone by the time
    // the button can be clicked.
    const Id id = dispute.integer(QStringLiteral("id"));
    QToolButton* resolveButton =
        iconButton(QStringLiteral("resolveDispute"), QStyle::SP_DialogApplyButton, QStringLiteral("Resolve dispute"));
    connect(resolveButton, &QToolButton::clicked, this, [this, id] { resolve(id); });
    row->addWidget(resolveButton, 0, Qt::AlignTop);
    return card;
}

// Checks the amounts here and passes the other fields to the store as typed, apart from the
// promise day, which is trimmed.
void DebtorDisputeDialog::record() {
    const auto amount = typedCents(*_amount);
    // Separates a blank promised amount, which is allowed, from an unreadable one, which is not;
    // typedCents gives no value for either.
    const bool promised = !_promiseAmount->text().trimmed().isEmpty();
    const auto promisedCents = promised ? typedCents(*_promiseAmount) : std::nullopt;
    // A blank, unreadable, zero or negative disputed amount is refused. With "200" disputed, a
    // blank promise passes and is stored as none, while "abc" as the promise stops here.
    if (!amount || *amount <= 0 || (promised && !promisedCents)) {
        showSnackBar(this, QStringLiteral("Enter valid amounts in rand."));
        return;
    }
    const QString promiseDay = _promiseDay->text().trimmed();
    // Closing is the last step of the reported action, so a refusal thrown by the store skips it
    // and the entries can be corrected and sent again.
    attemptReported(*this, _status, [&] {
        DebtorRecordsStore(_store).recordDebtorDispute(
            _practice, {.invoice = _invoice,
                        .amountCents = *amount,
                        .reason = _reason->text(),
                        .owner = _owner->text(),
                        .nextAction = _nextAction->text(),
                        .nextActionOn = _nextActionOn->text(),
                        .promiseDay = promiseDay.isEmpty() ? std::nullopt : std::optional<QString>(promiseDay),
                        .promiseAmountCents = promisedCents});
        accept();
    });
}

// Asks for the evidence in a second dialog and writes only from its confirmation callback;
// cancelling leaves the dispute open.
void DebtorDisputeDialog::resolve(Id dispute) {
    EvidenceDialog::ask(*this,
                        {.name = QStringLiteral("ResolveDisputeDialog"),
                         .title = QStringLiteral("Resolve dispute"),
                         .fieldLabel = QStringLiteral("Resolution evidence"),
                         .backText = QStringLiteral("Cancel"),
                         .confirmText = QStringLiteral("Resolve")},
                        _status, [this, dispute](const QString& evidence) {
                            DebtorRecordsStore(_store).resolveDebtorDispute(_practice, dispute, evidence);
                            // Reached only after the store has taken the resolution. It closes
                            // this dialog too, whose card for the dispute would now be out of
                            // date.
                            accept();
                        });
}

}  // namespace qb
