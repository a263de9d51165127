#include "state/CatalogueTotal.h"

namespace pomora {

int32_t CatalogueTotal::Of(const std::map<int32_t, ItemInfo>& items, int32_t highestLevel) {
    auto n = static_cast<int32_t>(items.size());
    int32_t total = 0;
    for (int32_t level = 1; level < n && level <= highestLevel; ++level) {
        auto it = items.find(level);
        if (it != items.end()) total += it->second.amount;
    }
    return total;
}

}  // namespace pomora
