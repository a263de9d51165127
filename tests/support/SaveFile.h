#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "platform/PreferenceStore.h"

namespace pomora::test {

// Every saved entry of the store file at `file`, read the way another program would read it
// while the game runs: straight from SQLite, without taking the game's lock.
std::map<std::string, PreferenceValue, std::less<>> ReadSaveFile(const std::filesystem::path& file);

}  // namespace pomora::test
