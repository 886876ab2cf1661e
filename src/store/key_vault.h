#pragma once

#include "store/database.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace qb {

// The database key: made, kept protected for the OS user in the key file, shown as a recovery code,
// and used to open the encrypted database. Keys are 64 lower-case hex digits.
class KeyVault {
public:
    KeyVault() = delete;

    // Makes a random key, saves it to the key file and returns it.
    static QString create(const QString& keyPath);
    // Makes a random key and writes the key file only when there is none, so an existing key is never replaced;
    // when another start wrote one first, returns the key in that file.
    static QString createExclusively(const QString& keyPath);
    // Protects the key and replaces the key file atomically through a temporary file of its own.
    static void save(const QString& keyPath, const QString& key);
    // The key in the file, or nothing when there is no key file. Raises FileSystemError for what cannot be a key
    // file (a folder, a device, a pipe, a file far too long), without blocking on it.
    static std::optional<QString> load(const QString& keyPath);

    // Opens the database keyed, encrypting a plain database in place first. Raises WrongKey, closing the
    // connection, when the file is encrypted with another key.
    static Database openEncrypted(const QString& databasePath, const QString& key);
    // Keys an open connection and proves the key by reading the schema; the connection stays open.
    static void applyKey(Database& database, const QString& key);
    static bool isPlaintextDatabase(const QString& databasePath);

    // The key upper-cased in 16 groups of four digits joined by "-".
    static QString recoveryCode(const QString& key);
    // The key of a typed recovery code, ignoring white space, hyphens and case; nothing when it is not one.
    static std::optional<QString> parseRecoveryCode(const QString& text);

    static QByteArray _protect(const QByteArray& bytes);
    static QByteArray _unprotect(const QByteArray& bytes);
    // Replaces a plain database file by an encrypted copy of it; also used on a restore's plain staging copy.
    static void _encryptInPlace(const QString& databasePath, const QString& key);
};

}  // namespace qb
