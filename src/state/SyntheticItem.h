#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pomora {

// The record of one board slot. The slot index is the record's key in the store.
struct SyntheticItem {
    static constexpr int32_t Empty = 0;
    // The highest fruit level; two of them merge into a dividend fruit.
    static constexpr int32_t MaxFruitLevel = 37;
    // The level of a dividend fruit, whose picture is its own (a dividend picture number).
    static constexpr int32_t DividendLevel = 38;
    // The last row of the item table: the highest dividend picture, and so the highest value
    // the highest level reached can take.
    static constexpr int32_t TopItemLevel = 43;
    static constexpr int32_t StatusNormal = 256;
    // Both names mark a record that an automatic move is carrying.
    static constexpr int32_t StatusAutoSynthesisMove = 257;
    static constexpr int32_t StatusAutoSynthesisMoveWait = 257;

    std::optional<std::string> Name;
    std::optional<std::string> Sprite;  // picture of a dividend fruit
    int32_t Level = Empty;
    int32_t Status = StatusNormal;

    // None for an empty slot; the record's own picture for a dividend fruit; otherwise the
    // picture of the fruit level.
    std::optional<std::string> GetSprite() const;
    void SetSprite(std::optional<std::string> sprite) { Sprite = std::move(sprite); }

    // The level a player is shown for a fruit of `level` (a fruit level, or the number of a
    // dividend picture, which is shown as the dividend level).
    static int32_t ShownLevel(int32_t level) {
        return level > MaxFruitLevel ? DividendLevel : level;
    }
    int32_t ShownLevel() const { return ShownLevel(Level); }
};

}  // namespace pomora
