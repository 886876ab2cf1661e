/*
 * Lets the user pick a recipient for the account statement, then exports the PDF for that
 * recipient and opens it. The static open reads the authorised representatives for today and hands
 * them to the constructor, which lists them after the account holder. Saving closes the dialog
 * first and leaves the export, the viewer and the reporting to openPdf.
 */
#include "billing/screens/statement_pdf_dialog.h"

#include "billing/screens/finance_dialog_parts.h"
#include "billing/screens/open_pdf.h"
#include "billing/statement_store.h"
#include "store/clock.h"
#include "ui/action_guard.h"
#include "ui/drop_down.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace qb {

StatementPdfDialog* StatementPdfDialog::open(QWidget& parent, Store& store, Id practice, Id file,
                                             FinanceStatusSink& status) {
    // Remains null if the read throws; the failure is then reported and nothing is shown. An empty
    // list of representatives is no failure, as the account holder can still be chosen.
    StatementPdfDialog* dialog = nullptr;
    runAction(
        [&] {
            const Rows representatives =
                StatementStore(store).authorisedStatementRecipients(practice, file, localToday());
            dialog = new StatementPdfDialog(parent, store, practice, file, representatives, status);
        },
        [&](const QString& text) { status.reportIfShown(text); });
    // The cast reaches QDialog::open, which this class's own static open hides.
    if (dialog) static_cast<QDialog*>(dialog)->open();
    return dialog;
}

StatementPdfDialog::StatementPdfDialog(QWidget& parent, Store& store, Id practice, Id file, const Rows& representatives,
                                       FinanceStatusSink& status)
    : MaterialDialog(parent, OutsideClick::Ignored), _store(store), _practice(practice), _file(file), _status(status) {
    QVBoxLayout* layout =
        financeDialogLayout(*this, QStringLiteral("StatementPdfDialog"), QStringLiteral("Export account statement"));
    layout->addWidget(supportingText(QStringLiteral("The PDF is saved on this workstation. A representative is "
                                                    "available only while their documented authority is active."),
                                     QStringLiteral("dialogText")));
    _recipient = new DropDown;
    _recipient->setObjectName(QStringLiteral("recipient"));
    // Added first, so it is the item selected when the dialog appears.
    _recipient->addItem(QStringLiteral("Patient account holder"), QVariant::fromValue<qlonglong>(file));
    // A representative with several active authorities is offered once, at its first place.
    QSet<Id> offered{file};
    // The set starts with the patient's own file, so a row naming it is skipped too. For file 5
    // and rows for 7, 9 and 7, the list offers 5, 7 and 9.
    for (const Row& row : representatives) {
        const Id recipient = row.integer(QStringLiteral("recipient_file"));
        if (offered.contains(recipient)) continue;
        offered.insert(recipient);
        _recipient->addItem(row.text(QStringLiteral("recipient_name")) + QStringLiteral(" · authorised representative"),
                            QVariant::fromValue<qlonglong>(recipient));
    }
    layout->addWidget(captioned(QStringLiteral("Authorised recipient"), _recipient));
    connect(addDialogButtons(*this, *layout, QStringLiteral("Cancel"), QStringLiteral("cancel"),
                             QStringLiteral("Save statement PDF"), QStringLiteral("saveStatement")),
            &QPushButton::clicked, this, &StatementPdfDialog::save);
    setFixedWidth(theme().size.dialogWidth);
}

// As the dialog is closed before the export, a failure shows on the status line and another try
// means opening the tool again. The lambda refers to the local recipient and to this dialog, so
// openPdf has to call it before returning.
void StatementPdfDialog::save() {
    const Id recipient = _recipient->currentData().toLongLong();
    accept();
    openPdf(_status, [&] { return StatementStore(_store).exportStatementPdf(_practice, _file, recipient); });
}

}  // namespace qb
