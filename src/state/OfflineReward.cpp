/*
 * Turns an absence into a capped coin offer; exactly half an hour, or a clock set back behind the
 * stamp, gives none.
 */
#include "state/OfflineReward.h"

#include "state/CoinMath.h"

namespace pomora {

std::optional<OfflineReward> OfflineReward::For(int64_t lastOnlineMs, int64_t nowMs,
                                                int64_t perSecond, int64_t nextPrice) {
    if (lastOnlineMs <= 0 || nowMs - lastOnlineMs <= kLongAbsenceMs) return std::nullopt;
    int64_t seconds = (nowMs - lastOnlineMs) / 1000;
    // 1000 per second over 3600 seconds: 3,600,000 / 100 * 30 = 1,080,000.
    int64_t offline = coins::Mul(coins::Mul(perSecond, seconds) / 100, 30);
    int64_t cap = coins::Mul(8, nextPrice);
    return OfflineReward{seconds, offline >= 0 && offline <= cap ? offline : cap};
}

}  // namespace pomora
