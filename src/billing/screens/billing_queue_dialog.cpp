#include "billing/screens/billing_queue_dialog.h"

#include "billing/billing_store.h"
#include "billing/screens/finance_dialog_parts.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qb {

namespace {
// The list's content area, in logical pixels.
constexpr int kListWidth = 520;
constexpr int kListHeight = 360;
}  // namespace

BillingQueueDialog* BillingQueueDialog::open(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status) {
    BillingQueueDialog* dialog = nullptr;
    runAction([&] { dialog = new BillingQueueDialog(parent, BillingStore(store).billingQueue(practice)); },
              [&](const QString& text) { status.reportIfShown(text); });
    if (dialog) static_cast<QDialog*>(dialog)->open();
    return dialog;
}

BillingQueueDialog::BillingQueueDialog(QWidget& parent, const Rows& queue)
    : MaterialDialog(parent, OutsideClick::Ignored) {
    QVBoxLayout* layout = financeDialogLayout(*this, QStringLiteral("BillingQueueDialog"),
                                              QStringLiteral("Completed visits without charges"));

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("billingQueue"));
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(10);
    if (queue.empty()) {
        auto* empty = new EmptyNote(QStringLiteral("No completed visits are waiting to be billed."));
        empty->setObjectName(QStringLiteral("emptyQueue"));
        empty->setAlignment(Qt::AlignCenter);
        entries->addWidget(empty, 1);
    } else {
        for (const Row& visit : queue)
            entries->addWidget(listEntry(
                QStringLiteral("queuedVisit"),
                visit.text(QStringLiteral("name")) + QStringLiteral("  ·  #") + visit.text(QStringLiteral("file")),
                visit.text(QStringLiteral("service_day")) + QStringLiteral("  ·  ") +
                    visit.text(QStringLiteral("practitioner"))));
        entries->addStretch();
    }
    QScrollArea* scroll = scrolledList(list);
    scroll->setFixedSize(kListWidth, kListHeight);
    layout->addWidget(scroll);

    addDialogButtons(*this, *layout, QStringLiteral("Close"), QStringLiteral("close"));
}

}  // namespace qb
