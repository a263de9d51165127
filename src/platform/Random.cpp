/*
 * Draws bounded integers and fractions from one shared 64-bit engine.
 */
#include "platform/Random.h"

namespace pomora {

Random::Random() : _engine(std::random_device{}()) {}

int32_t Random::Next(int32_t min, int32_t max) {
    if (max <= min) return min;
    // The distribution includes both ends, so Next(0, 3) draws 0, 1 or 2.
    std::uniform_int_distribution<int64_t> dist(min, static_cast<int64_t>(max) - 1);
    return static_cast<int32_t>(dist(_engine));
}

double Random::NextDouble() {
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    return dist(_engine);
}

}  // namespace pomora
