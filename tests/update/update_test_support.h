#pragma once

#include "support/completion.h"
#include "update/app_updater.h"
#include "update/outcome.h"
#include "update/update_exception.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <optional>
#include <ostream>

typedef struct evp_pkey_st EVP_PKEY;

// Readable QString values in gtest's failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace qb::test {

// A P-256 key a test signs update feeds with, as the update service would.
class FeedKey {
public:
    FeedKey();
    ~FeedKey();
    FeedKey(const FeedKey&) = delete;
    FeedKey& operator=(const FeedKey&) = delete;

    // Base64 of the point's X then Y, the form the updater is built with.
    QString publicKey() const;
    // Base64 of r then s over the SHA-256 of bytes.
    QString sign(const QByteArray& bytes) const;
    // A TLS server set-up with a certificate for 127.0.0.1 that this key signed itself.
    QSslConfiguration selfSignedServer() const;

private:
    EVP_PKEY* _key;
};

// An HTTP/1.1 server on 127.0.0.1 for one test: answers each path from its table (404 otherwise), one request
// per connection, and records the path and user agent of every request.
class FeedServer : public QObject {
public:
    enum class Ending { Whole, Stall, Drop };

    FeedServer();
    // headers: further header lines, each ending "\r\n".
    void answer(const QString& path, QByteArray body, int status = 200, QByteArray headers = {});
    // Announces the whole body, sends its first bytes, then stalls or drops the connection.
    void answerPartly(const QString& path, QByteArray body, qint64 sent, Ending ending);
    // Accepts connections and reads requests but never answers.
    void silence() { _silent = true; }
    // "http://127.0.0.1:<port>" followed by path.
    QString address(const QString& path) const;
    const QStringList& requested() const { return _requested; }
    const QStringList& userAgents() const { return _userAgents; }

private:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray headers;
        Ending ending = Ending::Whole;
        qint64 sent = 0;
    };
    void serve(QTcpSocket* socket, const QByteArray& request);

    QTcpServer _server;
    QHash<QString, Answer> _answers;
    QStringList _requested;
    QStringList _userAgents;
    bool _silent = false;
};

// A release a test's feed offers, and the archive it names.
struct PublishedRelease {
    QString version = QStringLiteral("0.3.0");
    QByteArray archive = "archive";
    QString minimumVersion{};  // empty: not in the manifest
    QJsonValue notes{};        // undefined: not in the manifest
};

// Serves a feed that the key signed under /updates/ (manifest and signature) offering the release, and its archive.
void publish(FeedServer& server, const FeedKey& key, const PublishedRelease& release);

// Writes the file whole, failing the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);

// An update package, a ZIP archive (made with bsdtar, from libarchive-tools) holding only the host program file.
QByteArray releasePackage(const QByteArray& program);

// The options of a test's updater: the test's key, the program at 0.2.0, short time limits (the tests that reach
// them wait for a server that never answers) and the launcher.
UpdaterOptions testOptions(const QString& publicKey, Launcher launch = {});

// The port of 127.0.0.1 that nothing listens on.
quint16 closedPort();

// Runs start and the event loop until the step it started delivers its outcome.
template <class T, class Start>
Outcome<T> await(Start&& start) {
    std::optional<Outcome<T>> result;
    awaitCompletion([&](const Completion& completed) {
        start([&result, completed](Outcome<T> outcome) {
            result.emplace(std::move(outcome));
            completed(result->failure());
        });
    });
    return std::move(*result);
}

// The sentence of an UpdateException the outcome holds; "" for a value; "other: " and the text of another failure.
template <class T>
QString updateFailure(const Outcome<T>& outcome) {
    try {
        outcome.get();
        return {};
    } catch (const UpdateException& failure) {
        return failure.message();
    } catch (...) {
        return QStringLiteral("other: ") + failureText(std::current_exception());
    }
}

}  // namespace qb::test
