#include "billing/billing_store.h"
#include "billing/document_folder.h"
#include "billing/text_pdf.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <vector>

namespace qb::test {
namespace {

TEST(SavedFiles, APdfLandsInTheDocumentsFolderAndASecondSaveReplacesTheFirst) {
    DocumentFolder folder;
    const QString path = BillingStore::_savePdf(QStringLiteral("invoice-1-42.pdf"), {QStringLiteral("First")});
    EXPECT_EQ(path, folder.document(QStringLiteral("invoice-1-42.pdf")));
    EXPECT_EQ(BillingStore::_savePdf(QStringLiteral("invoice-1-42.pdf"), {QStringLiteral("Second")}), path);
    EXPECT_EQ(DocumentFolder::bytesOf(path), buildTextPdf({QStringLiteral("Second")}));
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{QStringLiteral("invoice-1-42.pdf")});
}

TEST(SavedFiles, ACsvLandsInTheExportsFolderAndASecondExportOverwrites) {
    DocumentFolder folder;
    BillingStore::_saveCsv(QStringLiteral("day-end-1-2026-03-02.csv"), {{QStringLiteral("first"), 1}});
    const QString path = BillingStore::_saveCsv(QStringLiteral("day-end-1-2026-03-02.csv"), {{QStringLiteral("x")}});
    EXPECT_EQ(path, folder.path(QStringLiteral("Exports"), QStringLiteral("day-end-1-2026-03-02.csv")));
    EXPECT_EQ(DocumentFolder::bytesOf(path), "\"x\"\r\n");
}

TEST(SavedFiles, WithoutAnyBaseFolderTheFileLandsUnderTheTemporaryFolder) {
    DocumentFolder folder;
    QTemporaryDir temporary;
    const char* names[] = {"XDG_DATA_HOME", "HOME", "TMPDIR"};
    std::vector<QByteArray> kept;
    for (const char* name : names) kept.push_back(qgetenv(name));
    for (const char* name : {"LOCALAPPDATA", "XDG_DATA_HOME", "HOME"}) qunsetenv(name);
    qputenv("TMPDIR", temporary.path().toUtf8());
    const QString path = BillingStore::_savePdf(QStringLiteral("credit-note-1-1.pdf"), {});
    for (std::size_t at = 0; at < kept.size(); ++at)
        kept[at].isNull() ? qunsetenv(names[at]) : qputenv(names[at], kept[at]);
    EXPECT_EQ(path, QDir(dataFolderUnder(temporary.path())).filePath(QStringLiteral("Documents/credit-note-1-1.pdf")));
    EXPECT_TRUE(QFile::exists(path));
}

TEST(SavedFiles, AFailedWriteKeepsTheEarlierFile) {
    DocumentFolder folder;
    const QString path =
        BillingStore::_savePdf(QStringLiteral("statement-1-1-2026-03-02.pdf"), {QStringLiteral("Old")});
    // Something other than a file holds the name the new bytes would be written under first.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".tmp")));
    EXPECT_THROW(BillingStore::_savePdf(QStringLiteral("statement-1-1-2026-03-02.pdf"), {QStringLiteral("New")}),
                 FileSystemError);
    EXPECT_EQ(DocumentFolder::bytesOf(path), buildTextPdf({QStringLiteral("Old")}));
}

TEST(SavedFiles, ANameThatReachesIntoAnotherFolderIsRefused) {
    DocumentFolder folder;
    for (const QString& name : {QStringLiteral("../practice.sqlite3"), QStringLiteral("a/b.pdf"), QString()})
        EXPECT_THROW(BillingStore::_savePdf(name, {}), InvalidArgument) << name.toStdString();
    EXPECT_FALSE(QFile::exists(folder.path(QStringLiteral("Documents"), QStringLiteral("a"))));
}

}  // namespace
}  // namespace qb::test
