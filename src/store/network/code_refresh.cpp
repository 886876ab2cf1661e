/*
 * Fetches the catalogue release with one GET and hands it to Store::install. refreshCodes checks
 * permission, address and token before a request is sent; HttpGet then runs under the context, and
 * its answer passes through newEdition to done. A failure raised before the request or while
 * handling the answer travels to done as an exception_ptr instead of leaving refreshCodes.
 */
#include "store/network/code_refresh.h"

#include "store/permissions.h"
#include "store/store.h"

#include <QUrl>
#include <algorithm>

namespace qb {

namespace {

// 32 × 1024 × 1024 bytes. HttpGet checks the running total, so a body of exactly this size passes
// and one byte more ends the download.
constexpr qint64 kMaxReleaseBytes = 33554432;

UserError notConfigured() { return UserError(QStringLiteral("Configure an HTTPS server and access token.")); }

// The catalogue's address on the service: HTTPS, or plain HTTP to this computer only.
QUrl catalogueUrl(const QString& base) {
    QUrl url(base, QUrl::StrictMode);
    if (!url.isValid()) throw FormatError(url.errorString());
    const bool secure = url.scheme() == QLatin1String("https") ||
                        (url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1"));
    if (!secure || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !(url.path().isEmpty() || url.path() == QLatin1String("/")))
        throw notConfigured();
    url.setPath(QStringLiteral("/api/v1/medical-aid-codes"));
    return url;
}

// A line break or other control character would end the header and start another.
bool usableToken(const QString& token) {
    if (token.size() < 32) return false;
    return std::none_of(token.begin(), token.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Whether the answer installed a new edition; 304 means current only while an edition is installed.
bool newEdition(Store& store, bool hasEdition, const HttpAnswer& answer) {
    if (answer.status == 304 && hasEdition) return false;
    if (answer.status != 200) throw HttpError(answer.status);
    return store.install(answer.body, answer.header("X-Content-SHA256"));
}

}  // namespace

void refreshCodes(Store& store, const QString& base, const QString& token, QObject* context, RefreshDone done,
                  HttpLimits limits) {
    try {
        store.requirePermission(permission::codes);
        const QUrl url = catalogueUrl(base);
        if (!usableToken(token)) throw notConfigured();
        HttpHeaders headers{{"Authorization", "Bearer " + token.toUtf8()}};
        const std::optional<Row> edition = store.edition();
        // An entity tag is a quoted string, hence the quotes round the digest. With no edition
        // installed the header is left out, and newEdition raises a 304 as an error.
        if (edition) headers.append({"If-None-Match", '"' + edition->text(QStringLiteral("digest")).toUtf8() + '"'});
        const bool hasEdition = edition.has_value();
        // The GET deletes itself after done, so no pointer is kept. The store is captured by
        // reference and must outlive the download.
        new HttpGet(
            url, headers, {kMaxReleaseBytes, QStringLiteral("Release too large.")}, limits,
            [&store, hasEdition, done](std::exception_ptr failure, const HttpAnswer& answer) {
                bool installed = false;
                if (!failure) {
                    try {
                        installed = newEdition(store, hasEdition, answer);
                    } catch (...) {
                        failure = std::current_exception();
                    }
                }
                done(failure, installed);
            },
            context);
    } catch (...) {
        // Queued, as HttpGet's own delivery is, so a caller can finish its work after refreshCodes
        // returns before done runs.
        QMetaObject::invokeMethod(
            context, [done, failure = std::current_exception()] { done(failure, false); }, Qt::QueuedConnection);
    }
}

}  // namespace qb
