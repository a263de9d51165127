/*
 * Keeps the current values in a map and remembers in a dirty set which keys were touched. Reads
 * look at the map alone; writes and deletes change it and mark the key. Save then turns the marks,
 * plus the erase flag, into one batch for the backend.
 */
#include "platform/PreferenceStore.h"

namespace pomora {

PreferenceStore::PreferenceStore() = default;

// Loaded values go straight into the map rather than through Set, so a fresh store has nothing
// pending.
PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceBackend> backend)
    : _backend(std::move(backend)) {
    if (_backend) {
        for (auto& [key, value] : _backend->LoadAll())
            _values.emplace(key, std::move(value));
    }
}

PreferenceStore::~PreferenceStore() = default;

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (const auto* value = std::get_if<int32_t>(&it->second)) return *value;
    return defaultValue;
}

std::optional<std::string> PreferenceStore::GetString(
    std::string_view key, std::optional<std::string> defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
    return defaultValue;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

bool PreferenceStore::SetInt(std::string_view key, int32_t value) {
    return Set(key, value);
}

bool PreferenceStore::SetString(std::string_view key, std::string value) {
    return Set(key, std::move(value));
}

// Writing what a key already holds changes nothing, so the next Save has nothing of it to
// write (the board writes all twelve slots back after every drop).
bool PreferenceStore::Set(std::string_view key, PreferenceValue value) {
    // The comparison covers the kind as well as the value: writing the string "5" over the integer
    // 5 is a change.
    if (auto it = _values.find(key); it != _values.end() && it->second == value) return false;
    _values.insert_or_assign(std::string(key), std::move(value));
    _dirty.emplace(key);
    return true;
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (auto it = _values.find(key); it != _values.end()) _values.erase(it);
    _dirty.emplace(key);
}

// Earlier marks can go because the erase covers them. Keys written afterwards are marked anew and
// survive, since the backend erases before it applies the changes.
void PreferenceStore::DeleteAll() {
    _values.clear();
    _dirty.clear();
    _eraseAll = true;
}

void PreferenceStore::Save() {
    if (!HasPendingChanges()) return;
    if (_backend) {
        std::map<std::string, std::optional<PreferenceValue>> changes;
        for (const auto& key : _dirty) {
            auto it = _values.find(key);
            // A marked key missing from the map was deleted: SetInt("a", 1) followed by
            // DeleteKey("a") sends "a" with nullopt.
            changes.emplace(key, it == _values.end() ? std::nullopt
                                                     : std::optional<PreferenceValue>(it->second));
        }
        _backend->Commit(_eraseAll, changes);
    }
    // Cleared after Commit returns, because a throw must leave both the marks and the erase flag
    // for the next Save.
    _dirty.clear();
    _eraseAll = false;
}

}  // namespace pomora
