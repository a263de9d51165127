#include "state/GameTables.h"

#include <charconv>
#include <functional>

#include "platform/Json.h"
#include "platform/Resources.h"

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

int64_t Integer(const Json& v) {
    if (!v.is_number_integer()) throw std::invalid_argument("value is not an integer");
    return v.get<int64_t>();
}

}  // namespace

bool ParseDecimalInt32(std::string_view text, int32_t& out) {
    return ParseDecimal(text, out);
}
bool ParseDecimalInt64(std::string_view text, int64_t& out) {
    return ParseDecimal(text, out);
}

GameTables GameTables::Load(Resources& resources) {
    GameTables t;
    ForEachLevel(resources, "Config/RecyclingPrice",
                 [&](int32_t level, const Json& v) { t.recyclingPrice[level] = Integer(v); });
    // The table holds coins per 4 seconds; the game counts per second.
    ForEachLevel(resources, "Config/GenCoin",
                 [&](int32_t level, const Json& v) { t.genCoin[level] = Integer(v) / 4; });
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
        int64_t amount = v.at("amount").get<int64_t>();
        if (amount < INT32_MIN || amount > INT32_MAX)
            throw std::invalid_argument("\"amount\" is out of range");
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
        t.itemPrice[level] = value;
    });
    return t;
}

}  // namespace pomora
