/*
 * Derives a slot's picture from its level: none when empty, numbered up to MaxFruitLevel, Sprite
 * above.
 */
#include "state/SyntheticItem.h"

#include "state/Config.h"

namespace pomora {

std::optional<std::string> SyntheticItem::GetSprite() const {
    if (Level == Empty) return std::nullopt;
    if (Level > MaxFruitLevel) return Sprite;
    return std::string(Config::ItemPath) + std::to_string(Level);
}

}  // namespace pomora
