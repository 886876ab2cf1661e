/*
 * Shows the source records behind one day-end total for today's local date. The static opener
 * takes the day, has a helper pick the store that holds the chosen section's records, and builds
 * the dialog only once that read has succeeded. The constructor then works purely from the records
 * handed to it, so the dialog never reads again while it is open.
 */
#include "billing/screens/day_end_records_dialog.h"

#include "billing/remittance_day_end.h"
#include "ui/entry_list.h"
#include "billing/screens/finance_dialog_parts.h"
#include "store/money_text.h"
#include "ui/action_guard.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QVBoxLayout>

namespace qb {

namespace {

// The remittance figures are the claims area's records; every other section is the day-end store's.
std::vector<DayEndRecord> readRecords(Store& store, RemittanceDayEnd& remittances, Id practice, const QString& day,
                                      const DayEndSelection& selection) {
    // The section's text is the key here: a title that differs from these three in any character
    // falls through to the day-end store below.
    if (selection.section == QLatin1String("Unmatched bank deposits"))
        return remittances.dayEndRemittanceRecords(practice, day, QStringLiteral("Bank"));
    if (selection.section == QLatin1String("Unmatched ERA items"))
        return remittances.dayEndRemittanceRecords(practice, day, QStringLiteral("ERA"));
    if (selection.section == QLatin1String("Unmatched terminal batches"))
        return remittances.dayEndTerminalBatchRecords(practice, day);
    return DayEndStore(store).dayEndRecords(practice, day, selection);
}

}  // namespace

QString recordAmountText(const DayEndRecord& record) {
    return record.amountCents ? plainRands(*record.amountCents) : QString();
}

DayEndRecordsDialog* DayEndRecordsDialog::open(QWidget& parent, Store& store, RemittanceDayEnd& remittances,
                                               Id practice, const DayEndSelection& selection) {
    // Stays null when the read throws, because the constructor's arguments are evaluated first;
    // the null is then returned to the caller.
    DayEndRecordsDialog* dialog = nullptr;
    runAction(&parent, [&] {
        // Taken once so that the title and the query name the same day even if midnight passes
        // between them.
        const QString today = localToday();
        dialog = new DayEndRecordsDialog(parent, selection.section + QStringLiteral(" \u00b7 ") + today,
                                         readRecords(store, remittances, practice, today, selection));
    });
    // The cast is needed because the static open of this class hides the one inherited from
    // QDialog.
    if (dialog) static_cast<QDialog*>(dialog)->open();
    return dialog;
}

DayEndRecordsDialog::DayEndRecordsDialog(QWidget& parent, const QString& title, std::vector<DayEndRecord> records)
    : MaterialDialog(parent, OutsideClick::Dismisses) {
    const Theme& t = theme();
    QVBoxLayout* layout = financeDialogLayout(*this, QStringLiteral("DayEndRecordsDialog"), title);
    if (records.empty()) {
        auto* empty = new EmptyNote(QStringLiteral("No source records for this total."));
        empty->setObjectName(QStringLiteral("noRecords"));
        layout->addWidget(empty);
    } else {
        // A day's records may run to thousands (every unmatched deposit up to the day): the list paints those in
        // sight, eight at most before it scrolls.
        const int shown = static_cast<int>(std::min<std::size_t>(records.size(), 8));
        std::vector<EntryRow> rows;
        rows.reserve(records.size());
        for (const DayEndRecord& record : records)
            rows.push_back({.title = record.title, .detail = record.detail, .trailing = recordAmountText(record)});
        auto* list = new EntryList(QStringLiteral("records"));
        list->setRows(std::move(rows));
        // The rows must be set first, since the height comes from row 0: 3 records give a list 3
        // rows high, 5000 give one 8 rows high that scrolls.
        list->setFixedHeight(list->sizeHintForRow(0) * shown);
        layout->addWidget(list);
    }
    addDialogButtons(*this, *layout, QStringLiteral("Close"), QStringLiteral("close"));
    setFixedWidth(t.size.wideDialogWidth);
}

}  // namespace qb
