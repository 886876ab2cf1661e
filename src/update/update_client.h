#pragma once

#include "store/errors.h"
#include "update/outcome.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace qb {

// How a GET failed below HTTP, for each update step to word in its own terms.
class TransferError : public Error {
public:
    enum class Kind { NoConnection, TimedOut, Untrusted, Dropped, Other };
    TransferError(Kind kind, QString message) : Error(std::move(message)), _kind(kind) {}
    Kind kind() const noexcept { return _kind; }

private:
    Kind _kind;
};

// The time limits of one GET once connected: for the response headers, and between two pieces of the body.
struct StepLimits {
    std::chrono::milliseconds headers;
    std::chrono::milliseconds pieces;
};

// The updater's HTTP client: HTTP/1.1, no redirect followed, the updater's user agent, a time limit on making
// the connection, certificate errors never ignored. Destroying it drops its connections and its requests, whose
// outcomes then never arrive.
class UpdateClient : public QObject {
    Q_OBJECT

public:
    UpdateClient(QString userAgent, std::chrono::milliseconds connectLimit, QObject* parent);

    // GETs url. Each piece of a 200 answer's body goes to piece, which may raise to end the GET with that
    // failure; any other status has its body read and discarded. done gets the status, or a failure
    // (a TransferError for the network's own).
    void get(const QUrl& url, StepLimits limits, std::function<void(const QByteArray&)> piece, Done<int> done);

private:
    QNetworkAccessManager* _manager;
    QString _userAgent;
    std::chrono::milliseconds _connectLimit;
};

}  // namespace qb
