#pragma once

// The persistent key-value preference store: 32-bit integers and strings as separate kinds.
// Reading a key as the other kind gives the default. Writes stay in memory until Save(),
// which makes every pending change durable at once, in one transaction.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace pomora {

using PreferenceValue = std::variant<int32_t, std::string>;

// Where a store's saved values live. Main thread only.
class PreferenceBackend {
public:
    virtual ~PreferenceBackend() = default;
    // Every saved entry.
    virtual std::map<std::string, PreferenceValue> LoadAll() = 0;
    // Applies one batch atomically: when eraseAll, every saved entry goes first; then each
    // key of `changes` is written (a value) or removed (nullopt). Throws on failure, in which
    // case nothing of the batch is kept.
    virtual void Commit(bool eraseAll,
                        const std::map<std::string, std::optional<PreferenceValue>>& changes) = 0;
    // True while commits fail for a reason the backend has already told the player.
    virtual bool SavesToldUnwritable() const { return false; }
};

class PreferenceStore {
public:
    // A store that keeps its values in memory only (unit tests that do not test persistence).
    PreferenceStore();
    // A store over a backend; loads every saved value at once.
    explicit PreferenceStore(std::unique_ptr<PreferenceBackend> backend);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    // nullopt when the key is absent or holds an integer and no default is given.
    std::optional<std::string> GetString(
        std::string_view key, std::optional<std::string> defaultValue = std::nullopt) const;
    bool HasKey(std::string_view key) const;

    // True when the key now holds something it did not (an unchanged value is no change).
    bool SetInt(std::string_view key, int32_t value);
    bool SetString(std::string_view key, std::string value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every pending change in one transaction. A failure throws and keeps the changes
    // pending, so a later Save can retry.
    void Save();
    bool HasPendingChanges() const { return _eraseAll || !_dirty.empty(); }
    // The keys whose value (or absence) no Save has made durable yet; while an erase of
    // everything is pending, no key of the file is certain.
    const std::set<std::string, std::less<>>& PendingKeys() const { return _dirty; }
    bool ErasePending() const { return _eraseAll; }
    // True while saving cannot work and the player has already been told why (a data folder
    // that could not be written at the start).
    bool SavesToldUnwritable() const { return _backend && _backend->SavesToldUnwritable(); }

    // Every current value (pending ones included), for the automation driver's dump.
    const std::map<std::string, PreferenceValue, std::less<>>& Entries() const { return _values; }

private:
    bool Set(std::string_view key, PreferenceValue value);

    std::unique_ptr<PreferenceBackend> _backend;
    std::map<std::string, PreferenceValue, std::less<>> _values;
    std::set<std::string, std::less<>> _dirty;
    bool _eraseAll = false;
};

// One line for the player about what happened to the save.
using PreferenceNotice = std::function<void(const std::string& line)>;

// The desktop store: one SQLite file in write-ahead-log mode, readable by its owner alone, in a
// folder made 0700, held by this one game (SaveInUseError while another game holds it). A file
// that cannot be read as a store (not a database, damaged, rows it never wrote) is moved aside
// to "<path>.damaged-<UTC time>", never deleted; a fresh store starts with whatever rows still
// read, and `notice` gets one line saying so. A data folder the game cannot write (read-only,
// or not the player's) is read without writing a byte; `notice` gets one line, the values stay
// in memory, and each Save tries again to open the file for writing. Throws
// std::runtime_error with the path when the file cannot be opened at all.
std::unique_ptr<PreferenceBackend> OpenSqlitePreferences(const std::string& path,
                                                         const PreferenceNotice& notice = {});

}  // namespace pomora
