#include "sdk/AppException.h"

#include <utility>

#include "platform/Json.h"

namespace pomora {

AppException::AppException(int32_t code, std::string message)
    : _code(code), _message(std::move(message)) {}

std::string AppException::ToString() const {
    Json object;
    object["code"] = _code;
    object["message"] = _message;
    // A bridge may hand over a message that is not valid UTF-8; describing the failure must
    // not become a second failure.
    return object.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace pomora
