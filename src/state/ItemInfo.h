#pragma once

#include <cstdint>
#include <string>

namespace pomora {

// One row of the item table.
struct ItemInfo {
    std::string name;
    std::string texture;  // resource path of the fruit's picture
    int32_t amount = 0;   // unlock amount in yuan
};

}  // namespace pomora
