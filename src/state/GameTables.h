#pragma once

// The four economy tables shipped as "Config/RecyclingPrice", "Config/GenCoin", "Config/Item"
// and "Config/ItemPrice": JSON objects whose member names are fruit levels in decimal.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "state/ItemInfo.h"

namespace pomora {

class Resources;

// A fault of the shipped tables; names the resource and the member.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GameTables {
    std::map<int32_t, int64_t> recyclingPrice;  // coins for recycling one fruit
    std::map<int32_t, int64_t> genCoin;         // coins per second of one fruit
    std::map<int32_t, ItemInfo> itemInfos;
    std::map<int32_t, int32_t> itemPrice;  // price multiplier from highest level 7 on

    // Loads the four tables in the order recycling prices, coin generation, items, item
    // prices. Throws ConfigError for a missing resource, a resource that is not a JSON
    // object, a member name that is not a decimal level, a level named twice, a value that
    // does not convert or is negative, or a table that lacks a level the game can reach.
    static GameTables Load(Resources& resources);
};

// A decimal 32-bit integer with an optional minus sign and nothing else.
bool ParseDecimalInt32(std::string_view text, int32_t& out);
bool ParseDecimalInt64(std::string_view text, int64_t& out);
// The backend's yuan texts ("0.30").
bool ParseDecimalFloat(std::string_view text, float& out);

}  // namespace pomora
