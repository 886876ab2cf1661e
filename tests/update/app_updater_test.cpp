/*
 * Runs the clean-up that follows an update on a throwaway program folder and Updates folder. Tests
 * plant .old copies or an install record, call cleanUp() and check both its answer and what is
 * left on disk. Notes come back only for a readable record that names the running version;
 * otherwise the optional is empty.
 */
#include "update/app_updater.h"
#include "store/errors.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qb {
namespace {

class CleanUpAfterUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        // mkpath also makes the parents, so program and program/data exist too. write() makes no
        // folders, so the deepest one has to be there first.
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("program/data/plugins")) &&
                    QDir(root.path()).mkpath(QStringLiteral("Updates")));
    }
    QString program() const { return root.filePath(QStringLiteral("program")); }
    QString updates() const { return root.filePath(QStringLiteral("Updates")); }
    QString record() const { return root.filePath(QStringLiteral("Updates/installed.json")); }
    void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeRecord(const QString& to, const QString& notes) {
        // notes goes in as raw JSON, so callers pass "[]" and not plain text.
        write(record(), QStringLiteral(R"({"from":"0.9.0","to":"%1","notes":%2})").arg(to, notes).toUtf8());
    }
    std::optional<std::vector<ReleaseNote>> cleanUp() { return AppUpdater::cleanUpAfterUpdate(program(), updates()); }

    QTemporaryDir root;
};

TEST_F(CleanUpAfterUpdate, DeletesOldCopiesAtAnyDepthAndNothingElse) {
    // The suffix is matched by case: keep.OLD has to survive while x.old, two folders down, goes.
    for (const char* name : {"quillbrook.old", "data/libapp.so.old", "data/plugins/x.old", "data/keep.OLD", "keep.txt"})
        write(QDir(program()).filePath(name), "x");
    EXPECT_FALSE(cleanUp().has_value());
    EXPECT_FALSE(QFile::exists(QDir(program()).filePath("quillbrook.old")));
    EXPECT_FALSE(QFile::exists(QDir(program()).filePath("data/libapp.so.old")));
    EXPECT_FALSE(QFile::exists(QDir(program()).filePath("data/plugins/x.old")));
    EXPECT_TRUE(QFile::exists(QDir(program()).filePath("data/keep.OLD")));
    EXPECT_TRUE(QFile::exists(QDir(program()).filePath("keep.txt")));
}

TEST_F(CleanUpAfterUpdate, TheRecordOfThisVersionGivesItsNotesOnce) {
    // The second note has no date and no changes, so the round trip through the record covers bare
    // entries too.
    const std::vector<ReleaseNote> installed{{"1.0.0", "2026-12-01", {"Faster diary"}}, {"0.9.5", "", {}}};
    write(record(), installRecordJson("0.9.0", QB_TEST_VERSION, installed));
    EXPECT_EQ(cleanUp(), installed);
    EXPECT_FALSE(QFile::exists(record()));
    EXPECT_FALSE(cleanUp().has_value());
}

TEST_F(CleanUpAfterUpdate, ARecordOfAnotherVersionStaysAndAnUnreadableOneGoes) {
    writeRecord("9.9.9", "[]");
    EXPECT_FALSE(cleanUp().has_value());
    EXPECT_TRUE(QFile::exists(record()));

    // In turn: no JSON, JSON that is no object, the right version without notes, and the right
    // version with a note whose version is malformed.
    for (const QByteArray& broken :
         {QByteArray("not json"), QByteArray("[1,2]"), QStringLiteral(R"({"to":"%1"})").arg(QB_TEST_VERSION).toUtf8(),
          QStringLiteral(R"({"to":"%1","notes":[{"version":"v1"}]})").arg(QB_TEST_VERSION).toUtf8()}) {
        write(record(), broken);
        EXPECT_FALSE(cleanUp().has_value()) << broken.constData();
        EXPECT_FALSE(QFile::exists(record())) << broken.constData();
    }
}

}  // namespace
}  // namespace qb
