/*
 * Opens a store file read-only through SQLite and copies its rows into a map, integers and text
 * told apart by the kind column.
 */
#include "support/SaveFile.h"

#include <sqlite3.h>

#include <stdexcept>

namespace pomora::test {

std::map<std::string, PreferenceValue, std::less<>> ReadSaveFile(
    const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so the message is copied
        // before the close frees it.
        std::string error = db != nullptr ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        throw std::runtime_error(file.string() + ": " + error);
    }
    std::map<std::string, PreferenceValue, std::less<>> entries;
    sqlite3_stmt* rows = nullptr;
    // If the query cannot be prepared, for instance because the table does not exist, the result
    // is an empty map, not an exception.
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM preferences", -1, &rows, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::string key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
            std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
            if (kind == "int") {
                entries[key] = static_cast<int32_t>(sqlite3_column_int64(rows, 2));
            } else {
                // An empty blob comes back as null, hence the "" below; taking the byte count
                // keeps any zero bytes inside a value.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(rows, 2));
                entries[key] = std::string(text != nullptr ? text : "",
                                           static_cast<size_t>(sqlite3_column_bytes(rows, 2)));
            }
        }
    }
    // The statement goes first, since sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return entries;
}

}  // namespace pomora::test
