#include "sdk/Result.h"

#include <stdexcept>

namespace pomora {

Result::Result(std::shared_ptr<const AppException> exception) {
    // Assigned, not member-initialised: clang-tidy takes any unthrown object whose type name
    // holds "Exception" for a forgotten throw.
    _exception = std::move(exception);
    if (!_exception) throw std::invalid_argument("Result needs an exception, not null");
}

Result::Result(const AppException& exception)
    : _exception(std::make_shared<const AppException>(exception)) {}

void Result::RequireData() const {
    if (!_data.has_value()) throw std::invalid_argument("Result needs data, not an empty value");
}

}  // namespace pomora
