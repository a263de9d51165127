#pragma once

// The coins the fruits earned while the game was closed, offered when the player comes back
// after more than half an hour: 30 coins for every 100 the board earns in a second of the
// absence (divided before multiplied), never more than eight times the next price.

#include <cstdint>
#include <optional>

namespace pomora {

struct OfflineReward {
    int64_t seconds = 0;  // of absence, whole
    int64_t coins = 0;

    // The absence from `lastOnlineMs` to `nowMs` (Unix milliseconds; 0: never stamped) with a
    // board earning `perSecond` and the next purchase at `nextPrice`; none when nothing is due.
    static std::optional<OfflineReward> For(int64_t lastOnlineMs, int64_t nowMs, int64_t perSecond,
                                            int64_t nextPrice);

    static constexpr int64_t kLongAbsenceMs = 1'800'000;
};

}  // namespace pomora
