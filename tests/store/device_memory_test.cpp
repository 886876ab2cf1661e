/*
 * Checks the small protected file in which a device remembers sign-ins. DeviceMemory keeps user
 * names and tokens, most recent first, as JSON behind a header line, and the whole text goes
 * through the protection of KeyVault. A change starts from the list that can be read and writes
 * the file anew, so entries that do not read are lost with the next write. The protection depends
 * on a folder named by an environment variable, which the fixture switches to play another user.
 * Content that cannot be used reads as an empty list, while a failed write throws.
 */
#include "store/device_memory.h"
#include "store/errors.h"
#include "store/key_vault.h"
#include "support/counting_device_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qb;

namespace {

class DeviceMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid() && protection.isValid() && otherUser.isValid());
        useProtectionOf(protection);
    }
    // The variable belongs to the whole process, so it is put back for the tests that follow. A
    // variable that was set but empty differs from one that was not set, hence the separate flag.
    void TearDown() override {
        if (hadProtectionDir)
            qputenv("QUILLBROOK_PROTECTION_DIR", savedProtectionDir);
        else
            qunsetenv("QUILLBROOK_PROTECTION_DIR");
    }

    // Plays the OS user whose protection keys live in that folder.
    static void useProtectionOf(const QTemporaryDir& folder) {
        qputenv("QUILLBROOK_PROTECTION_DIR", folder.path().toUtf8());
    }

    QString path() const { return data.filePath("device.dat"); }
    QByteArray fileBytes() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray decodedFile() const { return KeyVault::_unprotect(fileBytes()); }
    // Content written this way passes the decoding step, so read has to judge the text itself.
    void writeProtected(const QByteArray& text) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(KeyVault::_protect(text));
    }

    // Both values are taken while the fixture is constructed, before SetUp overwrites the
    // variable.
    const bool hadProtectionDir = qEnvironmentVariableIsSet("QUILLBROOK_PROTECTION_DIR");
    const QByteArray savedProtectionDir = qgetenv("QUILLBROOK_PROTECTION_DIR");
    QTemporaryDir data;
    QTemporaryDir protection;
    QTemporaryDir otherUser;
    // Built from path(), which uses the data folder, so it must stay below that member.
    DeviceMemory memory{path()};
};

TEST_F(DeviceMemoryTest, WritesTheHeaderAndACompactArrayMostRecentFirst) {
    EXPECT_TRUE(memory.read().empty());
    memory.remember("anna", "token-1");
    memory.remember("bob \"the\" clerk", "token-2");

    // The file puts the name before the token, while RememberedSignIn takes the token first.
    EXPECT_EQ(decodedFile(), QByteArray("quillbrook-device-v1\n"
                                        "[{\"username\":\"bob \\\"the\\\" clerk\",\"token\":\"token-2\"},"
                                        "{\"username\":\"anna\",\"token\":\"token-1\"}]"));
    const std::vector<RememberedSignIn> expected{{"token-2", "bob \"the\" clerk"}, {"token-1", "anna"}};
    EXPECT_EQ(memory.read(), expected);
    // Hidden files are listed too, so a temporary file left behind by a write would be noticed.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), QStringList("device.dat"));
}

// Names are matched without regard to case, and the latest spelling wins: "Anna" replaces "anna"
// along with its token and moves ahead of bob.
TEST_F(DeviceMemoryTest, RememberingAgainKeepsOneEntryFirstWithTheNewToken) {
    memory.remember("anna", "token-1");
    memory.remember("bob", "token-2");
    memory.remember("Anna", "token-3");
    const std::vector<RememberedSignIn> expected{{"token-3", "Anna"}, {"token-2", "bob"}};
    EXPECT_EQ(memory.read(), expected);
}

TEST_F(DeviceMemoryTest, ForgetAlwaysRewritesAndTouchWritesOnlyForAKnownName) {
    // Nothing matches and no file exists yet, but the call still creates one with an empty list.
    memory.forget("nobody");
    EXPECT_EQ(decodedFile(), QByteArray("quillbrook-device-v1\n[]"));

    memory.remember("anna", "token-1");
    memory.remember("bob", "token-2");
    memory.remember("carol", "token-3");
    const QByteArray before = fileBytes();
    memory.touch("nobody");
    EXPECT_EQ(fileBytes(), before);

    // Unlike remember, touch changes the order alone: the entry moves to the front with its stored
    // spelling "anna" and its old token.
    memory.touch("ANNA");
    std::vector<RememberedSignIn> expected{{"token-1", "anna"}, {"token-3", "carol"}, {"token-2", "bob"}};
    EXPECT_EQ(memory.read(), expected);

    memory.forget("nobody");
    EXPECT_NE(fileBytes(), before);
    EXPECT_EQ(memory.read(), expected);
    memory.forget("Carol");
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(memory.read(), expected);
}

TEST_F(DeviceMemoryTest, AFileOfAnotherOsUserReadsAsEmptyAndIsLeftUnchanged) {
    memory.remember("anna", "token-1");
    const QByteArray foreign = fileBytes();

    // The file stays the same and only the protection keys change, so it can no longer be decoded.
    useProtectionOf(otherUser);
    EXPECT_TRUE(memory.read().empty());
    memory.touch("anna");
    EXPECT_EQ(fileBytes(), foreign);

    // The list starts from empty for this user, so the write replaces the file and anna's entry is
    // gone.
    memory.remember("bob", "token-2");
    const std::vector<RememberedSignIn> expected{{"token-2", "bob"}};
    EXPECT_EQ(memory.read(), expected);
}

// A list is taken whole or not at all: in the fourth text the entry without a token costs the good
// one before it as well. The header must match to the byte, including its line break and with no
// byte order mark in front.
TEST_F(DeviceMemoryTest, DamagedOrDifferentlyShapedContentReadsAsEmpty) {
    const std::vector<QByteArray> contents{
        "quillbrook-device-v2\n[]",
        "quillbrook-device-v1[]",
        "quillbrook-device-v1\n{\"username\":\"anna\",\"token\":\"t\"}",
        "quillbrook-device-v1\n[{\"username\":\"anna\",\"token\":\"t\"},{\"username\":\"bob\"}]",
        "quillbrook-device-v1\n[{\"username\":\"anna\",\"token\":7}]",
        "quillbrook-device-v1\n[\"anna\"]",
        "quillbrook-device-v1\n[{\"username\":\"anna\",\"token\":\"t\"}",
        "quillbrook-device-v1\n[{\"username\":\"\xff\xfe\",\"token\":\"t\"}]",
        "\xef\xbb\xbfquillbrook-device-v1\n[{\"username\":\"anna\",\"token\":\"t\"}]",
    };
    for (const QByteArray& text : contents) {
        SCOPED_TRACE(text.toStdString());
        writeProtected(text);
        EXPECT_TRUE(memory.read().empty());
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not protected at all");
    file.close();
    EXPECT_TRUE(memory.read().empty());
    // Reading does not repair or remove what it cannot decode.
    EXPECT_EQ(fileBytes(), QByteArray("not protected at all"));

    // The order of the keys does not matter, and an unknown key is ignored.
    writeProtected("quillbrook-device-v1\n[{\"token\":\"t\",\"username\":\"anna\",\"extra\":1}]");
    const std::vector<RememberedSignIn> expected{{"t", "anna"}};
    EXPECT_EQ(memory.read(), expected);
}

TEST_F(DeviceMemoryTest, AFailedWriteRaisesAndLeavesTheOldFile) {
    memory.remember("anna", "token-1");
    const QByteArray before = fileBytes();
    // Protection refused: the protection folder cannot be made where a file stands.
    QFile blocked(otherUser.filePath("blocked"));
    ASSERT_TRUE(blocked.open(QIODevice::WriteOnly));
    qputenv("QUILLBROOK_PROTECTION_DIR", blocked.fileName().toUtf8());
    EXPECT_THROW(memory.remember("bob", "token-2"), FileSystemError);
    // Protecting the text has to succeed before the old file is given up; otherwise this failure
    // would cost anna's entry.
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(DeviceMemoryTest, APipeAFolderOrAHugeFileReadsAsEmptyWithoutBlocking) {
    // Opening a pipe for reading normally waits until someone writes to it. No writer ever comes
    // here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(path().toUtf8().constData(), 0600), 0);
    EXPECT_TRUE(memory.read().empty());
    QFile::remove(path());
    ASSERT_TRUE(QDir().mkdir(path()));
    EXPECT_TRUE(memory.read().empty());
    QDir().rmdir(path());
    QFile huge(path());
    // Shifting 1 by 30 bits gives 1 GiB, a size that resize sets without the test writing any
    // content.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1) << 30));
    huge.close();
    EXPECT_TRUE(memory.read().empty());
    EXPECT_EQ(QFileInfo(path()).size(), qint64(1) << 30);
}

TEST_F(DeviceMemoryTest, ForgettingManyNamesRewritesTheFileOnce) {
    memory.remember("anna", "token-1");
    memory.remember("bob", "token-2");
    memory.remember("carol", "token-3");
    // Works on the same file as memory but counts its own writes, so the three calls to remember
    // are not included.
    test::CountingDeviceMemory counting(path());
    // Three names, one of them unknown and one in another case, cost a single write.
    counting.forget(std::vector<QString>{"ANNA", "carol", "nobody"});
    EXPECT_EQ(counting.writes, 1);
    const std::vector<RememberedSignIn> expected{{"token-2", "bob"}};
    EXPECT_EQ(memory.read(), expected);
}

}  // namespace
