/*
 * Pulls records one at a time out of CSV text with CsvReader, until next gives an empty optional,
 * and checks the quoting rules and the number reported for a malformed record.
 */
#include "store/csv_reader.h"

#include <gmock/gmock.h>

using namespace qb;
using ::testing::ElementsAre;

namespace {

std::vector<QStringList> records(const QString& text) {
    CsvReader reader(text);
    std::vector<QStringList> all;
    while (auto record = reader.next()) all.push_back(*record);
    return all;
}

// The byte order mark is not part of the first field, CRLF and LF both end a record, and unquoted
// spaces are kept. A closing line break adds no empty record.
TEST(CsvReader, QuotedFieldsHoldCommasQuotesAndLineBreaks) {
    EXPECT_THAT(records(QStringLiteral("\xFEFF"
                                       "a,\"b, c\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",,x \n")),
                ElementsAre(QStringList{QStringLiteral("a"), QStringLiteral("b, c"), QStringLiteral("say \"hi\"")},
                            QStringList{QStringLiteral("two\nlines"), QString(), QStringLiteral("x ")}));
    EXPECT_THAT(records(QStringLiteral("last,\"\"")), ElementsAre(QStringList{QStringLiteral("last"), QString()}));
    EXPECT_TRUE(records(QString()).empty());
}

TEST(CsvReader, AMalformedRecordIsNamed) {
    for (const char* text : {"ok\n\"open", "ok\n\"closed\"then"}) {
        CsvReader reader(QString::fromLatin1(text));
        // Takes the good record first, so the failure must report 2, counting from one.
        reader.next();
        try {
            reader.next();
            ADD_FAILURE() << text;
        } catch (const CsvFormatError& malformed) {
            EXPECT_EQ(malformed.record(), 2);
        }
    }
}

}  // namespace
