/*
 * Checks the platform layer's file writers, file readers and random source against a real file
 * system. Each file test works in its own TempFolder, acts through the platform functions and then
 * inspects the outcome with contents, modeOf and namesIn, which use only the standard library.
 * Comparing the whole folder listing is what reveals a temporary left behind. The tests also pin
 * how each kind of trouble is reported: PlatformError for a failed write or an unsuitable source,
 * false for a name already taken, and an empty optional for a missing file.
 */
#include "platform/files.h"

#include "platform/secure_random.h"
#include "platform/test_folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace qb::platform {
namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::perms modeOf(const std::filesystem::path& path) {
    // The mask keeps the set-id and sticky bits along with the ordinary ones, so a comparison with
    // owner read and write fails if any further bit is set.
    return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // A directory is iterated in no specified order; sorting lets callers compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the umask for as long as it lives.
struct Umask {
    // The umask belongs to the whole process, so the value returned here must be put back or it
    // would affect later tests.
    explicit Umask(mode_t mask) : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }
    mode_t previous;
};

TEST(AtomicFile, ReplacesTheFileWholeOwnerOnlyAndLeavesNothingBeside) {
    test::TempFolder folder;
    const auto path = folder.path() / "practice.key";
    std::ofstream(path) << "old";
    // With a umask of 0 nothing is stripped from a requested mode, so the owner-only mode found
    // below must come from the writer itself.
    Umask open(0);

    writeFileAtomically(path.string(), Bytes{'n', 'e', 'w'});
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(modeOf(path), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"practice.key"});
}

TEST(AtomicFile, AStaleOrHardLinkedTemporaryIsNeverWrittenThroughNorPassesItsMode) {
    test::TempFolder folder;
    const auto key = folder.path() / "practice.key";
    const auto devices = folder.path() / "device.dat";
    const auto elsewhere = folder.path() / "elsewhere";
    std::ofstream(folder.path() / "practice.key.tmp") << "stale";
    std::filesystem::permissions(folder.path() / "practice.key.tmp", std::filesystem::perms(0644));
    std::ofstream(elsewhere) << "untouched";
    std::filesystem::permissions(elsewhere, std::filesystem::perms(0644));
    // If a writer opened the plain ".tmp" name and truncated it, this hard link would carry the
    // new bytes into "elsewhere", and the target would inherit mode 0644.
    std::filesystem::create_hard_link(elsewhere, folder.path() / "device.dat.tmp");

    writeFileAtomically(key.string(), Bytes{'k'});
    writeFileAtomically(devices.string(), Bytes{'d'});
    EXPECT_TRUE(writeFileExclusively((folder.path() / "other.key").string(), Bytes{'o'}));
    for (const auto& written : {key, devices, folder.path() / "other.key"})
        EXPECT_EQ(modeOf(written), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(contents(key), "k");
    EXPECT_EQ(contents(devices), "d");
    // The stale file outlives the write unchanged: writing neither reuses nor removes it, and
    // cleaning up is a separate call.
    EXPECT_EQ(contents(folder.path() / "practice.key.tmp"), "stale");
    EXPECT_EQ(contents(elsewhere), "untouched");
    EXPECT_EQ(modeOf(elsewhere), std::filesystem::perms(0644));

    // Once no writer can race, what interrupted writes left goes; a link goes itself, never what it names.
    std::ofstream(folder.path() / "practice.key.tmp.a1B2c3") << "cut short";
    // This name has the prefix of a temporary, but it is a directory, and the cleanup must leave
    // it.
    std::filesystem::create_directory(folder.path() / "practice.key.tmp.folder");
    removeStaleTemporaries(key.string());
    removeStaleTemporaries(devices.string());
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"device.dat", "elsewhere", "other.key", "practice.key",
                                                                "practice.key.tmp.folder"}));
    EXPECT_EQ(contents(elsewhere), "untouched");
}

TEST(AtomicFile, FailedRenameLeavesNoTemporaryFile) {
    test::TempFolder folder;
    const auto path = folder.path() / "practice.key";
    // A file cannot be renamed over a directory, so the write gets as far as its last step and
    // fails there.
    std::filesystem::create_directories(path / "occupied");

    EXPECT_THROW(writeFileAtomically(path.string(), Bytes{'n', 'e', 'w'}), PlatformError);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"practice.key"});
    EXPECT_TRUE(std::filesystem::is_directory(path / "occupied"));
}

TEST(ExclusiveFile, NeverReplacesAFileAlreadyThere) {
    test::TempFolder folder;
    const auto path = folder.path() / "practice.key";
    EXPECT_TRUE(writeFileExclusively(path.string(), Bytes{'1'}));
    EXPECT_FALSE(writeFileExclusively(path.string(), Bytes{'2'}));
    EXPECT_EQ(contents(path), "1");
    // A link to nothing still occupies its name. Following it would create "nowhere", which the
    // next checks rule out.
    std::filesystem::create_symlink(folder.path() / "nowhere", folder.path() / "dangling");
    EXPECT_FALSE(writeFileExclusively((folder.path() / "dangling").string(), Bytes{'3'}));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "nowhere"));
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"dangling", "practice.key"}));
}

TEST(SmallFile, ReadsARegularFileAndRefusesEverythingElseWithoutBlocking) {
    test::TempFolder folder;
    const auto file = folder.path() / "practice.key";
    std::ofstream(file) << "sealed";
    // The limit is inclusive: six bytes pass with a limit of 6, and the same file is refused with
    // 5 at the end of this test.
    EXPECT_EQ(readSmallFile(file.string(), 6), (Bytes{'s', 'e', 'a', 'l', 'e', 'd'}));
    EXPECT_EQ(readFileStart(file.string(), 3), (Bytes{'s', 'e', 'a'}));
    EXPECT_EQ(readSmallFile((folder.path() / "missing").string(), 6), std::nullopt);

    const auto pipe = folder.path() / "pipe";
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // blocking open would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto endless = folder.path() / "endless";
    std::filesystem::create_symlink("/dev/zero", endless);
    const auto huge = folder.path() / "huge";
    std::ofstream(huge).close();
    // Growing the file gives 1 GiB that reads as zeros. The whole-file reader must refuse it,
    // while the start reader still returns its first two bytes.
    std::filesystem::resize_file(huge, 1ULL << 30);
    for (const auto& other : {pipe, endless, folder.path()}) {
        SCOPED_TRACE(other.string());
        EXPECT_THROW(readSmallFile(other.string(), 1 << 16), PlatformError);
        EXPECT_THROW(readFileStart(other.string(), 16), PlatformError);
    }
    EXPECT_THROW(readSmallFile(huge.string(), 1 << 16), PlatformError);
    EXPECT_EQ(readFileStart(huge.string(), 2), (Bytes{0, 0}));
    EXPECT_THROW(readSmallFile(file.string(), 5), PlatformError);
}

TEST(SecureRandom, GivesFreshBytesOfTheLengthAsked) {
    EXPECT_TRUE(secureRandomBytes(0).empty());
    Bytes first = secureRandomBytes(32);
    EXPECT_EQ(first.size(), 32u);
    // Two independent draws of 32 bytes agree with a chance of 1 in 2^256, so equality would mean
    // repeated output.
    EXPECT_NE(first, secureRandomBytes(32));
}

}  // namespace
}  // namespace qb::platform
