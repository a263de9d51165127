#include "state/GameTables.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>

#include "platform/Json.h"
#include "platform/Resources.h"
#include "state/SyntheticItem.h"

namespace pomora {

namespace {

template <class T>
bool ParseDecimal(std::string_view text, T& out) {
    if (text.empty() || text.front() == '+') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Visits the members of the table at `path` in the order of their sorted names, handing each
// level and value to `enter`, which throws a message when the value does not convert.
void ForEachLevel(Resources& resources, const std::string& path,
                  const std::function<void(int32_t level, const Json& value)>& enter) {
    const Json* table = nullptr;
    try {
        table = resources.LoadJson(path);
    } catch (const std::exception& e) {
        throw ConfigError(path + ": does not parse: " + e.what());
    }
    if (table == nullptr) throw ConfigError(path + ": resource not found");
    if (!table->is_object()) throw ConfigError(path + ": is not a JSON object");
    std::map<int32_t, std::string> seen;
    for (const std::string& name : JsonUtils::GetKeys(*table)) {
        int32_t level = 0;
        if (!ParseDecimal(name, level))
            throw ConfigError(path + ": member \"" + name + "\" is not a decimal level");
        auto [it, fresh] = seen.emplace(level, name);
        if (!fresh) {
            throw ConfigError(path + ": members \"" + it->second + "\" and \"" + name +
                              "\" name the same level");
        }
        try {
            enter(level, table->at(name));
        } catch (const std::exception& e) {
            throw ConfigError(path + ": member \"" + name + "\": " + e.what());
        }
    }
}

// A count of coins or yuan: a whole number from 0 to `max`. The reader keeps numbers above the
// int64 range as unsigned, which a plain read would turn negative (2^64 - 1 as -1).
int64_t Amount(const Json& v, int64_t max = std::numeric_limits<int64_t>::max(),
               const char* what = "value") {
    std::string name(what);
    if (!v.is_number_integer()) throw std::invalid_argument(name + " is not an integer");
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(max)
                               : v.get<int64_t>() > max)
        throw std::invalid_argument(name + " is beyond " + std::to_string(max));
    if (v.get<int64_t>() < 0) throw std::invalid_argument(name + " is negative");
    return v.get<int64_t>();
}

// Every level from `first` to `last` has its row: a missing one would stop the game at the
// first fruit that needs it, long after the start.
template <class Table>
void RequireLevels(const Table& table, const std::string& path, int32_t first, int32_t last) {
    for (int32_t level = first; level <= last; ++level) {
        if (table.count(level) == 0) {
            throw ConfigError(path + ": has no level " + std::to_string(level) + " (it needs " +
                              std::to_string(first) + " to " + std::to_string(last) + ")");
        }
    }
}

}  // namespace

bool ParseDecimalInt32(std::string_view text, int32_t& out) {
    return ParseDecimal(text, out);
}
bool ParseDecimalInt64(std::string_view text, int64_t& out) {
    return ParseDecimal(text, out);
}

bool ParseDecimalFloat(std::string_view text, float& out) {
    return ParseDecimal(text, out);
}

GameTables GameTables::Load(Resources& resources) {
    GameTables t;
    ForEachLevel(resources, "Config/RecyclingPrice",
                 [&](int32_t level, const Json& v) { t.recyclingPrice[level] = Amount(v); });
    // The table holds coins per 4 seconds; the game counts per second.
    ForEachLevel(resources, "Config/GenCoin",
                 [&](int32_t level, const Json& v) { t.genCoin[level] = Amount(v) / 4; });
    ForEachLevel(resources, "Config/Item", [&](int32_t level, const Json& v) {
        if (!v.is_object()) throw std::invalid_argument("value is not an object");
        for (const char* key : {"name", "texture"}) {
            if (!v.contains(key) || !v.at(key).is_string()) {
                throw std::invalid_argument(std::string("\"") + key +
                                            "\" is missing or not a text");
            }
        }
        if (!v.contains("amount") || !v.at("amount").is_number_integer()) {
            throw std::invalid_argument("\"amount\" is missing or not an integer");
        }
        int64_t amount = Amount(v.at("amount"), INT32_MAX, "\"amount\"");
        t.itemInfos[level] =
            ItemInfo{v.at("name").get<std::string>(), v.at("texture").get<std::string>(),
                     static_cast<int32_t>(amount)};
    });
    ForEachLevel(resources, "Config/ItemPrice", [&](int32_t level, const Json& v) {
        std::string text = v.is_string()           ? v.get<std::string>()
                           : v.is_number_integer() ? v.dump()
                                                   : "";
        int32_t value = 0;
        if (!ParseDecimal(text, value))
            throw std::invalid_argument("value is not a decimal integer");
        if (value < 0) throw std::invalid_argument("value is negative");
        t.itemPrice[level] = value;
    });
    // What the board, the recycle zone, the new-level dialog, the turtle and the price read:
    // every fruit on the board, and every level the highest level reached can take.
    RequireLevels(t.recyclingPrice, "Config/RecyclingPrice", 1, SyntheticItem::TopItemLevel);
    RequireLevels(t.genCoin, "Config/GenCoin", 1, SyntheticItem::DividendLevel);
    RequireLevels(t.itemInfos, "Config/Item", 1, SyntheticItem::TopItemLevel);
    RequireLevels(t.itemPrice, "Config/ItemPrice", 7, SyntheticItem::TopItemLevel);
    return t;
}

}  // namespace pomora
