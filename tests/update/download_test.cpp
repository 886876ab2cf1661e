/*
 * Downloads a release archive from a local FeedServer and checks the three results that matter:
 * the returned Outcome, the finished archive, and the .part file beside it. release() describes
 * the expected bytes, the server is told what to send, and a test provokes a failure by making the
 * two differ. Size, hash and HTTP status each have to be right before the archive name appears on
 * disk.
 */
#include "update/app_updater.h"
#include "update_test_support.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qb {
namespace {

using test::FeedServer;

const QString kPath = QStringLiteral("/updates/quillbrook-0.3.0.zip");

class Download : public ::testing::Test {
protected:
    // The release whose archive is body, served at kPath unless a test answers otherwise.
    UpdateInfo release(const QByteArray& body) {
        UpdateInfo info;
        info.version = "0.3.0";
        info.url = QUrl(server.address(kPath));
        // Hash and size both come from body, so serving any other bytes at kPath is a mismatch.
        info.sha256 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
        info.size = body.size();
        return info;
    }
    Outcome<QString> download(const UpdateInfo& info) {
        return test::await<QString>([&](auto done) {
            updater.download(
                info,
                [this](qint64 received, qint64 expected) {
                    // Each report overwrites the one before, so after the download this holds the
                    // last one.
                    progress = {received, expected};
                },
                done);
        });
    }
    QString archive() const { return updates.filePath("quillbrook-0.3.0.zip"); }
    QString part() const { return archive() + ".part"; }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        // The marker tells a file that is absent from one that is there but empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // 300,003 bytes in all, which makes the 500,000-byte .part file planted below longer than the
    // real body.
    const QByteArray body = QByteArray(300'000, 'z') + "end";
    QTemporaryDir root;
    // The members build on each other in this order: updates needs root, and updater needs server,
    // root and updates. Moving one up would use a member before it is constructed.
    QDir updates{root.filePath("Data/Updates")};
    FeedServer server;
    AppUpdater updater{server.address("/updates/"), root.filePath("program"), updates.path(),
                       test::testOptions(test::FeedKey().publicKey())};
    std::pair<qint64, qint64> progress;
};

TEST_F(Download, ABodyOfTheReleaseBecomesTheArchive) {
    // Nothing here creates Data/Updates, so the download has to make the folder itself.
    server.answer(kPath, body);
    EXPECT_EQ(download(release(body)).get(), archive());
    EXPECT_EQ(contents(archive()), body);
    EXPECT_FALSE(QFile::exists(part()));
    EXPECT_EQ(progress, (std::pair<qint64, qint64>(body.size(), body.size())));
}

TEST_F(Download, AMatchingArchiveIsAnsweredWithoutARequestAndAStaleOneIsReplaced) {
    ASSERT_TRUE(updates.mkpath("."));
    // The server has no answer set yet, so only the file on disk can satisfy this download.
    write(archive(), body);
    EXPECT_EQ(download(release(body)).get(), archive());
    EXPECT_TRUE(server.requested().isEmpty());

    write(archive(), "stale");
    // If the leftover were overwritten without being cut, 199,997 of its bytes would trail the new
    // body and the contents check below would fail.
    write(part(), QByteArray(500'000, 'p'));
    server.answer(kPath, body);
    EXPECT_EQ(download(release(body)).get(), archive());
    // One entry for two downloads: the first one added none.
    EXPECT_EQ(server.requested(), QStringList{kPath});
    EXPECT_EQ(contents(archive()), body);
}

TEST_F(Download, ABodyThatIsNotTheReleaseLeavesNoArchive) {
    UpdateInfo info = release(body);
    // One byte over the declared 300,003, which is reported as a size problem and not as a
    // mismatch.
    server.answer(kPath, body + "x");
    EXPECT_EQ(test::updateFailure(download(info)), "The download is larger than the release.");
    EXPECT_FALSE(QFile::exists(archive()));

    QByteArray other = body;
    // The length stays right, so only the hash can tell this body from the release.
    other[0] = 'y';
    server.answer(kPath, other);
    EXPECT_EQ(test::updateFailure(download(info)), "The download did not match the signed release. It was deleted.");
    EXPECT_FALSE(QFile::exists(part()));
    EXPECT_FALSE(QFile::exists(archive()));

    // The body is the right one here; the status alone has to fail the download.
    server.answer(kPath, body, 404);
    EXPECT_EQ(test::updateFailure(download(info)), "Update download failed (404).");
    EXPECT_FALSE(QFile::exists(archive()));
}

TEST_F(Download, ABrokenTransferIsWordedForTheUser) {
    // The same body is cut at the same 1000 bytes in both cases, so only the way the transfer ends
    // picks the message.
    server.answerPartly(kPath, body, 1000, FeedServer::Ending::Stall);
    EXPECT_EQ(test::updateFailure(download(release(body))), "The download stalled. Try again later.");

    server.answerPartly(kPath, body, 1000, FeedServer::Ending::Drop);
    EXPECT_EQ(test::updateFailure(download(release(body))), "The connection dropped while downloading.");

    UpdateInfo unreachable = release(body);
    // A connection that never opens gets the same words as one that drops midway.
    unreachable.url = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(test::closedPort()).arg(kPath));
    EXPECT_EQ(test::updateFailure(download(unreachable)), "The connection dropped while downloading.");
    EXPECT_FALSE(QFile::exists(archive()));
}

}  // namespace
}  // namespace qb
