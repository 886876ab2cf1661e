#include "store/key_vault.h"
#include "platform/wording.h"

#include "platform/data_protection.h"
#include "store/errors.h"
#include "store/platform_services.h"

#include <sqlite3.h>

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qb {

namespace {

constexpr int kKeyBytes = 32;
constexpr int kKeyDigits = 2 * kKeyBytes;
// Far above any protected 32-byte key, so a link to an endless device or a huge file is refused unread.
constexpr qsizetype kMostKeyFileBytes = 64 * 1024;

bool isLowerHexDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

bool isKeyText(const QString& text) {
    return text.size() == kKeyDigits && std::all_of(text.begin(), text.end(), isLowerHexDigit);
}

// The key reaches any SQL text only after this check.
void requireKeyText(const QString& key) {
    if (!isKeyText(key)) throw InvalidArgument(QStringLiteral("Database key must be 64 lowercase hex digits."));
}

QByteArray keyBytes(const QString& key) { return QByteArray::fromHex(key.toLatin1()); }

const platform::Bytes& protectionEntropy() {
    static const platform::Bytes entropy = toPlatformBytes(QByteArrayLiteral(QB_PROTECTION_ENTROPY));
    return entropy;
}

// One routine for both directions of the data-protection service.
QByteArray dataProtection(bool protect, const QByteArray& input) {
    std::optional<platform::Bytes> output;
    try {
        output = protect ? platform::protectData(toPlatformBytes(input), protectionEntropy())
                         : platform::unprotectData(toPlatformBytes(input), protectionEntropy());
    } catch (const platform::PlatformError& error) {
        throw InternalError(QString::fromUtf8(error.what()));
    }
    if (!output) {
        throw FileSystemError(
            QString::fromUtf8(protect ? platform::wording::keyNotProtected() : platform::wording::keyNotUnlocked()));
    }
    return fromPlatformBytes(*output);
}

QStringList schemaNames(Database& database) {
    QStringList names;
    for (const Row& row : database.rows(QStringLiteral("SELECT type, name FROM sqlite_master ORDER BY type, name")))
        names << row.text(QStringLiteral("type")) + u':' + row.text(QStringLiteral("name"));
    return names;
}

void removeFile(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw FileSystemError(QStringLiteral("Could not remove %1.").arg(path), path);
}

void removeQuietly(const QString& path) { QFile::remove(path); }

}  // namespace

QString KeyVault::create(const QString& keyPath) {
    const QString key = QString::fromLatin1(secureRandom(kKeyBytes).toHex());
    save(keyPath, key);
    return key;
}

void KeyVault::save(const QString& keyPath, const QString& key) {
    requireKeyText(key);
    // Protection comes first, so a refusal writes nothing at all.
    writeFileAtomically(keyPath, _protect(keyBytes(key)));
}

QString KeyVault::createExclusively(const QString& keyPath) {
    const QString key = QString::fromLatin1(secureRandom(kKeyBytes).toHex());
    requireKeyText(key);
    if (writeFileExclusively(keyPath, _protect(keyBytes(key)))) return key;
    // Another start wrote its key first: that one, and only that one, opens the data it creates.
    const std::optional<QString> theirs = load(keyPath);
    if (!theirs) throw FileSystemError(QStringLiteral("The database key file could not be read."), keyPath);
    return *theirs;
}

std::optional<QString> KeyVault::load(const QString& keyPath) {
    const std::optional<QByteArray> sealed = readSmallFile(keyPath, kMostKeyFileBytes);
    if (!sealed) return std::nullopt;
    const QByteArray raw = _unprotect(*sealed);
    if (raw.size() != kKeyBytes) throw UserError(QStringLiteral("The database key file is damaged."));
    return QString::fromLatin1(raw.toHex());
}

Database KeyVault::openEncrypted(const QString& databasePath, const QString& key) {
    requireKeyText(key);
    if (isPlaintextDatabase(databasePath)) _encryptInPlace(databasePath, key);
    // A failed key check destroys the connection on the way out, so WrongKey leaves nothing open.
    Database database = Database::open(databasePath, Database::Mode::ReadWriteCreate);
    applyKey(database, key);
    return database;
}

void KeyVault::applyKey(Database& database, const QString& key) {
    requireKeyText(key);
    database.exec(QStringLiteral("PRAGMA hexkey='%1'").arg(key));
    // Set before the key is proven, so a file another connection holds is waited for, not taken for another key.
    database.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(kBusyWaitMillis));
    // The key is first used when this reads the file. Only "file is not a database" means another key; a busy,
    // unreadable, full or damaged file is a failure that no recovery code could mend.
    try {
        database.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    } catch (const DatabaseError& error) {
        if (error.primaryCode() == SQLITE_NOTADB) throw WrongKey();
        throw;
    }
}

bool KeyVault::isPlaintextDatabase(const QString& databasePath) {
    const std::optional<QByteArray> head = readFileStart(databasePath, 16);
    return head && head->size() >= 16 && head->startsWith("SQLite format 3");
}

// SQLCipher cannot rekey a plain file, so the data is exported into an encrypted copy beside it, the copy is
// proven to open with the key and hold the same schema, and only then replaces the plain file. Until that
// last step the plain file is untouched; a failure removes the copy.
void KeyVault::_encryptInPlace(const QString& databasePath, const QString& key) {
    const QString copyPath = databasePath + QStringLiteral(".encrypting");
    auto removeCopy = [&] {
        removeQuietly(copyPath);
        removeQuietly(copyPath + QStringLiteral("-journal"));
    };
    removeCopy();
    try {
        QStringList names;
        {
            // Attached files take the main file's open flags, and the copy must be created.
            Database plain = Database::open(databasePath, Database::Mode::ReadWriteCreate);
            plain.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            if (plain.scalar(QStringLiteral("PRAGMA journal_mode=DELETE")).text() != QStringLiteral("delete"))
                throw DatabaseError(QStringLiteral("The database is in use by another connection."), SQLITE_BUSY);
            names = schemaNames(plain);
            // The raw key bytes as a bound blob key the copy exactly as PRAGMA hexkey keys a connection.
            plain.run(QStringLiteral("ATTACH DATABASE ?1 AS encrypted KEY ?2"), {copyPath, keyBytes(key)});
            plain.scalar(QStringLiteral("SELECT sqlcipher_export('encrypted')"));
            // The export copies schema and rows but not these header fields.
            for (const char* field : {"user_version", "application_id"}) {
                const auto value = plain.scalar(QStringLiteral("PRAGMA main.%1").arg(QLatin1String(field))).integer();
                plain.exec(QStringLiteral("PRAGMA encrypted.%1=%2").arg(QLatin1String(field)).arg(value));
            }
            plain.exec(QStringLiteral("DETACH DATABASE encrypted"));
        }
        {
            Database copy = Database::open(copyPath, Database::Mode::ReadOnly);
            applyKey(copy, key);
            if (schemaNames(copy) != names)
                throw DatabaseError(QStringLiteral("The encrypted copy does not hold the database's schema."),
                                    SQLITE_CORRUPT);
        }
        // A log left beside the encrypted file would be replayed into it.
        removeFile(databasePath + QStringLiteral("-wal"));
        removeFile(databasePath + QStringLiteral("-shm"));
        moveFileDurably(copyPath, databasePath);
    } catch (...) {
        removeCopy();
        throw;
    }
}

QString KeyVault::recoveryCode(const QString& key) {
    const QString upper = key.toUpper();
    QStringList groups;
    for (qsizetype at = 0; at < upper.size(); at += 4) groups << upper.mid(at, 4);
    return groups.join(u'-');
}

std::optional<QString> KeyVault::parseRecoveryCode(const QString& text) {
    QString key;
    for (QChar c : text) {
        if (c.isSpace() || c == u'-') continue;
        const QChar lower = c.toLower();
        // Checked per character, so no non-ASCII letter can fold into a hex digit.
        if (c.unicode() > 0x7f || !isLowerHexDigit(lower)) return std::nullopt;
        key += lower;
    }
    if (!isKeyText(key)) return std::nullopt;
    return key;
}

QByteArray KeyVault::_protect(const QByteArray& bytes) { return dataProtection(true, bytes); }

QByteArray KeyVault::_unprotect(const QByteArray& bytes) { return dataProtection(false, bytes); }

}  // namespace qb
