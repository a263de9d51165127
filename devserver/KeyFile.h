#pragma once

// The payload key lives in a file readable by its owner alone, never on the command line
// (which every user of the machine can read). A key file holds the key and at most one line
// end.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace devserver {

// Messages name the file, never its content.
class KeyFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The key: 16, 24 or 32 printable ASCII characters. `warning` receives a note when the file
// can be read by others.
std::string ReadPayloadKey(const std::filesystem::path& file, std::string& warning);

// Writes a fresh random 16-character key (letters and digits) to a new file of mode 0600;
// never replaces an existing file.
void MakePayloadKey(const std::filesystem::path& file);

}  // namespace devserver
