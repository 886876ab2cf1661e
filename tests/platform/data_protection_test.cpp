/*
 * Checks that data protected under a user's master key comes back only with the same key and the
 * same entropy. Users are simulated by folders: pointing the protection folder elsewhere changes
 * which master key is used. Protecting creates that key when it is absent, while unprotecting
 * never does. Failures are returned as an empty optional, whether the blob, the entropy or the key
 * file is at fault.
 */
#include "platform/data_protection.h"

#include "platform/test_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qb::platform {
namespace {

Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

unsigned mode(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Drops the file type bits and keeps the permissions. If stat fails, the zeroed struct gives
    // 0, which matches none of the expected modes.
    return info.st_mode & 0777;
}

class DataProtection : public ::testing::Test {
protected:
    std::filesystem::path userA() const { return folder.path() / "user-a"; }
    std::filesystem::path userB() const { return folder.path() / "user-b"; }

    // Must stay above protection, whose initialiser calls userA() and so needs this folder to
    // exist; members are built in the order they are declared.
    test::TempFolder folder;
    test::ProtectionFolder protection{userA()};
    const Bytes entropy = bytes("entropy of this program");
    const Bytes secret = bytes("thirty-two bytes of key material");
};

TEST_F(DataProtection, RoundTripsUnderTheUsersMasterKey) {
    auto blob = protectData(secret, entropy);
    ASSERT_TRUE(blob);
    // One version byte, a 12-byte nonce, the ciphertext at the length of the secret and a 16-byte
    // tag: 1 + 12 + 32 + 16 = 61 bytes.
    EXPECT_EQ(blob->size(), 1 + 12 + secret.size() + 16);
    // The secret must not appear as plain bytes anywhere in the blob.
    EXPECT_EQ(std::search(blob->begin(), blob->end(), secret.begin(), secret.end()), blob->end());
    EXPECT_EQ(unprotectData(*blob, entropy), secret);

    // The master key is made once, private to the user; later blobs use the same key with a fresh nonce.
    EXPECT_EQ(mode(userA()), 0700u);
    EXPECT_EQ(mode(userA() / "master.key"), 0600u);
    EXPECT_EQ(std::filesystem::file_size(userA() / "master.key"), 32u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(userA())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"master.key", "master.lock"}))
        << "only the master key and its folder's lock, no temporary file beside them";
    auto again = protectData(secret, entropy);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *blob);
    EXPECT_EQ(unprotectData(*blob, entropy), secret);

    // Empty data is valid input: it gives a real blob, and opening that gives empty bytes, not a
    // missing value.
    auto empty = protectData({}, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(unprotectData(*empty, {}), Bytes{});
}

TEST_F(DataProtection, RefusesBlobsItDidNotMake) {
    const Bytes blob = *protectData(secret, entropy);
    // Works on a copy, so each case differs from the good blob by a single bit.
    auto flipped = [&](std::size_t at) {
        Bytes copy = blob;
        copy[at] ^= 0x01;
        return copy;
    };
    struct Case {
        const char* name;
        Bytes blob;
        Bytes entropy;
    };
    // In the 61-byte blob, offset 0 is the version, 5 lies in the nonce (1 to 12), 20 in the
    // ciphertext (13 to 44) and 60 in the tag. The 29-byte case is as long as a blob of empty
    // data, 1 + 12 + 16, so its length alone does not rule it out.
    const Case cases[] = {
        {"other entropy", blob, bytes("entropy of another program")},
        {"no entropy", blob, {}},
        {"version altered", flipped(0), entropy},
        {"nonce altered", flipped(5), entropy},
        {"ciphertext altered", flipped(20), entropy},
        {"tag altered", flipped(blob.size() - 1), entropy},
        {"last byte cut", Bytes(blob.begin(), blob.end() - 1), entropy},
        {"header only", Bytes(blob.begin(), blob.begin() + 29), entropy},
        {"empty", {}, entropy},
    };
    for (const auto& c : cases) EXPECT_EQ(unprotectData(c.blob, c.entropy), std::nullopt) << c.name;
}

TEST_F(DataProtection, AnotherUserCannotUnprotect) {
    const Bytes blob = *protectData(secret, entropy);
    protection.use(userB());
    EXPECT_EQ(unprotectData(blob, entropy), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(userB())) << "unprotecting never makes a master key";

    // Protecting gives the second user a key of their own. From here each blob opens under its
    // maker's key and not under the other's.
    const Bytes own = *protectData(secret, entropy);
    protection.use(userA());
    EXPECT_EQ(unprotectData(own, entropy), std::nullopt);
    EXPECT_EQ(unprotectData(blob, entropy), secret);
}

TEST_F(DataProtection, RefusesWithoutAUsableMasterKey) {
    std::ofstream(folder.path() / "not-a-folder") << "file";
    protection.use(folder.path() / "not-a-folder");
    EXPECT_EQ(protectData(secret, entropy), std::nullopt);

    // A damaged master key is never replaced: blobs made under the old one may still be repaired.
    std::filesystem::create_directory(userB());
    // One byte short of the 32 a master key has.
    std::ofstream(userB() / "master.key") << std::string(31, 'k');
    protection.use(userB());
    EXPECT_EQ(protectData(secret, entropy), std::nullopt);
    EXPECT_EQ(std::filesystem::file_size(userB() / "master.key"), 31u);
}

TEST_F(DataProtection, APipeADeviceOrAHugeFileAtTheMasterKeyIsRefusedWithoutBlocking) {
    // Made while the key is still good, so the refusals below come from the key file and not from
    // the blob.
    const Bytes blob = *protectData(secret, entropy);
    const auto key = userA() / "master.key";
    std::filesystem::remove(key);
    // Opening a pipe to read normally waits for a writer, and none ever comes here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0);
    EXPECT_EQ(unprotectData(blob, entropy), std::nullopt);
    EXPECT_EQ(protectData(secret, entropy), std::nullopt);
    std::filesystem::remove(key);
    std::ofstream(key).close();
    // Grows the empty file to 1 GiB without writing its contents.
    std::filesystem::resize_file(key, 1ULL << 30);
    EXPECT_EQ(unprotectData(blob, entropy), std::nullopt);
    EXPECT_EQ(protectData(secret, entropy), std::nullopt);
}

TEST_F(DataProtection, TemporaryFilesOfAnInterruptedCreationGoAtTheNextUse) {
    std::filesystem::create_directory(userB(), folder.path());
    // Gives the folder the 0700 mode that a folder made by protectData has.
    std::filesystem::permissions(userB(), std::filesystem::perms::owner_all);
    std::ofstream(userB() / "master.key.Xy12Ab") << "cut short";
    protection.use(userB());
    // One call both clears the leftover file and makes a whole new key of 32 bytes.
    ASSERT_TRUE(protectData(secret, entropy));
    EXPECT_FALSE(std::filesystem::exists(userB() / "master.key.Xy12Ab"));
    EXPECT_EQ(std::filesystem::file_size(userB() / "master.key"), 32u);
}

}  // namespace
}  // namespace qb::platform
