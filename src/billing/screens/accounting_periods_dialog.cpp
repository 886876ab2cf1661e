#include "billing/screens/accounting_periods_dialog.h"

#include "billing/billing_store.h"
#include "billing/screens/finance_dialog_parts.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {

// The month before today's, which is the one usually closed next.
QString previousMonth() {
    const QDate previous = localNow().date().addMonths(-1);
    return QStringLiteral("%1-%2").arg(previous.year()).arg(previous.month(), 2, 10, QLatin1Char('0'));
}

}  // namespace

AccountingPeriodsDialog::AccountingPeriodsDialog(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store), _practice(practice), _status(status) {
    const Theme& t = theme();
    QVBoxLayout* layout = financeDialogLayout(*this, QStringLiteral("AccountingPeriodsDialog"),
                                              QStringLiteral("Accounting period locks"));
    layout->addWidget(supportingText(
        QStringLiteral("Close only fully elapsed calendar months after reconciliation. New backdated postings to a "
                       "closed month are blocked; use a linked correction in an open period."),
        QStringLiteral("dialogText")));

    _month = new TextField(QStringLiteral("Month · YYYY-MM"));
    _month->setText(previousMonth());
    _month->setObjectName(QStringLiteral("month"));
    layout->addWidget(_month);

    _evidence = new QPlainTextEdit;
    _evidence->setObjectName(QStringLiteral("evidence"));
    _evidence->setTabChangesFocus(true);
    // Two lines: a one-line field's height and one line more.
    _evidence->setFixedHeight(_month->sizeHint().height() + QFontMetrics(_evidence->font()).lineSpacing());
    layout->addWidget(captioned(QStringLiteral("Reconciliation evidence"), _evidence));

    layout->addWidget(
        styledText(QStringLiteral("Closed months"), QStringLiteral("closedMonthsHeading"), t.type.cardTitle, t.ink));
    auto* locks = new QWidget;
    locks->setObjectName(QStringLiteral("closedMonths"));
    _locks = new QVBoxLayout(locks);
    _locks->setContentsMargins(0, 0, 0, 0);
    _locks->setSpacing(8);
    // Years of closed months scroll instead of growing the dialog past its window.
    _scroll = scrolledList(locks);
    layout->addWidget(_scroll);

    connect(addDialogButtons(*this, *layout, QStringLiteral("Close"), QStringLiteral("close"),
                             QStringLiteral("Close month"), QStringLiteral("closeMonth")),
            &QPushButton::clicked, this, &AccountingPeriodsDialog::closeMonth);
    setFixedWidth(t.size.dialogWidth);

    redrawLocks();
}

void AccountingPeriodsDialog::closeMonth() {
    bool closed = false;
    attempt([&] {
        BillingStore(_store).closeAccountingPeriod(_practice, _month->text(), _evidence->toPlainText());
        closed = true;
    });
    if (!closed) return;
    // After the close has cleared the error line, so that a failed read of the list stays on it.
    redrawLocks();
    _status.reportIfShown(QStringLiteral("Accounting period closed."));
}

void AccountingPeriodsDialog::redrawLocks() {
    while (QLayoutItem* item = _locks->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    runAction(
        [&] {
            for (const Row& lock : BillingStore(_store).accountingPeriodLocks(_practice)) {
                QWidget* entry = listEntry(QStringLiteral("closedMonth"), lock.text(QStringLiteral("period")),
                                           lock.text(QStringLiteral("closed_by")) + QStringLiteral(" · ") +
                                               lock.text(QStringLiteral("evidence")));
                _locks->addWidget(entry);
                // Shown now, not at the next turn of the event loop, so that the height below counts it.
                entry->show();
            }
        },
        [&](const QString& text) { showRefusal(text); });
    // As tall as the list at the dialog's width, up to a third of the window.
    QWidget* list = _scroll->widget();
    const QMargins margins = layout()->contentsMargins();
    const int width = theme().size.dialogWidth - margins.left() - margins.right();
    const int needed = list->hasHeightForWidth() ? list->heightForWidth(width) : list->sizeHint().height();
    _scroll->setFixedHeight(std::min(needed, parentWidget()->height() / 3));
}

}  // namespace qb
