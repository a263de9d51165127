// The backend's encrypted answers: decrypting outside text either gives a plaintext or one of
// the payload errors.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/AESUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)pomora::AESUtils::Decrypt(text, "pomora-dev-key!!");
    } catch (const std::invalid_argument&) {
    } catch (const std::runtime_error&) {
    }
    return 0;
}
