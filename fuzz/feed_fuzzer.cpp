// Feeds one input to every reader of the update feed: the manifest reader past the signature, the version
// rules, the release-note reader and writer, and the signature check with the input as key and as signature.
#include "store/errors.h"
#include "update/app_updater.h"
#include "update/feed_manifest.h"
#include "update/release_note.h"
#include "update/update_signature.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

void readManifest(const QByteArray& bytes) {
    static const QUrl base(QStringLiteral("https://updates.example.org/updates/"));
    try {
        qb::readFeedManifest(bytes, base, QStringLiteral("stable"), QStringLiteral("0.2.0"));
    } catch (const qb::Error&) {
        // every refusal the reader words is an answer
    }
}

void compareAsVersions(const QString& a, const QString& b) {
    if (qb::compareVersions(a, b) != -qb::compareVersions(b, a)) __builtin_trap();
    if (qb::parseVersion(a) && qb::compareVersions(a, a) != 0) __builtin_trap();
}

void roundTripNote(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) return;
    try {
        const qb::ReleaseNote note = qb::ReleaseNote::fromJson(document.object());
        if (qb::ReleaseNote::fromJson(QJsonDocument::fromJson(note.toJson()).object()) != note) __builtin_trap();
    } catch (const qb::UserError&) {
        // a malformed note
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    readManifest(bytes);
    roundTripNote(bytes);

    const QString text = QString::fromUtf8(bytes);
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString first = text.left(lineEnd);
    const QString rest = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    compareAsVersions(first, rest);
    qb::UpdateSignature::verify(bytes, first, qb::builtInUpdateKey());
    qb::UpdateSignature::verify(bytes, rest, first);
    return 0;
}
