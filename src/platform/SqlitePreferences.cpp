// The desktop preference backend: one SQLite file, one table of (key, kind, value).
//
// Durability: WAL journal with synchronous=NORMAL. A commit is appended to the WAL and only
// checkpoints are fsynced, so a Save costs no fsync of its own. A process that dies (crash,
// SIGKILL, the player closing the game) loses nothing that a Save already returned, because
// the WAL lives in the OS cache; only a power cut or OS crash can drop the last few commits,
// and even then the file stays consistent. FULL would add an fsync to every Save, which is
// made after every setter of the game, to guard only against that power cut.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/PreferenceStore.h"
#include "platform/SaveFolder.h"

namespace pomora {

namespace {

constexpr const char* KindInt = "int";
constexpr const char* KindString = "string";
// Long enough to ride out another process's single transaction, short enough that a second
// game holding the file makes Save fail visibly instead of freezing the frame loop.
constexpr int BusyTimeoutMs = 1000;

// The file holds no store we can read: not a database, damaged pages, or rows of kinds and
// types we never write. Such a file is moved aside, never read on as if it were right.
class DamagedStore : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file as an SQLite URI that reads it as it stands, taking no lock and making no index:
// for a save nobody can write while we read it. Every byte a URI could read otherwise is
// escaped.
std::string ImmutableUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "?immutable=1";
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

// A text column as bytes, embedded NULs and all (an empty value comes back as a null pointer).
std::string ColumnBytes(sqlite3_stmt* row, int column) {
    const void* bytes = sqlite3_column_blob(row, column);
    if (bytes == nullptr) {
        return {};
    }
    return std::string(static_cast<const char*>(bytes),
                       static_cast<size_t>(sqlite3_column_bytes(row, column)));
}

class SqlitePreferences final : public PreferenceBackend {
public:
    SqlitePreferences(std::string path, const PreferenceNotice& notice);

    std::map<std::string, PreferenceValue> LoadAll() override;
    void Commit(bool eraseAll,
                const std::map<std::string, std::optional<PreferenceValue>>& changes) override;

    bool SavesToldUnwritable() const override { return _unwritable.has_value(); }

private:
    // The folder made ready, the lock taken, the file opened and checked (a damaged one moved
    // aside). Throws, leaving nothing open, when any of it fails.
    void OpenWritable(const std::filesystem::path& file, const PreferenceNotice& notice);
    void OpenLocked(const std::filesystem::path& file, const PreferenceNotice& notice);
    // For a data folder this game cannot write: what the save holds, read without writing a
    // byte (nothing when there is no save yet).
    void ReadWithoutWriting(const std::filesystem::path& file);
    // Opens `name` (with `flags` beside read-only) and reads every value into _readAtStart, as
    // much as still reads of a damaged file. Throws when it cannot be read at all.
    void ReadOnce(const std::string& name, int flags);
    // Leaves the read-only mode when the folder can be written again; throws while it cannot.
    void Reopen();
    std::map<std::string, PreferenceValue> ReadAll();
    void Open(const std::filesystem::path& file);
    void Close();
    // Throws DamagedStore unless every page and every row reads as we wrote it.
    void Check();
    // What rows of a damaged file still read as we wrote them; nothing when none do.
    std::map<std::string, PreferenceValue> Salvage() noexcept;
    [[noreturn]] void Fail(const std::string& what) const;
    // Fails with SQLite's message, as damage when SQLite found the file damaged.
    [[noreturn]] void FailSqlite() const;
    Statement Prepare(const char* sql) const;
    void Exec(const char* sql) const;
    void StepDone(sqlite3_stmt* statement) const;
    // Whether the table is there; throws DamagedStore when one of another shape is.
    bool HasTable() const;
    void CreateTable() const;
    void WriteChange(const std::string& key, const std::optional<PreferenceValue>& value);

    std::string _path;
    std::filesystem::path _file;  // absolute
    const PreferenceNotice _notice;
    // Set while the data folder cannot be written: why, and what the save held at the start.
    std::optional<std::string> _unwritable;
    std::map<std::string, PreferenceValue> _readAtStart;
    std::unique_ptr<SaveLock> _lock;  // before the connection: nobody else may open it
    Connection _db;
    Statement _begin;
    Statement _commit;
    Statement _rollback;
    Statement _eraseAll;
    Statement _upsert;
    Statement _delete;
    Statement _selectAll;
};

// Every statement leaves the connection ready for the next call, whatever happened.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : _statement(statement) {}
    ~ResetOnExit() {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* _statement;
};

SqlitePreferences::SqlitePreferences(std::string path, const PreferenceNotice& notice)
    : _path(std::move(path)), _notice(notice) {
    if (_path.empty()) {
        throw std::runtime_error("preference store: empty path");
    }
    std::filesystem::path file = std::filesystem::absolute(_path);
    _file = file;
    try {
        OpenWritable(file, notice);
    } catch (const SaveInUseError&) {
        throw;
    } catch (const std::exception&) {
        // A data folder the game may not write (a read-only disk, a folder of someone else)
        // need not stop the game: it plays on what the save held and saves once it can.
        _unwritable = UnwritableFolder(file.parent_path());
        if (!_unwritable) throw;
        ReadWithoutWriting(file);
        if (notice) {
            notice("save: the data folder " + file.parent_path().string() + " cannot be written (" +
                   *_unwritable + "); playing on with " +
                   (_readAtStart.empty()
                        ? std::string("a fresh game")
                        : "the " + std::to_string(_readAtStart.size()) + " saved values") +
                   " in memory, saving as soon as it can");
        }
    }
}

void SqlitePreferences::OpenWritable(const std::filesystem::path& file,
                                     const PreferenceNotice& notice) {
    try {
        PrepareSaveFolder(file.parent_path());
    } catch (const std::exception& e) {
        Fail(std::string("cannot create its folder: ") + e.what());
    }
    _lock = std::make_unique<SaveLock>(file);
    try {
        OpenLocked(file, notice);
    } catch (...) {
        Close();
        _lock.reset();
        throw;
    }
}

void SqlitePreferences::OpenLocked(const std::filesystem::path& file,
                                   const PreferenceNotice& notice) {
    // The save is the player's alone; SQLite gives its log files the database's mode.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    try {
        Open(file);
        Check();
    } catch (const DamagedStore& damage) {
        // A save that stops every start helps nobody: keep what still reads, move the file
        // aside for whoever wants to look at it, and go on with a fresh one.
        std::map<std::string, PreferenceValue> kept = Salvage();
        Close();
        std::filesystem::path aside = AsideName(file);
        std::error_code ec;
        std::filesystem::rename(file, aside, ec);
        if (ec) Fail(std::string(damage.what()) + "; cannot move it aside: " + ec.message());
        // The log and its index belong with the file they were written for.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path part = file.string() + suffix;
            if (std::filesystem::exists(part, ec))
                std::filesystem::rename(part, aside.string() + suffix, ec);
        }
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
        Open(file);
        std::map<std::string, std::optional<PreferenceValue>> changes(kept.begin(), kept.end());
        if (!changes.empty()) Commit(false, changes);
        if (notice) {
            std::string line = "save: " + file.string() + " could not be read (" + damage.what() +
                               "); moved it to " + aside.filename().string() +
                               " and started afresh";
            if (!kept.empty())
                line += " with the " + std::to_string(kept.size()) + " values that still read";
            notice(line);
        }
    }
}

void SqlitePreferences::ReadWithoutWriting(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    try {
        ReadOnce(file.string(), 0);
        return;
    } catch (const std::exception&) {
        Close();
        // A write-ahead-log file opens read-only only where its index can be made or already
        // is. Without a log to read beside it, the file alone is the whole save.
        std::uintmax_t log = std::filesystem::file_size(file.string() + "-wal", ec);
        if (!ec && log > 0) throw;
    }
    ReadOnce(ImmutableUri(file), SQLITE_OPEN_URI);
}

void SqlitePreferences::ReadOnce(const std::string& name, int flags) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | flags,
                             nullptr);
    _db.reset(raw);
    if (rc != SQLITE_OK) Fail(raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(_db.get(), 1);
    try {
        if (HasTable()) {
            _selectAll = Prepare("SELECT key, kind, value FROM preferences");
            Check();
            _readAtStart = ReadAll();
        }
    } catch (const DamagedStore&) {
        // Moved aside once the folder can be written; until then the game plays on what reads.
        _readAtStart = Salvage();
    }
    Close();
}

void SqlitePreferences::Open(const std::filesystem::path& file) {
    // An absolute path never starts with "file:", so SQLite never reads it as a URI whose
    // query could pick another mode or VFS.
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    _db.reset(raw);
    if (rc != SQLITE_OK) {
        Fail(raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    sqlite3_extended_result_codes(_db.get(), 1);
    sqlite3_busy_timeout(_db.get(), BusyTimeoutMs);

    // The first statement reads the header and the schema, so a file that is not a store fails
    // here, before anything has been written to it.
    bool hasTable = HasTable();
    Statement mode = Prepare("PRAGMA journal_mode=WAL");
    if (sqlite3_step(mode.get()) != SQLITE_ROW) {
        FailSqlite();
    }
    std::string journal = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
    mode.reset();
    if (journal != "wal") {
        Fail("cannot use a write-ahead log (journal mode " + journal + ")");
    }
    Exec("PRAGMA synchronous=NORMAL");
    if (!hasTable) CreateTable();

    _begin = Prepare("BEGIN IMMEDIATE");
    _commit = Prepare("COMMIT");
    _rollback = Prepare("ROLLBACK");
    _eraseAll = Prepare("DELETE FROM preferences");
    _upsert = Prepare(
        "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    _delete = Prepare("DELETE FROM preferences WHERE key = ?1");
    _selectAll = Prepare("SELECT key, kind, value FROM preferences");
}

void SqlitePreferences::Close() {
    for (Statement* statement :
         {&_begin, &_commit, &_rollback, &_eraseAll, &_upsert, &_delete, &_selectAll})
        statement->reset();
    _db.reset();
}

void SqlitePreferences::Check() {
    // A truncated file can still answer its first pages; the check reads every one.
    Statement check = Prepare("PRAGMA quick_check(1)");
    if (sqlite3_step(check.get()) != SQLITE_ROW) FailSqlite();
    const unsigned char* verdict = sqlite3_column_text(check.get(), 0);
    std::string result = verdict != nullptr ? reinterpret_cast<const char*>(verdict) : "";
    if (result != "ok") throw DamagedStore("damaged: " + result);
    check.reset();
    (void)ReadAll();
}

std::map<std::string, PreferenceValue> SqlitePreferences::Salvage() noexcept {
    std::map<std::string, PreferenceValue> kept;
    if (!_db) return kept;
    try {
        // Else SQLite refuses a file shorter than its header says before reading any row; the
        // connection only reads from here on and is closed right after.
        sqlite3_exec(_db.get(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(_db.get(), "SELECT key, kind, value FROM preferences", -1, &raw,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return kept;
        }
        Statement row(raw);
        // Up to the first page that does not read; rows unlike ours are left behind.
        while (sqlite3_step(row.get()) == SQLITE_ROW) {
            int valueType = sqlite3_column_type(row.get(), 2);
            std::string key = ColumnBytes(row.get(), 0);
            std::string kind = ColumnBytes(row.get(), 1);
            if (kind == KindInt && valueType == SQLITE_INTEGER) {
                sqlite3_int64 value = sqlite3_column_int64(row.get(), 2);
                if (value >= std::numeric_limits<int32_t>::min() &&
                    value <= std::numeric_limits<int32_t>::max())
                    kept.emplace(std::move(key), static_cast<int32_t>(value));
            } else if (kind == KindString && valueType == SQLITE_TEXT) {
                kept.emplace(std::move(key), ColumnBytes(row.get(), 2));
            }
        }
    } catch (...) {
        // Memory ran out while reading a damaged file: keep what was read.
    }
    return kept;
}

void SqlitePreferences::Fail(const std::string& what) const {
    throw std::runtime_error("preference store " + _path + ": " + what);
}

void SqlitePreferences::FailSqlite() const {
    int code = sqlite3_errcode(_db.get()) & 0xff;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
        throw DamagedStore(sqlite3_errmsg(_db.get()));
    }
    Fail(sqlite3_errmsg(_db.get()));
}

Statement SqlitePreferences::Prepare(const char* sql) const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(_db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) !=
        SQLITE_OK) {
        FailSqlite();
    }
    return Statement(raw);
}

void SqlitePreferences::Exec(const char* sql) const {
    Statement statement = Prepare(sql);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        FailSqlite();
    }
}

void SqlitePreferences::StepDone(sqlite3_stmt* statement) const {
    ResetOnExit reset(statement);
    if (sqlite3_step(statement) != SQLITE_DONE) {
        FailSqlite();
    }
}

// The shape we write; a table of the same name with any other columns belongs to someone else
// or to a damaged file, and is refused rather than reinterpreted.
bool SqlitePreferences::HasTable() const {
    Statement columns =
        Prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info('preferences')");
    struct Column {
        const char* name;
        const char* type;
        int notNull;
        int pk;
    };
    static constexpr Column Expected[] = {
        {"key", "TEXT", 1, 1}, {"kind", "TEXT", 1, 0}, {"value", "", 1, 0}};
    int count = 0;
    bool sameShape = true;
    int rc;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        auto text = [&](int i) {
            const unsigned char* value = sqlite3_column_text(columns.get(), i);
            return std::string(value != nullptr ? reinterpret_cast<const char*>(value) : "");
        };
        if (count >= 3) {
            sameShape = false;
        } else {
            const Column& want = Expected[count];
            sameShape = sameShape && text(0) == want.name && text(1) == want.type &&
                        sqlite3_column_int(columns.get(), 2) == want.notNull &&
                        sqlite3_column_int(columns.get(), 3) == want.pk;
        }
        ++count;
    }
    if (rc != SQLITE_DONE) {
        FailSqlite();
    }
    columns.reset();

    if (count == 0) return false;
    if (!sameShape || count != 3) {
        throw DamagedStore("the table 'preferences' has another shape; not a preference store");
    }
    return true;
}

void SqlitePreferences::CreateTable() const {
    // The value column has no type so that SQLite keeps integers as integers and text as
    // text, byte for byte.
    Exec(
        "CREATE TABLE preferences ("
        "key TEXT NOT NULL PRIMARY KEY, "
        "kind TEXT NOT NULL CHECK (kind IN ('int', 'string')), "
        "value NOT NULL"
        ") WITHOUT ROWID");
}

std::map<std::string, PreferenceValue> SqlitePreferences::LoadAll() {
    if (_unwritable) return _readAtStart;
    return ReadAll();
}

std::map<std::string, PreferenceValue> SqlitePreferences::ReadAll() {
    ResetOnExit reset(_selectAll.get());
    sqlite3_stmt* row = _selectAll.get();
    std::map<std::string, PreferenceValue> entries;
    int rc;
    while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
        // Types are read before any value, as reading a value may convert it.
        int valueType = sqlite3_column_type(row, 2);
        std::string key = ColumnBytes(row, 0);
        std::string kind = ColumnBytes(row, 1);
        if (kind == KindInt) {
            sqlite3_int64 value = sqlite3_column_int64(row, 2);
            if (valueType != SQLITE_INTEGER || value < std::numeric_limits<int32_t>::min() ||
                value > std::numeric_limits<int32_t>::max()) {
                throw DamagedStore("the value of '" + key + "' is not a 32-bit integer");
            }
            entries.emplace(std::move(key), static_cast<int32_t>(value));
        } else if (kind == KindString) {
            if (valueType != SQLITE_TEXT) {
                throw DamagedStore("the value of '" + key + "' is not a string");
            }
            entries.emplace(std::move(key), ColumnBytes(row, 2));
        } else {
            std::string what = "the entry '";
            what.append(key).append("' has the unknown kind '").append(kind).append("'");
            throw DamagedStore(what);
        }
    }
    if (rc != SQLITE_DONE) {
        FailSqlite();
    }
    return entries;
}

void SqlitePreferences::WriteChange(const std::string& key,
                                    const std::optional<PreferenceValue>& value) {
    sqlite3_stmt* statement = value ? _upsert.get() : _delete.get();
    // Bound without copies: the bindings are cleared on the way out, while `changes` lives.
    ResetOnExit reset(statement);
    int rc = sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK && value) {
        if (const auto* number = std::get_if<int32_t>(&*value)) {
            rc = sqlite3_bind_text(statement, 2, KindInt, -1, SQLITE_STATIC);
            if (rc == SQLITE_OK) {
                rc = sqlite3_bind_int(statement, 3, *number);
            }
        } else {
            const auto& text = std::get<std::string>(*value);
            rc = sqlite3_bind_text(statement, 2, KindString, -1, SQLITE_STATIC);
            if (rc == SQLITE_OK) {
                rc = sqlite3_bind_text64(statement, 3, text.data(), text.size(), SQLITE_STATIC,
                                         SQLITE_UTF8);
            }
        }
    }
    if (rc != SQLITE_OK) {
        Fail("cannot write '" + key + "': " + sqlite3_errstr(rc));
    }
    if (sqlite3_step(statement) != SQLITE_DONE) {
        Fail(sqlite3_errmsg(_db.get()));
    }
}

void SqlitePreferences::Reopen() {
    std::optional<std::string> why = std::move(_unwritable);
    _unwritable.reset();
    try {
        OpenWritable(_file, _notice);
    } catch (const std::exception& e) {
        _unwritable = std::move(why);
        Fail(std::string("the data folder cannot be written (") + *_unwritable + "): " + e.what());
    }
    _readAtStart.clear();
}

void SqlitePreferences::Commit(
    bool eraseAll, const std::map<std::string, std::optional<PreferenceValue>>& changes) {
    // The batch holds every change since the start, so it applies to the save as it was read.
    if (_unwritable) Reopen();
    StepDone(_begin.get());
    try {
        if (eraseAll) {
            StepDone(_eraseAll.get());
        }
        for (const auto& [key, value] : changes) {
            WriteChange(key, value);
        }
        StepDone(_commit.get());
    } catch (...) {
        // A failed COMMIT can leave the transaction open too; either way nothing of the batch
        // may stay behind for the next Save to commit by accident.
        if (sqlite3_get_autocommit(_db.get()) == 0) {
            ResetOnExit reset(_rollback.get());
            sqlite3_step(_rollback.get());
        }
        throw;
    }
}

}  // namespace

std::unique_ptr<PreferenceBackend> OpenSqlitePreferences(const std::string& path,
                                                         const PreferenceNotice& notice) {
    return std::make_unique<SqlitePreferences>(path, notice);
}

}  // namespace pomora
