#pragma once

#include "billing/billing_store.h"
#include "billing/screens/finance_status_sink.h"
#include "ui/material_dialog.h"

#include <functional>

class QVBoxLayout;

namespace qb {

class TextField;

// What the ageing's write-off and payment-arrangement dialogs share: one invoice, a form above the invoice's records
// of that kind, the records listed under it, and every refusal shown in the dialog and on the finance status line
// while the form keeps what was typed.
class DebtorRecordDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Builds a dialog of the kind given for the row, lists its records and opens it.
    template <class Kind>
    static Kind* open(QWidget& parent, Store& store, Id practice, const AgeingRow& row, FinanceStatusSink& status) {
        auto* dialog = new Kind(parent, store, practice, row, status);
        dialog->start();
        return dialog;
    }

protected:
    struct Frame {
        QString name;
        QString title;
        QString explanation;
    };
    DebtorRecordDialog(QWidget& parent, Store& store, Id practice, Id invoice, FinanceStatusSink& status,
                       const Frame& frame);

    // The form's layout, under the explanation.
    QVBoxLayout& form() { return *_form; }
    // A one-line field for the form.
    static TextField* field(const QString& label, const QString& name, Qt::InputMethodHints hints = Qt::ImhNone);
    // Closes the form with a divider and the list of records, as tall as the share of the window given before it
    // scrolls, then the buttons; gives back the list's layout.
    QVBoxLayout* addRecords(const QString& name, int windowShare);
    // Runs one action; a failure shows in the dialog and on the status line.
    void run(const std::function<void()>& action);
    // Reads the invoice's records again and lists them; failures go to the caller.
    void redraw();
    virtual void listRecords(QVBoxLayout& records) = 0;

    Store& _store;
    const Id _practice;
    const Id _invoice;
    FinanceStatusSink& _status;

private:
    void start();

    QVBoxLayout* _form;
    QVBoxLayout* _records = nullptr;
};

}  // namespace qb
