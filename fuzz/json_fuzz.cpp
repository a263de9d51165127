// Every JSON text from outside (answers, profiles, SDK texts, shipped files, --prefs, script
// lines, devserver requests) goes through one parse: it must refuse or accept any bytes, and
// what it accepts must write out and read back the same, without recursing out of stack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pomora::Json value = pomora::JsonUtils::TryParse(text);
    if (value.is_discarded()) return 0;
    std::string written = value.dump(-1, ' ', false, pomora::Json::error_handler_t::strict);
    if (pomora::JsonUtils::TryParse(written) != value) std::abort();
    (void)pomora::JsonUtils::Indented(value);
    return 0;
}
