#pragma once

#include "billing/screens/finance_status_sink.h"
#include "ui/material_dialog.h"

#include <QString>
#include <functional>

class QPlainTextEdit;

namespace qb {

// What a small evidence question shows: its title, its one field and its two actions.
struct EvidenceQuestion {
    QString name;
    QString title;
    QString fieldLabel;
    QString backText;
    QString confirmText;
};

// A small question over a debtor dialog that asks for one piece of evidence before a decision goes on. Its field is
// released when it closes.
class EvidenceDialog : public MaterialDialog {
    Q_OBJECT
public:
    // Opens the question over the dialog that asks; once it has closed on the confirming action, decide runs with
    // the evidence as typed and a failure shows in the asking dialog and on the status line. Going back or
    // dismissing it runs nothing.
    static void ask(MaterialDialog& asker, const EvidenceQuestion& question, FinanceStatusSink& status,
                    std::function<void(const QString& evidence)> decide);

private:
    EvidenceDialog(MaterialDialog& asker, const EvidenceQuestion& question, FinanceStatusSink& status,
                   std::function<void(const QString& evidence)> decide);

    QPlainTextEdit* _evidence;
    MaterialDialog& _asker;
    FinanceStatusSink& _status;
    std::function<void(const QString& evidence)> _decide;
};

// A two-line text box, as tall as a one-line field and one line more.
QPlainTextEdit* twoLineBox(const QString& name);

}  // namespace qb
