#pragma once

// A behaviour that owns the routines a fuzz target starts (a request's, a download's), so that
// they end with the node it sits on.

#include <string_view>

#include "platform/Behaviour.h"

namespace pomora::fuzz {

class Owner : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Owner";
    std::string_view TypeName() const override { return kTypeName; }
};

}  // namespace pomora::fuzz
