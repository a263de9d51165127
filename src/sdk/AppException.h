#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace pomora {

// A failure with a numeric code and a user-facing Chinese message. It travels inside a
// Result and is not thrown across callbacks; the shared ones from ErrorInfo are read-only.
class AppException : public std::exception {
public:
    AppException(int32_t code, std::string message);

    int32_t Code() const { return _code; }
    const std::string& Msg() const { return _message; }
    // {"code": Code, "message": Msg} in the indented JSON form.
    std::string ToString() const;

    const char* what() const noexcept override { return _message.c_str(); }

private:
    int32_t _code;
    std::string _message;
};

}  // namespace pomora
