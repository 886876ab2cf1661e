#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace qb::test {

// A small HTTP/1.1 server on 127.0.0.1 that gives every request the same scripted reply, on the event loop of
// the test main's application.
class HttpStub : public QObject {
public:
    enum class Mode {
        Answer,     // the whole reply, then the connection closes
        Silent,     // accepts the request and never answers
        StallBody,  // the status line, the headers and half of the body, then nothing
    };
    struct Reply {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        Mode mode = Mode::Answer;
    };

    HttpStub();

    // "http://127.0.0.1:<port>"
    QString base() const;
    void setReply(Reply reply) { _reply = std::move(reply); }

    int connections() const { return _connections; }
    int requests() const { return _requests; }
    // The request line of the last request, and one of its headers (empty when absent).
    QByteArray requestLine() const { return _requestLine; }
    QByteArray requestHeader(const QByteArray& name) const;

private:
    void _accept();
    void _answer(QTcpSocket* socket);

    QTcpServer _server;
    Reply _reply;
    int _connections = 0;
    int _requests = 0;
    QByteArray _requestLine;
    QList<QPair<QByteArray, QByteArray>> _requestHeaders;
};

}  // namespace qb::test
