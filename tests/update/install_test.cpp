/*
 * Installs packed releases into a small program folder and checks what AppUpdater leaves behind,
 * in success and in failure. A test fills the source folder, packs it into the release's archive
 * with bsdtar or builds a ZIP by hand, then calls install() and compares files. For failures,
 * programFolder() takes a snapshot beforehand and the folder has to equal it afterwards. The
 * launcher passed to the updater only notes the file it is given, so no program is started.
 */
#include "update/app_updater.h"
#include "update_test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

namespace qb {
namespace {

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* folder : {"program/data", "source", "Updates"}) ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        // The program file is executable and the library is not, a difference that the permission
        // checks rely on.
        put(program("quillbrook"), "old program", true);
        put(program("data/libapp.so"), "old library");
        // In none of the packages, so it shows that an install leaves files it does not know
        // alone.
        put(program("keep.txt"), "kept");
    }
    // Without a name this is the folder with a slash at its end, and the updater is handed it in
    // that form.
    QString program(const QString& name = {}) const { return root.filePath("program/" + name); }
    QString source(const QString& name = {}) const { return root.filePath("source/" + name); }
    QString updates(const QString& name = {}) const { return root.filePath("Updates/" + name); }
    QString archive() const { return updates("quillbrook-0.3.0.zip"); }

    static void put(const QString& path, const QByteArray& bytes, bool executable = false) {
        // Makes missing parent folders, so tests can put nested files without preparing anything.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Every entry below the program folder with its content, to show an install left it alone.
    std::map<QString, QByteArray> programFolder() const {
        std::map<QString, QByteArray> entries;
        // Hidden and System are included so that a leftover such as .update-probe, which a plain
        // listing skips, shows up as a difference.
        QDirIterator all(program(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString path = all.next();
            // Folders get an entry of their own, so even an empty one that was added or removed is
            // noticed.
            entries[QDir(program()).relativeFilePath(path)] = all.fileInfo().isFile() ? contents(path) : "(folder)";
        }
        return entries;
    }
    // Packs the named entries of the source folder (names may climb out with "-P") as the release's archive.
    void pack(const QStringList& entries, const QStringList& options = {}) {
        QProcess tar;
        // Entry names are taken relative to the source folder, so "quillbrook" lands at the top of
        // the archive.
        tar.setWorkingDirectory(source());
        tar.start("bsdtar", options + QStringList{"--format", "zip", "-cf", archive()} + entries);
        // This also fails when bsdtar cannot be started, which is why the message names the
        // package that provides it.
        ASSERT_TRUE(tar.waitForFinished()) << "bsdtar (libarchive-tools) is needed";
        ASSERT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().constData();
    }
    void packRelease() {
        put(source("quillbrook"), "new program", true);
        put(source("data/libapp.so"), "new library");
        // Has no counterpart in the installed program, which covers a file that is added and not
        // replaced.
        put(source("data/plugins/added.so"), "added");
        pack({"quillbrook", "data"});
    }
    QString install() {
        return test::failureText(
            test::awaitCompletion([this](const Completion& done) { updater.install(archive(), info, done); }));
    }

    QTemporaryDir root;
    // Declared before updater because the launcher given to it appends here.
    QStringList launched;
    UpdateInfo info{.version = "0.3.0",
                    .url = QUrl("https://updates.example.org/updates/quillbrook-0.3.0.zip"),
                    .sha256 = QString(64, 'a'),
                    .size = 1,
                    .required = false,
                    .notes = {{"0.3.0", "2026-12-01", {"Faster diary"}}}};
    AppUpdater updater{
        "https://updates.example.org/updates/", program(), updates(),
        test::testOptions(test::FeedKey().publicKey(), [this](const QString& file) { launched.append(file); })};
};

TEST_F(Install, ReplacesTheProgramFilesKeepsOldCopiesAndStartsTheNewProgram) {
    packRelease();
    EXPECT_EQ(install(), "(succeeded)");

    EXPECT_EQ(contents(program("quillbrook")), "new program");
    EXPECT_EQ(contents(program("quillbrook.old")), "old program");
    EXPECT_EQ(contents(program("data/libapp.so")), "new library");
    EXPECT_EQ(contents(program("data/libapp.so.old")), "old library");
    EXPECT_EQ(contents(program("data/plugins/added.so")), "added");
    // An .old copy is made only where a file was replaced.
    EXPECT_FALSE(QFile::exists(program("data/plugins/added.so.old")));
    EXPECT_EQ(contents(program("keep.txt")), "kept");
    // The probe that tests whether the folder can be written has to be gone again.
    EXPECT_FALSE(QFile::exists(program(".update-probe")));
    EXPECT_TRUE(QFileInfo(program("quillbrook")).isExecutable());

    // The record names the running version first and the new one second, and carries the notes of
    // info.
    EXPECT_EQ(contents(updates("installed.json")), installRecordJson("0.2.0", "0.3.0", info.notes));
    EXPECT_FALSE(QFile::exists(updates("staging-0.3.0")));
    EXPECT_FALSE(QFile::exists(archive()));
    // Started once, from its place in the program folder and not from the staging folder.
    EXPECT_EQ(launched, QStringList{program("quillbrook")});
}

TEST_F(Install, APackageWithoutTheProgramFileAtItsTopIsIncomplete) {
    put(source("bin/quillbrook"), "new program", true);
    // Puts a folder where the program file is expected, so a check that the name merely exists
    // would be fooled.
    put(source("folder/quillbrook/inside"), "a folder under the program's name");
    const auto before = programFolder();
    // The program file in a subfolder, and a folder under the program file's name.
    for (const QStringList& options : {QStringList{}, QStringList{"-C", source("folder")}}) {
        QFile::remove(archive());
        pack({options.isEmpty() ? "bin" : "quillbrook"}, options);
        EXPECT_EQ(install(), "The update package is incomplete.") << options.join(' ').toStdString();
        EXPECT_EQ(programFolder(), before);
    }
    EXPECT_TRUE(launched.isEmpty());
}

// A stored ZIP as Windows tools write it: made on MS-DOS, no Unix permission bits in any entry.
QByteArray windowsZip(const std::map<QByteArray, QByteArray>& entries) {
    const auto crc32 = [](const QByteArray& bytes) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            crc ^= static_cast<quint8>(byte);
            // The standard ZIP checksum, one bit at a time. Subtracting the low bit from zero
            // gives a mask: a 1 becomes 0xFFFFFFFF and lets the polynomial through, a 0 stays 0
            // and blocks it.
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    QByteArray zip;
    QByteArray directory;
    const auto number = [](QByteArray& out, quint32 value, int bytes) {
        // ZIP numbers are little-endian: 0x04034b50 in 4 bytes comes out as 50 4B 03 04, the "PK"
        // mark at the start of a local header.
        for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    for (const auto& [name, data] : entries) {
        // Taken before the header is written, because the central directory points to where an
        // entry's local header starts.
        const auto offset = static_cast<quint32>(zip.size());
        const quint32 crc = crc32(data);
        const auto size = static_cast<quint32>(data.size());
        // Local and central headers share most fields in the same order, so one writer serves both
        // and adds the extra central ones where they belong.
        const auto header = [&](QByteArray& out, bool central) {
            number(out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) number(out, 20, 2);  // made by: MS-DOS, version 2.0
            // The date 0x21 is 1 January 1980, the first day MS-DOS can express: day 1 in the low
            // five bits and month 1 above them. Zero would be no valid date.
            for (const quint32 field : {20u, 0u, 0u, 0u, 0x21u})
                number(out, field, 2);  // needed, flags, stored, time, date
            number(out, crc, 4);
            // Stored data is not compressed, so the packed and unpacked sizes are equal.
            number(out, size, 4);
            number(out, size, 4);
            number(out, static_cast<quint32>(name.size()), 2);
            number(out, 0, 2);
            if (central) {
                for (int field = 0; field < 3; ++field) number(out, 0, 2);  // comment, disk, internal attributes
                number(out, 0, 4);                                          // external attributes: none
                number(out, offset, 4);
            }
            out += name;
        };
        header(zip, false);
        zip += data;
        header(directory, true);
    }
    // Read before the directory is appended, since the end record has to give the position where
    // it starts.
    const auto directoryOffset = static_cast<quint32>(zip.size());
    zip += directory;
    number(zip, 0x06054b50, 4);
    // Two 2-byte disk numbers, both zero, written as one.
    number(zip, 0, 4);
    // The entry count appears twice, once for this disk and once for the whole archive.
    number(zip, static_cast<quint32>(entries.size()), 2);
    number(zip, static_cast<quint32>(entries.size()), 2);
    number(zip, static_cast<quint32>(directory.size()), 4);
    number(zip, directoryOffset, 4);
    number(zip, 0, 2);
    return zip;
}

TEST_F(Install, AnArchiveMadeOnWindowsHandsTheLauncherARunnableProgram) {
    // The old helper can be run. The archive has no permission bits to pass on, so the new helper
    // can only be runnable because the install sees to it.
    put(program("tools/helper"), "old helper", true);
    put(archive(),
        windowsZip({{"quillbrook", "new program"}, {"tools/helper", "new helper"}, {"data/libapp.so", "new library"}}));
    bool runnable = false;
    AppUpdater windowsMade{"https://updates.example.org/updates/", program(), updates(),
                           test::testOptions(test::FeedKey().publicKey(),
                                             [&](const QString& file) { runnable = QFileInfo(file).isExecutable(); })};
    EXPECT_EQ(test::failureText(
                  test::awaitCompletion([&](const Completion& done) { windowsMade.install(archive(), info, done); })),
              "(succeeded)");

    EXPECT_TRUE(runnable);
    EXPECT_EQ(contents(program("quillbrook")), "new program");
    EXPECT_TRUE(QFileInfo(program("tools/helper")).isExecutable());
    // Making every file executable would be the easy way to pass the checks above, and this line
    // rules it out.
    EXPECT_FALSE(QFileInfo(program("data/libapp.so")).isExecutable());
}

TEST_F(Install, AnArchiveThatCouldWriteOutsideItsFolderIsRefusedWhole) {
    put(source("quillbrook"), "new program", true);
    // Lies next to the source folder, so "../outside" names it when packing from there.
    put(root.filePath("outside"), "outside");
    QFile::link("/etc/hostname", source("link"));
    const auto before = programFolder();
    const struct {
        const char* what;
        std::function<void()> make;
    } archives[] = {
        {"corrupt zip", [&] { put(archive(), "PK\x03\x04 not really a zip"); }},
        {"parent entry",
         [&] {
             pack({"quillbrook", "../outside"}, {"-P"});
         }},
        {"absolute entry",
         [&] {
             pack({"quillbrook", root.filePath("outside")}, {"-P"});
         }},
        {"link entry",
         [&] {
             pack({"quillbrook", "link"});
         }},
    };
    for (const auto& c : archives) {
        QFile::remove(archive());
        c.make();
        EXPECT_EQ(install(), "The update package could not be opened.") << c.what;
        EXPECT_EQ(programFolder(), before) << c.what;
        // Unpacking happens in a folder inside Updates, so an entry named "../outside" would land
        // here.
        EXPECT_FALSE(QFile::exists(updates("outside"))) << c.what;
    }
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(Install, AProgramFolderThatCannotBeWrittenIsNamed) {
    packRelease();
    // A folder with the probe's name keeps the probe file from being created. Unlike removed write
    // permission, this works for an administrator account too.
    ASSERT_TRUE(QDir(program()).mkdir(".update-probe"));
    EXPECT_EQ(install(),
              "Quillbrook is installed in a folder this user account cannot change. Reinstall it under your user "
              "profile, or ask IT to update it.");
    EXPECT_EQ(contents(program("quillbrook")), "old program");
    // The archive is kept, unlike after a successful install.
    EXPECT_TRUE(QFile::exists(archive()));
}

TEST_F(Install, AFailedCopyPutsEveryFileBack) {
    put(source("quillbrook"), "new program", true);
    // A has no earlier file and B has one, so undoing the install means deleting the first and
    // moving the second back from its .old name.
    put(source("A"), "new A");
    put(source("B"), "new B");
    put(source("sub/C"), "new C");
    pack({"quillbrook", "A", "B", "sub"});
    put(program("B"), "old B");
    put(program("B.old"), "stale B");
    // sub/C cannot be copied while sub is a file, and this makes the install fail after the
    // package itself was accepted.
    put(program("sub"), "a file where the update wants a folder");
    const auto before = [&] {
        auto entries = programFolder();
        entries.erase("B.old");  // the stale copy is deleted before B moves to its name
        return entries;
    }();

    EXPECT_EQ(install(), "The update could not replace the program files. Nothing was changed.");
    EXPECT_EQ(programFolder(), before);
    // A record left here would describe an install that did not happen.
    EXPECT_FALSE(QFile::exists(updates("installed.json")));
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(Install, AStaleCopyThatCannotBeDeletedChangesNothing) {
    packRelease();
    // put() makes a folder named libapp.so.old with a file in it, which deleting a single file
    // cannot remove.
    put(program("data/libapp.so.old/inside"), "a folder where a stale copy would be");
    const auto before = programFolder();
    EXPECT_EQ(install(), "The update could not replace the program files. Nothing was changed.");
    // The whole folder is compared with nothing exempted, so a program file that was already
    // replaced has to be back as well.
    EXPECT_EQ(programFolder(), before);
    EXPECT_TRUE(launched.isEmpty());
}

}  // namespace
}  // namespace qb
