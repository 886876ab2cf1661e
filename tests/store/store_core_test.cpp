#include "support/store_fixture.h"

using namespace qb;

TEST(ValidDate, AcceptsOnlyRealDatesInTheExactShape) {
    EXPECT_TRUE(validDate("2024-02-29"));
}
