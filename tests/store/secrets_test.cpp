/*
 * Compares a sixteen-byte secret with values that differ in the first byte, the last byte or only
 * the length, trying both argument orders since the answer must not depend on which side is
 * shorter.
 */
#include "store/secrets.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace qb {
namespace {

TEST(SameSecret, MatchesOnlyTheSameBytesAtTheSameLength) {
    const QByteArray secret = QByteArrayLiteral("0123456789abcdef");
    const std::vector<std::pair<QByteArray, bool>> cases{
        {secret, true},
        {QByteArrayLiteral("x123456789abcdef"), false},
        {QByteArrayLiteral("0123456789abcdex"), false},
        {secret.left(15), false},
        {secret + '0', false},
        {QByteArray(), false},
    };
    for (const auto& [other, same] : cases) {
        EXPECT_EQ(sameSecret(secret, other), same) << other.toStdString();
        EXPECT_EQ(sameSecret(other, secret), same) << other.toStdString();
    }
    // Two empty values count as equal, although an empty one never matches the filled secret
    // above.
    EXPECT_TRUE(sameSecret(QByteArray(), QByteArray()));
}

}  // namespace
}  // namespace qb
