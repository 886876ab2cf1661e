/*
 * Pins the PBKDF2 derivation to fixed results, so that a change in how text, salt or count is used
 * shows at once.
 */
#include "store/kdf.h"
#include "store/errors.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

TEST(Pbkdf2Sha256, MatchesPublishedVectors) {
    struct Case {
        QString text;
        QByteArray salt;
        std::uint64_t iterations;
        QString expected;
    };
    const Case cases[] = {
        {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
        {"Password", "NaCl", 80000, "4ddc1f9a8753e5b38e315758593ec76038f07aaabca1c6f932638d0b67bc52f2"},
        {"", "", 1, "f7ce0b653d2d72a4108cf5abe912ffdd777616dbbb27a70e8204f3ae2d0f6fad"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(pbkdf2Sha256(c.text, c.salt, c.iterations)), c.expected) << c.text.toStdString();
}

// Both strings look the same, but the last letter is C3 A9 in one and 65 CC 81 in the other, 5
// against 6 bytes in all. Their results differ; normalising the text first would make one of them
// fail.
TEST(Pbkdf2Sha256, DerivesFromUtf8WithoutNormalising) {
    const QString precomposed = QStringLiteral("caf\u00e9");
    const QString combining = QStringLiteral("cafe\u0301");
    EXPECT_EQ(hex(pbkdf2Sha256(precomposed, "salt", 1)),
              "62ee13a6686da4d692a02fc9c69fd4f762004081eddbbc141ea46fec7fd7d1f8");
    EXPECT_EQ(hex(pbkdf2Sha256(combining, "salt", 1)),
              "06b4db62e67188651a93515f09381ee8054e3d56202ce883ca08534f6ceb29d8");
}

// Zero and 2^31 are both refused, the latter one more than a signed 32-bit integer holds. The
// status appears in the message as a signed number.
TEST(Pbkdf2Sha256, RefusedCountReportsTheStatusAsANegativeNumber) {
    for (std::uint64_t iterations : {std::uint64_t{0}, std::uint64_t{1} << 31}) {
        try {
            pbkdf2Sha256("pin", "salt", iterations);
            ADD_FAILURE() << iterations;
        } catch (const InternalError& error) {
            EXPECT_EQ(error.message(), "PBKDF2 derivation failed (-1073741811).");
        }
    }
}

}  // namespace
}  // namespace qb
