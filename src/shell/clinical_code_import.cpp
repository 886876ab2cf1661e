/*
 * Lets the user pick a code list and hands it to ClinicalStore, with a busy dialog open until the
 * import reports back. Both dialogs open without blocking, so the function returns at once and the
 * result arrives later through outcome. Cancelling the chooser selects no file, and outcome is
 * then not called.
 */
#include "shell/clinical_code_import.h"

#include "clinical/clinical_store.h"
#include "store/formatters.h"
#include "ui/busy_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace qb {

namespace {

// Where a downloaded list usually lies: the Documents folder, or the home folder of a user without one.
QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

}  // namespace

void importClinicalCodes(QWidget& parent, Store& store, WorkspaceStatus outcome) {
    auto* chooser = new QFileDialog(&parent, QStringLiteral("Import clinical codes"), startFolder(),
                                    QStringLiteral("ICD-10 or NAPPI code list (*.csv);;All files (*)"));
    chooser->setObjectName(QStringLiteral("clinicalCodeFile"));
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // With parent as the context, the connection ends when that widget is destroyed. The store is
    // held by reference and must live as long as the connection does.
    QObject::connect(chooser, &QFileDialog::fileSelected, &parent, [&parent, &store, outcome](const QString& path) {
        const QString name = QFileInfo(path).fileName();
        auto* busy = new BusyDialog(
            parent, QStringLiteral("ClinicalCodeImportBusy"), QStringLiteral("Importing clinical codes"),
            QStringLiteral("Reading %1 into this PC’s clinical code reference. Keep Quillbrook open until it finishes.")
                .arg(name));
        busy->setAttribute(Qt::WA_DeleteOnClose);
        busy->open();
        // The callbacks may run after the dialog has deleted itself on closing. The guarded
        // pointer is null by then, and the outcome is still reported.
        const QPointer<BusyDialog> shown = busy;
        ClinicalStore(store).importClinicalCodes(
            path, parent,
            [shown, outcome, name](std::exception_ptr failure, std::int64_t rows) {
                if (shown) shown->finish();
                // A null failure means success. The count is filled in before the name, so a
                // percent sign and digit in a file name are not taken for a placeholder.
                outcome(failure ? errorText(failure)
                                : QStringLiteral("%1 clinical codes imported from %2.").arg(rows).arg(name));
            },
            [shown](int read, int size) {
                if (shown) shown->progress(read, size);
            });
    });
    chooser->open();
}

}  // namespace qb
