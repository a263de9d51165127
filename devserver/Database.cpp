/*
 * Turns SQLite's result codes into DatabaseError, so a failed prepare, bind, step or exec cannot
 * pass unnoticed. A Statement is prepared, bound and then stepped; its columns may be read only
 * after a Step that returned true. It borrows the connection's raw pointer, so the Database must
 * outlive its statements. Transaction sends BEGIN, COMMIT and ROLLBACK through Database::Exec.
 */
#include "Database.h"

#include <sqlite3.h>

namespace devserver {

namespace {

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

void Statement::Finalize::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

Statement::Statement(sqlite3* db, std::string_view sql) : _db(db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK) {
        // SQLite leaves raw null when preparing fails, so throwing before the reset leaks nothing.
        Fail(db, "prepare");
    }
    _stmt.reset(raw);
}

Statement& Statement::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(_stmt.get(), index, value) != SQLITE_OK) Fail(_db, "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's view may end
    // before Step runs.
    if (sqlite3_bind_text(_stmt.get(), index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail(_db, "bind");
    }
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(_stmt.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(_db, "step");
}

void Statement::Run() {
    while (Step()) {
    }
}

int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(_stmt.get(), column);
}

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(_stmt.get(), column);
    // SQL NULL arrives as a null pointer and becomes an empty string; callers cannot tell it from
    // empty text.
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(_stmt.get(), column)));
}

void Database::Close::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

Database::Database(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A failed open can still yield a handle. Owning it before the check lets the message read it
    // and the throw close it.
    _db.reset(raw);
    if (rc != SQLITE_OK) {
        throw DatabaseError("cannot open " + file.string() + ": " +
                            (raw != nullptr ? sqlite3_errmsg(raw) : "out of memory"));
    }
    sqlite3_busy_timeout(raw, 5000);
    // WAL with NORMAL keeps every committed change through a crash of this program; only a
    // power cut can lose the last moments, which a development backend can afford.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
}

void Database::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(_db.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        throw DatabaseError(text);
    }
}

int64_t Database::Changes() const {
    return sqlite3_changes(_db.get());
}

Transaction::Transaction(Database& db) : _db(db) {
    _db.Exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (_done) return;
    try {
        _db.Exec("ROLLBACK");
    } catch (const DatabaseError&) {
        // Nothing left to undo: SQLite already ended the transaction with the failure.
    }
}

void Transaction::Commit() {
    _db.Exec("COMMIT");
    // Reached only when COMMIT succeeded; if it throws, the destructor still rolls back.
    _done = true;
}

}  // namespace devserver
