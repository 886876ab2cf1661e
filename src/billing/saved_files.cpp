// Documents and exports in the data folder: whole files that replace an earlier one of the same name.
#include "billing/billing_store.h"
#include "billing/text_pdf.h"
#include "platform/data_folder.h"
#include "store/platform_services.h"

#include <QDir>
#include <QFileInfo>

namespace qb {

namespace {

// Under the base start-up uses; under the system's temporary folder only when no base is known.
QString dataFolderSubfolder(const QString& name) {
    QString base = QString::fromStdString(platform::dataFolderBase());
    if (base.isEmpty()) base = QDir::tempPath();
    const QString folder = QDir(dataFolderUnder(base)).filePath(name);
    if (!makePrivateFolders(folder))
        throw FileSystemError(QStringLiteral("The %1 folder could not be created.").arg(name), folder);
    return folder;
}

// A failed write keeps the earlier file rather than leaving a part of the new one.
QString saveIn(const QString& folderName, const QString& fileName, const QByteArray& bytes) {
    // Callers build names from fixed words and numbers; a name that reaches into another folder is a fault.
    if (fileName.isEmpty() || QFileInfo(fileName).fileName() != fileName || fileName.startsWith(QLatin1Char('.')))
        throw InvalidArgument(QStringLiteral("A saved file needs a plain file name."));
    const QString path = QDir(dataFolderSubfolder(folderName)).filePath(fileName);
    writeFileAtomically(path, bytes);
    return path;
}

}  // namespace

QString BillingStore::_savePdf(const QString& fileName, const QStringList& lines) {
    return saveIn(QStringLiteral("Documents"), fileName, buildTextPdf(lines));
}

QString BillingStore::_saveCsv(const QString& fileName, const std::vector<CsvRow>& rows) {
    return saveIn(QStringLiteral("Exports"), fileName, csvText(rows));
}

}  // namespace qb
