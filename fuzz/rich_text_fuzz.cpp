// Texts shown as rich text can come from outside (nicknames, backend messages): the mark
// parser must take any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto runs = pomora::ParseRichText(text, pomora::Color::White(), 28, false);
    (void)pomora::StripRichText(text);
    (void)runs;
    return 0;
}
