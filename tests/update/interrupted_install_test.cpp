#include "update/app_updater.h"
#include "update/program_replacement.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <map>

namespace qb {
namespace {

using Files = std::map<QString, QByteArray>;

// A program file that runs, answers its exit code and is several copy pieces long.
QByteArray runnableProgram(int exitCode) {
    return QByteArray("#!/bin/sh\nexit ") + QByteArray::number(exitCode) + "\n#" + QByteArray(5 * 1024 * 1024, 'x') +
           '\n';
}

const Files kOld{{"quillbrook", runnableProgram(2)},
                 {"data/libapp.so", "old app"},
                 {"data/libcore.so", "old core"},
                 {"data/libui.so", "old ui"},
                 {"keep.txt", "kept"}};
const Files kStaged{{"quillbrook", runnableProgram(3)}, {"data/libapp.so", "new app"},
                    {"data/libcore.so", "new core"},    {"data/libui.so", "new ui"},
                    {"data/plugins/added.so", "added"}, {"data/plugins/more/extra.so", "extra"}};

// Kills a child process at each piece of a replacement, as a power cut would, and starts the program after each.
class InterruptedInstall : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QString program() const { return root.filePath("program"); }
    QString staging() const { return root.filePath("staging"); }
    QString updates() const { return root.filePath("Updates"); }
    QString record() const { return QDir(updates()).filePath(installUnderWayName()); }

    static void write(const QString& folder, const Files& files, const QString& executable = "quillbrook") {
        for (const auto& [name, bytes] : files) {
            const QString path = QDir(folder).filePath(name);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(bytes), bytes.size());
            file.close();
            if (name == executable) {
                ASSERT_TRUE(file.setPermissions(file.permissions() | QFile::ExeOwner));
            }
        }
    }
    void reset() {
        for (const QString& folder : {program(), staging(), updates()}) ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(updates()));
        write(program(), kOld);
        write(staging(), kStaged);
    }
    // Every entry below the folder: a file's content, or "(folder)".
    static Files entries(const QString& folder) {
        Files found;
        QDirIterator all(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString path = all.next();
            QFile file(path);
            found[QDir(folder).relativeFilePath(path)] = all.fileInfo().isDir()
                                                             ? QByteArray("(folder)")
                                                             : (file.open(QIODevice::ReadOnly) ? file.readAll() : "");
        }
        return found;
    }
    static Files withFolders(Files files) {
        for (const auto& [name, bytes] : Files(files))
            for (QString folder = QFileInfo(name).path(); folder != "."; folder = QFileInfo(folder).path())
                files[folder] = "(folder)";
        return files;
    }
    // Runs a replacement in a child process that kills itself after the given number of pieces, the last one
    // included; true when the replacement needed fewer.
    bool replaceAndKillAfter(int pieces) {
        const pid_t child = fork();
        if (child == 0) {
            ProgramReplacement replacement(staging(), program(), record());
            for (int done = 1; done <= pieces; ++done)
                if (replacement.next() && done < pieces) _exit(0);
            raise(SIGKILL);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        return WIFEXITED(status);
    }
    // The program's start: an install cut short is undone first, then the update clean-up runs.
    bool start() {
        const bool again = undoInterruptedInstall(program(), updates());
        AppUpdater::cleanUpAfterUpdate(program(), updates());
        return again;
    }
    int run() const {
        QProcess process;
        process.start(QDir(program()).filePath("quillbrook"), {});
        return process.waitForFinished() ? process.exitCode() : -1;
    }

    QTemporaryDir root;
};

TEST_F(InterruptedInstall, AKillAtAnyPieceLeavesTheOldOrTheNewProgramWholeAfterTheNextStart) {
    Files expectedNew = kOld;
    for (const auto& [name, bytes] : kStaged) expectedNew[name] = bytes;
    const Files oldFolder = withFolders(kOld);
    const Files newFolder = withFolders(expectedNew);
    int killPoints = 0;
    int startedOld = 0;
    for (int pieces = 0;; ++pieces) {
        reset();
        const bool finished = replaceAndKillAfter(pieces);
        const bool startedAgain = start();
        const Files now = entries(program());
        const bool isOld = now == oldFolder;
        ASSERT_TRUE(isOld || now == newFolder) << "killed after " << pieces << " pieces";
        EXPECT_TRUE(entries(updates()).empty()) << pieces;
        EXPECT_TRUE(QFileInfo(QDir(program()).filePath("quillbrook")).isExecutable()) << pieces;
        EXPECT_EQ(run(), isOld ? 2 : 3) << pieces;
        // A program that replaced files of its own start while they were being replaced starts again.
        if (!isOld) {
            EXPECT_FALSE(startedAgain) << pieces;
        }
        startedOld += isOld;
        // The following start changes nothing more.
        start();
        EXPECT_EQ(entries(program()), now) << pieces;
        if (finished) break;
        ++killPoints;
    }
    EXPECT_GE(killPoints, 20);
    EXPECT_GT(startedOld, 0);
    EXPECT_LT(startedOld, killPoints);
}

TEST_F(InterruptedInstall, AnUnreadableRecordStillPutsEveryOldCopyBack) {
    for (const QByteArray& unreadable :
         {QByteArray("not json"), QByteArray(R"({"replaced":["../../etc/passwd"],"added":[],"folders":[]})")}) {
        reset();
        int pieces = 1;
        for (ProgramReplacement whole(staging(), program(), record()); !whole.next();) ++pieces;
        // Killed between the two renames of the program file, the last one replaced: its name is missing.
        reset();
        ASSERT_FALSE(replaceAndKillAfter(pieces - 2));
        ASSERT_FALSE(QFileInfo::exists(QDir(program()).filePath("quillbrook")));
        ASSERT_TRUE(QFileInfo::exists(record()));
        QFile file(record());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(unreadable);
        file.close();

        EXPECT_TRUE(start()) << unreadable.constData();
        Files now = entries(program());
        // Files the record would have named as added stay beside the old program; none of them is a copy.
        for (const char* added :
             {"data/plugins", "data/plugins/added.so", "data/plugins/more", "data/plugins/more/extra.so"})
            now.erase(added);
        EXPECT_EQ(now, withFolders(kOld)) << unreadable.constData();
        EXPECT_EQ(run(), 2);
        EXPECT_TRUE(entries(updates()).empty());
    }
}

}  // namespace
}  // namespace qb
