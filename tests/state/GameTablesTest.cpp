/*
 * Checks how `GameTables::Load` turns the four JSON tables under Config into typed maps, and how
 * it refuses bad ones. The first test loads the shipped assets and looks for a row at each
 * reachable level. The fixture tests instead write small generated tables into a temporary
 * directory and load those. One of them reads back converted values; the other spoils one table at
 * a time and compares the text of the `ConfigError`. Files must be written before the load that is
 * meant to see them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/Resources.h"
#include "state/GameTables.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace pomora {
namespace {

TEST(GameTables, TheShippedTablesCoverEveryLevelTheGameCanReach) {
    Resources resources(test::AssetsDir());
    GameTables t = GameTables::Load(resources);
    // The ranges differ by table: income rows run from 1 to 38, sale prices and items from 1 to
    // 43, purchase prices from 7 to 43.
    for (int level = 1; level <= 38; ++level)
        EXPECT_GT(t.genCoin.count(level), 0u) << "GenCoin " << level;
    for (int level = 1; level <= 43; ++level) {
        EXPECT_GT(t.recyclingPrice.count(level), 0u) << "RecyclingPrice " << level;
        // ASSERT rather than EXPECT, because the `at(level)` calls below would throw on a missing
        // row.
        ASSERT_GT(t.itemInfos.count(level), 0u) << "Item " << level;
        EXPECT_EQ(t.itemInfos.at(level).texture, "Texture/items/" + std::to_string(level));
        EXPECT_FALSE(t.itemInfos.at(level).name.empty());
        EXPECT_NE(resources.LoadPicture(t.itemInfos.at(level).texture), nullptr)
            << "picture of " << level;
    }
    for (int level = 7; level <= 43; ++level)
        EXPECT_GT(t.itemPrice.count(level), 0u) << "ItemPrice " << level;
}

// A table of the levels `first` to `last`, each holding `value` unless `changed` says else.
std::string Levels(int first, int last, const std::string& value,
                   const std::map<int, std::string>& changed = {}) {
    // Values are pasted in as raw JSON, so a string value must bring its own quotes. `Levels(1, 3,
    // "10", {{2, "3"}})` gives `{"1": 10, "2": 3, "3": 10}`. An entry of `changed` outside `first`
    // to `last` has no effect.
    std::string json = "{";
    for (int level = first; level <= last; ++level) {
        auto it = changed.find(level);
        json += (level > first ? ", \"" : "\"") + std::to_string(level) +
                "\": " + (it != changed.end() ? it->second : value);
    }
    return json + "}";
}

// The amount goes in unquoted, so a case can pass a negative or oversized number as text.
std::string Item(const std::string& amount) {
    return R"({"name": "樱桃", "texture": "Texture/items/1", "amount": )" + amount + "}";
}

class BrokenTables : public ::testing::Test {
protected:
    void Write(const std::string& table, const std::string& json) {
        // The stream is a temporary: it replaces the old content and is closed by the end of the
        // statement, so a load that follows sees the whole file.
        std::ofstream(dir / ("Config/" + table + ".json")) << json;
    }
    // Whole tables, as small as the game allows.
    void SetUp() override {
        std::filesystem::create_directories(dir / "Config");
        Write("RecyclingPrice", Levels(1, 43, "10"));
        Write("GenCoin", Levels(1, 38, "10", {{2, "3"}}));
        Write("Item", Levels(1, 43, Item("2")));
        // Level 7 is a quoted number and the rest are bare, so both accepted forms of a price get
        // loaded.
        Write("ItemPrice", Levels(7, 43, "13", {{7, "\"12\""}}));
    }
    test::TempDir dir;
};

TEST_F(BrokenTables, ValuesConvertAsEachTableSays) {
    Resources resources(dir.Path());
    GameTables t = GameTables::Load(resources);
    EXPECT_EQ(t.genCoin.at(1), 2);  // coins per 4 s, truncated to per second
    // 3 coins per 4 s truncate to 0 per second, and a zero income still loads.
    EXPECT_EQ(t.genCoin.at(2), 0);
    EXPECT_EQ(t.itemPrice.at(7), 12);
    EXPECT_EQ(t.itemPrice.at(8), 13);
    EXPECT_EQ(t.itemInfos.at(1).name, "樱桃");
}

TEST_F(BrokenTables, EveryFaultNamesTheResourceAndTheMember) {
    struct Case {
        const char* table;
        std::string json;
        // Each fragment must occur in the error text. Several cases, such as `{"1": 5}`, also lack
        // most levels, so the bad member has to be reported ahead of the missing rows.
        std::vector<std::string> message;
    } cases[] = {
        {"GenCoin", "[1, 2]", {"Config/GenCoin", "not a JSON object"}},
        {"GenCoin", "{", {"Config/GenCoin", "does not parse"}},
        {"RecyclingPrice",
         R"({"1": 10, "one": 20})",
         {"Config/RecyclingPrice", "\"one\"", "not a decimal level"}},
        {"RecyclingPrice", R"({"1.5": 10})", {"\"1.5\""}},
        {"RecyclingPrice", R"({" 7": 10})", {"\" 7\""}},
        {"RecyclingPrice", R"({"7": 10, "07": 11})", {"\"07\"", "\"7\"", "same level"}},
        {"RecyclingPrice", R"({"1": "10"})", {"Config/RecyclingPrice", "\"1\"", "not an integer"}},
        {"GenCoin", R"({"1": 2.5})", {"Config/GenCoin", "\"1\""}},
        {"Item", R"({"1": {"texture": "t", "amount": 1}})", {"Config/Item", "\"1\"", "\"name\""}},
        {"Item",
         R"({"1": {"name": "n", "texture": "t", "amount": "2"}})",
         {"Config/Item", "\"amount\""}},
        {"Item", R"({"1": 5})", {"Config/Item", "not an object"}},
        {"ItemPrice", R"({"7": "12a"})", {"Config/ItemPrice", "\"7\"", "decimal integer"}},
        {"ItemPrice", R"({"7": "99999999999"})", {"Config/ItemPrice", "\"7\""}},
        // Signs and ranges: a price of -1000 would take coins for a sale, and the largest
        // unsigned number must not pass as -1.
        {"RecyclingPrice",
         Levels(1, 43, "10", {{5, "-1000"}}),
         {"Config/RecyclingPrice", "\"5\"", "negative"}},
        {"GenCoin",
         Levels(1, 38, "10", {{3, "18446744073709551615"}}),
         {"Config/GenCoin", "\"3\"", "beyond"}},
        {"GenCoin", Levels(1, 38, "10", {{3, "-4"}}), {"Config/GenCoin", "negative"}},
        {"Item", Levels(1, 43, Item("2"), {{4, Item("-1")}}), {"\"4\"", "\"amount\" is negative"}},
        {"Item",
         Levels(1, 43, Item("2"), {{4, Item("18446744073709551615")}}),
         {"\"4\"", "\"amount\" is beyond"}},
        {"Item", Levels(1, 43, Item("2"), {{4, Item("3000000000")}}), {"\"amount\" is beyond"}},
        {"ItemPrice",
         Levels(7, 43, "13", {{9, "\"-3\""}}),
         {"Config/ItemPrice", "\"9\"", "negative"}},
        // Every level the game can reach has its row.
        {"GenCoin", Levels(1, 37, "10"), {"Config/GenCoin", "no level 38"}},
        {"GenCoin", Levels(2, 38, "10"), {"Config/GenCoin", "no level 1"}},
        {"RecyclingPrice", Levels(1, 42, "10"), {"Config/RecyclingPrice", "no level 43"}},
        {"Item", Levels(1, 20, Item("2")), {"Config/Item", "no level 21"}},
        {"ItemPrice", Levels(8, 43, "13"), {"Config/ItemPrice", "no level 7"}},
    };
    for (const auto& c : cases) {
        // Called again by hand to restore all four tables; otherwise the previous case's broken
        // table could raise the error instead.
        SetUp();
        Write(c.table, c.json);
        Resources resources(dir.Path());
        try {
            GameTables::Load(resources);
            ADD_FAILURE() << c.json << " loaded";
        } catch (const ConfigError& e) {
            for (const auto& part : c.message)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
    // The last case left ItemPrice without level 7, so this also relies on the missing Item being
    // reported first.
    std::filesystem::remove(dir / "Config/Item.json");
    Resources resources(dir.Path());
    EXPECT_THROW(
        {
            try {
                GameTables::Load(resources);
            } catch (const ConfigError& e) {
                EXPECT_NE(std::string(e.what()).find("Config/Item: resource not found"),
                          std::string::npos);
                // Rethrown so that the surrounding EXPECT_THROW still sees the exception after its
                // text was checked.
                throw;
            }
        },
        ConfigError);
}

}  // namespace
}  // namespace pomora
