#include "billing/screens/billing_queue_dialog.h"

#include "billing/billing_store.h"
#include "billing/screens/finance_list.h"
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
              [&](const QString& text) {
                  if (status.stillShown()) status.report(text);
              });
    if (dialog) static_cast<QDialog*>(dialog)->open();
    return dialog;
}

BillingQueueDialog::BillingQueueDialog(QWidget& parent, const Rows& queue)
    : MaterialDialog(parent, OutsideClick::Ignored) {
    setObjectName(QStringLiteral("BillingQueueDialog"));
    setWindowTitle(QStringLiteral("Completed visits without charges"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(14);
    layout->addWidget(headline(windowTitle(), QStringLiteral("dialogTitle")));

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

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = textButton(QStringLiteral("Close"), QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    setDefaultButton(close);
    layout->addLayout(buttons);
}

}  // namespace qb
