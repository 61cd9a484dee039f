/*
 * Wraps one SQLite connection in Result-returning calls that turn SQLite error codes into errno
 * values. open sets up the connection, and prepare hands out a Statement that owns its
 * sqlite3_stmt and finalizes it on destruction. forEach and run combine prepare, bind and step. A
 * Transaction issues BEGIN IMMEDIATE in begin and rolls back in its destructor unless commit
 * succeeded.
 */
#include "machine/Database.h"

#include <sqlite3.h>

namespace machine {

namespace {

// Another process holding the write lock (a large delete, an import) waits this long at most.
constexpr int kBusyTimeoutMs = 30'000;

int errnoFor(int sqliteCode)
{
    // Extended result codes keep the primary code in the low byte, so masking maps a code such as
    // SQLITE_BUSY_SNAPSHOT to EBUSY.
    switch (sqliteCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return EBUSY;
    case SQLITE_NOMEM: return ENOMEM;
    case SQLITE_READONLY:
    case SQLITE_PERM: return EACCES;
    case SQLITE_FULL: return ENOSPC;
    case SQLITE_CANTOPEN: return ENOENT;
    default: return EIO;
    }
}

} // namespace

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& file, Mode mode)
{
    sqlite3* raw = nullptr;
    // With NOMUTEX, threads that share the connection must lock it themselves. OpenExisting leaves
    // out CREATE, so a missing file fails with ENOENT.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (mode == Mode::CreateOrOpen ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    // The handle is wrapped before rc is checked because SQLite may allocate one even on failure,
    // and the destructor then closes it on every return path.
    std::unique_ptr<Database> db(new Database(raw));
    if (rc != SQLITE_OK) {
        return Error(errnoFor(rc), "open " + file.string() + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
    }
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // A file the user may not write is opened read-only by SQLite, which would let every
    // change fail later, one by one.
    if (sqlite3_db_readonly(raw, "main") == 1) {
        return Error(EACCES, "open " + file.string() + ": the file cannot be written");
    }
    // WAL lets readers go on while one writer holds the lock.
    if (auto wal = db->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"); !wal) {
        return wal.error();
    }
    return db;
}

Database::~Database()
{
    sqlite3_close_v2(m_db);
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

Error Database::lastError(std::string_view context) const
{
    return Error(errnoFor(sqlite3_extended_errcode(m_db)), std::string(context) + ": " + sqlite3_errmsg(m_db));
}

Status Database::exec(std::string_view sql)
{
    std::string text(sql);
    // sqlite3_exec needs a terminated string, hence the copy; it runs every statement in sql,
    // separated by semicolons.
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        return lastError("sqlite");
    }
    return success();
}

Result<Database::Statement> Database::prepare(std::string_view sql)
{
    sqlite3_stmt* stmt = nullptr;
    // Passing the length lets sql be an unterminated string_view; only its first statement is
    // compiled.
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        return lastError("prepare");
    }
    return Statement(*this, stmt);
}

Status Database::forEach(std::string_view sql, const Binder& bind, const RowReader& row)
{
    auto statement = prepare(sql);
    if (!statement) {
        return statement.error();
    }
    // bind runs once, before the first step.
    bind(*statement);
    for (;;) {
        auto step = statement->step();
        if (!step) {
            return step.error();
        }
        if (!*step) {
            return success();
        }
        row(*statement);
    }
}

Status Database::run(std::string_view sql, const Binder& bind)
{
    return forEach(sql, bind, [](const Statement&) {});
}

Database::Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Database::Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    // The moved-from statement keeps a null handle, and finalizing a null handle does nothing in
    // SQLite.
    other.m_stmt = nullptr;
}

Database::Statement& Database::Statement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Database::Statement& Database::Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the view may end before the
    // statement is stepped.
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Database::Statement& Database::Statement::bindBlob(int index, std::string_view bytes)
{
    sqlite3_bind_blob(m_stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

Database::Statement& Database::Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

Result<bool> Database::Statement::step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // The connection holds the code and message of the failed step.
    return m_db->lastError("step");
}

Status Database::Statement::run()
{
    for (;;) {
        auto row = step();
        if (!row) {
            return row.error();
        }
        if (!*row) {
            return success();
        }
    }
}

std::int64_t Database::Statement::columnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string Database::Statement::columnText(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    // A NULL column gives an empty string; the length comes from sqlite3_column_bytes because text
    // may contain zero bytes.
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_stmt, column)) : std::string();
}

std::string Database::Statement::columnBlob(int column) const
{
    const void* blob = sqlite3_column_blob(m_stmt, column);
    return blob ? std::string(static_cast<const char*>(blob), sqlite3_column_bytes(m_stmt, column)) : std::string();
}

bool Database::Statement::columnIsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Database::Transaction::~Transaction()
{
    if (m_open) {
        // The rollback's own result is ignored, since a destructor cannot report it.
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

Status Database::Transaction::begin()
{
    if (auto rc = m_db.exec("BEGIN IMMEDIATE"); !rc) {
        return rc;
    }
    m_open = true;
    return success();
}

Status Database::Transaction::commit()
{
    if (auto rc = m_db.exec("COMMIT"); !rc) {
        return rc;
    }
    // Cleared only after COMMIT succeeded, so a failed commit still rolls back on destruction.
    m_open = false;
    return success();
}

} // namespace machine
