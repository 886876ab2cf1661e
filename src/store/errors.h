#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace qb {

// Base of every failure the system raises on purpose. The message is UTF-8 text.
class Error : public std::exception {
public:
    explicit Error(QString message) : _message(std::move(message)), _utf8(_message.toUtf8()) {}
    const char* what() const noexcept override { return _utf8.constData(); }
    const QString& message() const noexcept { return _message; }

private:
    QString _message;
    QByteArray _utf8;
};

// A refusal carrying one finished sentence that screens show verbatim.
class UserError : public Error {
public:
    using Error::Error;
};

// A failure of the database engine, guard aborts included; never shown to users as such.
class DatabaseError : public Error {
public:
    DatabaseError(QString message, int extendedCode) : Error(std::move(message)), _code(extendedCode) {}
    int extendedCode() const noexcept { return _code; }
    int primaryCode() const noexcept { return _code & 0xff; }

private:
    int _code;
};

// A failed file operation, the data-protection refusals among them.
class FileSystemError : public Error {
public:
    explicit FileSystemError(QString message, QString path = {}) : Error(std::move(message)), _path(std::move(path)) {}
    const QString& path() const noexcept { return _path; }

private:
    QString _path;
};

// A call made with a malformed argument (a bad database key); never shown to users.
class InvalidArgument : public Error {
public:
    using Error::Error;
};

// A failure inside the platform's own services (an unavailable crypto provider and the like).
class InternalError : public Error {
public:
    using Error::Error;
};

// Input that is not in the format it must have: bytes that are not UTF-8 JSON, text that is not an address.
class FormatError : public Error {
public:
    using Error::Error;
};

// A failed HTTP exchange: a refused certificate, a broken or unreadable answer.
class NetworkError : public Error {
public:
    using Error::Error;
};

// The server could not be reached: no connection, refused, name not found, or not connected in time.
class ConnectionFailure : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// The server was reached but its answer stopped coming.
class TimeOut : public NetworkError {
public:
    using NetworkError::NetworkError;
};

// The server answered with a status the caller does not take.
class HttpError : public NetworkError {
public:
    explicit HttpError(int status) : NetworkError(QStringLiteral("Server returned %1").arg(status)), _status(status) {}
    int status() const noexcept { return _status; }

private:
    int _status;
};

// The database is encrypted with another key.
class WrongKey : public Error {
public:
    WrongKey() : Error(QStringLiteral("This data was encrypted with a different key. Enter its recovery key.")) {}
};

}  // namespace qb
