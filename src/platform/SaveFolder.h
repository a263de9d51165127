#pragma once

// The folder that holds a player's save: made readable by its owner alone, and held by one
// game at a time. Two games writing one save would each write back only what they changed,
// and the next start would find one game's fruits beside the other's coins.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace pomora {

// Another game holds the save.
class SaveInUseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Creates `folder` and any missing parents with mode 0700 (each made by mkdir itself, so it is
// never readable by others, not even for a moment); a `folder` that exists, is the player's and
// is not sticky loses the rights of group and others. Throws std::runtime_error naming the path.
void PrepareSaveFolder(const std::filesystem::path& folder);

// An exclusive lock of this process on the save at `file`, held until the last lock of the
// process on it goes (or the process ends, however it ends). Throws SaveInUseError when
// another process holds it. Within one process the lock is shared: one game runs at a time
// there, and a tool may open the same save beside it to read it.
class SaveLock {
public:
    explicit SaveLock(const std::filesystem::path& file);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

private:
    std::string _path;
};

// Where a damaged save at `file` goes: beside it, named by the moment, never over an earlier one.
std::filesystem::path AsideName(const std::filesystem::path& file);

// Why this game cannot write in `folder` (or, while it does not exist, in the nearest folder
// above it that does), or nothing when it can.
std::optional<std::string> UnwritableFolder(std::filesystem::path folder);

}  // namespace pomora
