#pragma once

// What every group of routes shares: the store, the payload scheme, the dice for amounts and
// the settings of the run.

#include <chrono>
#include <cstdint>
#include <limits>

#include "Dice.h"
#include "Exchange.h"
#include "Payload.h"
#include "Store.h"

namespace devserver {

struct Services {
    Store& store;
    const Payload& payload;
    Dice& dice;
    // How far a request's "timestamp" may be from this server's clock; 0 turns the check
    // off (for tests whose game runs on a virtual clock).
    int64_t tokenWindowMs;
    int64_t wechatTokenTtlMs;

    // Refuses (401, `refusal`) a request whose "timestamp" lies outside the window around
    // `nowMs`; otherwise the time before which spent tokens and texts may be forgotten: twice
    // the window back, or never while the window is off.
    int64_t ForgetSpentBefore(int64_t timestamp, int64_t nowMs, const char* refusal) const {
        if (tokenWindowMs <= 0) return std::numeric_limits<int64_t>::min();
        if (timestamp < nowMs - tokenWindowMs || timestamp > nowMs + tokenWindowMs) {
            throw Refusal(401, refusal);
        }
        return nowMs - 2 * tokenWindowMs;
    }
};

inline int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace devserver
