#pragma once

#include "store/network/http_get.h"
#include "store/stepped_work.h"
#include "update/outcome.h"
#include "update/release_note.h"
#include "update/update_info.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qb {

// The update-signing public key this program was built with: base64 of the P-256 point's X then Y.
QString builtInUpdateKey();

// The time limits of the updater's network steps: making the connection, awaiting the headers, and between two
// pieces of the body.
struct UpdateLimits {
    HttpLimits feed{std::chrono::milliseconds(10'000), std::chrono::milliseconds(20'000),
                    std::chrono::milliseconds(20'000)};
    HttpLimits download{std::chrono::milliseconds(10'000), std::chrono::milliseconds(30'000),
                        std::chrono::milliseconds(60'000)};
};

// Starts the program file an install put in place; raises when it cannot.
using Launcher = std::function<void(const QString& programFile)>;
// Bytes of the archive received so far, of its expected size.
using DownloadProgress = std::function<void(qint64 received, qint64 expected)>;

// What the program always takes as built; only tests pass other values.
struct UpdaterOptions {
    QString publicKey = builtInUpdateKey();
    QString version = programVersion();
    UpdateLimits limits;
    Launcher launch;  // empty: AppUpdater::_launchDetached
};

// The client of the update service: checks its signed feed, downloads the archive it names and installs it in
// place. One step at a time; the update controller sees to that.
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

    // The release's archive in the Updates folder, proven by size and SHA-256: one left by an earlier attempt,
    // else fetched anew; asynchronous. Fails with UpdateException or, unchanged, any other failure.
    void download(const UpdateInfo& info, DownloadProgress progress, Done<QString> done);

    // Unpacks the archive, replaces the program files in place (each new copy written beside its target first,
    // each replaced file kept as "<name>.old", all put back when a step fails, and an install record in the
    // Updates folder while files change), records the install for the next start and starts the new program;
    // asynchronous. Fails with UpdateException or, unchanged, any other failure.
    void install(const QString& archive, const UpdateInfo& info, Completion done);

    // Deletes the ".old" copies an install left under the program folder (unless an install that was cut short
    // still needs them) and consumes the install record of the Updates folder: the notes of the release just
    // installed, or nothing. Never raises.
    static std::optional<std::vector<ReleaseNote>> cleanUpAfterUpdate(const QString& programFolder,
                                                                      const QString& updatesFolder);

    const QUrl feed;
    const QString publicKey;
    const QString currentVersion;
    const QString updatesFolder;
    const QString installFolder;
    const QString channel = QStringLiteral("stable");
    const Launcher launch;

    // Whether the file's length and SHA-256 are the release's; the file is read as a stream, one piece per turn of
    // the event loop.
    void _matches(const QString& file, const UpdateInfo& info, Done<bool> done);
    // Raises the platform's sentence when the program folder cannot be written.
    void _requireWritable() const;
    // Starts the program detached, in its own folder, with no arguments.
    static void _launchDetached(const QString& programFile);

private:
    // The feed address with its path ending in "/", so names resolve below it.
    QUrl _base() const;
    // A GET of url with the updater's user agent, through a client of its own that ends with it or with this
    // updater; each piece of a 200 answer's body goes to sink. done gets the status.
    void _get(const QUrl& url, const HttpLimits& limits, BodySink sink, Done<int> done) const;
    // The body of a 200 answer to a feed GET of url, of at most cap bytes.
    void _getFeed(const QUrl& url, qint64 cap, Done<QByteArray> done) const;
    // Fetches the archive into "<archive>.part" and renames it once it matches.
    void _fetch(const UpdateInfo& info, const QString& archive, DownloadProgress progress, Done<QString> done);

    UpdateLimits _limits;
    // Parent of the requests, processes and stepped work this updater starts, so none outlives it.
    std::unique_ptr<QObject> _work = std::make_unique<QObject>();
};

}  // namespace qb
