#include "update/update_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <optional>

namespace qb {

namespace {

using Kind = TransferError::Kind;

// The kind of a failure of the connection itself; nothing when the reply carries an HTTP answer or when the
// failure is of no kind an update step words.
std::optional<Kind> connectionFailure(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            return Kind::NoConnection;
        case QNetworkReply::TimeoutError:
            return Kind::TimedOut;
        case QNetworkReply::SslHandshakeFailedError:
            return Kind::Untrusted;
        case QNetworkReply::RemoteHostClosedError:
            return Kind::Dropped;
        default:
            return std::nullopt;
    }
}

// Errors Qt raises for an HTTP status that arrived whole, as opposed to a transport or protocol failure.
bool isHttpAnswer(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// One GET: a time limit per phase (connecting, awaiting the headers, between pieces), the body handed on
// piece by piece, and one outcome. It removes itself and its reply when done.
class Transfer : public QObject {
public:
    Transfer(QNetworkReply* reply, std::chrono::milliseconds connectLimit, StepLimits limits,
             std::function<void(const QByteArray&)> piece, Done<int> done, QObject* parent)
        : QObject(parent), _reply(reply), _limits(limits), _piece(std::move(piece)), _done(std::move(done)) {
        _timer.setSingleShot(true);
        connect(&_timer, &QTimer::timeout, this, &Transfer::expired);
        connect(reply, &QNetworkReply::requestSent, this, [this] { arm(_limits.headers, Kind::TimedOut); });
        connect(reply, &QNetworkReply::metaDataChanged, this, &Transfer::headersArrived);
        connect(reply, &QNetworkReply::readyRead, this, &Transfer::readPieces);
        connect(reply, &QNetworkReply::finished, this, &Transfer::finished);
        arm(connectLimit, Kind::NoConnection);
    }

private:
    void arm(std::chrono::milliseconds limit, Kind onExpiry) {
        _onExpiry = onExpiry;
        _timer.start(limit);
    }

    void expired() {
        complete(std::make_exception_ptr(TransferError(
            _onExpiry, _onExpiry == Kind::NoConnection ? QStringLiteral("The connection was not made in time.")
                                                       : QStringLiteral("The server stopped answering."))));
    }

    void headersArrived() {
        _status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        arm(_limits.pieces, Kind::TimedOut);
    }

    void readPieces() {
        const QByteArray bytes = _reply->readAll();
        if (_completed || bytes.isEmpty()) return;
        arm(_limits.pieces, Kind::TimedOut);
        if (_status != 200) return;  // the body of another status is discarded
        try {
            _piece(bytes);
        } catch (...) {
            complete(std::current_exception());
        }
    }

    void finished() {
        readPieces();
        if (_completed) return;
        const QNetworkReply::NetworkError error = _reply->error();
        if (const std::optional<Kind> kind = connectionFailure(error))
            complete(std::make_exception_ptr(TransferError(*kind, _reply->errorString())));
        else if (_status > 0 && isHttpAnswer(error))
            complete(Outcome<int>(_status));
        else
            complete(std::make_exception_ptr(TransferError(Kind::Other, _reply->errorString())));
    }

    void complete(Outcome<int> outcome) {
        if (_completed) return;
        _completed = true;
        _timer.stop();
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
        deleteLater();
        const Done<int> done = std::move(_done);
        done(std::move(outcome));
    }

    QNetworkReply* _reply;
    StepLimits _limits;
    std::function<void(const QByteArray&)> _piece;
    Done<int> _done;
    QTimer _timer;
    Kind _onExpiry = Kind::NoConnection;
    int _status = 0;
    bool _completed = false;
};

}  // namespace

UpdateClient::UpdateClient(QString userAgent, std::chrono::milliseconds connectLimit, QObject* parent)
    : QObject(parent),
      _manager(new QNetworkAccessManager(this)),
      _userAgent(std::move(userAgent)),
      _connectLimit(connectLimit) {}

void UpdateClient::get(const QUrl& url, StepLimits limits, std::function<void(const QByteArray&)> piece,
                       Done<int> done) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, _userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The phase limits follow HTTP/1.1's request-sent, headers and piece signals.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = _manager->get(request);
    // Pieces are handed on as they come, so the body never piles up in the reply.
    reply->setReadBufferSize(256 * 1024);
    new Transfer(reply, _connectLimit, limits, std::move(piece), std::move(done), this);
}

}  // namespace qb
