/*
 * Sets up a signed update feed on local HTTP for updater tests. FeedKey turns OpenSSL's encodings
 * of a P-256 key and its signatures into fixed-width base64, and publish() uses it to sign a
 * manifest and fill FeedServer's answer table. The server is driven by Qt signals, so it answers
 * only while an event loop runs in its thread, and it looks a path up when the request arrives, so
 * answers must be in place by then. Set-up failures throw std::runtime_error, except in
 * writeFile(), which uses gtest assertions.
 */
#include "update_test_support.h"

#include "platform/program_files.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace qb::test {

namespace {

// what completes the sentence, so "sign" gives "OpenSSL refused to sign". Callers chain their
// OpenSSL calls with &&, so the first failure skips the rest.
void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("OpenSSL refused to ") + what);
}

QByteArray pem(const std::function<int(BIO*)>& write) {
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    require(bio && write(bio.get()) == 1, "write PEM");
    char* data = nullptr;
    // data points into the BIO's own memory, so the bytes are copied into the QByteArray before
    // the BIO is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

}  // namespace

// When generation fails the constructor throws and the destructor does not run, which leaks
// nothing because _key is null.
FeedKey::FeedKey() : _key(EVP_EC_gen("P-256")) { require(_key != nullptr, "make a key"); }

FeedKey::~FeedKey() { EVP_PKEY_free(_key); }

QString FeedKey::publicKey() const {
    // An uncompressed P-256 point takes 65 bytes: the marker 0x04, then 32 bytes each of X and Y.
    // The marker is checked here and left out of the result, so 64 bytes are encoded.
    unsigned char point[65];
    std::size_t size = 0;
    require(EVP_PKEY_get_octet_string_param(_key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &size) == 1 &&
                size == 65 && point[0] == 0x04,
            "export the public key");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(point + 1), 64).toBase64());
}

QString FeedKey::sign(const QByteArray& bytes) const {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // A DER signature for P-256 takes at most 72 bytes: a 2-byte sequence header and two integers
    // of up to 2 + 33 bytes. derSize goes in as the capacity and comes back as the length used.
    unsigned char der[80];
    std::size_t derSize = sizeof der;
    require(context && EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, _key) == 1 &&
                EVP_DigestSign(context.get(), der, &derSize, reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<std::size_t>(bytes.size())) == 1,
            "sign");
    const unsigned char* in = der;
    const std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> signature(
        d2i_ECDSA_SIG(nullptr, &in, static_cast<long>(derSize)), ECDSA_SIG_free);
    require(signature != nullptr, "read the signature");
    // DER integers vary in length, so r and s are each padded on the left to 32 bytes. An r of 31
    // bytes gets one leading zero, and s still starts at offset 32.
    QByteArray raw(64, '\0');
    require(BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), reinterpret_cast<unsigned char*>(raw.data()), 32) == 32 &&
                BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), reinterpret_cast<unsigned char*>(raw.data()) + 32,
                             32) == 32,
            "split the signature");
    return QString::fromLatin1(raw.toBase64());
}

QSslConfiguration FeedKey::selfSignedServer() const {
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    require(certificate != nullptr, "make a certificate");
    X509* x = certificate.get();
    X509_NAME* name = X509_get_subject_name(x);
    // Version 2 encodes X.509 v3, as the field counts from zero. Issuer and subject are the same
    // name, which the self-signature needs. X509_sign comes last because it covers all the fields
    // set before it, and it returns the signature's size, hence the > 0.
    require(X509_set_version(x, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(x), 1) == 1 &&
                ASN1_TIME_set_string(X509_getm_notBefore(x), "20200101000000Z") == 1 &&
                ASN1_TIME_set_string(X509_getm_notAfter(x), "20991231235959Z") == 1 &&
                X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                           reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0) == 1 &&
                X509_set_issuer_name(x, name) == 1 && X509_set_pubkey(x, _key) == 1 &&
                X509_sign(x, _key, EVP_sha256()) > 0,
            "sign a certificate");
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(pem([x](BIO* bio) { return PEM_write_bio_X509(bio, x); })));
    // The null cipher writes the key unencrypted, so QSslKey needs no passphrase.
    configuration.setPrivateKey(QSslKey(
        pem([this](BIO* bio) { return PEM_write_bio_PrivateKey(bio, _key, nullptr, nullptr, 0, nullptr, nullptr); }),
        QSsl::Ec));
    return configuration;
}

FeedServer::FeedServer() {
    // With no port given the system picks a free one, which address() reads back.
    if (!_server.listen(QHostAddress::LocalHost)) throw std::runtime_error("the test server cannot listen");
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            // A request can arrive in several pieces, so the buffer is shared with the handler and
            // outlives each readyRead.
            auto request = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
                request->append(socket->readAll());
                // Only the blank line that ends the headers is waited for, not a request body. A
                // silent server returns before serve(), so the connection stays open and the
                // request is not recorded.
                if (!request->contains("\r\n\r\n") || _silent) return;
                // Detached before serving, so bytes that arrive later cannot cause a second answer
                // or a second record.
                disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
                serve(socket, *request);
            });
        }
    });
}

void FeedServer::answer(const QString& path, QByteArray body, int status, QByteArray headers) {
    Answer& answer = _answers[path];
    // Clears what an earlier call left for this path, including the sent and ending of
    // answerPartly().
    answer = {};
    answer.status = status;
    answer.body = std::move(body);
    answer.headers = std::move(headers);
}

void FeedServer::answerPartly(const QString& path, QByteArray body, qint64 sent, Ending ending) {
    // Must run first, since answer() resets the entry. sent counts only when ending is not Whole.
    answer(path, std::move(body));
    _answers[path].sent = sent;
    _answers[path].ending = ending;
}

QString FeedServer::address(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path);
}

// Needs a request that contains the blank line. Splitting at '\n' leaves a '\r' on the lines,
// which trimmed() removes from the user agent.
void FeedServer::serve(QTcpSocket* socket, const QByteArray& request) {
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    // "GET /updates/stable.json HTTP/1.1" gives "/updates/stable.json". A query string stays part
    // of the path and so must be part of the table's key.
    const QString path = QString::fromLatin1(lines.front().split(' ').value(1));
    _requested.append(path);
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("user-agent:")) _userAgents.append(QString::fromLatin1(line.mid(11).trimmed()));

    Answer missing;
    missing.status = 404;
    const Answer answer = _answers.value(path, missing);
    // Content-Length is the full body size even for a partial answer: with a body of 100 bytes and
    // sent at 10, the client is told 100 and gets 10.
    socket->write(QStringLiteral("HTTP/1.1 %1 Answer\r\nContent-Length: %2\r\nConnection: close\r\n")
                      .arg(answer.status)
                      .arg(answer.body.size())
                      .toLatin1() +
                  answer.headers + "\r\n");
    if (answer.ending == Ending::Whole) {
        socket->write(answer.body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(answer.body.left(answer.sent));
    // disconnectFromHost() sends pending bytes before it closes. For Stall the socket stays open
    // until the client leaves, and is then deleted through disconnected.
    if (answer.ending == Ending::Drop) socket->disconnectFromHost();
}

UpdaterOptions testOptions(const QString& publicKey, Launcher launch) {
    using namespace std::chrono_literals;
    return {.publicKey = publicKey,
            .version = QStringLiteral("0.2.0"),
            .limits = {.feed = {2000ms, 300ms, 300ms}, .download = {2000ms, 300ms, 300ms}},
            .launch = std::move(launch)};
}

void publish(FeedServer& server, const FeedKey& key, const PublishedRelease& release) {
    const QString file = QStringLiteral("quillbrook-%1.zip").arg(release.version);
    QJsonObject latest{
        {"version", release.version},
        {"file", file},
        {"sha256", QString::fromLatin1(QCryptographicHash::hash(release.archive, QCryptographicHash::Sha256).toHex())},
        {"size", release.archive.size()}};
    if (!release.minimumVersion.isEmpty()) latest.insert("minimumVersion", release.minimumVersion);
    QJsonObject manifest{{"schema", 1}, {"channel", "stable"}, {"latest", latest}};
    if (!release.notes.isUndefined()) manifest.insert("notes", release.notes);
    // The same bytes are signed and served. Serializing again for either could break the match
    // between manifest and signature.
    const QByteArray bytes = QJsonDocument(manifest).toJson(QJsonDocument::Compact);
    server.answer(QStringLiteral("/updates/stable.json"), bytes);
    server.answer(QStringLiteral("/updates/stable.json.sig"), key.sign(bytes).toUtf8());
    server.answer(QStringLiteral("/updates/") + file, release.archive);
}

// gtest's ASSERT macros need a void function and leave only this one, so a caller goes on after a
// failure unless it checks for it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray releasePackage(const QByteArray& program) {
    QTemporaryDir scratch;
    QDir(scratch.path()).mkdir(QStringLiteral("release"));
    writeFile(scratch.filePath(QStringLiteral("release/")) + QString::fromUtf8(platform::hostProgramFileName()),
              program);
    // Kept outside the release directory, so that packing "." does not take in the archive itself.
    // Running tar inside that directory keeps "release/" out of the entry names.
    const QString archive = scratch.filePath(QStringLiteral("package.zip"));
    QProcess tar;
    tar.setWorkingDirectory(scratch.filePath(QStringLiteral("release")));
    tar.start(QStringLiteral("bsdtar"),
              {QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("-cf"), archive, QStringLiteral(".")});
    // waitForFinished() also returns false when bsdtar cannot be started or exceeds Qt's default
    // wait.
    if (!tar.waitForFinished() || tar.exitCode() != 0) throw std::runtime_error("bsdtar could not pack the release");
    QFile packed(archive);
    if (!packed.open(QIODevice::ReadOnly)) throw std::runtime_error("the packed release cannot be read");
    // The bytes are read into memory before scratch is destroyed and removes its directory.
    return packed.readAll();
}

// Listens briefly to have the system choose a free port, then closes it. The port is not reserved
// after that.
quint16 closedPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost)) throw std::runtime_error("no free port");
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

}  // namespace qb::test
