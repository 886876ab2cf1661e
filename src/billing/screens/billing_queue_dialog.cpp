/*
 * Shows the completed visits that still wait for charges as a read-only list. The static open
 * reads the queue first and builds the dialog from the rows it got, so a failed read leaves no
 * dialog behind and its text goes to the status sink. The constructor shows either a note or the
 * list, and holds on to neither the rows nor the store.
 */
#include "billing/screens/billing_queue_dialog.h"

#include "billing/billing_store.h"
#include "billing/screens/finance_dialog_parts.h"
#include "ui/action_guard.h"
#include "ui/entry_list.h"
#include "ui/screen_parts.h"

#include <QVBoxLayout>

namespace qb {

namespace {
// The list's content area, in logical pixels.
constexpr int kListWidth = 520;
constexpr int kListHeight = 360;
}  // namespace

BillingQueueDialog* BillingQueueDialog::open(QWidget& parent, Store& store, Id practice, FinanceStatusSink& status) {
    BillingQueueDialog* dialog = nullptr;
    // The read is an argument of the constructor, so it has finished before the dialog exists;
    // when it fails, dialog stays null and the caller gets null.
    runAction([&] { dialog = new BillingQueueDialog(parent, BillingStore(store).billingQueue(practice)); },
              [&](const QString& text) { status.reportIfShown(text); });
    // The static open hides QDialog::open, so the cast is needed to reach it.
    if (dialog) static_cast<QDialog*>(dialog)->open();
    return dialog;
}

BillingQueueDialog::BillingQueueDialog(QWidget& parent, const Rows& queue)
    : MaterialDialog(parent, OutsideClick::Ignored) {
    QVBoxLayout* layout = financeDialogLayout(*this, QStringLiteral("BillingQueueDialog"),
                                              QStringLiteral("Completed visits without charges"));

    if (queue.empty()) {
        auto* empty = new EmptyNote(QStringLiteral("No completed visits are waiting to be billed."));
        empty->setObjectName(QStringLiteral("emptyQueue"));
        empty->setAlignment(Qt::AlignCenter);
        // The same size as the list, so the dialog measures the same with or without visits.
        empty->setFixedSize(kListWidth, kListHeight);
        layout->addWidget(empty);
    } else {
        // Years of visits may wait: the list paints only the entries in sight.
        std::vector<EntryRow> rows;
        rows.reserve(queue.size());
        for (const Row& visit : queue)
            rows.push_back({.title = visit.text(QStringLiteral("name")) + QStringLiteral("  ·  #") +
                                     visit.text(QStringLiteral("file")),
                            .detail = visit.text(QStringLiteral("service_day")) + QStringLiteral("  ·  ") +
                                      visit.text(QStringLiteral("practitioner"))});
        auto* list = new EntryList(QStringLiteral("billingQueue"));
        list->setRows(std::move(rows));
        list->setFixedSize(kListWidth, kListHeight);
        layout->addWidget(list);
    }

    addDialogButtons(*this, *layout, QStringLiteral("Close"), QStringLiteral("close"));
}

}  // namespace qb
