#pragma once

#include "update/outcome.h"
#include "update/release_note.h"
#include "update/update_client.h"
#include "update/update_info.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <vector>

namespace qb {

// The update-signing public key this program was built with: base64 of the P-256 point's X then Y.
QString builtInUpdateKey();

// The time limits of the updater's network steps.
struct UpdateLimits {
    std::chrono::milliseconds connect{10'000};
    StepLimits feed{std::chrono::milliseconds(20'000), std::chrono::milliseconds(20'000)};
};

// What the program always takes as built; only tests pass other values.
struct UpdaterOptions {
    QString publicKey = builtInUpdateKey();
    QString version = programVersion();
    UpdateLimits limits;
};

// The client of the update service: checks its signed feed.
class AppUpdater {
public:
    // Raises UpdateException "The update feed must be an HTTPS address." for any other feed address; plain
    // http is taken only for 127.0.0.1, where a local test server answers.
    AppUpdater(const QString& feed, QString installFolder, QString updatesFolder, UpdaterOptions options = {});

    // The update service's base address this program was built with.
    static QString builtInFeed();

    // The release newer than this program that the signed feed offers, or none; asynchronous. Fails with
    // UpdateException, the user error "Malformed release notes." or, unchanged, any other failure.
    void check(Done<std::optional<UpdateInfo>> done) const;

    // Deletes the ".old" copies an install left under the program folder and consumes the install record of the
    // Updates folder: the notes of the release just installed, or nothing. Never raises.
    static std::optional<std::vector<ReleaseNote>> cleanUpAfterUpdate(const QString& programFolder,
                                                                      const QString& updatesFolder);

    const QUrl feed;
    const QString publicKey;
    const QString currentVersion;
    const QString updatesFolder;
    const QString installFolder;
    const QString channel = QStringLiteral("stable");

private:
    // The feed address with its path ending in "/", so names resolve below it.
    QUrl _base() const;
    // A new client, deleted by its user when the step ends.
    UpdateClient* _client() const;
    // The body of a 200 answer to a GET of url, of at most cap bytes.
    void _get(UpdateClient& client, const QUrl& url, qint64 cap, Done<QByteArray> done) const;

    UpdateLimits _limits;
};

}  // namespace qb
