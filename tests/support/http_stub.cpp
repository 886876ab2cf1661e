/*
 * Listens on a loopback port, reads the head of each request that comes in and writes back the
 * reply scripted in _reply. A new connection leads to _accept, which gives the socket its own
 * buffer; when the head is complete, the readyRead handler records it and calls _answer. It all
 * happens in event loop callbacks, so a test has to let the loop run before the counters and the
 * recorded request change.
 */
#include "support/http_stub.h"

#include <QTcpSocket>
#include <memory>

namespace qb::test {

HttpStub::HttpStub() {
    // No port is given, so the system picks a free one, which base() reads back.
    _server.listen(QHostAddress::LocalHost);
    connect(&_server, &QTcpServer::newConnection, this, &HttpStub::_accept);
}

QString HttpStub::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }

QByteArray HttpStub::requestHeader(const QByteArray& name) const {
    for (const auto& [key, value] : _requestHeaders)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

void HttpStub::_accept() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        ++_connections;
        socket->setParent(this);
        // Owned by the connection, so it goes with the socket or the stub, whichever goes first.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            *received += socket->readAll();
            const qsizetype end = received->indexOf("\r\n\r\n");
            // A head can arrive in several pieces, so the bytes stay in the buffer until the blank
            // line that ends it.
            if (end < 0) return;
            QList<QByteArray> lines = received->left(end).split('\n');
            received->clear();
            _requestLine = lines.takeFirst().trimmed();
            _requestHeaders.clear();
            for (const QByteArray& line : lines) {
                const qsizetype colon = line.indexOf(':');
                // Only the first colon splits, so "Host: a:80" gives "Host" and "a:80"; trimming
                // also removes the "\r" that splitting on "\n" leaves.
                if (colon > 0) _requestHeaders.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            ++_requests;
            _answer(socket);
        });
    }
}

void HttpStub::_answer(QTcpSocket* socket) {
    if (_reply.mode == Mode::Silent) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(_reply.status) + " Stub\r\n";
    head += "Content-Length: " + QByteArray::number(_reply.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : _reply.headers) head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n");
    if (_reply.mode == Mode::StallBody) {
        // Content-Length has announced the whole body, so after 5 of 10 bytes the client still
        // waits for the rest.
        socket->write(_reply.body.left(_reply.body.size() / 2));
        return;
    }
    socket->write(_reply.body);
    // Qt closes the socket only after the bytes already written have gone out.
    socket->disconnectFromHost();
}

}  // namespace qb::test
