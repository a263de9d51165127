#pragma once

#include <optional>

namespace pomora {

class NullUtils {
public:
    // Anything that compares with nullptr: raw and smart pointers, std::function.
    template <class T>
    requires requires(const T& o) { o == nullptr; }
    static constexpr bool IsNull(const T& o) { return o == nullptr; }

    // An empty optional; an engaged one is not null, whatever it holds.
    template <class T>
    static constexpr bool IsNull(const std::optional<T>& o) {
        return !o.has_value();
    }
};

}  // namespace pomora
