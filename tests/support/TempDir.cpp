/*
 * Creates a uniquely named folder with mkdtemp, which fills in the pattern's X's in place, and
 * deletes it without throwing from the destructor.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace pomora::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pomora-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    _path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

}  // namespace pomora::test
