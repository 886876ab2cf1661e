#include "platform/files.h"

#include "platform/secure_random.h"
#include "platform/test_folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qb::platform {
namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AtomicFile, ReplacesTheFileWhole) {
    test::TempFolder folder;
    const auto path = folder.path() / "practice.key";
    std::ofstream(path) << "old";
    std::ofstream(folder.path() / "practice.key.tmp") << "stale temporary file";

    writeFileAtomically(path.string(), Bytes{'n', 'e', 'w'});
    EXPECT_EQ(contents(path), "new");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "practice.key.tmp"));
}

TEST(AtomicFile, FailedRenameLeavesNoTemporaryFile) {
    test::TempFolder folder;
    const auto path = folder.path() / "practice.key";
    std::filesystem::create_directories(path / "occupied");

    EXPECT_THROW(writeFileAtomically(path.string(), Bytes{'n', 'e', 'w'}), PlatformError);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "practice.key.tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(path / "occupied"));
}

TEST(AtomicFile, TemporaryNameTakenByAFolderIsLeftAlone) {
    test::TempFolder folder;
    const auto path = folder.path() / "practice.key";
    std::ofstream(path) << "old";
    std::filesystem::create_directory(folder.path() / "practice.key.tmp");

    EXPECT_THROW(writeFileAtomically(path.string(), Bytes{'n', 'e', 'w'}), PlatformError);
    EXPECT_EQ(contents(path), "old");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "practice.key.tmp"));
}

TEST(AtomicFile, TemporaryNameTakenByALinkIsNeitherFollowedNorRemoved) {
    test::TempFolder folder;
    const auto path = folder.path() / "practice.key";
    const auto elsewhere = folder.path() / "elsewhere";
    std::ofstream(elsewhere) << "untouched";
    std::filesystem::create_symlink(elsewhere, folder.path() / "practice.key.tmp");

    EXPECT_THROW(writeFileAtomically(path.string(), Bytes{'n', 'e', 'w'}), PlatformError);
    EXPECT_EQ(contents(elsewhere), "untouched");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "practice.key.tmp"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SecureRandom, GivesFreshBytesOfTheLengthAsked) {
    EXPECT_TRUE(secureRandomBytes(0).empty());
    Bytes first = secureRandomBytes(32);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(first, secureRandomBytes(32));
}

}  // namespace
}  // namespace qb::platform
