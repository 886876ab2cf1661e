/*
 * Pins down how version text, release notes and the install record are read and written. Versions
 * become three integers and are compared as numbers. Notes pass from JSON to a ReleaseNote and
 * back, and malformed ones must raise a UserError with one fixed message. Written JSON is compared
 * as exact text, so key order and spacing count as much as content.
 */
#include "update/release_note.h"
#include "store/errors.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>

namespace qb {
namespace {

// Seven digits in a group fail where six pass, and a leading zero is dropped, so "1.02.3" gives 1,
// 2, 3. The input "1.2.3\n" guards the end of the match: a regular expression ending in $ can also
// match just before a final newline.
TEST(Versions, ReadOnlyThreeGroupsOfOneToSixDigits) {
    EXPECT_EQ(parseVersion("1.2.3"), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(parseVersion("0.0.0"), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(parseVersion("123456.123456.123456"), (std::array<int, 3>{123456, 123456, 123456}));
    EXPECT_EQ(parseVersion("1.02.3"), (std::array<int, 3>{1, 2, 3}));
    for (const char* text : {"1.2", "1.2.3.4", "1.2.3-beta", "v1.2.3", " 1.2.3", "1.2.3\n", "1234567.0.0", "1..3", ""})
        EXPECT_FALSE(parseVersion(text).has_value()) << text;
}

// As plain text "0.10.0" would sort before "0.9.9"; by number 10 is above 9, so the answer is 1.
// Text that is no version ranks below even 0.0.0, and two such texts are equal.
TEST(Versions, CompareByNumberWithNoVersionOldest) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {{"0.10.0", "0.9.9", 1}, {"0.9.9", "0.10.0", -1}, {"1.02.3", "1.2.3", 0}, {"2.0.0", "1.99.99", 1},
                 {"1.2.4", "1.2.3", 1},  {"word", "0.0.0", -1},   {"0.0.0", "word", 1},   {"word", "other", 0}};
    for (const auto& c : cases) EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(compareVersions(programVersion(), programVersion()), 0);
}

// A call that leaves out published stores a JSON null there, because a default QJsonValue is null.
QJsonObject note(const QString& version, const QJsonValue& changes, const QJsonValue& published = {}) {
    QJsonObject object{{"version", version}};
    if (!changes.isUndefined()) object.insert("changes", changes);
    if (!published.isUndefined()) object.insert("published", published);
    return object;
}

TEST(ReleaseNotes, ReadValidNotesAndRefuseBrokenOnes) {
    // Both limits are met at once: 200 changes of 1000 characters each must still be read.
    const QJsonArray longest = [] {
        QJsonArray changes;
        for (int i = 0; i < 200; ++i) changes.append(QString(1000, 'a'));
        return changes;
    }();
    EXPECT_EQ(ReleaseNote::fromJson(note("1.2.3", longest)).changes.size(), 200);
    // A change is measured in characters: a thousand emoji are a thousand, not two thousand UTF-16 units.
    const auto grins = [](int n) {
        // The count given to fromUcs4 is in code points, so grins(1000) holds 2000 QChars. The
        // temporary string lives until the end of the full expression, long enough to be copied
        // from.
        return QString::fromUcs4(std::u32string(static_cast<std::size_t>(n), U'\U0001F600').data(), n);
    };
    EXPECT_EQ(ReleaseNote::fromJson(note("1.2.3", QJsonArray{grins(1000)})).changes, QStringList{grins(1000)});
    // A published value that is a number or null reads as empty text and does not spoil the note;
    // a change may be empty too.
    EXPECT_EQ(ReleaseNote::fromJson(note("1.2.3", QJsonArray{""}, 5)).published, "");
    EXPECT_EQ(ReleaseNote::fromJson(note("1.2.3", QJsonArray{}, QJsonValue::Null)).published, "");

    // The copy gets entry 201, one past the limit, and longest keeps its 200.
    QJsonArray tooMany = longest;
    tooMany.append("one more");
    for (const QJsonObject& broken :
         {note("1.2", QJsonArray{}), note("v1.2.3", QJsonArray{}), note("1.2.3", tooMany),
          note("1.2.3", QJsonArray{QString(1001, 'a')}), note("1.2.3", QJsonArray{grins(1001)}),
          note("1.2.3", QJsonArray{5}), note("1.2.3", QJsonArray{QJsonValue::Null}), note("1.2.3", QJsonValue::Null),
          note("1.2.3", {}), QJsonObject{{"version", 123}, {"changes", QJsonArray{}}}}) {
        try {
            ReleaseNote::fromJson(broken);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted " << QJsonDocument(broken).toJson().constData();
        } catch (const UserError& error) {
            EXPECT_EQ(error.message(), "Malformed release notes.");
        }
    }
}

// QJsonObject keeps its keys sorted, which would put changes first; output that starts with
// version cannot come from simply serialising one. The changes hold curly quotes, an empty text, a
// newline and a backslash to test the escaping both ways.
TEST(ReleaseNotes, AreWrittenInKeyOrderAndReadBackTheSame) {
    const ReleaseNote original{"1.4.0", "", {"Faster “diary”", "", "Line\nbreak \\ \"quoted\""}};
    const QByteArray written = original.toJson();
    EXPECT_TRUE(written.startsWith(R"({"version":"1.4.0","published":"","changes":["Faster “diary”",)"))
        << written.constData();
    EXPECT_EQ(ReleaseNote::fromJson(QJsonDocument::fromJson(written).object()), original);
}

TEST(InstallRecord, IsCompactWithFromToAndNotesInOrder) {
    const std::vector<ReleaseNote> notes{{"1.2.0", "2026-12-01", {"Faster diary"}}, {"1.1.0", "", {}}};
    EXPECT_EQ(installRecordJson("1.0.0", "1.2.0", notes),
              R"({"from":"1.0.0","to":"1.2.0","notes":[{"version":"1.2.0","published":"2026-12-01","changes":)"
              R"(["Faster diary"]},{"version":"1.1.0","published":"","changes":[]}]})");
    // Without notes the key stays, with an empty array.
    EXPECT_EQ(installRecordJson("1.0.0", "1.2.0", {}), R"({"from":"1.0.0","to":"1.2.0","notes":[]})");
}

}  // namespace
}  // namespace qb
