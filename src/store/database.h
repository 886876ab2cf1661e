#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_backup;
struct sqlite3_stmt;

namespace qb {

// How long a statement waits for a file that another connection holds before it fails as busy.
inline constexpr int kBusyWaitMillis = 3000;

// One SQL value: null, integer, real, text or blob.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : _v(static_cast<std::int64_t>(v)) {}
    Value(long v) : _v(static_cast<std::int64_t>(v)) {}
    Value(long long v) : _v(static_cast<std::int64_t>(v)) {}
    Value(bool v) : _v(static_cast<std::int64_t>(v ? 1 : 0)) {}
    Value(double v) : _v(v) {}
    Value(QString v) : _v(std::move(v)) {}
    Value(const char* v) : _v(QString::fromUtf8(v)) {}
    Value(QByteArray v) : _v(std::move(v)) {}
    template <class T>
    Value(const std::optional<T>& v) {
        if (v) *this = Value(*v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(_v); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(_v); }
    bool isText() const { return std::holds_alternative<QString>(_v); }
    // Integer value; a null reads 0, a real is truncated (one past 64 bits is refused as an amount too large),
    // text reads as a whole decimal number or else 0.
    std::int64_t integer() const;
    double real() const;
    // Text value; a null reads empty, an integer its decimal digits.
    QString text() const;
    QByteArray blob() const;
    std::optional<std::int64_t> optInteger() const;
    std::optional<QString> optText() const;

    bool operator==(const Value& other) const = default;

    using Storage = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;
    const Storage& storage() const { return _v; }

private:
    Storage _v;
};

using Params = std::vector<Value>;

// One result row, detached from its statement, read by column name.
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> columns, std::vector<Value> values)
        : _columns(std::move(columns)), _values(std::move(values)) {}

    bool has(const QString& column) const { return index(column) >= 0; }
    // Throws InvalidArgument for a column the row does not have.
    const Value& value(const QString& column) const;
    std::int64_t integer(const QString& column) const { return value(column).integer(); }
    QString text(const QString& column) const { return value(column).text(); }
    bool isNull(const QString& column) const { return value(column).isNull(); }
    std::optional<std::int64_t> optInteger(const QString& column) const { return value(column).optInteger(); }
    std::optional<QString> optText(const QString& column) const { return value(column).optText(); }

    const QStringList& columns() const;
    const std::vector<Value>& values() const { return _values; }

private:
    int index(const QString& column) const;
    std::shared_ptr<const QStringList> _columns;
    std::vector<Value> _values;
};

using Rows = std::vector<Row>;

// Where a result's column names hold the named one, for reads that find their columns once; throws InvalidArgument
// when they lack it.
int columnIndex(const QStringList& columns, const QString& name);

class StatementCache;

// A prepared statement with bound parameters. When it ends it goes back, reset and unbound, to the cache of the
// connection that prepared it, or is finalized once that connection has closed.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binds positional parameters 1..n, replacing earlier bindings.
    Statement& bind(const Params& params);
    Statement& bind(int index, const Value& value);
    // Advances; true while a row is available.
    bool step();
    Row row() const;
    // The current row's names and values, for reads that find their columns once rather than per row.
    const QStringList& columns() const { return *_columns; }
    Value value(int column) const;
    void reset();
    // Runs to completion and returns every row.
    Rows all();
    // Binds the parameters, runs to completion and returns the number of rows changed.
    std::int64_t run(const Params& params);

private:
    friend class Database;
    Statement(sqlite3_stmt* stmt, std::shared_ptr<const QStringList> columns, QString sql,
              std::weak_ptr<StatementCache> home);
    void _release() noexcept;
    sqlite3_stmt* _stmt = nullptr;
    std::shared_ptr<const QStringList> _columns;
    // Times the statement had been prepared again for a changed schema when its column names were read.
    int _reprepared = 0;
    QString _sql;
    std::weak_ptr<StatementCache> _home;
};

// One SQLite (SQLCipher) connection.
class Database {
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };

    // Opens a connection, refusing a library that is not SQLCipher.
    static Database open(const QString& path, Mode mode = Mode::ReadWriteCreate);

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool isOpen() const { return _db != nullptr; }
    void close();
    QString path() const { return _path; }

    // Runs one or several statements without parameters.
    void exec(const QString& sql);
    // A statement of that text from this connection's cache, or a fresh one while the cached one is in use.
    Statement prepare(const QString& sql);
    // Runs one statement and returns the number of rows it changed.
    std::int64_t run(const QString& sql, const Params& params = {});
    Rows rows(const QString& sql, const Params& params = {});
    std::optional<Row> one(const QString& sql, const Params& params = {});
    // First column of the first row, or null when there is no row.
    Value scalar(const QString& sql, const Params& params = {});

    // The LIKE pattern, with '\\' as its escape character, that matches every text holding text as it stands; none
    // when it is longer than the longest pattern this connection's LIKE takes.
    std::optional<QString> likeContaining(QString text) const;

    std::int64_t changes() const;
    std::int64_t lastInsertRowId() const;
    bool autocommit() const;
    int extendedErrorCode() const;
    QString errorMessage() const;

    // Copies every page of this database into another in steps of the given page count. Raises DatabaseError,
    // busy or locked among them once either file has been held by another connection for about three seconds.
    void backupTo(Database& target, int pagesPerStep = 4096);

    sqlite3* handle() const { return _db; }

    // An integer function of two integers, for SQL to apply a rule whose home is in C++; defined once per
    // connection, so statements prepared with it stay valid. Either argument null gives null; an exception it
    // raises fails the statement with its message.
    using IntegerFunction = std::int64_t (*)(std::int64_t, std::int64_t);
    void defineFunction(const char* name, IntegerFunction function);

    // Raises DatabaseError for a result code that is not OK/ROW/DONE.
    void check(int resultCode, const char* context = nullptr) const;

private:
    friend class PageCopy;
    Database(sqlite3* db, QString path);
    // Refuses statements while a page copy writes into this connection: they would join its open write.
    void _requireUsable() const;
    sqlite3* _db = nullptr;
    QString _path;
    bool _copyTarget = false;
    // Names of the functions defined on this connection.
    std::vector<std::string> _functions;
    // Shared with the statements handed out, so one that outlives the connection finalizes itself.
    std::shared_ptr<StatementCache> _cache;
};

// The online backup interface: copies every page of one database into another, a bounded number of pages per
// step, so a caller can let other work run between steps. The target is replaced within one write, which commits
// with the last step; until then statements on the target are refused.
class PageCopy {
public:
    PageCopy(Database& source, Database& target, int pagesPerStep = 4096);
    PageCopy(const PageCopy&) = delete;
    PageCopy& operator=(const PageCopy&) = delete;
    // Abandons an unfinished copy; the target keeps its former content.
    ~PageCopy();

    // Copies the next pages; true once every page is copied. A file that another connection holds is retried in
    // short pauses, and raises DatabaseError (busy or locked) once it has been held for about three seconds.
    bool step();
    // Known after the first step.
    int pagesCopied() const { return _pageCount - _remaining; }
    int pageCount() const { return _pageCount; }

private:
    Database& _target;
    sqlite3_backup* _backup;
    int _pagesPerStep;
    int _waitedMs = 0;
    int _pageCount = 0;
    int _remaining = 0;
};

}  // namespace qb
