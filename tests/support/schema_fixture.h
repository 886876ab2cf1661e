#pragma once

#include "store/store.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

namespace qb::test {

// A keyed connection to a database file, without the open sequence.
Database openKeyedDatabase(const QString& path);

// Every foreign key, as "table(column,...)", whose lookup by all its columns the planner cannot
// answer with an index search on all of them.
QStringList foreignKeysWithoutLookupIndex(Database& db);

// A database file shaped with plain SQL the way an older program left it, then opened as a Store.
class OlderDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    QString databasePath() const { return folder.filePath(QStringLiteral("practice.sqlite3")); }
    // Runs statements on the file outside any Store (foreign-key enforcement is off, as on any new connection).
    void prepare(const QString& sql);
    // Builds the Store on the file, running the open sequence.
    void open();
    Rows rows(const QString& sql) { return store->database.rows(sql); }
    Value scalar(const QString& sql) { return store->database.scalar(sql); }

    QTemporaryDir folder;
    std::unique_ptr<Store> store;
};

}  // namespace qb::test
