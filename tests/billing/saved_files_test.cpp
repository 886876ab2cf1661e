/*
 * Checks where BillingStore puts the PDF and CSV files it saves and what happens to a file already
 * there. The tests save by name, then compare the returned path and the bytes on disk. Two of them
 * change settings of the whole process, the environment and the file size limit, and put them back
 * before they compare results.
 */
#include "billing/billing_store.h"
#include "billing/document_folder.h"
#include "billing/text_pdf.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <vector>

namespace qb::test {
namespace {

TEST(SavedFiles, APdfLandsInTheDocumentsFolderAndASecondSaveReplacesTheFirst) {
    DocumentFolder folder;
    const QString path = BillingStore::_savePdf(QStringLiteral("invoice-1-42.pdf"), {QStringLiteral("First")});
    EXPECT_EQ(path, folder.document(QStringLiteral("invoice-1-42.pdf")));
    EXPECT_EQ(BillingStore::_savePdf(QStringLiteral("invoice-1-42.pdf"), {QStringLiteral("Second")}), path);
    EXPECT_EQ(DocumentFolder::bytesOf(path), buildTextPdf({QStringLiteral("Second")}));
    // The folder holds this one file, so replacing it leaves no temporary file or second copy
    // behind.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{QStringLiteral("invoice-1-42.pdf")});
}

TEST(SavedFiles, ACsvLandsInTheExportsFolderAndASecondExportOverwrites) {
    DocumentFolder folder;
    BillingStore::_saveCsv(QStringLiteral("day-end-1-2026-03-02.csv"), {{QStringLiteral("first"), 1}});
    const QString path = BillingStore::_saveCsv(QStringLiteral("day-end-1-2026-03-02.csv"), {{QStringLiteral("x")}});
    EXPECT_EQ(path, folder.path(QStringLiteral("Exports"), QStringLiteral("day-end-1-2026-03-02.csv")));
    // Nothing of the longer first export remains. Text is quoted and the row ends with CR LF.
    EXPECT_EQ(DocumentFolder::bytesOf(path), "\"x\"\r\n");
}

TEST(SavedFiles, WithoutAnyBaseFolderTheFileLandsUnderTheTemporaryFolder) {
    DocumentFolder folder;
    QTemporaryDir temporary;
    const char* names[] = {"XDG_DATA_HOME", "HOME", "TMPDIR"};
    // Runs parallel to names: kept[0] is the old value of names[0].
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
    {
        // Files may grow no further than a few bytes meanwhile, as on a full disk.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Lowers the soft limit alone. The hard limit stays, so the process may raise the soft one
        // again afterwards.
        const rlimit tiny{8, previous.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        EXPECT_THROW(BillingStore::_savePdf(QStringLiteral("statement-1-1-2026-03-02.pdf"), {QStringLiteral("New")}),
                     FileSystemError);
        ::setrlimit(RLIMIT_FSIZE, &previous);
    }
    // The earlier document must be complete, so the failed save cannot have written over it in
    // place.
    EXPECT_EQ(DocumentFolder::bytesOf(path), buildTextPdf({QStringLiteral("Old")}));
}

// A name has to be a plain file name: climbing up, a subfolder and an empty name are all refused,
// and no folder "a" is created on the way.
TEST(SavedFiles, ANameThatReachesIntoAnotherFolderIsRefused) {
    DocumentFolder folder;
    for (const QString& name : {QStringLiteral("../practice.sqlite3"), QStringLiteral("a/b.pdf"), QString()})
        EXPECT_THROW(BillingStore::_savePdf(name, {}), InvalidArgument) << name.toStdString();
    EXPECT_FALSE(QFile::exists(folder.path(QStringLiteral("Documents"), QStringLiteral("a"))));
}

}  // namespace
}  // namespace qb::test
