// A tester's script line: parsing must answer with an op or an error, never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "automation/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)pomora::ScriptRunner::ParseLine(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
