#pragma once

// What every group of routes shares: the store, the payload scheme, the dice for amounts and
// the settings of the run.

#include <chrono>
#include <cstdint>

#include "Dice.h"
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
};

inline int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace devserver
