/*
 * Checks how AppUpdater reads its update feed: which feed addresses it accepts, how it fetches
 * stable.json and then stable.json.sig, and when the signed manifest yields an UpdateInfo.
 * publish() signs a manifest with the fixture's own key and serves both files, and check() builds
 * an updater that trusts that key. The running version is 0.2.0 throughout, so the versions in the
 * manifests are chosen around it. Failures are compared by their exact user-facing text, which
 * means rewording a message in the updater breaks tests here.
 */
#include "update/app_updater.h"
#include "update/update_signature.h"
#include "update_test_support.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslServer>

namespace qb {
namespace {

using test::FeedServer;

// Has the form of a SHA-256 in lowercase hex. No archive is fetched in these tests, so only the
// form counts.
const QString kSha = QString(64, 'a');

QJsonObject release(const QString& version = "0.3.0") {
    // The file name stays at 0.3.0 whatever version is passed, so a test can change the version
    // alone.
    return {{"version", version}, {"file", "quillbrook-0.3.0.zip"}, {"sha256", kSha}, {"size", 1024}};
}

QByteArray manifest(const QJsonObject& latest, const QJsonValue& notes = {}) {
    QJsonObject object{{"schema", 1}, {"channel", "stable"}, {"latest", latest}};
    if (!notes.isUndefined()) object.insert("notes", notes);
    // Compact output puts no space after a colon, and the shape test relies on that when it
    // replaces the literal text "size":1024.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject changes(const QString& version) {
    return {{"version", version}, {"published", "2026-12-01"}, {"changes", QJsonArray{"Change in " + version}}};
}

class FeedCheck : public ::testing::Test {
protected:
    // Serves the manifest and its signature, by default this test's own, under /updates/.
    void publish(const QByteArray& manifest, std::optional<QString> signature = {}) {
        server.answer("/updates/stable.json", manifest);
        // The signature covers the exact bytes that are served, so a manifest has to be in its
        // final form before it gets here.
        server.answer("/updates/stable.json.sig", signature.value_or(key.sign(manifest)).toUtf8());
    }
    AppUpdater updater(const QString& feed, std::optional<QString> publicKey = {}) {
        return AppUpdater(feed, "install", "Updates", test::testOptions(publicKey.value_or(key.publicKey())));
    }
    Outcome<std::optional<UpdateInfo>> check(const QString& feed, std::optional<QString> publicKey = {}) {
        // The updater is a local that lives until await returns, so it outlasts the check it runs.
        const AppUpdater checking = updater(feed, publicKey);
        return test::await<std::optional<UpdateInfo>>([&](auto done) { checking.check(done); });
    }
    Outcome<std::optional<UpdateInfo>> check() { return check(server.address("/updates/")); }
    QString failure() { return test::updateFailure(check()); }

    test::FeedKey key;
    FeedServer server;
};

TEST(UpdateFeedAddress, IsHttpsOrTheLocalTestAddress) {
    for (const char* accepted : {"https://updates.example.org/updates/", "http://127.0.0.1:8080/updates/"})
        EXPECT_NO_THROW(AppUpdater(accepted, "install", "Updates")) << accepted;
    // The default feed has to pass the same rule, or the program could not construct its own
    // updater.
    EXPECT_NO_THROW(AppUpdater(AppUpdater::builtInFeed(), "install", "Updates"));
    // Besides the wrong schemes there are an address without a host, one with a user name in it,
    // and a relative path.
    for (const char* refused :
         {"http://localhost/updates/", "http://updates.example.org/updates/", "https:///updates/",
          "https://user@updates.example.org/updates/", "ftp://127.0.0.1/updates/", "updates/", ""}) {
        try {
            AppUpdater(refused, "install", "Updates");
            // Reached only when the constructor did not throw. An exception of another type is not
            // caught below and fails the test by itself.
            ADD_FAILURE() << "accepted " << refused;
        } catch (const UpdateException& error) {
            EXPECT_EQ(error.message(), "The update feed must be an HTTPS address.") << refused;
        }
    }
}

TEST_F(FeedCheck, ANewerReleaseComesWithItsNewerNotesNewestFirst) {
    // The notes are out of order on purpose. Against 0.2.0, the entries 0.3.0 and 0.2.1 are newer
    // and come back in that order; 0.2.0 itself and 0.1.0 are left out.
    publish(manifest(release(), QJsonArray{changes("0.1.0"), changes("0.3.0"), changes("0.2.1"), changes("0.2.0")}));
    // The feed address lacks its final slash here, yet the requests below still go to
    // /updates/stable.json.
    const std::optional<UpdateInfo> info = check(server.address("/updates")).get();

    // The manifest is asked for first and its signature second, with nothing else fetched.
    EXPECT_EQ(server.requested(), (QStringList{"/updates/stable.json", "/updates/stable.json.sig"}));
    EXPECT_EQ(server.userAgents(), (QStringList{"Quillbrook/0.2.0", "Quillbrook/0.2.0"}));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->version, "0.3.0");
    // The manifest holds just a file name; the full address comes from joining it to the feed's.
    EXPECT_EQ(info->url, QUrl(server.address("/updates/quillbrook-0.3.0.zip")));
    EXPECT_EQ(info->sha256, kSha);
    EXPECT_EQ(info->size, 1024);
    EXPECT_FALSE(info->required);
    ASSERT_EQ(info->notes.size(), 2u);
    EXPECT_EQ(info->notes[0], (ReleaseNote{"0.3.0", "2026-12-01", {"Change in 0.3.0"}}));
    EXPECT_EQ(info->notes[1].version, "0.2.1");
}

TEST_F(FeedCheck, AMinimumVersionAboveTheProgramMakesTheUpdateRequired) {
    // With 0.2.0 running, a minimum of 0.2.1 forces the update and a minimum of 0.2.0 is already
    // met. Text that is no version is ignored and does not fail the check.
    for (const auto& [minimum, required] : {std::pair{"0.2.1", true}, {"0.2.0", false}, {"no version", false}}) {
        QJsonObject latest = release();
        latest.insert("minimumVersion", minimum);
        publish(manifest(latest));
        const std::optional<UpdateInfo> info = check().get();
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->required, required) << minimum;
        EXPECT_TRUE(info->notes.empty());
    }
}

TEST_F(FeedCheck, AReleaseNoNewerIsNoneWhateverItsNotes) {
    for (const char* latest : {"0.2.0", "0.1.9"}) {
        // The note is malformed, but a release that is the same or older ends the check before
        // that matters.
        publish(manifest(release(latest), QJsonArray{QJsonObject{{"version", "broken"}}}));
        EXPECT_EQ(check().get(), std::nullopt) << latest;
    }
    // The same kind of fault counts once the release is newer: this note has a version and nothing
    // else.
    publish(manifest(release(), QJsonArray{QJsonObject{{"version", "0.3.0"}}}));
    EXPECT_EQ(failure(), "other: Malformed release notes.");
}

TEST_F(FeedCheck, TheManifestIsReadUpToItsCap) {
    QByteArray largest = manifest(release());
    // Spaces after the object are still valid JSON, so the manifest reaches exactly 1,048,576
    // bytes (1 MiB) and still parses. It is signed after the padding.
    largest.append(QByteArray(1'048'576 - largest.size(), ' '));
    publish(largest);
    EXPECT_TRUE(check().get().has_value());

    // The 1,048,577th byte is one too many, even though the signature matches.
    publish(largest + " ");
    EXPECT_EQ(failure(), "Update response is too large.");
    // The manifest is small and valid here, so the refusal comes from the signature response,
    // which has a far lower cap.
    publish(manifest(release()), QString(4097, 'A'));
    EXPECT_EQ(failure(), "Update response is too large.");
}

TEST_F(FeedCheck, ARedirectIsNotFollowed) {
    server.answer("/updates/stable.json", {}, 302, "Location: /elsewhere/stable.json\r\n");
    // A good manifest waits at the new address, so following the redirect would show up as a
    // further request and a different error.
    server.answer("/elsewhere/stable.json", manifest(release()));
    EXPECT_EQ(failure(), "Update server returned 302.");
    EXPECT_EQ(server.requested(), QStringList{"/updates/stable.json"});

    server.answer("/updates/stable.json", manifest(release()));
    EXPECT_EQ(failure(), "Update server returned 404.");  // no signature served
}

TEST_F(FeedCheck, OnlyTheExactSignedBytesVerify) {
    const QByteArray signedManifest = manifest(release());
    const QString signature = key.sign(signedManifest);
    const QByteArray raw = QByteArray::fromBase64(signature.toLatin1());

    // A line break after the base64 text is tolerated.
    publish(signedManifest, signature + "\n");
    EXPECT_TRUE(check().get().has_value());

    QByteArray changed = signedManifest;
    // Turns 1024 into 1025. The manifest stays well-formed with a plausible size, so the signature
    // is all that can catch the change.
    changed[changed.indexOf("1024") + 3] = '5';
    const struct {
        const char* what;
        QByteArray manifest;
        // A raw P-256 signature is 64 bytes, two 32-byte numbers, and the next two cases miss that
        // by one on either side.
        QString signature;
    } refused[] = {{"changed byte", changed, signature},
                   {"63 bytes", signedManifest, QString::fromLatin1(raw.left(63).toBase64())},
                   {"65 bytes", signedManifest, QString::fromLatin1((raw + 'x').toBase64())},
                   {"not base64", signedManifest, "not base64!"},
                   {"empty", signedManifest, ""}};
    for (const auto& c : refused) {
        publish(c.manifest, c.signature);
        EXPECT_EQ(failure(), "The update feed signature is invalid. Nothing was downloaded.") << c.what;
    }
}

TEST_F(FeedCheck, TheBuiltInKeyRefusesATestSignedFeed) {
    publish(manifest(release()));
    // The feed is correctly signed, only by the test's key, so the refusal shows that the key
    // given to the updater decides.
    EXPECT_EQ(test::updateFailure(check(server.address("/updates/"), builtInUpdateKey())),
              "The update feed signature is invalid. Nothing was downloaded.");
}

TEST(UpdateSignature, RefusesKeysThatAreNoP256Point) {
    test::FeedKey key;
    const QByteArray bytes = "{}";
    const QString signature = key.sign(bytes);
    // Proves that the bytes and signature are good, so each refusal below is due to the key.
    EXPECT_TRUE(UpdateSignature::verify(bytes, signature, key.publicKey()));
    // 64 bytes take 88 base64 characters with padding. 88 times A has no padding and decodes to 66
    // bytes, so it has the right text length but the wrong size.
    for (const QString& publicKey :
         {QString::fromLatin1(QByteArray(64, '\0').toBase64()), QString::fromLatin1(QByteArray(64, '\x07').toBase64()),
          QString("A").repeated(88), key.publicKey().left(87), QString()})
        EXPECT_FALSE(UpdateSignature::verify(bytes, signature, publicKey)) << publicKey.toStdString();
}

TEST_F(FeedCheck, AManifestOfAnotherShapeIsNotSupported) {
    const auto with = [](const char* field, const QJsonValue& value) {
        QJsonObject latest = release();
        latest.insert(field, value);
        return manifest(latest);
    };
    // 1e3 and 1024.0 are whole numbers, yet the size has to be written in plain digits. They are
    // patched into the text because a QJsonValue would not keep that spelling. Each shape is
    // signed before it is served, so the format check is what refuses it and not the signature.
    const QByteArray shapes[] = {with("size", 0),
                                 with("size", 536'870'913),
                                 with("size", 1024.5),
                                 manifest(release()).replace("\"size\":1024", "\"size\":1e3"),
                                 manifest(release()).replace("\"size\":1024", "\"size\":1024.0"),
                                 with("size", "1024"),
                                 with("sha256", kSha.toUpper()),
                                 with("sha256", QString(63, 'a')),
                                 with("file", "quillbrook-0.3.0.tar"),
                                 with("file", "../quillbrook.zip"),
                                 with("version", "v0.3.0"),
                                 R"({"schema":2,"channel":"stable","latest":{}})",
                                 manifest(release()).replace("stable", "beta"),
                                 "[1,2]"};
    for (const QByteArray& shape : shapes) {
        publish(shape);
        EXPECT_EQ(failure(), "The update feed format is not supported.") << shape.constData();
    }
    // 512 MiB, the largest size accepted; the list above has the first one refused, a byte more.
    publish(with("size", 536'870'912));
    EXPECT_TRUE(check().get().has_value());
    // The size is read where it stands, whatever the spacing and whatever a text elsewhere holds.
    publish(QByteArrayLiteral(
                "\xEF\xBB\xBF {\"schema\" : 1, \"channel\":\"stable\", \"latest\" : {\"note\": \"\\\"size\\\":1e3\", "
                "\"version\":\"0.3.0\", \"file\":\"quillbrook-0.3.0.zip\", \"sha256\":\"") +
            kSha.toLatin1() + "\", \"si\\u007ae\" :\n 2048 } }");
    ASSERT_TRUE(check().get().has_value());
    EXPECT_EQ(check().get()->size, 2048);
}

TEST_F(FeedCheck, NetworkFailuresAreWordedForTheUser) {
    EXPECT_EQ(test::updateFailure(check(QStringLiteral("http://127.0.0.1:%1/updates/").arg(test::closedPort()))),
              "No connection to the update server.");

    server.silence();
    EXPECT_EQ(failure(), "The update server did not respond.");

    // A second server is needed because the fixture's has been silenced. This one begins to answer
    // and then stalls, which is worded like no answer at all.
    FeedServer stalling;
    stalling.answerPartly("/updates/stable.json", manifest(release()), 10, FeedServer::Ending::Stall);
    EXPECT_EQ(test::updateFailure(check(stalling.address("/updates/"))), "The update server did not respond.");
}

TEST_F(FeedCheck, AnUntrustedCertificateIsRefused) {
    // Nothing here answers HTTP, because the check has to fail in the TLS handshake, before a
    // request is sent.
    QSslServer secure;
    secure.setSslConfiguration(key.selfSignedServer());
    ASSERT_TRUE(secure.listen(QHostAddress::LocalHost));
    EXPECT_EQ(test::updateFailure(check(QStringLiteral("https://127.0.0.1:%1/updates/").arg(secure.serverPort()))),
              "The update server certificate is not trusted.");
}

}  // namespace
}  // namespace qb
