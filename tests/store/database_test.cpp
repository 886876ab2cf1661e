/*
 * Exercises the SQLite wrapper: how statements bind, fail, wait for reuse and outlive their
 * connection, and how one database is copied into another. Database hands out a Statement by its
 * SQL text and takes it back when the Statement ends, so nothing of one use may leak into the
 * next. Errors from SQLite arrive as DatabaseError with the result code, while wrong use of a
 * statement is an InvalidArgument. For copies, backupTo runs to the end and PageCopy allows a look
 * between two steps.
 */
#include "store/database.h"
#include "store/errors.h"
#include "support/schema_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

namespace qb {
namespace {

class StatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        db.exec(QStringLiteral("CREATE TABLE codes(code TEXT NOT NULL UNIQUE)"));
    }

    // The folder must be declared before the connection: members are built in this order and
    // destroyed in reverse, so the path exists when the file is opened and the connection closes
    // before the folder is deleted.
    QTemporaryDir folder;
    Database db = test::openKeyedDatabase(folder.filePath(QStringLiteral("codes.sqlite3")));
};

TEST_F(StatementTest, AFailedStepKeepsItsExtendedCodeAndLeavesTheStatementReusable) {
    Statement insert = db.prepare(QStringLiteral("INSERT INTO codes(code) VALUES(?)"));
    EXPECT_EQ(insert.run({"A01"}), 1);
    try {
        insert.run({"A01"});
        ADD_FAILURE() << "a repeated code was accepted";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
    }
    // The same object is used again after the failure, which works only if the failed step was
    // reset.
    EXPECT_EQ(insert.run({"B02"}), 1);
    // The number of values must match the number of parameters exactly. Too few and too many are
    // both refused, and neither call inserts a row, as the list below confirms.
    EXPECT_THROW(insert.run({}), InvalidArgument);
    EXPECT_THROW(insert.run({"C03", "D04"}), InvalidArgument);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(code) FROM (SELECT code FROM codes ORDER BY code)")).text(),
              QStringLiteral("A01,B02"));
    EXPECT_TRUE(db.autocommit());
}

// SQLite compiles just the first statement of a text and leaves the rest alone, so a second one
// would be skipped silently if it were not refused. Blank text after the semicolon is allowed;
// text with no statement at all is not.
TEST_F(StatementTest, APreparedStatementHoldsExactlyOneStatement) {
    EXPECT_THROW(db.prepare(QStringLiteral("SELECT 1; SELECT 2")), InvalidArgument);
    EXPECT_THROW(db.prepare(QStringLiteral("  ")), InvalidArgument);
    EXPECT_EQ(db.prepare(QStringLiteral("SELECT 1 AS one;  ")).all().front().integer(QStringLiteral("one")), 1);
}

TEST_F(StatementTest, AFunctionDefinedInCodeServesSqlAndItsFailureFailsTheStatement) {
    db.defineFunction("ratio", [](std::int64_t a, std::int64_t b) -> std::int64_t {
        // An exception must not travel through SQLite's C code. It is turned into a failure of the
        // running statement and reaches the caller as a DatabaseError that carries this sentence.
        if (b == 0) throw UserError(QStringLiteral("No ratio of nothing."));
        return a / b;
    });
    // The function works on whole numbers, so 9 divided by 2 gives 4.
    Statement ratio = db.prepare(QStringLiteral("SELECT ratio(?,?)"));
    EXPECT_EQ(ratio.bind({Value(std::int64_t{9}), Value(std::int64_t{2})}).all().front().values().front(),
              Value(std::int64_t{4}));
    // A null argument makes the result null; read as zero, it would have given 0 divided by 2,
    // which is 0.
    EXPECT_TRUE(ratio.bind({Value(), Value(std::int64_t{2})}).all().front().values().front().isNull());
    try {
        ratio.bind({Value(std::int64_t{1}), Value(std::int64_t{0})}).all();
        ADD_FAILURE() << "a failing function gave a result";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("No ratio of nothing."))) << error.message().toStdString();
    }
    // Defined again under the same name, the first stays and prepared statements keep working.
    db.defineFunction("ratio", [](std::int64_t, std::int64_t) -> std::int64_t { return -1; });
    // 8 divided by 2 still gives 4, where the second definition would have answered -1.
    EXPECT_EQ(ratio.bind({Value(std::int64_t{8}), Value(std::int64_t{2})}).all().front().values().front(),
              Value(std::int64_t{4}));
}

// A result code from a call that records nothing on the connection keeps its own code and text.
TEST_F(StatementTest, CheckKeepsTheResultCodeItWasGiven) {
    try {
        // No call has failed with this code on the connection, so the text is the general one for
        // SQLITE_BUSY, with the given label in front.
        db.check(SQLITE_BUSY, "step");
        ADD_FAILURE() << "a busy result passed the check";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.extendedCode(), SQLITE_BUSY);
        EXPECT_EQ(error.message(), QStringLiteral("step: database is locked"));
    }
    // This failure leaves its code and text on the connection. The check below passes the same
    // code, so it can report the detailed message instead of a general one.
    EXPECT_THROW(db.prepare(QStringLiteral("SELECT * FROM missing")), DatabaseError);
    try {
        db.check(SQLITE_ERROR);
        ADD_FAILURE() << "an error result passed the check";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.extendedCode(), SQLITE_ERROR);
        EXPECT_EQ(error.message(), QStringLiteral("no such table: missing"));
    }
}

// Walks the connection's own list of statements, so idle ones waiting for reuse are counted along
// with those in use.
int preparedStatements(Database& db) {
    int count = 0;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db.handle(), nullptr); stmt;
         stmt = sqlite3_next_stmt(db.handle(), stmt))
        ++count;
    return count;
}

// Statements come back to the connection by their text: reset, unbound, and never handed to two users at once.
TEST_F(StatementTest, ARepeatedTextReusesOneIdleStatementAndANestedUseGetsItsOwn) {
    const QString insert = QStringLiteral("INSERT INTO codes(code) VALUES(?)");
    const QString codes = QStringLiteral("SELECT code FROM codes WHERE code > ? ORDER BY code");
    for (const char* code : {"A01", "B02", "C03"}) db.run(insert, {code});
    // The statement that failed goes back to the connection too; the next insert with the same
    // text must find it reset.
    EXPECT_THROW(db.run(insert, {"A01"}), DatabaseError);
    EXPECT_EQ(db.run(insert, {"D04"}), 1);
    const int idle = preparedStatements(db);

    // The outer read still walks its own rows while the same text runs inside it.
    QStringList pairs;
    {
        Statement outer = db.prepare(codes);
        outer.bind({""});
        while (outer.step()) {
            const QString code = outer.row().text(QStringLiteral("code"));
            // The outer statement is still in use, so this call must get one of its own: sharing
            // would rebind the parameter and restart the outer read. For A01 the inner query finds
            // B02, C03 and D04, hence "A01:3".
            pairs << code + QLatin1Char(':') + QString::number(db.rows(codes, {code}).size());
        }
    }
    EXPECT_EQ(pairs, QStringList({"A01:3", "B02:2", "C03:1", "D04:0"}));

    // A statement given back unbound reads its parameter as null.
    const QString given = QStringLiteral("SELECT ?1 AS given");
    // Each call prepares the text, binds nothing and ends the statement on return, so the "x"
    // bound between the two calls would show if it had been left behind.
    auto unboundGiven = [&] {
        Statement stmt = db.prepare(given);
        EXPECT_TRUE(stmt.step());
        return stmt.row().value(QStringLiteral("given"));
    };
    EXPECT_TRUE(unboundGiven().isNull());
    EXPECT_EQ(db.scalar(given, {"x"}).text(), QStringLiteral("x"));
    EXPECT_TRUE(unboundGiven().isNull());
    for (int n = 0; n < 10; ++n) db.rows(codes, {""});
    // Two texts are new since the baseline, the one for codes and the one for given, and each
    // keeps a single idle statement. The additional one from the nested read has not been kept.
    EXPECT_EQ(preparedStatements(db), idle + 2);
    // A thousand different texts leave fewer than a thousand statements, so idle ones are given up
    // at some point and do not pile up while the connection lives.
    for (int n = 0; n < 1000; ++n) db.scalar(QStringLiteral("SELECT %1").arg(n));
    EXPECT_LT(preparedStatements(db), 1000);
    EXPECT_TRUE(db.autocommit());
}

// A schema change under an idle statement is read with the new columns.
TEST_F(StatementTest, AnIdleStatementReadsTheColumnsOfAChangedSchema) {
    db.run(QStringLiteral("INSERT INTO codes(code) VALUES('A01')"));
    const QString all = QStringLiteral("SELECT * FROM codes");
    // This read leaves the statement idle with a single column. SQLite recompiles it at the first
    // step after the schema has changed, so column names fetched before that step would be the old
    // ones.
    EXPECT_EQ(db.rows(all).front().columns(), QStringList({"code"}));
    db.exec(QStringLiteral("ALTER TABLE codes ADD COLUMN label TEXT NOT NULL DEFAULT 'Consult'"));
    const Row row = db.rows(all).front();
    EXPECT_EQ(row.columns(), QStringList({"code", "label"}));
    EXPECT_EQ(row.text(QStringLiteral("label")), QStringLiteral("Consult"));
}

// A statement that outlives its connection's close ends on its own; the reopened connection starts afresh, and a
// moved connection takes its statements with it.
TEST_F(StatementTest, StatementsSurviveCloseReopenAndMove) {
    const QString count = QStringLiteral("SELECT COUNT(*) FROM codes");
    db.run(QStringLiteral("INSERT INTO codes(code) VALUES('A01')"));
    // Held by pointer so that its end can be placed after the close.
    auto left = std::make_unique<Statement>(db.prepare(count));
    EXPECT_EQ(db.scalar(count).integer(), 1);
    db.close();
    EXPECT_THROW(db.scalar(count), DatabaseError);
    // The statement ends when its connection is already closed, so it must not try to return
    // there.
    left.reset();

    db = test::openKeyedDatabase(folder.filePath(QStringLiteral("codes.sqlite3")));
    Statement held = db.prepare(count);
    Database moved = std::move(db);
    // Prepared through db and used after the move: the wrapper object changes, the SQLite
    // connection beneath stays the same.
    EXPECT_EQ(held.all().front().values().front(), Value(1));
    // The assignment ends the old count statement, whose place is now with moved; the next line
    // uses its text again.
    held = moved.prepare(QStringLiteral("SELECT code FROM codes"));
    EXPECT_EQ(moved.scalar(count).integer(), 1);
    EXPECT_EQ(held.all().size(), 1u);
}

class DatabaseBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // 200 bodies of 500 digits make 100,000 characters, more than SQLite's largest page of
        // 65,536 bytes, so a copy of one page per step cannot be done after the first.
        source.exec(
            QStringLiteral("CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200) "
                           "INSERT INTO notes(body) SELECT printf('%0500d', i) FROM n;"));
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // Both connections below take their path from the folder, so it has to be declared first.
    QTemporaryDir folder;
    Database source = test::openKeyedDatabase(path(QStringLiteral("source.sqlite3")));
    Database target = test::openKeyedDatabase(path(QStringLiteral("copy.sqlite3")));
};

TEST_F(DatabaseBackupTest, CopiesEveryPageOneStepAtATime) {
    source.backupTo(target, 1);
    EXPECT_EQ(target.scalar(QStringLiteral("SELECT COUNT(*) FROM notes")).integer(), 200);
    EXPECT_EQ(target.scalar(QStringLiteral("SELECT body FROM notes WHERE id=200")).text(),
              QStringLiteral("%1").arg(200, 500, 10, QLatin1Char('0')));
}

// Until the last step commits, the target is the copy's: a statement would join its open write.
TEST_F(DatabaseBackupTest, TargetRefusesStatementsDuringTheCopyAndKeepsItsDataWhenAbandoned) {
    target.exec(QStringLiteral("CREATE TABLE kept(x)"));
    {
        PageCopy copy(source, target, 1);
        // False means that pages are still to come.
        EXPECT_FALSE(copy.step());
        EXPECT_EQ(copy.pagesCopied(), 1);
        EXPECT_THROW(target.exec(QStringLiteral("INSERT INTO kept VALUES(1)")), DatabaseError);
        EXPECT_THROW(target.rows(QStringLiteral("SELECT * FROM kept")), DatabaseError);
    }
    // Leaving the scope dropped the copy after one page. The target must then be back at its own
    // content, with its table kept and none of the source's tables.
    EXPECT_EQ(target.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='kept'")).integer(), 1);
    EXPECT_EQ(target.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='notes'")).integer(), 0);
}

// Without a bound the copy would retry a file that another connection holds for as long as it holds it.
TEST_F(DatabaseBackupTest, FileHeldByAnotherWriterEndsTheCopyAsBusy) {
    Database writer = test::openKeyedDatabase(path(QStringLiteral("source.sqlite3")));
    // The lock on the source's file keeps the source connection itself from reading the pages it
    // has to copy.
    writer.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    try {
        source.backupTo(target);
        ADD_FAILURE() << "the copy ran while another connection held the file";
    } catch (const DatabaseError& error) {
        // The primary code is compared, so an extended form of busy counts as well.
        EXPECT_EQ(error.primaryCode(), SQLITE_BUSY);
    }
    writer.exec(QStringLiteral("ROLLBACK"));
    // The failed copy must not leave the target inside a transaction; the same two connections
    // then finish the copy once the writer has let go.
    EXPECT_TRUE(target.autocommit());
    source.backupTo(target);
    EXPECT_EQ(target.scalar(QStringLiteral("SELECT COUNT(*) FROM notes")).integer(), 200);
}

}  // namespace
}  // namespace qb
