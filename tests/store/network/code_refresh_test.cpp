/*
 * Drives refreshCodes against a local HTTP stub and checks the reported outcome together with what
 * the store holds afterwards. A test sets the stub's reply, calls the fixture's refresh(), which
 * runs the event loop and turns the callback's exception or flag into one string, and then looks
 * at the requests the stub saw or at the edition count. Refreshes within a test share one store,
 * so what an earlier one installed decides whether a later one is "installed" or "current".
 */
#include "store/network/code_refresh.h"
#include "support/catalogue_release.h"
#include "support/http_stub.h"
#include "support/store_fixture.h"

#include <gmock/gmock.h>
#include <QTest>

using namespace qb;
using namespace std::chrono_literals;
using qb::test::HttpStub;

namespace {

// Exactly 32 characters: dropping the last one gives the 31-character token that is refused below.
const QString kToken = QStringLiteral("k7Rz0-token-of-thirty-two-chars!");

// How the refresh ended: the kind of failure and its message, or whether it installed.
QString described(std::exception_ptr failure, bool installed) {
    if (!failure) return installed ? QStringLiteral("installed") : QStringLiteral("current");
    try {
        // Rethrowing is how the type inside an exception_ptr is reached. Handlers are tried from
        // top to bottom, so the general Error stays last; placed higher, it would take whatever
        // derives from it.
        std::rethrow_exception(failure);
    } catch (const UserError& e) {
        return e.message();
    } catch (const HttpError& e) {
        return QStringLiteral("http: ") + e.message();
    } catch (const ConnectionFailure&) {
        return QStringLiteral("connection failure");
    } catch (const TimeOut&) {
        return QStringLiteral("time-out");
    } catch (const FormatError&) {
        return QStringLiteral("format error");
    } catch (const Error& e) {
        return QStringLiteral("other: ") + e.message();
    }
}

// The header carries the body's own digest, so a bad body gets past the checksum and fails at a
// later check.
HttpStub::Reply releaseReply(const QByteArray& body) {
    return {200, {{"X-Content-SHA256", test::sha256Hex(body).toLatin1()}}, body};
}

class CodeRefreshTest : public test::StoreTest {
protected:
    QString refresh(const QString& base, const QString& token = kToken, HttpLimits limits = {}) {
        // Dies with this call, so a refresh that outlasts the wait cannot write to the local
        // outcome afterwards.
        QObject context;
        std::optional<QString> outcome;
        refreshCodes(
            *store, base, token, &context,
            [&](std::exception_ptr failure, bool installed) { outcome = described(failure, installed); }, limits);
        EXPECT_FALSE(outcome) << "the outcome comes from the event loop";
        // Two minutes, after which a refresh that never reports becomes a failed comparison
        // instead of a blocked run.
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 120000)) return QStringLiteral("(hung)");
        EXPECT_FALSE(outcome->contains(kToken));
        return *outcome;
    }
    std::int64_t editions() {
        return store->database.scalar(QStringLiteral("SELECT COUNT(*) FROM editions")).integer();
    }

    HttpStub stub;
    const QByteArray release = test::releaseBody(1, {test::codeItem("NAPPI", "700", "Tablet")});
};

TEST_F(CodeRefreshTest, RefusedAddressesAndTokensMakeNoConnection) {
    const QString refused = QStringLiteral("Configure an HTTPS server and access token.");
    const QString port = QString::number(QUrl(stub.base()).port());
    // The /api address uses the stub's own port, so accepting its path would show up in the
    // connection count below.
    for (const QString& base :
         {QStringLiteral("https://h/api"), QStringLiteral("https://h/?q"), QStringLiteral("https://h/#top"),
          QStringLiteral("https://u@h/"), QStringLiteral("http://localhost/"), QStringLiteral("ftp://127.0.0.1/"),
          QStringLiteral("http://127.0.0.1:") + port + QStringLiteral("/api"), QStringLiteral("https:///")})
        EXPECT_EQ(refresh(base), refused) << base.toStdString();
    EXPECT_EQ(refresh(stub.base(), kToken.left(31)), refused);
    // A line break inside the token would start a header of its own in the request.
    EXPECT_EQ(refresh(stub.base(), kToken + QStringLiteral("\r\nX-Injected: 1")), refused);
    EXPECT_EQ(refresh(QStringLiteral("http://[::1")), QStringLiteral("format error"));
    EXPECT_EQ(stub.connections(), 0);
}

TEST_F(CodeRefreshTest, InstallsThenAsksWithTheEditionsTag) {
    stub.setReply(releaseReply(release));
    // The added slash must not double up: the request line has a single one before "api".
    EXPECT_EQ(refresh(stub.base() + QLatin1Char('/')), QStringLiteral("installed"));
    EXPECT_EQ(stub.requestLine(), "GET /api/v1/medical-aid-codes HTTP/1.1");
    EXPECT_EQ(stub.requestHeader("Authorization"), "Bearer " + kToken.toLatin1());
    // Nothing is installed yet, so there is no tag to send.
    EXPECT_EQ(stub.requestHeader("If-None-Match"), QByteArray());
    EXPECT_EQ(store->codes(QString()).size(), 1u);

    // The same release again is current, and so is the service's "not modified".
    EXPECT_EQ(refresh(stub.base()), QStringLiteral("current"));
    stub.setReply({304, {}, {}});
    EXPECT_EQ(refresh(stub.base()), QStringLiteral("current"));
    EXPECT_EQ(stub.requestHeader("If-None-Match"), '"' + test::sha256Hex(release).toLatin1() + '"');
    EXPECT_EQ(editions(), 1);
}

TEST_F(CodeRefreshTest, AnswersThatInstallNothing) {
    // Points back at the stub, so following the redirect would add a request and break the count
    // at the end.
    const QByteArray elsewhere = "http://127.0.0.1:" + QByteArray::number(QUrl(stub.base()).port()) + "/other";
    // A 304 is an error here because no edition is installed that it could confirm. The last two
    // bodies carry matching digests, so parsing or the item check refuses them.
    struct Case {
        HttpStub::Reply reply;
        QString outcome;
    } cases[] = {
        {{304, {}, {}}, "http: Server returned 304"},
        {{302, {{"Location", elsewhere}}, {}}, "http: Server returned 302"},
        {{500, {}, "broken"}, "http: Server returned 500"},
        {{200, {}, release}, "Checksum failed."},
        {{200, {{"X-Content-SHA256", test::sha256Hex("other").toLatin1()}}, release}, "Checksum failed."},
        {releaseReply("{\"schema\":1"), "format error"},
        {releaseReply(test::releaseBody(1, {"[]"})), "Invalid item."},
    };
    for (const Case& c : cases) {
        stub.setReply(c.reply);
        EXPECT_EQ(refresh(stub.base()), c.outcome);
    }
    EXPECT_EQ(stub.requests(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(editions(), 0);
}

TEST_F(CodeRefreshTest, BodyCapOf32MiB) {
    QByteArray exact = release;
    // 33554432 is 32 * 1024 * 1024. Trailing blanks leave the JSON valid, so only the size is
    // tested.
    exact.append(33554432 - exact.size(), ' ');
    stub.setReply(releaseReply(exact));
    EXPECT_EQ(refresh(stub.base()), QStringLiteral("installed"));

    // One byte more, and a different release, so a missed cap would raise the edition count to 2.
    const QByteArray over =
        test::releaseBody(2, {test::codeItem("NAPPI", "701", "Syrup")}).leftJustified(33554433, ' ');
    stub.setReply(releaseReply(over));
    EXPECT_EQ(refresh(stub.base()), QStringLiteral("Release too large."));
    EXPECT_EQ(editions(), 1);
}

TEST_F(CodeRefreshTest, SilenceAndRefusalEndTheRefresh) {
    // Short limits end each stalled reply long before refresh() gives up waiting.
    const HttpLimits brief{.connect = 2s, .headers = 300ms, .idle = 300ms};
    stub.setReply({200, {}, release, HttpStub::Mode::Silent});
    EXPECT_EQ(refresh(stub.base(), kToken, brief), QStringLiteral("time-out"));
    stub.setReply(
        {200, {{"X-Content-SHA256", test::sha256Hex(release).toLatin1()}}, release, HttpStub::Mode::StallBody});
    EXPECT_EQ(refresh(stub.base(), kToken, brief), QStringLiteral("time-out"));

    QString closed;
    {
        // Destroyed at the end of the block, which leaves an address where nothing listens.
        HttpStub gone;
        closed = gone.base();
    }
    EXPECT_EQ(refresh(closed), QStringLiteral("connection failure"));
    EXPECT_EQ(editions(), 0);
}

TEST_F(CodeRefreshTest, AbandonedWithItsContext) {
    // Both refreshes get this same release, so the second would end as "current" had the first
    // installed it.
    stub.setReply(releaseReply(release));
    bool ran = false;
    auto context = std::make_unique<QObject>();
    refreshCodes(*store, stub.base(), kToken, context.get(), [&](std::exception_ptr, bool) { ran = true; });
    // Destroyed before the event loop has run, so the refresh is still pending.
    context.reset();
    // A later refresh runs to its end; the abandoned one neither reported nor installed.
    EXPECT_EQ(refresh(stub.base()), QStringLiteral("installed"));
    EXPECT_FALSE(ran);
}

}  // namespace
