#pragma once

#include <QString>
#include <vector>

namespace qb {

// One remembered sign-in of this workstation: the device token and the account's stored username.
struct RememberedSignIn {
    QString token;
    QString username;
    bool operator==(const RememberedSignIn&) const = default;
};

// The data-protected file of users this workstation remembers for PIN unlock, most recently used first.
class DeviceMemory {
public:
    explicit DeviceMemory(QString path) : path(std::move(path)) {}
    virtual ~DeviceMemory() = default;

    const QString path;

    // Any missing, foreign, damaged or differently headed file reads as empty and is left as it is.
    std::vector<RememberedSignIn> read() const;
    // The user's one entry, now first, holds the new token.
    void remember(const QString& username, const QString& token);
    // Rewrites the file even when nothing was removed.
    void forget(const QString& username);
    // Drops the entries of every name given with one rewrite of the file.
    void forget(const std::vector<QString>& usernames);
    // Moves the user's entry to the front; writes nothing when there is none.
    void touch(const QString& username);
    // Replaces the file atomically; raises FileSystemError. Virtual so that tests can count the rewrites.
    virtual void _write(const std::vector<RememberedSignIn>& entries);
};

}  // namespace qb
