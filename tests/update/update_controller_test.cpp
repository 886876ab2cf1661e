#include "update/update_controller.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(UpdateController, HandsOutThePendingNotesOnce) {
    const ReleaseNote note{QStringLiteral("1.0.0"), QStringLiteral("2026-12-01"), {QStringLiteral("Faster diary")}};
    UpdateController updates(QStringLiteral("Backups"), std::vector<ReleaseNote>{note});
    EXPECT_EQ(updates.takePendingNotes(), std::vector<ReleaseNote>{note});
    EXPECT_EQ(updates.takePendingNotes(), std::nullopt);
}

}  // namespace
}  // namespace qb
