/*
 * Wraps an SQLite connection, its prepared statements and its page-by-page copy, and turns SQLite
 * result codes into exceptions. Database::prepare() takes an idle statement from the connection's
 * StatementCache or compiles a new one; the Statement owns it, then hands it back when destroyed,
 * or finalizes it when the cache has gone. run(), rows(), one() and scalar() go through that path,
 * while exec() runs its text directly. A PageCopy marks its target as being replaced, and until it
 * ends the target refuses exec() and prepare().
 */
#include "store/database.h"

#include "store/errors.h"
#include "store/money_text.h"

#include <sqlite3.h>
#include <algorithm>
#include <list>
#include <unordered_map>
#include <utility>

namespace qb {

std::int64_t Value::integer() const {
    if (auto* i = std::get_if<std::int64_t>(&_v)) return *i;
    // The negated range test also catches NaN, which fails both comparisons. A real in range loses
    // its fraction: 2.9 becomes 2 and -2.9 becomes -2.
    if (auto* d = std::get_if<double>(&_v)) {
        // SQL turns an integer product past 64 bits (units × unit cents) into a real; it has no whole value.
        if (!(*d >= -0x1p63 && *d < 0x1p63)) refuseAmountTooLarge();
        return static_cast<std::int64_t>(*d);
    }
    // Text that is not a whole number, such as 12.5, gives 0 without an error, as do NULL and
    // blobs.
    if (auto* s = std::get_if<QString>(&_v)) return s->trimmed().toLongLong();
    return 0;
}

double Value::real() const {
    if (auto* d = std::get_if<double>(&_v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&_v)) return static_cast<double>(*i);
    if (auto* s = std::get_if<QString>(&_v)) return s->trimmed().toDouble();
    return 0;
}

QString Value::text() const {
    if (auto* s = std::get_if<QString>(&_v)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&_v)) return QString::number(*i);
    // Seventeen significant digits are enough for any finite double to read back as the same
    // value.
    if (auto* d = std::get_if<double>(&_v)) return QString::number(*d, 'g', 17);
    if (auto* b = std::get_if<QByteArray>(&_v)) return QString::fromUtf8(*b);
    return {};
}

QByteArray Value::blob() const {
    if (auto* b = std::get_if<QByteArray>(&_v)) return *b;
    if (isNull()) return {};
    return text().toUtf8();
}

std::optional<std::int64_t> Value::optInteger() const {
    if (isNull()) return std::nullopt;
    return integer();
}

std::optional<QString> Value::optText() const {
    if (isNull()) return std::nullopt;
    return text();
}

const QStringList& Row::columns() const {
    static const QStringList none;
    return _columns ? *_columns : none;
}

int Row::index(const QString& column) const { return _columns ? static_cast<int>(_columns->indexOf(column)) : -1; }

const Value& Row::value(const QString& column) const {
    return _values[static_cast<size_t>(columnIndex(columns(), column))];
}

int columnIndex(const QStringList& columns, const QString& name) {
    // The match is case-sensitive, and of two columns with the same name the first is found, so a
    // join needs aliases to reach the second.
    const auto at = columns.indexOf(name);
    if (at < 0) throw InvalidArgument(QStringLiteral("The row has no column named %1.").arg(name));
    return static_cast<int>(at);
}

namespace {

// Raises DatabaseError for a result code that is not OK/ROW/DONE.
void checkResult(sqlite3* db, int rc, const char* context) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    // The connection's own code and message add detail only when they are about this result.
    const bool recorded = db && (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff);
    QString message = QString::fromUtf8(recorded ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    if (context) message = QStringLiteral("%1: %2").arg(QString::fromUtf8(context), message);
    throw DatabaseError(message, recorded ? sqlite3_extended_errcode(db) : rc);
}

std::shared_ptr<const QStringList> columnNames(sqlite3_stmt* stmt) {
    auto names = std::make_shared<QStringList>();
    const int n = sqlite3_column_count(stmt);
    names->reserve(n);
    for (int i = 0; i < n; ++i) names->append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    return names;
}

int timesReprepared(sqlite3_stmt* stmt) { return sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0); }

}  // namespace

// The idle prepared statements of one connection by their text, the most recently used first. A statement in use
// is taken out, so two users never share one; the longest idle are finalized beyond the bound.
class StatementCache {
public:
    struct Entry {
        sqlite3_stmt* stmt;
        std::shared_ptr<const QStringList> columns;
    };

    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { clear(); }

    std::optional<Entry> take(const QString& sql) {
        const auto found = _index.find(sql);
        if (found == _index.end()) return std::nullopt;
        // The entry is copied out before the erases, which destroy the list node it lies in.
        Entry entry = found->second->second;
        _idle.erase(found->second);
        _index.erase(found);
        return entry;
    }

    void give(QString sql, Entry entry) noexcept {
        // Resetting ends any read still open, so an idle statement does not hold one, and clearing
        // drops bound text and blobs that would otherwise stay in memory.
        sqlite3_reset(entry.stmt);
        sqlite3_clear_bindings(entry.stmt);
        // A fresh statement made while the cached one was in use is not kept beside it.
        if (_index.count(sql)) {
            sqlite3_finalize(entry.stmt);
            return;
        }
        _idle.emplace_front(sql, std::move(entry));
        _index.emplace(std::move(sql), _idle.begin());
        if (_idle.size() > kCapacity) {
            // The index entry goes first, since its key is read from the list node that pop_back()
            // destroys. With 128 idle statements, giving back one more finalizes the one unused
            // for longest.
            _index.erase(_idle.back().first);
            sqlite3_finalize(_idle.back().second.stmt);
            _idle.pop_back();
        }
    }

    void clear() noexcept {
        for (auto& [sql, entry] : _idle) sqlite3_finalize(entry.stmt);
        _idle.clear();
        _index.clear();
    }

private:
    static constexpr std::size_t kCapacity = 128;
    std::list<std::pair<QString, Entry>> _idle;
    std::unordered_map<QString, std::list<std::pair<QString, Entry>>::iterator> _index;
};

Statement::Statement(sqlite3_stmt* stmt, std::shared_ptr<const QStringList> columns, QString sql,
                     std::weak_ptr<StatementCache> home)
    : _stmt(stmt),
      _columns(std::move(columns)),
      _reprepared(timesReprepared(stmt)),
      _sql(std::move(sql)),
      _home(std::move(home)) {}

// The source is left without a statement, so that only one of the two gives it back or finalizes
// it.
Statement::Statement(Statement&& other) noexcept
    : _stmt(std::exchange(other._stmt, nullptr)),
      _columns(std::move(other._columns)),
      _reprepared(other._reprepared),
      _sql(std::move(other._sql)),
      _home(std::move(other._home)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        _release();
        _stmt = std::exchange(other._stmt, nullptr);
        _columns = std::move(other._columns);
        _reprepared = other._reprepared;
        _sql = std::move(other._sql);
        _home = std::move(other._home);
    }
    return *this;
}

Statement::~Statement() { _release(); }

void Statement::_release() noexcept {
    if (!_stmt) return;
    // The weak pointer yields nothing once the connection was closed or destroyed; the statement
    // is then finalized here, which lets a connection that waited for it go at last.
    if (auto cache = _home.lock()) {
        cache->give(std::move(_sql), {_stmt, std::move(_columns)});
    } else {
        sqlite3_finalize(_stmt);
    }
    _stmt = nullptr;
}

Statement& Statement::bind(int index, const Value& value) {
    int rc = std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return sqlite3_bind_null(_stmt, index);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return sqlite3_bind_int64(_stmt, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                return sqlite3_bind_double(_stmt, index, v);
            } else if constexpr (std::is_same_v<T, QString>) {
                // utf8 dies when this branch returns; SQLITE_TRANSIENT makes SQLite take its own
                // copy before that.
                QByteArray utf8 = v.toUtf8();
                return sqlite3_bind_text64(_stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                           SQLITE_TRANSIENT, SQLITE_UTF8);
            } else {
                return sqlite3_bind_blob64(_stmt, index, v.constData(), static_cast<sqlite3_uint64>(v.size()),
                                           SQLITE_TRANSIENT);
            }
        },
        value.storage());
    checkResult(sqlite3_db_handle(_stmt), rc, "bind");
    return *this;
}

Statement& Statement::bind(const Params& params) {
    // SQLite refuses to bind to a statement that is in the middle of its rows, so it is reset
    // first.
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
    // This is the highest parameter number, not the count of places: a query that uses ?1 four
    // times, as Store::codes() does, takes one value.
    int expected = sqlite3_bind_parameter_count(_stmt);
    if (static_cast<int>(params.size()) != expected) {
        throw InvalidArgument(
            QStringLiteral("The statement takes %1 parameters, %2 were given.").arg(expected).arg(params.size()));
    }
    for (size_t i = 0; i < params.size(); ++i) bind(static_cast<int>(i + 1), params[i]);
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) {
        // Prepared again for a changed schema, the statement may name other columns.
        if (const int reprepared = timesReprepared(_stmt); reprepared != _reprepared) {
            _reprepared = reprepared;
            _columns = columnNames(_stmt);
        }
        return true;
    }
    if (rc == SQLITE_DONE) return false;
    // The statement's own message names the guard or constraint that failed.
    sqlite3* db = sqlite3_db_handle(_stmt);
    // Message and code are fetched before the reset, and before another call on the connection can
    // replace them.
    QString message = QString::fromUtf8(sqlite3_errmsg(db));
    int code = sqlite3_extended_errcode(db);
    sqlite3_reset(_stmt);
    // SUM over integers raises this rather than wrap, only for amounts past 64 bits.
    if (code == SQLITE_ERROR && message == QLatin1String("integer overflow")) refuseAmountTooLarge();
    throw DatabaseError(message, code);
}

Value Statement::value(int column) const {
    // The type is asked before the column is read, since a read may convert the value and leave
    // its type undefined.
    switch (sqlite3_column_type(_stmt, column)) {
        case SQLITE_INTEGER:
            return static_cast<long long>(sqlite3_column_int64(_stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(_stmt, column);
        case SQLITE_TEXT: {
            // The pointer first, then its length, as SQLite asks.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
            return QString::fromUtf8(text, sqlite3_column_bytes(_stmt, column));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(_stmt, column));
            return QByteArray(data, sqlite3_column_bytes(_stmt, column));
        }
        default:
            return {};
    }
}

Row Statement::row() const {
    std::vector<Value> values;
    const int n = sqlite3_column_count(_stmt);
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) values.push_back(value(i));
    return Row(_columns, std::move(values));
}

void Statement::reset() { sqlite3_reset(_stmt); }

Rows Statement::all() {
    Rows result;
    while (step()) result.push_back(row());
    sqlite3_reset(_stmt);
    return result;
}

std::int64_t Statement::run(const Params& params) {
    bind(params);
    // Rows the statement yields are stepped over and dropped. The count returned is that of the
    // connection's last INSERT, UPDATE or DELETE, so after another kind of statement, such as a
    // SELECT, it is an older figure.
    while (step()) {
    }
    return sqlite3_changes64(sqlite3_db_handle(_stmt));
}

Database Database::open(const QString& path, Mode mode) {
    // URI names are taken only where a statement gives one (a backup attached read-only); the paths opened here are
    // absolute file paths, which read the same either way. A connection is only ever used by the thread that opened
    // it, so it takes no lock of its own around every call.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    switch (mode) {
        case Mode::ReadWriteCreate:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        // A missing file is an error in this mode. Backups use it to open the partial file they
        // have already created with owner-only access.
        case Mode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case Mode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
    }
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    // SQLite usually hands out a handle even when opening fails, and it has to be closed; wrapping
    // it before the test lets the destructor do so when this throws.
    Database db(handle, path);
    if (rc != SQLITE_OK) {
        QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
        int code = handle ? sqlite3_extended_errcode(handle) : rc;
        throw DatabaseError(message, code);
    }
    sqlite3_extended_result_codes(handle, 1);
    // Small allocations come from the connection's own pool while it has room; the cached statements hold on to
    // theirs, so the pool is sized for them and the reads still find room beside them.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 1200, 1000);
    // Plain SQLite ignores a key silently: never hand out a connection that cannot encrypt.
    if (db.rows(QStringLiteral("PRAGMA cipher_version")).empty()) {
        throw DatabaseError(QStringLiteral("The database library does not support encryption."), SQLITE_MISUSE);
    }
    return db;
}

Database::Database(sqlite3* db, QString path)
    : _db(db), _path(std::move(path)), _cache(std::make_shared<StatementCache>()) {}

// The cache moves as the same object, so statements made before the move still find their way back
// to it.
Database::Database(Database&& other) noexcept
    : _db(other._db),
      _path(std::move(other._path)),
      _functions(std::move(other._functions)),
      _cache(std::move(other._cache)) {
    other._db = nullptr;
}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        _db = other._db;
        _path = std::move(other._path);
        _functions = std::move(other._functions);
        _cache = std::move(other._cache);
        other._db = nullptr;
    }
    return *this;
}

Database::~Database() { close(); }

void Database::close() {
    // Statements still in use finalize themselves once the cache has gone; the connection waits for them.
    _cache.reset();
    if (_db) {
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

void Database::check(int rc, const char* context) const { checkResult(_db, rc, context); }

// prepare() and exec() call this before anything else. After close() or a move the cache pointer
// is null along with the handle, so prepare() must not get past it.
void Database::_requireUsable() const {
    if (!_db) throw DatabaseError(QStringLiteral("The database is closed."), SQLITE_MISUSE);
    if (_copyTarget) throw DatabaseError(QStringLiteral("The database is being replaced by a copy."), SQLITE_BUSY);
}

void Database::exec(const QString& sql) {
    _requireUsable();
    char* error = nullptr;
    int rc = sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(message, sqlite3_extended_errcode(_db));
    }
}

namespace {

void callIntegerFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto function = *static_cast<Database::IntegerFunction*>(sqlite3_user_data(context));
    try {
        sqlite3_result_int64(context, function(sqlite3_value_int64(arguments[0]), sqlite3_value_int64(arguments[1])));
    } catch (const std::exception& failure) {
        // A C++ exception must not unwind through SQLite's C code. As an SQL error it fails the
        // running statement, and step() raises it again as a DatabaseError.
        sqlite3_result_error(context, failure.what(), -1);
    }
}

}  // namespace

void Database::defineFunction(const char* name, IntegerFunction function) {
    _requireUsable();
    // Redefining a function expires every prepared statement; a connection keeps its first definition.
    if (std::find(_functions.begin(), _functions.end(), name) != _functions.end()) return;
    // SQLite calls the deleter when the connection closes and also when this registration fails,
    // so the allocated pointer is not lost. SQLITE_DETERMINISTIC promises the same result for the
    // same arguments; a function that read the clock would break that.
    check(sqlite3_create_function_v2(_db, name, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, new IntegerFunction(function),
                                     callIntegerFunction, nullptr, nullptr,
                                     [](void* held) { delete static_cast<IntegerFunction*>(held); }),
          name);
    _functions.emplace_back(name);
}

Statement Database::prepare(const QString& sql) {
    _requireUsable();
    if (auto cached = _cache->take(sql)) return Statement(cached->stmt, std::move(cached->columns), sql, _cache);
    QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    check(sqlite3_prepare_v2(_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, &tail));
    if (!stmt) throw InvalidArgument(QStringLiteral("The statement text is empty."));
    // tail points past the first statement: a closing semicolon and blanks are fine, but anything
    // more, even a comment after the semicolon, is refused. No Statement owns stmt yet, so it is
    // finalized by hand.
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(stmt);
        throw InvalidArgument(QStringLiteral("A prepared statement must hold exactly one statement."));
    }
    return Statement(stmt, columnNames(stmt), sql, _cache);
}

std::int64_t Database::run(const QString& sql, const Params& params) { return prepare(sql).run(params); }

Rows Database::rows(const QString& sql, const Params& params) {
    Statement stmt = prepare(sql);
    stmt.bind(params);
    return stmt.all();
}

std::optional<Row> Database::one(const QString& sql, const Params& params) {
    Statement stmt = prepare(sql);
    stmt.bind(params);
    if (!stmt.step()) return std::nullopt;
    return stmt.row();
}

Value Database::scalar(const QString& sql, const Params& params) {
    auto row = one(sql, params);
    // No row and a NULL in the first column look the same to the caller.
    if (!row || row->values().empty()) return {};
    return row->values().front();
}

std::optional<QString> Database::likeContaining(QString text) const {
    // The backslash is doubled first, or the ones put before % and _ would be doubled too: 50%_a
    // becomes %50\%\_a%. LIKE has no escape character of its own in SQLite, so the query has to
    // say ESCAPE '\'.
    const QString pattern = QLatin1Char('%') +
                            text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                                .replace(QLatin1Char('%'), QStringLiteral("\\%"))
                                .replace(QLatin1Char('_'), QStringLiteral("\\_")) +
                            QLatin1Char('%');
    // The limit is in bytes, so the UTF-8 length counts; -1 reads it without changing it. A longer
    // pattern would make LIKE raise an error.
    if (pattern.toUtf8().size() > sqlite3_limit(_db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) return std::nullopt;
    return pattern;
}

std::int64_t Database::changes() const { return sqlite3_changes64(_db); }
std::int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(_db); }
bool Database::autocommit() const { return sqlite3_get_autocommit(_db) != 0; }
int Database::extendedErrorCode() const { return sqlite3_extended_errcode(_db); }
QString Database::errorMessage() const { return QString::fromUtf8(sqlite3_errmsg(_db)); }

void Database::backupTo(Database& target, int pagesPerStep) {
    PageCopy copy(*this, target, pagesPerStep);
    while (!copy.step()) {
    }
}

PageCopy::PageCopy(Database& source, Database& target, int pagesPerStep)
    : _target(target), _backup(nullptr), _pagesPerStep(pagesPerStep) {
    if (!source._db || !target._db) throw DatabaseError(QStringLiteral("The database is closed."), SQLITE_MISUSE);
    // This also throws when another copy is already replacing the target. The source only has to
    // be open, and it stays usable between steps.
    target._requireUsable();
    // The copy replaces the target's schema under its idle statements.
    target._cache->clear();
    _backup = sqlite3_backup_init(target._db, "main", source._db, "main");
    if (!_backup) target.check(sqlite3_extended_errcode(target._db), "backup");
    // Set last, because a constructor that throws runs no destructor to clear it.
    target._copyTarget = true;
}

PageCopy::~PageCopy() {
    // Ending an unfinished copy rolls back what it has written to the target. Both databases must
    // still be open at this point.
    if (_backup) sqlite3_backup_finish(_backup);
    _target._copyTarget = false;
}

bool PageCopy::step() {
    if (!_backup) return true;
    // A pause about as long in all as a statement waits for a busy file.
    constexpr int pauseMs = 10;
    // With 250 pages and 100 a step, two steps return false with 150 and then 50 remaining, and
    // the third completes the copy and returns true.
    const int rc = sqlite3_backup_step(_backup, _pagesPerStep);
    const int primary = rc & 0xff;
    _pageCount = sqlite3_backup_pagecount(_backup);
    _remaining = sqlite3_backup_remaining(_backup);
    if (rc == SQLITE_OK) {
        _waitedMs = 0;
        return false;
    }
    // A busy step counts as unfinished, not failed: it sleeps 10 ms and leaves the retry to the
    // caller's next call. A step that copies pages sets the wait back to zero, so only an unbroken
    // wait reaches the limit.
    if ((primary == SQLITE_BUSY || primary == SQLITE_LOCKED) && _waitedMs < kBusyWaitMillis) {
        sqlite3_sleep(pauseMs);
        _waitedMs += pauseMs;
        return false;
    }
    // Finishing records a failed step on the target connection, so check() reads its message there.
    const int finish = sqlite3_backup_finish(_backup);
    // Cleared before check() can throw, so the destructor does not finish the handle twice, and
    // the target takes statements again even after a failed copy.
    _backup = nullptr;
    _target._copyTarget = false;
    if (rc != SQLITE_DONE) _target.check(rc, "backup");
    _target.check(finish, "backup");
    return true;
}

}  // namespace qb
