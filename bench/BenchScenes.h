#pragma once

// The states the benchmarks measure.

#include <string>

#include "automation/HeadlessHost.h"

namespace pomora::bench {

// The home screen with a full board of twelve different levels (nothing merges, so it stays
// full) and the first-time steps done, so every timer runs.
inline HeadlessOptions FullBoard() {
    HeadlessOptions o;
    o.assets = POMORA_BENCH_ASSETS;
    o.startWallMs = 1'709'870'400'000;
    o.prefs = {{"_guide_1", 1},
               {"_guide_3", 1},
               {"_current_level", 20},
               {"automatic_synthesis_time", 100000}};
    for (int i = 0; i < 12; ++i)
        o.prefs["game_item_level" + std::to_string(i)] = 8 + i;
    return o;
}

}  // namespace pomora::bench
