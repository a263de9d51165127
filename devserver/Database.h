#pragma once

// A small RAII layer over one SQLite connection: statements that finalise themselves, values
// bound by position (never pasted into SQL), and a transaction that rolls back unless it is
// committed. Not thread-safe; the store serialises its callers.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace devserver {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);

    // Parameters count from 1, as in SQLite.
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view value);
    // One step: true while a row is available, false when the statement is done.
    bool Step();
    // Runs to the end; for statements that return no rows.
    void Run();

    int64_t Int(int column) const;
    std::string Text(int column) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* stmt) const;
    };
    sqlite3* _db;
    std::unique_ptr<sqlite3_stmt, Finalize> _stmt;
};

class Database {
public:
    // Opens (creating) the file in WAL mode.
    explicit Database(const std::filesystem::path& file);

    void Exec(const char* sql);
    Statement Prepare(std::string_view sql) { return Statement(_db.get(), sql); }
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int64_t Changes() const;

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Close> _db;
};

// BEGIN IMMEDIATE on construction: a money change reads and writes under one write lock.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Database& _db;
    bool _done = false;
};

}  // namespace devserver
