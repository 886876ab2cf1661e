/*
 * Runs the built program as a separate process and judges it by its exit code, its standard output
 * and the files it leaves. Each test gives it fresh temporary folders through the environment, so
 * runs share no data with each other or with the user. The cases are a normal start, a missing
 * library and a window system that does not exist.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Starts the real program on the offscreen platform with its data and protection key in temporary folders.
struct ProgramRun {
    // Stays -1 when the program crashes, cannot start or runs out of time, so none of these can
    // pass for an expected 0 or 1.
    int exitCode = -1;
    QString output;
};

ProgramRun runProgram(const QString& program, const QString& dataFolderBase, const QString& protection,
                      const QString& platform = QStringLiteral("offscreen")) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", platform);
    environment.insert("LOCALAPPDATA", dataFolderBase);
    environment.insert("QUILLBROOK_PROTECTION_DIR", protection);
    // Nothing in this function closes the window, so the program must end by itself before the
    // wait runs out.
    environment.insert("QUILLBROOK_CLOSE_WHEN_SHOWN", "1");
    process.setProcessEnvironment(environment);
    process.start(program, {"--ignored", "argument"});
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(Host, TheProgramShowsItsWindowAndEndsWithZeroWhenClosed) {
    QTemporaryDir base, protection;
    const ProgramRun run = runProgram(QStringLiteral(QB_QUILLBROOK), base.path(), protection.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.trimmed(), "shown \"Quillbrook\" 1280x720");
    EXPECT_TRUE(QFile::exists(base.filePath("Vorlanthe Industries/Quillbrook/Preview/practice.key")));
}

TEST(Host, WithoutItsApplicationLibraryTheProgramEndsWithOneAndShowsNothing) {
    QTemporaryDir base, protection, alone;
    // The copy is alone in an empty folder, away from whatever lies beside the real program.
    const QString copy = alone.filePath("quillbrook");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QB_QUILLBROOK), copy));
    const ProgramRun run = runProgram(copy, base.path(), protection.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.isEmpty());
}

TEST(Host, WhereNoWindowCanBeOpenedTheProgramEndsWithOne) {
    QTemporaryDir base, protection;
    const ProgramRun run = runProgram(QStringLiteral(QB_QUILLBROOK), base.path(), protection.path(),
                                      QStringLiteral("no-such-window-system"));
    // Qt normally aborts when it cannot load a platform, which would give -1 here; 1 means the
    // program ended in an orderly way.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.isEmpty());
    // The failure must come before any data folder is made.
    EXPECT_FALSE(QFile::exists(base.filePath("Vorlanthe Industries")));
}

}  // namespace
