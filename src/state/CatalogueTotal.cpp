/*
 * Both results walk the item table through one shared loop, so the sum and the count cannot
 * disagree about which rows are counted.
 */
#include "state/CatalogueTotal.h"

namespace pomora {

namespace {

// Calls `row` for each counted row.
template <class F>
void ForEachCounted(const std::map<int32_t, ItemInfo>& items, int32_t highestLevel, F row) {
    auto n = static_cast<int32_t>(items.size());
    // With 5 rows and highest level 9, levels 1 to 4 are visited; a missing level is skipped, and
    // an empty table visits none.
    for (int32_t level = 1; level < n && level <= highestLevel; ++level) {
        auto it = items.find(level);
        if (it != items.end()) row(it->second);
    }
}

}  // namespace

int32_t CatalogueTotal::Of(const std::map<int32_t, ItemInfo>& items, int32_t highestLevel) {
    int32_t total = 0;
    ForEachCounted(items, highestLevel, [&total](const ItemInfo& info) { total += info.amount; });
    return total;
}

int32_t CatalogueTotal::Count(const std::map<int32_t, ItemInfo>& items, int32_t highestLevel) {
    int32_t count = 0;
    ForEachCounted(items, highestLevel, [&count](const ItemInfo&) { ++count; });
    return count;
}

}  // namespace pomora
