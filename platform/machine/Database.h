// A thin RAII layer over SQLite for the machine's stores: one connection, prepared statements
// that reset themselves, and transactions that roll back unless committed.
#pragma once

#include "machine/Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace machine {

class Database {
public:
    enum class Mode { CreateOrOpen, OpenExisting };
    // Opens the file (creating it with CreateOrOpen) in WAL mode with a busy timeout, so that
    // several processes can share it.
    static Result<std::unique_ptr<Database>> open(const std::filesystem::path& file, Mode mode = Mode::CreateOrOpen);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Status exec(std::string_view sql);
    sqlite3* handle() const { return m_db; }
    std::int64_t lastInsertId() const;
    int changes() const;
    Error lastError(std::string_view context) const;

    class Statement {
    public:
        Statement(Database& db, sqlite3_stmt* stmt) : m_db(&db), m_stmt(stmt) {}
        ~Statement();
        Statement(Statement&& other) noexcept;
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        Statement& operator=(Statement&&) = delete;

        Statement& bind(int index, std::int64_t value);
        Statement& bind(int index, std::string_view text);
        Statement& bindBlob(int index, std::string_view bytes);
        Statement& bindNull(int index);
        // true: a row is ready; false: done. Errors are thrown away into `error()`.
        Result<bool> step();
        Status run(); // steps to the end
        std::int64_t columnInt(int column) const;
        std::string columnText(int column) const;
        std::string columnBlob(int column) const;
        bool columnIsNull(int column) const;

    private:
        Database* m_db;
        sqlite3_stmt* m_stmt;
    };
    Result<Statement> prepare(std::string_view sql);

    using Binder = std::function<void(Statement&)>;
    using RowReader = std::function<void(const Statement&)>;
    // Prepares `sql`, lets `bind` fill its parameters and hands every result row to `row`.
    Status forEach(std::string_view sql, const Binder& bind, const RowReader& row);
    // The same for a statement that returns no rows.
    Status run(std::string_view sql, const Binder& bind);

    // BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() succeeded.
    class Transaction {
    public:
        explicit Transaction(Database& db) : m_db(db) {}
        ~Transaction();
        Status begin();
        Status commit();

    private:
        Database& m_db;
        bool m_open = false;
    };

private:
    explicit Database(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
};

} // namespace machine
