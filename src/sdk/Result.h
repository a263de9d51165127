#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "sdk/AppException.h"

namespace pomora {

class Result;

namespace detail {

// What builds a failed Result rather than being carried as data.
template <class T>
concept ResultFailure = std::is_base_of_v<AppException, std::decay_t<T>> ||
    std::is_convertible_v<T, std::shared_ptr<const AppException>> ||
    std::is_same_v<std::decay_t<T>, Result>;

}  // namespace detail

// The outcome handed to every backend and bridge callback: data or an exception, never both
// and never neither. Test Exception() first.
class Result {
public:
    // A success. Text of any kind (literal, view, string) is held as std::string so that
    // DataString() reads it whatever the caller passed.
    template <class T, std::enable_if_t<!detail::ResultFailure<T>, int> = 0>
    explicit Result(T&& data) {
        if constexpr (std::is_convertible_v<T, std::string_view> &&
                      !std::is_same_v<std::decay_t<T>, std::string>) {
            _data = std::string(std::string_view(data));
        } else {
            _data = std::forward<T>(data);
        }
        RequireData();
    }

    // A failure sharing the given record; throws std::invalid_argument for a null one.
    explicit Result(std::shared_ptr<const AppException> exception);
    // A failure with a record of its own (a bridge failure with the SDK's code and message).
    explicit Result(const AppException& exception);

    const std::any& Data() const { return _data; }
    const std::shared_ptr<const AppException>& Exception() const { return _exception; }

    // The data as a T; throws std::bad_any_cast when it is something else or a failure.
    template <class T>
    const T& DataAs() const {
        const T* value = std::any_cast<T>(&_data);
        if (value == nullptr) throw std::bad_any_cast();
        return *value;
    }
    const std::string& DataString() const { return DataAs<std::string>(); }

private:
    void RequireData() const;

    std::any _data;
    std::shared_ptr<const AppException> _exception;
};

}  // namespace pomora
