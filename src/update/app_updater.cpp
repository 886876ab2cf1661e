/*
 * Updates the program from a signed feed in three asynchronous steps: check proves and reads the
 * manifest, download fetches the archive it names, and install unpacks that archive, swaps the
 * program files and starts the new program. The UpdateInfo that check yields carries the size and
 * SHA-256 download compares the archive with, so the signature on the manifest vouches for the
 * archive too. Requests and stepped work hang on _work, and results and failures alike travel
 * through the done callbacks. At a later start, cleanUpAfterUpdate removes leftovers and hands
 * back the release notes.
 */
#include "update/app_updater.h"

#include "platform/program_files.h"
#include "platform/wording.h"
#include "store/errors.h"
#include "store/platform_services.h"
#include "update/archive_digest.h"
#include "update/feed_manifest.h"
#include "update/install_records.h"
#include "update/program_replacement.h"
#include "update/update_exception.h"
#include "update/update_package.h"
#include "update/update_signature.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace qb {

namespace {

// Manifest and signature are collected in memory before the signature can be checked, so each
// needs a bound of its own.
constexpr qint64 kManifestCap = 1'048'576;
constexpr qint64 kSignatureCap = 4096;
// One step of _matches reads at most this much: a 10 MiB archive takes three steps, of 4, 4 and 2
// MiB.
constexpr qint64 kDigestPiece = 4 * 1024 * 1024;

// The feed address when this program may fetch from it: HTTPS, or plain http to the local test address.
QUrl feedAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // The host is compared as text, so plain http to "localhost" is refused even where that name
    // means 127.0.0.1.
    const bool secure = url.scheme() == QLatin1String("https") ||
                        (url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1"));
    // An address without a host, or with a user name or password in it, is refused with the same
    // message.
    if (!url.isValid() || !secure || url.host().isEmpty() || !url.userInfo().isEmpty())
        throw UpdateException(QStringLiteral("The update feed must be an HTTPS address."));
    return url;
}

// The body of one feed GET, with the network's failures worded for the check.
QByteArray feedBody(const Outcome<QByteArray>& fetched) {
    // get() returns the body or rethrows the stored failure; a type not caught here passes through
    // unchanged.
    try {
        return fetched.get();
    } catch (const ConnectionFailure&) {
        throw UpdateException(QStringLiteral("No connection to the update server."));
    } catch (const TimeOut&) {
        throw UpdateException(QStringLiteral("The update server did not respond."));
    } catch (const CertificateRefused&) {
        throw UpdateException(QStringLiteral("The update server certificate is not trusted."));
    }
}

// The status of the archive's GET, with the network's failures worded for the download.
void requireDownloaded(const Outcome<int>& status) {
    // The archive's bytes have already gone to the sink by now, so only the status is left to
    // judge.
    int code = 0;
    try {
        code = status.get();
    } catch (const ConnectionFailure&) {
        throw UpdateException(QStringLiteral("The connection dropped while downloading."));
    } catch (const ConnectionDropped&) {
        throw UpdateException(QStringLiteral("The connection dropped while downloading."));
    } catch (const TimeOut&) {
        throw UpdateException(QStringLiteral("The download stalled. Try again later."));
    }
    // Reached only when an answer came; a 404, for example, is reported as "Update download failed
    // (404)."
    if (code != 200) throw UpdateException(QStringLiteral("Update download failed (%1).").arg(code));
}

// Hidden and system files are included, since a replaced file may be either. Linked folders are
// not entered, because FollowSymlinks is not given. A file that cannot be removed is passed over
// and stays for a later call.
void deleteOldCopies(const QString& programFolder) {
    QDirIterator files(programFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String(".old"))) QFile::remove(path);
    }
}

}  // namespace

QString builtInUpdateKey() { return QStringLiteral(QB_UPDATE_PUBLIC_KEY); }

// The feed is the first member declared, so a refused address throws before the others are set. An
// empty launcher is replaced here, which lets install call launch without testing it.
AppUpdater::AppUpdater(const QString& feed, QString installFolder, QString updatesFolder, UpdaterOptions options)
    : feed(feedAddress(feed)),
      publicKey(std::move(options.publicKey)),
      currentVersion(std::move(options.version)),
      updatesFolder(std::move(updatesFolder)),
      installFolder(std::move(installFolder)),
      launch(options.launch ? std::move(options.launch) : Launcher(&AppUpdater::_launchDetached)),
      _limits(options.limits) {}

QString AppUpdater::builtInFeed() { return QStringLiteral(QB_UPDATE_FEED); }

// Two GETs in sequence, manifest then signature, each callback starting the next stage. The base
// is copied into the callbacks so that both names and the archive's address resolve against the
// same folder.
void AppUpdater::check(Done<std::optional<UpdateInfo>> done) const {
    const QUrl base = _base();
    _getFeed(base.resolved(QUrl(channel + QLatin1String(".json"))), kManifestCap,
             [this, base, done](const Outcome<QByteArray>& manifest) {
                 const auto read = attempt<QByteArray>([&] { return feedBody(manifest); });
                 // A failed manifest ends the check here; the signature is not asked for.
                 if (read.failure()) return done(read.failure());
                 _getFeed(base.resolved(QUrl(channel + QLatin1String(".json.sig"))), kSignatureCap,
                          [this, base, done, read](const Outcome<QByteArray>& signature) {
                              done(attempt<std::optional<UpdateInfo>>([&] {
                                  // The signature covers the bytes exactly as received, so these
                                  // same bytes go to verify and then to the parser. Anything
                                  // thrown inside attempt reaches done as a failure.
                                  const QByteArray manifestBytes = read.get();
                                  const QString signatureText = QString::fromUtf8(feedBody(signature));
                                  // Nothing of the manifest is read before its signature is proven.
                                  if (!UpdateSignature::verify(manifestBytes, signatureText, publicKey))
                                      throw UpdateException(QStringLiteral(
                                          "The update feed signature is invalid. Nothing was downloaded."));
                                  return readFeedManifest(manifestBytes, base, channel, currentVersion);
                              }));
                          });
             });
}

QUrl AppUpdater::_base() const {
    QUrl base = feed;
    // Without the final slash, resolving a name would replace the last path segment: "/updates"
    // with "stable.json" gives "/stable.json", while "/updates/" gives "/updates/stable.json".
    if (!base.path().endsWith(QLatin1Char('/'))) base.setPath(base.path() + QLatin1Char('/'));
    return base;
}

void AppUpdater::_get(const QUrl& url, const HttpLimits& limits, BodySink sink, Done<int> done) const {
    const HttpHeaders headers{{"User-Agent", QStringLiteral("Quillbrook/%1").arg(currentVersion).toUtf8()}};
    // Not a leak: the request is handed _work as its parent, which bounds its life by this
    // updater's.
    new HttpGet(
        url, headers, std::move(sink), limits,
        [done](std::exception_ptr failure, const HttpAnswer& answer) {
            // An HTTP error is not a failure at this level. A 404 arrives as a successful Outcome
            // holding 404, and _getFeed and requireDownloaded each word it their own way.
            done(failure ? Outcome<int>(failure) : Outcome<int>(answer.status));
        },
        _work.get());
}

void AppUpdater::_getFeed(const QUrl& url, qint64 cap, Done<QByteArray> done) const {
    // Shared by the sink that fills it and the completion that reads it, both of which run after
    // this method has returned.
    auto body = std::make_shared<QByteArray>();
    _get(
        url, _limits.feed,
        [body, cap](const QByteArray& piece) {
            // Tested before appending, so the buffer never exceeds the cap. With a cap of 4096,
            // 4000 bytes held and a piece of 200 would make 4200 and raise; exactly 4096 is
            // accepted.
            if (body->size() + piece.size() > cap)
                throw UpdateException(QStringLiteral("Update response is too large."));
            body->append(piece);
        },
        [body, done](const Outcome<int>& status) {
            done(attempt<QByteArray>([&] {
                // status.get() rethrows a network failure first, so the body is returned only for
                // a completed 200 answer.
                if (const int code = status.get(); code != 200)
                    throw UpdateException(QStringLiteral("Update server returned %1.").arg(code));
                return *body;
            }));
        });
}

void AppUpdater::download(const UpdateInfo& info, DownloadProgress progress, Done<QString> done) {
    // The version is in the name, so an archive kept from an earlier attempt is found again only
    // for the same release.
    const QString archive = QDir(updatesFolder).filePath(QStringLiteral("quillbrook-%1.zip").arg(info.version));
    if (!QDir().mkpath(updatesFolder))
        return done(std::make_exception_ptr(
            FileSystemError(QStringLiteral("The Updates folder could not be created."), updatesFolder)));
    if (!QFileInfo::exists(archive)) return _fetch(info, archive, std::move(progress), std::move(done));
    // The file's presence proves nothing, so it is hashed before use. A mismatch leads to a new
    // download, but a failure to read it is passed on instead. The lambda copies info, because the
    // caller's reference may be gone when it runs.
    _matches(archive, info, [=, this](const Outcome<bool>& matches) {
        if (matches.failure()) return done(matches.failure());
        if (matches.get()) return done(archive);
        _fetch(info, archive, progress, done);
    });
}

void AppUpdater::_fetch(const UpdateInfo& info, const QString& archive, DownloadProgress progress, Done<QString> done) {
    const QString part = archive + QLatin1String(".part");
    // Opened by the first piece rather than here, so a request that fails before any body leaves
    // the disk untouched.
    auto file = std::make_shared<QFile>(part);
    auto received = std::make_shared<qint64>(0);
    _get(
        info.url, _limits.download,
        [file, received, progress, expected = info.size](const QByteArray& piece) {
            *received += piece.size();
            // The count is raised before this test, so the surplus piece is never written. For an
            // expected size of 1000, pieces of 600 and 500 make 1100 and stop the download at the
            // second.
            if (*received > expected) throw UpdateException(QStringLiteral("The download is larger than the release."));
            // An earlier attempt's part is emptied: a download never resumes.
            if (!file->isOpen() && !file->open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw FileSystemError(QStringLiteral("The download could not be written."), file->fileName());
            // A short write counts as a failure too, for example on a full disk.
            if (file->write(piece) != piece.size())
                throw FileSystemError(QStringLiteral("The download could not be written."), file->fileName());
            if (progress) progress(*received, expected);
        },
        [=, this](const Outcome<int>& status) {
            // Flushes what QFile still buffers and releases the file, both needed before _matches
            // reads it by path and before it is renamed.
            file->close();
            if (const auto failure = failureOf([&] { requireDownloaded(status); })) return done(failure);
            // The check reads the file back from disk, so it also covers bytes lost in writing.
            // Until it succeeds, the archive keeps its ".part" name and download cannot take it
            // for a finished one.
            _matches(part, info, [=](const Outcome<bool>& matches) {
                done(attempt<QString>([&] {
                    if (!matches.get()) {
                        QFile::remove(part);
                        throw UpdateException(
                            QStringLiteral("The download did not match the signed release. It was deleted."));
                    }
                    // QFile::rename does not overwrite, so an older archive that failed its check
                    // has to go first. When it cannot be removed, the rename is not tried.
                    if ((QFileInfo::exists(archive) && !QFile::remove(archive)) || !QFile::rename(part, archive))
                        throw FileSystemError(QStringLiteral("The download could not be kept."), archive);
                    return archive;
                }));
            });
        });
}

// The size is compared first because it costs no reading: a file of the wrong length finishes in
// one step with the answer false, not with a failure. The step returns false to be run again and
// true when it is finished.
void AppUpdater::_matches(const QString& path, const UpdateInfo& info, Done<bool> done) {
    auto file = std::make_shared<QFile>(path);
    auto digest = std::make_shared<ArchiveDigest>();
    const bool sized = QFileInfo(path).size() == info.size;
    SteppedWork::start(*_work, {[file, digest, sized] {
        if (!sized) return true;
        if (!file->isOpen() && !file->open(QIODevice::ReadOnly))
            throw FileSystemError(QStringLiteral("The download could not be read."), file->fileName());
        const QByteArray piece = file->read(kDigestPiece);
        // An empty read before the end of the file is a read error; without this test the step
        // would repeat without progress.
        if (piece.isEmpty() && !file->atEnd())
            throw FileSystemError(QStringLiteral("The download could not be read."), file->fileName());
        digest->add(piece);
        return file->atEnd();
    }},
                       [file, digest, sized, expected = info.sha256, done](std::exception_ptr failure) {
                           if (failure) return done(failure);
                           // hex() ends the digest, so it is called once, and only when the size
                           // matched. Its lower-case digits compare directly with the manifest's,
                           // which readFeedManifest accepts in lower case only.
                           done(Outcome<bool>(sized && digest->hex() == expected));
                       });
}

void AppUpdater::install(const QString& archive, const UpdateInfo& info, Completion done) {
    // Kept in the Updates folder, apart from the program files, until the unpacked release has
    // been examined.
    const QString staging = QDir(updatesFolder).filePath(QStringLiteral("staging-") + info.version);
    // Whatever an earlier install left there must not be installed with this release.
    if (!QDir(staging).removeRecursively() || !QDir().mkpath(staging))
        return done(
            std::make_exception_ptr(FileSystemError(QStringLiteral("The staging folder could not be made."), staging)));
    unpackUpdate(*_work, archive, staging, [=, this](std::exception_ptr failure) {
        if (failure) return done(failure);
        // Shared by the steps: the first fills the optional once the package has passed its tests,
        // and the second drives the replacement through next().
        auto replacement = std::make_shared<std::optional<ProgramReplacement>>();
        SteppedWork::start(*_work,
                           {[=, this] {
                                const QString program = platform::hostProgramFileName();
                                const QFileInfo staged(QDir(staging).filePath(program));
                                // isFile() follows links, so a link to a real file would pass it;
                                // the separate test refuses one.
                                if (staged.isSymLink() || !staged.isFile())
                                    throw UpdateException(QStringLiteral("The update package is incomplete."));
                                makeStagedProgramsRunnable(staging, installFolder, program);
                                // Tried before the replacement is created, so a locked folder is
                                // reported before the replacing step begins.
                                _requireWritable();
                                replacement->emplace(staging, installFolder,
                                                     QDir(updatesFolder).filePath(installUnderWayName()));
                                return true;
                            },
                            [replacement] { return (*replacement)->next(); },
                            [=, this] {
                                // Written only after the replacement step has finished, and before
                                // the launch, so the new program finds its record when it calls
                                // cleanUpAfterUpdate.
                                writeFileAtomically(QDir(updatesFolder).filePath(QStringLiteral("installed.json")),
                                                    installRecordJson(currentVersion, info.version, info.notes));
                                // Leftovers only take space: the first failure ends this clean-up silently.
                                if (QDir(staging).removeRecursively()) QFile::remove(archive);
                                // Last, so the clean-up above does not overlap with the new
                                // program's own start.
                                launch(QDir(installFolder).filePath(platform::hostProgramFileName()));
                                return true;
                            }},
                           done);
    });
}

// Tries the real operations, creating, writing and deleting a file, instead of reading permission
// flags. The flush matters because QFile buffers, and a refused write might otherwise show only on
// closing.
void AppUpdater::_requireWritable() const {
    QFile probe(QDir(installFolder).filePath(QStringLiteral(".update-probe")));
    const bool written =
        probe.open(QIODevice::WriteOnly | QIODevice::Truncate) && probe.write("ok") == 2 && probe.flush();
    probe.close();
    const bool removed = probe.remove();
    if (!written || !removed) throw UpdateException(QString::fromUtf8(platform::wording::programFolderLocked()));
}

// Detached, so the new program lives on when this one ends.
void AppUpdater::_launchDetached(const QString& programFile) {
    if (!QProcess::startDetached(programFile, {}, QFileInfo(programFile).absolutePath()))
        throw FileSystemError(QStringLiteral("The new program could not be started."), programFile);
}

std::optional<std::vector<ReleaseNote>> AppUpdater::cleanUpAfterUpdate(const QString& programFolder,
                                                                       const QString& updatesFolder) {
    const QDir updates(updatesFolder);
    // Tested below both as a file and as a link, because exists() follows links and reports false
    // for one whose target is gone.
    const QString underWay = updates.filePath(installUnderWayName());
    const QString path = updates.filePath(QStringLiteral("installed.json"));
    // Failures are dropped on purpose: stale temporaries must not keep the program from starting.
    static_cast<void>(failureOf([&] {
        removeStaleTemporaries(underWay);
        removeStaleTemporaries(path);
    }));
    // While an install that was cut short is not undone, its ".old" copies are the only way back.
    if (!QFileInfo::exists(underWay) && !QFileInfo(underWay).isSymLink()) deleteOldCopies(programFolder);
    QFile record(path);
    if (!record.exists()) return std::nullopt;
    std::optional<InstalledRecord> read;
    if (record.open(QIODevice::ReadOnly)) read = readInstalledRecord(record.readAll());
    record.close();
    // A record for another version stays on disk: if it names 2.1 while 2.0 is running, 2.0
    // reports nothing and the record waits for 2.1.
    if (read && read->to != programVersion()) return std::nullopt;
    // Consumed even when unreadable, which would otherwise block every later start the same way.
    record.remove();
    return read ? read->notes : std::nullopt;
}

}  // namespace qb
