#pragma once

#include <string_view>

namespace pomora {

// Static settings of the game's resources.
struct Config {
    static constexpr std::string_view ItemPath = "Texture/items/";
    static constexpr std::string_view AudioClick = "Audio/click";
    static constexpr bool DEBUG = false;
    static constexpr std::string_view AES_KEY = "";
};

}  // namespace pomora
