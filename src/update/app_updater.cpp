#include "update/app_updater.h"

#include "store/errors.h"
#include "update/feed_manifest.h"
#include "update/update_exception.h"
#include "update/update_signature.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace qb {

namespace {

constexpr qint64 kManifestCap = 1'048'576;
constexpr qint64 kSignatureCap = 4096;

// The feed address when this program may fetch from it: HTTPS, or plain http to the local test address.
QUrl feedAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const bool secure = url.scheme() == QLatin1String("https") ||
                        (url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1"));
    if (!url.isValid() || !secure || url.host().isEmpty() || !url.userInfo().isEmpty())
        throw UpdateException(QStringLiteral("The update feed must be an HTTPS address."));
    return url;
}

// The body of one feed GET, with the network's failures worded for the check.
QByteArray feedBody(const Outcome<QByteArray>& fetched) {
    try {
        return fetched.get();
    } catch (const TransferError& failure) {
        switch (failure.kind()) {
            case TransferError::Kind::NoConnection:
                throw UpdateException(QStringLiteral("No connection to the update server."));
            case TransferError::Kind::TimedOut:
                throw UpdateException(QStringLiteral("The update server did not respond."));
            case TransferError::Kind::Untrusted:
                throw UpdateException(QStringLiteral("The update server certificate is not trusted."));
            default:
                throw;
        }
    }
}

void deleteOldCopies(const QString& programFolder) {
    QDirIterator files(programFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String(".old"))) QFile::remove(path);
    }
}

// The install record as an object, or nothing when it cannot be read as one.
std::optional<QJsonObject> readRecord(QFile& record) {
    if (!record.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(record.readAll(), &error);
    record.close();
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

// The record's notes, or nothing when one of them breaks a rule.
std::optional<std::vector<ReleaseNote>> readNotes(const QJsonValue& notes) {
    if (!notes.isArray()) return std::nullopt;
    std::vector<ReleaseNote> result;
    for (const QJsonValue& note : notes.toArray()) {
        if (!note.isObject()) return std::nullopt;
        try {
            result.push_back(ReleaseNote::fromJson(note.toObject()));
        } catch (const UserError&) {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace

QString builtInUpdateKey() { return QStringLiteral(QB_UPDATE_PUBLIC_KEY); }

AppUpdater::AppUpdater(const QString& feed, QString installFolder, QString updatesFolder, UpdaterOptions options)
    : feed(feedAddress(feed)),
      publicKey(std::move(options.publicKey)),
      currentVersion(std::move(options.version)),
      updatesFolder(std::move(updatesFolder)),
      installFolder(std::move(installFolder)),
      _limits(options.limits) {}

QString AppUpdater::builtInFeed() { return QStringLiteral(QB_UPDATE_FEED); }

void AppUpdater::check(Done<std::optional<UpdateInfo>> done) const {
    UpdateClient* client = _client();
    const auto finish = [client, done](const Outcome<std::optional<UpdateInfo>>& outcome) {
        client->deleteLater();
        done(outcome);
    };
    const QUrl base = _base();
    _get(*client, base.resolved(QUrl(channel + QLatin1String(".json"))), kManifestCap,
         [this, client, base, finish](const Outcome<QByteArray>& manifest) {
             const auto read = attempt<QByteArray>([&] { return feedBody(manifest); });
             if (read.failure()) return finish(read.failure());
             _get(*client, base.resolved(QUrl(channel + QLatin1String(".json.sig"))), kSignatureCap,
                  [this, base, finish, read](const Outcome<QByteArray>& signature) {
                      finish(attempt<std::optional<UpdateInfo>>([&] {
                          const QByteArray manifestBytes = read.get();
                          const QString signatureText = QString::fromUtf8(feedBody(signature));
                          // Nothing of the manifest is read before its signature is proven.
                          if (!UpdateSignature::verify(manifestBytes, signatureText, publicKey))
                              throw UpdateException(
                                  QStringLiteral("The update feed signature is invalid. Nothing was downloaded."));
                          return readFeedManifest(manifestBytes, base, channel, currentVersion);
                      }));
                  });
         });
}

QUrl AppUpdater::_base() const {
    QUrl base = feed;
    if (!base.path().endsWith(QLatin1Char('/'))) base.setPath(base.path() + QLatin1Char('/'));
    return base;
}

UpdateClient* AppUpdater::_client() const {
    return new UpdateClient(QStringLiteral("Quillbrook/") + currentVersion, _limits.connect);
}

void AppUpdater::_get(UpdateClient& client, const QUrl& url, qint64 cap, Done<QByteArray> done) const {
    auto body = std::make_shared<QByteArray>();
    client.get(
        url, _limits.feed,
        [body, cap](const QByteArray& piece) {
            if (body->size() + piece.size() > cap)
                throw UpdateException(QStringLiteral("Update response is too large."));
            body->append(piece);
        },
        [body, done](const Outcome<int>& status) {
            done(attempt<QByteArray>([&] {
                if (const int code = status.get(); code != 200)
                    throw UpdateException(QStringLiteral("Update server returned %1.").arg(code));
                return *body;
            }));
        });
}

std::optional<std::vector<ReleaseNote>> AppUpdater::cleanUpAfterUpdate(const QString& programFolder,
                                                                       const QString& updatesFolder) {
    deleteOldCopies(programFolder);
    QFile record(QDir(updatesFolder).filePath(QStringLiteral("installed.json")));
    if (!record.exists()) return std::nullopt;
    const std::optional<QJsonObject> object = readRecord(record);
    if (object && object->value(QStringLiteral("to")).toString() != programVersion()) return std::nullopt;
    // Consumed even when unreadable, which would otherwise block every later start the same way.
    record.remove();
    return object ? readNotes(object->value(QStringLiteral("notes"))) : std::nullopt;
}

}  // namespace qb
