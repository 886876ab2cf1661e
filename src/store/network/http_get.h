#pragma once

#include "store/errors.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QNetworkReply;

namespace qb {

// The limits of one GET. Only tests shorten the times.
struct HttpLimits {
    std::chrono::milliseconds connect{8000};
    std::chrono::milliseconds headers{20000};
    // The longest pause between two chunks of the body.
    std::chrono::milliseconds idle{15000};
};

// A certificate the connection refused, and a connection that closed before the answer was complete: network
// failures that callers word apart from the others.
class CertificateRefused : public NetworkError {
public:
    using NetworkError::NetworkError;
};
class ConnectionDropped : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// Takes each piece of a 200 answer's body as it arrives; what it raises ends the GET with that failure.
using BodySink = std::function<void(const QByteArray& piece)>;

// The most body a GET reads, and the sentence its refusal carries.
struct BodyCap {
    qint64 bytes = 0;
    QString refusal;
};

// The status and headers of an answer, and its body when the status is 200.
struct HttpAnswer {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header, matched without regard to case, or none.
    std::optional<QString> header(const QByteArray& name) const;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP GET through a client of its own, which it closes as soon as the answer is complete or fails.
// Redirects are not followed and certificate errors are never ignored. The body is read only for status 200,
// into the answer up to a cap or piece by piece into a sink, so that it never piles up in the reply.
// Failures: ConnectionFailure (not reached, or not connected within the connect limit), TimeOut (no headers
// within their limit, or a pause in the body longer than the idle limit), UserError with the cap's sentence or
// what the sink raised, CertificateRefused, ConnectionDropped, NetworkError (an answer otherwise unreadable).
class HttpGet : public QObject {
    Q_OBJECT
public:
    // As the store's Completion: a null failure means the answer came; the answer means nothing otherwise.
    using Done = std::function<void(std::exception_ptr failure, const HttpAnswer& answer)>;

    // Sends the request at once. Done runs once, from the event loop, and the object then deletes itself;
    // destroying it earlier (with its parent) aborts the request and done never runs.
    HttpGet(const QUrl& url, const HttpHeaders& headers, const BodyCap& cap, HttpLimits limits, Done done,
            QObject* parent);
    // The same, with the body handed to the sink instead of kept in the answer.
    HttpGet(const QUrl& url, const HttpHeaders& headers, BodySink sink, HttpLimits limits, Done done, QObject* parent);
    ~HttpGet() override;

private:
    void _connected();
    void _headersArrived();
    void _bodyArrived();
    void _finished();
    // Hands the chunk that is waiting to the sink.
    void _readChunk();
    void _close();
    // Closes the client and hands over the answer, or the failure (null when the answer came).
    void _deliver(std::exception_ptr failure);

    QNetworkAccessManager _client;
    QPointer<QNetworkReply> _reply;
    QTimer _connectLimit;
    QTimer _headersLimit;
    QTimer _idleLimit;
    BodySink _sink;
    Done _done;
    HttpAnswer _answer;
    qint64 _received = 0;  // body bytes handed on
    bool _headersSeen = false;
    bool _settled = false;
};

}  // namespace qb
