#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pomora {

// The record of one board slot. The slot index is the record's key in the store.
struct SyntheticItem {
    static constexpr int32_t Empty = 0;
    static constexpr int32_t StatusNormal = 256;
    // Both names mark a record that an automatic move is carrying.
    static constexpr int32_t StatusAutoSynthesisMove = 257;
    static constexpr int32_t StatusAutoSynthesisMoveWait = 257;

    std::optional<std::string> Name;
    std::optional<std::string> Sprite;  // picture of a dividend fruit (level 38 and up)
    int32_t Level = Empty;
    int32_t Status = StatusNormal;

    // None for an empty slot; the record's own picture above level 37; otherwise the picture
    // of the fruit level.
    std::optional<std::string> GetSprite() const;
    void SetSprite(std::optional<std::string> sprite) { Sprite = std::move(sprite); }
};

}  // namespace pomora
