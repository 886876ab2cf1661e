#pragma once

#include "store/store.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

namespace qb::test {

// The sentence of the user error the call raises, or "(accepted)" when it raises none.
template <class Call>
QString refusal(Call&& call) {
    try {
        call();
    } catch (const UserError& error) {
        return error.message();
    }
    return QStringLiteral("(accepted)");
}

// A fixed, valid database key for tests.
QString testKey();

// Opens (creating when missing) a keyed database and builds a Store on it with a low work factor.
std::unique_ptr<Store> openTestStore(const QString& path, const QString& key = testKey());
// The same with the given options; default options give the program's real work factor.
std::unique_ptr<Store> openTestStore(const QString& path, const QString& key, StoreOptions options);

// A fresh encrypted practice database in its own temporary folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    QString databasePath() const { return folder.filePath(QStringLiteral("practice.sqlite3")); }
    // Closes and reopens the Store on the same file, running the schema sequence again.
    void reopen();
    // The first column of the query's one row, for counts.
    std::int64_t count(const QString& sql, const Params& params = {});
    std::int64_t rowCount(const QString& table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }

    QTemporaryDir folder;
    std::unique_ptr<Store> store;
};

}  // namespace qb::test
