/*
 * Checks the life of the database key and the encryption that depends on it. KeyVault::create or
 * save seals a key into a file through the platform's protection, load unseals it, and
 * recoveryCode and parseRecoveryCode carry it as text a person can type. openEncrypted opens a
 * database with the key and first encrypts a plain one in place; applyKey does only the keying, on
 * a connection the caller owns. Tests of failures also look at file bytes, directory listings and
 * open descriptors, to show that nothing was changed or left behind.
 */
#include "store/key_vault.h"
#include "platform/wording.h"
#include "store/errors.h"

#include "platform/test_folders.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>

namespace qb {
namespace {

// Both keys have the required form of 64 lowercase hex digits, so a refusal of kOtherKey is about
// the key and not its format.
const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff0123456789abcdef0f1e2d3c4b5a6978");
const QString kOtherKey = QStringLiteral("ffeeddccbbaa99887766554433221100fedcba98765432100123456789abcdef");

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content. The assertion leaves only this helper when it fails; the calling
// test goes on.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Descriptors of this process that point at the file, to prove a connection was really closed.
int openDescriptors(const QString& path) {
    int count = 0;
    // The links in /proc hold resolved paths, so the target is resolved too. canonical throws if
    // the file does not exist.
    const std::string target = std::filesystem::canonical(path.toStdString()).string();
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == target) ++count;
    }
    return count;
}

// Compares the text only and accepts any class derived from Error, so tests that care about the
// class add EXPECT_THROW. Any other exception escapes to the test.
template <class Call>
void expectMessage(Call&& call, const QString& message) {
    try {
        call();
        ADD_FAILURE() << "no error, expected: " << message.toStdString();
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), message);
    }
}

class KeyVaultTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }
    QString keyPath() const { return path(QStringLiteral("practice.key")); }
    QString databasePath() const { return path(QStringLiteral("practice.sqlite3")); }

    // A plain database of three rows, as an unencrypted earlier installation would have left it.
    void makePlainDatabase() {
        Database plain = Database::open(databasePath());
        // The version, index and rows are there to be looked for after encryption, which has to
        // carry over more than the table contents.
        plain.exec(
            QStringLiteral("PRAGMA user_version=7; CREATE TABLE patients(id INTEGER PRIMARY KEY, name TEXT);"
                           "CREATE INDEX patients_name ON patients(name);"
                           "INSERT INTO patients(name) VALUES ('Anele'), ('Bongani'), ('Chantal');"));
    }

    // Declared before protection, whose initialiser calls path() and so needs the folder to exist.
    // Members are built in this order and destroyed in reverse.
    QTemporaryDir folder;
    platform::test::ProtectionFolder protection{path(QStringLiteral("user-a")).toStdString()};
};

// 64 digits in 16 groups of four with 15 dashes make 79 characters.
TEST_F(KeyVaultTest, RecoveryCodeRoundTripsAndAcceptsAnyTyping) {
    const QString code = KeyVault::recoveryCode(kKey);
    EXPECT_EQ(code.size(), 79);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A([0-9A-F]{4}-){15}[0-9A-F]{4}\\z")).match(code).hasMatch());
    EXPECT_EQ(KeyVault::parseRecoveryCode(code), kKey);

    QString loose = code.toLower();
    loose.replace(QStringLiteral("-"), QStringLiteral(" \t"));
    const QString typed[] = {
        loose,
        code.left(10) + QStringLiteral("\n--") + code.mid(10, 30).toLower() + QStringLiteral("\r\n") + code.mid(40),
        QStringLiteral("  ") + kKey.toUpper() + QStringLiteral("\u00a0- "),
    };
    for (const auto& text : typed) EXPECT_EQ(KeyVault::parseRecoveryCode(text), kKey) << text.toStdString();

    // Case, blanks, line breaks and dashes do not matter, but after they are dropped exactly 64
    // hex digits must remain. An underscore is not among the characters ignored.
    const QString refused[] = {
        kKey.left(63),
        kKey + QStringLiteral("0"),
        kKey.left(63) + QStringLiteral("g"),
        kKey.left(63) + QStringLiteral("\u00e9"),
        kKey.left(32) + QStringLiteral("_") + kKey.mid(32),
        QString(),
    };
    for (const auto& text : refused) EXPECT_EQ(KeyVault::parseRecoveryCode(text), std::nullopt) << text.toStdString();
}

// The signature is 15 characters and a zero byte. Passing 16 as the length takes in the literal's
// terminator; without it the array holds 15 bytes and is not recognised.
TEST_F(KeyVaultTest, PlainSignatureNeedsSixteenBytes) {
    struct Case {
        const char* name;
        QByteArray content;
        bool plain;
    };
    const Case cases[] = {
        {"15 bytes", QByteArray("SQLite format 3"), false},
        {"16 bytes", QByteArray("SQLite format 3", 16), true},
        {"other text", QByteArray("SQLite format 4", 16), false},
        {"random", QByteArray(64, '\x9c'), false},
    };
    for (const auto& c : cases) {
        writeFile(databasePath(), c.content);
        EXPECT_EQ(KeyVault::isPlaintextDatabase(databasePath()), c.plain) << c.name;
    }
    EXPECT_FALSE(KeyVault::isPlaintextDatabase(path(QStringLiteral("missing.sqlite3"))));
}

TEST_F(KeyVaultTest, OpeningAPlainDatabaseEncryptsItInPlace) {
    makePlainDatabase();
    ASSERT_TRUE(KeyVault::isPlaintextDatabase(databasePath()));
    {
        Database database = KeyVault::openEncrypted(databasePath(), kKey);
        EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM patients")).integer(), 3);
    }
    EXPECT_FALSE(readFile(databasePath()).startsWith("SQLite format 3"));
    // A single file left means that neither a log nor a temporary copy remains.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("practice.sqlite3")});

    Database again = KeyVault::openEncrypted(databasePath(), kKey);
    EXPECT_EQ(again.scalar(QStringLiteral("SELECT group_concat(name, ',') FROM patients ORDER BY id")).text(),
              QStringLiteral("Anele,Bongani,Chantal"));
    EXPECT_EQ(again.scalar(QStringLiteral("PRAGMA user_version")).integer(), 7);
    EXPECT_EQ(again.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'patients_name'")).integer(),
              1);
    // Closed first, so that a descriptor counted afterwards could only come from the refused open.
    again.close();
    EXPECT_THROW(KeyVault::openEncrypted(databasePath(), kOtherKey), WrongKey);
    EXPECT_EQ(openDescriptors(databasePath()), 0);
}

TEST_F(KeyVaultTest, EncryptionKeepsRowsStillInAWriteAheadLog) {
    makePlainDatabase();
    const QString copied = path(QStringLiteral("copied.sqlite3"));
    {
        // Copied while a writer is open, the log holds a row the main file has not seen yet.
        Database writer = Database::open(databasePath());
        writer.exec(QStringLiteral("PRAGMA journal_mode=WAL; INSERT INTO patients(name) VALUES ('Dineo');"));
        ASSERT_TRUE(QFile::copy(databasePath(), copied));
        ASSERT_TRUE(QFile::copy(databasePath() + QStringLiteral("-wal"), copied + QStringLiteral("-wal")));
    }

    // Three rows from the main file and one from the log give 4. The second open repeats the count
    // after the log has gone, which shows that the row is now in the encrypted file itself.
    EXPECT_EQ(KeyVault::openEncrypted(copied, kKey).scalar(QStringLiteral("SELECT COUNT(*) FROM patients")).integer(),
              4);
    // The log holds the new row in plain text, so it must not stay beside the encrypted file.
    EXPECT_FALSE(QFile::exists(copied + QStringLiteral("-wal")));
    EXPECT_FALSE(KeyVault::isPlaintextDatabase(copied));
    EXPECT_EQ(KeyVault::openEncrypted(copied, kKey).scalar(QStringLiteral("SELECT COUNT(*) FROM patients")).integer(),
              4);
}

TEST_F(KeyVaultTest, AnotherKeyIsWrongKeyAndLeavesNoConnection) {
    // Creating a table makes SQLite write the file; an empty database has no page to test a key
    // against.
    KeyVault::openEncrypted(databasePath(), kKey).exec(QStringLiteral("CREATE TABLE notes(id INTEGER PRIMARY KEY)"));
    const QByteArray before = readFile(databasePath());

    EXPECT_THROW(KeyVault::openEncrypted(databasePath(), kOtherKey), WrongKey);
    EXPECT_EQ(openDescriptors(databasePath()), 0);
    EXPECT_EQ(readFile(databasePath()), before);

    Database database = Database::open(databasePath());
    EXPECT_THROW(KeyVault::applyKey(database, kOtherKey), WrongKey);
    EXPECT_TRUE(database.isOpen()) << "closing a connection given to applyKey is the caller's business";
}

TEST_F(KeyVaultTest, MissingFileOpensAsANewEncryptedDatabase) {
    KeyVault::openEncrypted(databasePath(), kKey).exec(QStringLiteral("CREATE TABLE notes(id INTEGER PRIMARY KEY)"));
    EXPECT_FALSE(KeyVault::isPlaintextDatabase(databasePath()));
    EXPECT_THROW(KeyVault::openEncrypted(databasePath(), kOtherKey), WrongKey);
}

TEST_F(KeyVaultTest, FailedEncryptionLeavesThePlainFileUntouched) {
    makePlainDatabase();
    // A second connection holding the file in write-ahead mode keeps it from leaving that mode.
    Database holder = Database::open(databasePath());
    holder.exec(QStringLiteral("PRAGMA journal_mode=WAL; INSERT INTO patients(name) VALUES ('Dineo');"));
    // BEGIN alone takes no lock; it is the SELECT that starts the read transaction held until
    // COMMIT.
    holder.exec(QStringLiteral("BEGIN; SELECT COUNT(*) FROM patients;"));

    EXPECT_THROW(KeyVault::openEncrypted(databasePath(), kKey), DatabaseError);
    EXPECT_TRUE(KeyVault::isPlaintextDatabase(databasePath()));
    EXPECT_FALSE(QFile::exists(databasePath() + QStringLiteral(".encrypting")));
    holder.exec(QStringLiteral("COMMIT"));
    holder.close();
    EXPECT_EQ(Database::open(databasePath()).scalar(QStringLiteral("SELECT COUNT(*) FROM patients")).integer(), 4);
}

TEST_F(KeyVaultTest, MalformedKeyIsRefusedBeforeAnyStatement) {
    makePlainDatabase();
    const QByteArray before = readFile(databasePath());
    Database database = Database::open(databasePath());
    int statements = 0;
    // The trace calls back for each statement that starts on this connection. A C callback needs a
    // lambda without captures, so the counter travels through the context pointer. openEncrypted
    // uses a connection of its own, so for it the unchanged file bytes are the evidence.
    sqlite3_trace_v2(
        database.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* count, void*, void*) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &statements);

    // An upper-case digit, one digit too few, one too many and a letter outside hex.
    // parseRecoveryCode accepts upper case; applyKey does not convert it.
    const QString malformed[] = {
        kKey.left(63) + QStringLiteral("A"),
        kKey.left(63),
        kKey + QStringLiteral("0"),
        kKey.left(63) + QStringLiteral("g"),
    };
    const QString message = QStringLiteral("Database key must be 64 lowercase hex digits.");
    for (const auto& key : malformed) {
        expectMessage([&] { KeyVault::applyKey(database, key); }, message);
        expectMessage([&] { KeyVault::openEncrypted(databasePath(), key); }, message);
        EXPECT_THROW(KeyVault::applyKey(database, key), InvalidArgument);
    }
    EXPECT_EQ(statements, 0);
    EXPECT_EQ(readFile(databasePath()), before);
}

TEST_F(KeyVaultTest, KeyFileRoundTrips) {
    EXPECT_EQ(KeyVault::load(keyPath()), std::nullopt);
    const QString key = KeyVault::create(keyPath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A[0-9a-f]{64}\\z")).match(key).hasMatch());
    EXPECT_NE(KeyVault::create(path(QStringLiteral("second.key"))), key);

    const QByteArray sealed = readFile(keyPath());
    EXPECT_FALSE(sealed.contains(QByteArray::fromHex(key.toLatin1())));
    EXPECT_FALSE(sealed.contains(key.toLatin1()));
    EXPECT_EQ(KeyVault::load(keyPath()), key);
    // Hidden files are listed as well, so a leftover temporary file would show.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("practice.key"), QStringLiteral("second.key")}));
}

// The second call returns the key already in the file and leaves its bytes as they were, so both
// callers end up with the same key.
TEST_F(KeyVaultTest, AnExclusiveCreationNeverReplacesAKeyFileAlreadyThere) {
    const QString first = KeyVault::createExclusively(keyPath());
    const QByteArray sealed = readFile(keyPath());
    EXPECT_EQ(KeyVault::createExclusively(keyPath()), first);
    EXPECT_EQ(readFile(keyPath()), sealed);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("practice.key")));
}

// The platform layer takes paths as UTF-8, as a profile folder with such a name gives them.
TEST_F(KeyVaultTest, KeyFileAndDatabaseInAFolderWithAnAccentedNameWork) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Zoë Ndlovu")));
    const QString keyFile = path(QStringLiteral("Zoë Ndlovu/practice.key"));
    const QString key = KeyVault::create(keyFile);
    EXPECT_EQ(KeyVault::load(keyFile), key);

    const QString plainPath = path(QStringLiteral("Zoë Ndlovu/practice.sqlite3"));
    // The temporary connection ends with the statement, before the file is encrypted.
    Database::open(plainPath).exec(QStringLiteral("CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('kept');"));
    Database encrypted = KeyVault::openEncrypted(plainPath, key);
    EXPECT_EQ(encrypted.scalar(QStringLiteral("SELECT body FROM notes")).text(), QStringLiteral("kept"));
    EXPECT_FALSE(KeyVault::isPlaintextDatabase(plainPath));
}

// The content is properly protected, so unsealing works and the length check is what refuses it: a
// key is 32 bytes. The error is a UserError, unlike that for a file that cannot be unsealed.
TEST_F(KeyVaultTest, KeyFileOfTheWrongLengthIsDamaged) {
    for (int size : {31, 33}) {
        writeFile(keyPath(), KeyVault::_protect(QByteArray(size, '\x5a')));
        expectMessage([&] { KeyVault::load(keyPath()); }, QStringLiteral("The database key file is damaged."));
        EXPECT_THROW(KeyVault::load(keyPath()), UserError);
    }
}

// Switching the protection folder acts as a change of user. One flipped bit in the middle and one
// missing last byte give the same message as the wrong user, so load does not tell these causes
// apart.
TEST_F(KeyVaultTest, KeyFileOfAnotherUserOrAlteredIsNotUnlocked) {
    const QString unlock = QString::fromUtf8(platform::wording::keyNotUnlocked());
    KeyVault::create(keyPath());
    const QByteArray sealed = readFile(keyPath());

    protection.use(path(QStringLiteral("user-b")).toStdString());
    expectMessage([&] { KeyVault::load(keyPath()); }, unlock);
    EXPECT_THROW(KeyVault::load(keyPath()), FileSystemError);

    protection.use(path(QStringLiteral("user-a")).toStdString());
    QByteArray altered = sealed;
    altered[altered.size() / 2] = static_cast<char>(altered[altered.size() / 2] ^ 0x40);
    writeFile(keyPath(), altered);
    expectMessage([&] { KeyVault::load(keyPath()); }, unlock);
    writeFile(keyPath(), sealed.left(sealed.size() - 1));
    expectMessage([&] { KeyVault::load(keyPath()); }, unlock);
}

TEST_F(KeyVaultTest, FailedSaveKeepsTheOldKeyFile) {
    KeyVault::create(keyPath());
    const QByteArray before = readFile(keyPath());

    // Protection refused: the protection folder cannot be made where a file stands.
    writeFile(path(QStringLiteral("blocked")), "file");
    protection.use(path(QStringLiteral("blocked")).toStdString());
    expectMessage([&] { KeyVault::save(keyPath(), kKey); }, QString::fromUtf8(platform::wording::keyNotProtected()));
    EXPECT_EQ(readFile(keyPath()), before);

    // The move refused: a folder stands at the name; its temporary file goes again.
    protection.use(path(QStringLiteral("user-a")).toStdString());
    const QString occupied = path(QStringLiteral("occupied.key"));
    ASSERT_TRUE(QDir().mkpath(occupied + QStringLiteral("/inside")));
    EXPECT_THROW(KeyVault::save(occupied, kKey), FileSystemError);
    // Only plain files are listed, so the occupied.key and user-a folders do not appear; anything
    // else would be a leftover of the failed save.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("blocked"), QStringLiteral("practice.key")}));
}

}  // namespace
}  // namespace qb
