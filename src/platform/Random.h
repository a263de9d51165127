#pragma once

#include <cstdint>
#include <random>

namespace pomora {

// The game's one pseudo-random generator; seed it for reproducible runs.
class Random {
public:
    explicit Random(uint64_t seed) : _engine(seed) {}
    // Seeded from the system's entropy source.
    Random();

    void Seed(uint64_t seed) { _engine.seed(seed); }
    // Uniform in [min, max); min when max <= min.
    int32_t Next(int32_t min, int32_t max);
    // Uniform in [0, 1).
    double NextDouble();
    uint64_t NextU64() { return _engine(); }

private:
    std::mt19937_64 _engine;
};

}  // namespace pomora
