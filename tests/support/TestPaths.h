/*
 * Turns three folder paths, supplied as macros by the build, into filesystem paths for tests.
 */
#pragma once

#include <filesystem>

namespace pomora::test {

inline std::filesystem::path AssetsDir() {
    return POMORA_TEST_ASSETS;
}
inline std::filesystem::path SourceDir() {
    return POMORA_TEST_SOURCE_DIR;
}
inline std::filesystem::path BinaryDir() {
    return POMORA_TEST_BINARY_DIR;
}

}  // namespace pomora::test
