/*
 * Runs catalogue releases from raw bytes to search results: a body and its SHA-256 go into
 * install, which either stores an edition with its code rows or refuses, and the tests read the
 * result back through edition, codes and direct SQL. Refusals are compared by their sentence, so
 * both the wording and the order in which the checks fire are fixed here. Within a test the store
 * is shared, so the last accepted version decides how a later body is received. Only the closing
 * test calls setUpStaff and signs in; the others install without doing either.
 */
#include "store/permissions.h"
#include "support/accounts_fixture.h"
#include "support/catalogue_release.h"
#include "support/store_fixture.h"
#include "support/test_clock.h"

#include <gmock/gmock.h>

using namespace qb;
using qb::test::codeItem;
using qb::test::refusal;
using qb::test::releaseBody;
using qb::test::sha256Hex;

namespace {

class CatalogueTest : public test::StaffTest {
protected:
    // The digest is taken from the very bytes that are passed, so a failure seen through this
    // helper comes from some rule other than the checksum. True means a new edition was stored,
    // false that this release was already there.
    bool install(const QByteArray& body) { return store->install(body, sha256Hex(body)); }
    // The sentence of the refusal, the kind of any other failure, or "(accepted)".
    QString outcome(const QByteArray& body) {
        // FormatError and DatabaseError pass through refusal and are named here. The bool of
        // install is dropped, so a repeated release that gives false also reads as "(accepted)".
        try {
            return refusal([&] { install(body); });
        } catch (const FormatError&) {
            return QStringLiteral("(format error)");
        } catch (const DatabaseError&) {
            return QStringLiteral("(database error)");
        }
    }
    // system:code of every code row, in table order.
    std::vector<QString> storedCodes() {
        // Each key begins with the version, as in "2 ICD10:A01", so rows kept from an older
        // edition can be told from those of the newest. The fixed sort order is what lets the
        // tests compare with ElementsAre.
        std::vector<QString> keys;
        for (const Row& row : store->database.rows(QStringLiteral("SELECT * FROM codes ORDER BY version,system,code")))
            keys.push_back(row.text(QStringLiteral("version")) + QLatin1Char(' ') + row.text(QStringLiteral("system")) +
                           QLatin1Char(':') + row.text(QStringLiteral("code")));
        return keys;
    }
    std::int64_t editions() { return count(QStringLiteral("SELECT COUNT(*) FROM editions")); }
};

TEST_F(CatalogueTest, InstallsEditionsAndSearchesOnlyTheNewest) {
    test::TestClock clock{"2026-03-02T07:00:00Z"};
    const QByteArray first = releaseBody(1, {codeItem("NAPPI", "700", "Old tablet")});
    EXPECT_TRUE(install(first));
    // This item is spelled out by hand: its keys come in another order, its system, code and
    // description are padded, its end date is an explicit null and it has an unknown key. The
    // padding must be gone when the row is read back, and the extra key must not cause a refusal.
    const QByteArray second = releaseBody(
        2, {R"({"validFrom":"2024-01-01","validTo":null,"system":" ICD10 ","code":" A01 ","description":" Fever ",)"
            R"("note":"ignored"})",
            codeItem("NAPPI", "701", "Syrup", "2024-01-01", "2024-12-31")});
    EXPECT_TRUE(install(second));

    auto edition = store->edition();
    ASSERT_TRUE(edition);
    EXPECT_EQ(edition->integer(QStringLiteral("version")), 2);
    EXPECT_EQ(edition->text(QStringLiteral("digest")), sha256Hex(second));
    // The clock was set without a fraction of a second; the stored instant still carries three
    // digits of milliseconds.
    EXPECT_EQ(edition->text(QStringLiteral("installed")), QStringLiteral("2026-03-02T07:00:00.000Z"));

    // An empty query lists the newest edition only. The row of version 1 is missing here although
    // storedCodes below still finds it in the table.
    Rows codes = store->codes(QString());
    ASSERT_EQ(codes.size(), 2u);
    const Row& fever = codes[0];
    EXPECT_EQ(fever.text(QStringLiteral("system")), QStringLiteral("ICD10"));
    EXPECT_EQ(fever.text(QStringLiteral("code")), QStringLiteral("A01"));
    EXPECT_EQ(fever.text(QStringLiteral("description")), QStringLiteral("Fever"));
    EXPECT_EQ(fever.text(QStringLiteral("valid_from")), QStringLiteral("2024-01-01"));
    EXPECT_TRUE(fever.isNull(QStringLiteral("valid_to")));
    // Search does not filter by validity: this code ended on 2024-12-31, more than a year before
    // the date of the test clock, and is still returned.
    EXPECT_EQ(codes[1].text(QStringLiteral("valid_to")), QStringLiteral("2024-12-31"));
    EXPECT_THAT(storedCodes(), ::testing::ElementsAre("1 NAPPI:700", "2 ICD10:A01", "2 NAPPI:701"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events")), 0);
}

// With version 5 stored, the same bytes again give false and no error, while other bytes under
// version 5 and a body of version 4 are refused with one shared sentence. A correction to a
// release therefore needs a higher version number.
TEST_F(CatalogueTest, RepeatedStaleAndChangedReleases) {
    const QByteArray current = releaseBody(5, {codeItem("NAPPI", "1", "One")});
    ASSERT_TRUE(install(current));
    EXPECT_FALSE(install(current));
    const QByteArray changed = releaseBody(5, {codeItem("NAPPI", "1", "One, renamed")});
    const QByteArray older = releaseBody(4, {codeItem("NAPPI", "1", "One")});
    // The stale check comes before the items are read.
    const QByteArray olderWithBadItems = releaseBody(4, {"7"});
    for (const QByteArray& body : {changed, older, olderWithBadItems})
        EXPECT_EQ(outcome(body), QStringLiteral("Stale or changed release."));
    EXPECT_EQ(editions(), 1);
}

// A missing digest, the right digest in upper case and the digest of other bytes all fail alike,
// so the comparison is exact down to the case of the hex letters.
TEST_F(CatalogueTest, ChecksumIsCheckedFirstAfterThePermission) {
    const QByteArray body = releaseBody(1, {codeItem("NAPPI", "1", "One")});
    for (const std::optional<QString>& digest :
         {std::optional<QString>(), std::optional<QString>(sha256Hex(body).toUpper()),
          std::optional<QString>(sha256Hex("other"))})
        EXPECT_EQ(refusal([&] { store->install(body, digest); }), QStringLiteral("Checksum failed."));
    // This body is not JSON either. Getting the checksum sentence instead of a FormatError shows
    // that the bytes are not parsed before the digest has matched.
    EXPECT_EQ(refusal([&] { store->install("not json", std::nullopt); }), QStringLiteral("Checksum failed."));
    EXPECT_EQ(editions(), 0);
}

// The expected outcomes fall into three groups. Broken JSON or broken UTF-8 ends as a FormatError;
// a wrong shape, schema or number type is an "Unknown catalogue."; a well-shaped release with a
// version outside 1 to 2147483647, or with no codes, is an "Invalid release."
TEST_F(CatalogueTest, ReleaseOutline) {
    const QString item = codeItem("NAPPI", "1", "One");
    struct Case {
        QByteArray body;
        QString outcome;
    } cases[] = {
        {R"({"schema":1,"version":1.5,"codes":[)" + item.toUtf8() + "]}", "Unknown catalogue."},
        {R"({"schema":1,"version":"1","codes":[)" + item.toUtf8() + "]}", "Unknown catalogue."},
        {R"({"schema":2,"version":1,"codes":[)" + item.toUtf8() + "]}", "Unknown catalogue."},
        {R"({"schema":"1","version":1,"codes":[)" + item.toUtf8() + "]}", "Unknown catalogue."},
        {R"({"schema":1,"version":1,"codes":{}})", "Unknown catalogue."},
        {R"({"schema":1,"codes":[]})", "Unknown catalogue."},
        {"[" + releaseBody(1, {item}) + "]", "Unknown catalogue."},
        {releaseBody(0, {item}), "Invalid release."},
        {releaseBody(-3, {item}), "Invalid release."},
        {R"({"schema":1,"version":2147483648,"codes":[)" + item.toUtf8() + "]}", "Invalid release."},
        {releaseBody(1, {}), "Invalid release."},
        {releaseBody(1, {codeItem("NAPPI", "1", "Caf")}).replace("Caf\"", "Caf\xC3\""), "(format error)"},
        {"{\"schema\":1,", "(format error)"},
        {releaseBody(1, {item}) + "x", "(format error)"},
        {"", "(format error)"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(c.body), c.outcome) << c.body.toStdString();
    EXPECT_EQ(editions(), 0);
    // Numbers are judged by value and not by spelling: 1.0 passes as schema 1, and 2147483647.0 as
    // the highest version, one below the refused 2147483648. This body has to come last, since any
    // lower version would be stale after it.
    EXPECT_EQ(outcome(R"({"schema":1.0,"version":2147483647.0,"codes":[)" + item.toUtf8() + "]}"),
              QStringLiteral("(accepted)"));
}

// An item is checked in stages: it must be an object, then its dates and system must be usable
// fields, then the dates and the system's pattern must hold, and only then come code and
// description. Items that break two rules show the order: "nappi" with a code of 49 characters is
// refused for its type, not for the code's length.
TEST_F(CatalogueTest, ItemRulesInTheirOrder) {
    // The longest description that is accepted, in the last case; one space in front makes it 501
    // characters and gets it refused.
    const QString d500(500, QLatin1Char('d'));
    struct Case {
        QString item;
        QString outcome;
    } cases[] = {
        {"\"text\"", "Invalid item."},
        {"null", "Invalid item."},
        {R"({"system":"NAPPI","code":"1","description":"One"})", "Invalid field."},
        {R"({"validFrom":20240101,"system":"NAPPI","code":"1","description":"One"})", "Invalid field."},
        {codeItem("NAPPI", "1", "One", "   "), "Invalid field."},
        {codeItem("NAPPI", "1", "One", " 2024-01-01"), "Invalid field."},
        {codeItem("NAPPI", "1", "One", "2024-01-01", ""), "Invalid field."},
        {codeItem(QString(33, QLatin1Char('A')), "1", "One"), "Invalid field."},
        {codeItem("  ", "1", "One"), "Invalid field."},
        // The dates and the system's pattern are checked before the code and the description.
        {codeItem("nappi", QString(49, QLatin1Char('c')), "One"), "Invalid code dates or type."},
        {codeItem("NA PPI", "1", "One"), "Invalid code dates or type."},
        {codeItem("NAPPI", "1", "One", "2024-02-30"), "Invalid code dates or type."},
        {codeItem("NAPPI", "1", "One", "2024-3-01"), "Invalid code dates or type."},
        {codeItem("NAPPI", "1", "One", "2024-03-02", "2024-03-01"), "Invalid code dates or type."},
        {codeItem("NAPPI", QString(49, QLatin1Char('c')), "One"), "Invalid field."},
        {codeItem("NAPPI", " ", "One"), "Invalid field."},
        {R"({"validFrom":"2024-01-01","system":"NAPPI","code":1,"description":"One"})", "Invalid field."},
        {codeItem("NAPPI", "1", QLatin1Char(' ') + d500), "Invalid field."},
        {codeItem("NAPPI", "1", ""), "Invalid field."},
        {codeItem("A_Z-09", QString(48, QLatin1Char('c')), d500, "2024-02-29", "2024-02-29"), "(accepted)"},
    };
    // The accepted case must stay at the end. Once version 1 is stored, a different body with the
    // same version would be refused as stale before its items are read.
    for (const Case& c : cases) {
        // A good item before the bad one shows that nothing of the release stays behind.
        const QByteArray body = releaseBody(1, {codeItem("ICD10", "A00", "Cholera"), c.item});
        EXPECT_EQ(outcome(body), c.outcome) << c.item.toStdString();
    }
    // The one edition is that of the accepted last case; every refused body took its good first
    // item down with it.
    EXPECT_EQ(editions(), 1);
}

// 498 letters and two spaces make 500 characters, just within the limit, and 498 are stored.
// Together with the refused case of a space and 500 letters this shows that the raw length counts,
// not the trimmed one.
TEST_F(CatalogueTest, DescriptionIsMeasuredBeforeTrimming) {
    const QString d498(498, QLatin1Char('d'));
    ASSERT_TRUE(install(releaseBody(1, {codeItem("NAPPI", "1", QLatin1Char(' ') + d498 + QLatin1Char(' '))})));
    EXPECT_EQ(store->codes(QString()).at(0).text(QStringLiteral("description")), d498);
}

// Both failing releases begin with a valid item, so a partial install would show up as "2 NAPPI:2"
// or as a second edition. The edition and its codes must be written together or not at all.
TEST_F(CatalogueTest, FailedInstallLeavesTheCatalogueAsItWas) {
    ASSERT_TRUE(install(releaseBody(1, {codeItem("NAPPI", "1", "One")})));
    const QString good = codeItem("NAPPI", "2", "Two");
    EXPECT_EQ(outcome(releaseBody(2, {good, codeItem("nappi", "3", "Three")})),
              QStringLiteral("Invalid code dates or type."));
    // A system and code given twice fails on the table's key.
    EXPECT_EQ(outcome(releaseBody(2, {good, codeItem("NAPPI", " 2 ", "Again")})), QStringLiteral("(database error)"));
    EXPECT_EQ(editions(), 1);
    EXPECT_THAT(storedCodes(), ::testing::ElementsAre("1 NAPPI:1"));
    EXPECT_EQ(store->edition()->integer(QStringLiteral("version")), 1);
}

TEST_F(CatalogueTest, SearchFoldsAsciiLettersAndStopsAt200) {
    // Before the first install a search finds nothing and does not fail.
    EXPECT_TRUE(store->codes(QString()).empty());
    std::vector<QString> items{codeItem("ICD10", "J45", "Asthma"), codeItem("NAPPI", "x7", "Inhaler for asthma"),
                               codeItem("TARIFF", "0190", "Consultation"), codeItem("ASTHMA-KIT", "1", "Kit")};
    // These 250 rows share one system, enough to run past the limit of 200 that the "bulk" query
    // meets below.
    for (int i = 0; i < 250; ++i)
        items.push_back(codeItem("BULK", QStringLiteral("%1").arg(i, 3, 10, QChar('0')), "Bulk"));
    ASSERT_TRUE(install(releaseBody(3, items)));

    auto keys = [&](const QString& query) {
        std::vector<QString> found;
        for (const Row& row : store->codes(query))
            found.push_back(row.text(QStringLiteral("system")) + QLatin1Char(':') + row.text(QStringLiteral("code")));
        return found;
    };
    // The query is trimmed and may match in any of three columns: ASTHMA-KIT is found by its
    // system, J45 and x7 by their descriptions, and in the next check x7 by its code.
    EXPECT_THAT(keys(QStringLiteral(" ASTHMA ")), ::testing::ElementsAre("ASTHMA-KIT:1", "ICD10:J45", "NAPPI:x7"));
    EXPECT_THAT(keys(QStringLiteral("X7")), ::testing::ElementsAre("NAPPI:x7"));
    // The percent sign is looked up as plain text; taken as an SQL wildcard it would match every
    // row.
    EXPECT_THAT(keys(QStringLiteral("%")), ::testing::IsEmpty());
    EXPECT_EQ(store->codes(QStringLiteral("bulk")).size(), 200u);
    // Results are sorted by system, so the item given fourth leads the list, ahead of the BULK
    // rows.
    EXPECT_EQ(keys(QString()).front(), QStringLiteral("ASTHMA-KIT:1"));
}

// Installing and searching need the same permission: alice is refused both, while bea gets through
// with the billing role. As alice passes no digest and still hears about her access, the
// permission is checked before the checksum.
TEST_F(CatalogueTest, CodesPermissionWithoutAuditEvent) {
    setUpStaff();
    const QByteArray body = releaseBody(1, {codeItem("NAPPI", "1", "One")});
    signInAs(QStringLiteral("alice"), test::testPassphrase());
    // Counted after the sign-in, so the comparison below covers the two refusals alone.
    const std::int64_t events = count(QStringLiteral("SELECT COUNT(*) FROM audit_events"));
    const QString denied = QStringLiteral("Your local account does not have access to this action.");
    EXPECT_EQ(refusal([&] { store->install(body, std::nullopt); }), denied);
    EXPECT_EQ(refusal([&] { store->codes(QString()); }), denied);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM audit_events")), events);
    // Reading the edition does not call for this permission: alice gets an empty answer here and
    // no refusal.
    EXPECT_FALSE(store->edition());

    test::addAccount(*store, QStringLiteral("bea"), role::billing, {practice});
    signInAs(QStringLiteral("bea"), test::testPassphrase());
    EXPECT_TRUE(install(body));
    EXPECT_EQ(store->codes(QString()).size(), 1u);
}

}  // namespace
