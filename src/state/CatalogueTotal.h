#pragma once

// What the unlocked fruits of the catalogue are worth together: the amounts of the item
// table's rows 1 to N - 1 (the last row, N, never counts) whose level the player has reached,
// and how many rows that is. Only the highest level reached counts, not the per-level flags.

#include <cstdint>
#include <map>

#include "state/ItemInfo.h"

namespace pomora {

class CatalogueTotal {
public:
    static int32_t Of(const std::map<int32_t, ItemInfo>& items, int32_t highestLevel);
    static int32_t Count(const std::map<int32_t, ItemInfo>& items, int32_t highestLevel);
};

}  // namespace pomora
