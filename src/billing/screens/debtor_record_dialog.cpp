/*
 * Common base for debtor dialogs that pair a form with a scrolling list of records. A dialog adds
 * its fields, then its record list, and then calls start, which fills the list and opens the
 * window. Actions and the first listing go through one reporting path to the finance status line.
 */
#include "billing/screens/debtor_record_dialog.h"

#include "billing/screens/finance_dialog_parts.h"
#include "ui/screen_parts.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QDialog>
#include <QVBoxLayout>

namespace qb {

DebtorRecordDialog::DebtorRecordDialog(QWidget& parent, Store& store, Id practice, Id invoice,
                                       FinanceStatusSink& status, const Frame& frame)
    : MaterialDialog(parent, OutsideClick::Ignored),
      _store(store),
      _practice(practice),
      _invoice(invoice),
      _status(status),
      _form(financeDialogLayout(*this, frame.name, frame.title)) {
    _form->addWidget(supportingText(frame.explanation, QStringLiteral("dialogText")));
    setFixedWidth(theme().size.wideDialogWidth);
}

TextField* DebtorRecordDialog::field(const QString& label, const QString& name, Qt::InputMethodHints hints) {
    // Has no place in the form yet: the caller adds the returned field to a layout, which also
    // gives it a parent.
    auto* field = new TextField(label);
    field->setObjectName(name);
    field->setInputMethodHints(hints);
    return field;
}

QVBoxLayout* DebtorRecordDialog::addRecords(const QString& name, int windowShare) {
    _form->addWidget(divider());
    // Years of records scroll instead of growing the dialog past its window.
    _records = addRecordList(*_form, name, parentWidget()->height() / windowShare);
    return _records;
}

void DebtorRecordDialog::run(const std::function<void()>& action) { attemptReported(*this, _status, action); }

// Needs addRecords to have been called, since that sets the layout emptied and refilled here.
void DebtorRecordDialog::redraw() {
    clearLater(*_records);
    listRecords(*_records);
}

void DebtorRecordDialog::start() {
    run([this] { redraw(); });
    static_cast<QDialog*>(this)->open();
}

}  // namespace qb
