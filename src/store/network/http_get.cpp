#include "store/network/http_get.h"

#include "store/errors.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace qb {

namespace {

// The reply's own failure as one of the error kinds callers tell apart.
std::exception_ptr replyFailure(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
            return std::make_exception_ptr(ConnectionFailure(QStringLiteral("The server could not be reached.")));
        case QNetworkReply::TimeoutError:
            return std::make_exception_ptr(TimeOut(QStringLiteral("The server did not answer in time.")));
        case QNetworkReply::SslHandshakeFailedError:
            return std::make_exception_ptr(CertificateRefused(QStringLiteral("The server's certificate was refused.")));
        case QNetworkReply::RemoteHostClosedError:
            return std::make_exception_ptr(ConnectionDropped(QStringLiteral("The server's answer could not be read.")));
        default:
            return std::make_exception_ptr(NetworkError(QStringLiteral("The server's answer could not be read.")));
    }
}

}  // namespace

std::optional<QString> HttpAnswer::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return QString::fromLatin1(value);
    return std::nullopt;
}

HttpGet::HttpGet(const QUrl& url, const HttpHeaders& headers, const BodyCap& cap, HttpLimits limits, Done done,
                 QObject* parent)
    : HttpGet(url, headers, BodySink(), limits, std::move(done), parent) {
    _sink = [this, cap](const QByteArray& piece) {
        if (_answer.body.size() + piece.size() > cap.bytes) throw UserError(cap.refusal);
        _answer.body += piece;
    };
}

HttpGet::HttpGet(const QUrl& url, const HttpHeaders& headers, BodySink sink, HttpLimits limits, Done done,
                 QObject* parent)
    : QObject(parent), _client(this), _sink(std::move(sink)), _done(std::move(done)) {
    for (QTimer* timer : {&_connectLimit, &_headersLimit, &_idleLimit}) timer->setSingleShot(true);
    _connectLimit.setInterval(limits.connect);
    _headersLimit.setInterval(limits.headers);
    _idleLimit.setInterval(limits.idle);
    connect(&_connectLimit, &QTimer::timeout, this, [this] {
        _deliver(
            std::make_exception_ptr(ConnectionFailure(QStringLiteral("The server could not be reached in time."))));
    });
    connect(&_headersLimit, &QTimer::timeout, this, [this] {
        _deliver(std::make_exception_ptr(TimeOut(QStringLiteral("The server did not answer in time."))));
    });
    connect(&_idleLimit, &QTimer::timeout, this, [this] {
        _deliver(std::make_exception_ptr(TimeOut(QStringLiteral("The server stopped sending its answer."))));
    });

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // One request on a connection that closes with it: nothing is kept for later.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    _reply = _client.get(request);
    // Chunks are handed on as they come, so the body never piles up in the reply.
    _reply->setReadBufferSize(256 * 1024);
    connect(_reply, &QNetworkReply::requestSent, this, &HttpGet::_connected);
    connect(_reply, &QNetworkReply::metaDataChanged, this, &HttpGet::_headersArrived);
    connect(_reply, &QNetworkReply::readyRead, this, &HttpGet::_bodyArrived);
    connect(_reply, &QNetworkReply::finished, this, &HttpGet::_finished);
    _connectLimit.start();
}

HttpGet::~HttpGet() { _close(); }

void HttpGet::_connected() {
    if (_settled || !_connectLimit.isActive()) return;
    _connectLimit.stop();
    _headersLimit.start();
}

void HttpGet::_headersArrived() {
    if (_settled || _headersSeen) return;
    const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;
    _headersSeen = true;
    _connectLimit.stop();
    _headersLimit.stop();
    _answer.status = status.toInt();
    _answer.headers = _reply->rawHeaderPairs();
    if (_answer.status != 200) {
        _deliver(nullptr);
        return;
    }
    _idleLimit.start();
}

void HttpGet::_bodyArrived() {
    if (_settled || !_headersSeen) return;
    _idleLimit.start();
    _readChunk();
}

void HttpGet::_finished() {
    if (_settled) return;
    // Headers that came without their own signal; a status Qt also reports as an error is an answer.
    _headersArrived();
    if (_settled) return;
    if (_reply->error() != QNetworkReply::NoError || !_headersSeen) {
        _deliver(replyFailure(_reply->error()));
        return;
    }
    _readChunk();
    if (_settled) return;
    // Qt can end a reply without an error when the server closed the connection before the whole body; the
    // length the answer announced tells. (Qt removes Content-Length from a body it decompresses.)
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    const bool cut = length.isValid() && _received < length.toLongLong();
    _deliver(cut ? replyFailure(QNetworkReply::RemoteHostClosedError) : nullptr);
}

void HttpGet::_readChunk() {
    const QByteArray chunk = _reply->readAll();
    if (chunk.isEmpty()) return;
    _received += chunk.size();
    try {
        _sink(chunk);
    } catch (...) {
        _deliver(std::current_exception());
    }
}

void HttpGet::_close() {
    _connectLimit.stop();
    _headersLimit.stop();
    _idleLimit.stop();
    if (!_reply) return;
    _reply->disconnect(this);
    // Deleting a reply aborts its request and closes its connection.
    _reply->deleteLater();
    _reply.clear();
}

void HttpGet::_deliver(std::exception_ptr failure) {
    _settled = true;
    _close();
    // From the event loop, so that the receiver may destroy this object.
    QMetaObject::invokeMethod(
        this,
        [this, failure = std::move(failure)] {
            const QPointer<HttpGet> self(this);
            const Done done = std::move(_done);
            const HttpAnswer answer = std::move(_answer);
            done(failure, answer);
            if (self) self->deleteLater();
        },
        Qt::QueuedConnection);
}

}  // namespace qb
