#pragma once

// The draw of reward amounts: seedable (--seed) so that a test run can be repeated, shared by
// the server's threads. Nothing secret comes from here; see Secrets.h for that.

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>

namespace devserver {

class Dice {
public:
    explicit Dice(std::optional<uint64_t> seed) : _engine(seed ? *seed : std::random_device{}()) {}

    // Evenly from [low, high].
    int64_t Between(int64_t low, int64_t high) {
        std::lock_guard lock(_mutex);
        return std::uniform_int_distribution<int64_t>(low, high)(_engine);
    }

private:
    std::mutex _mutex;
    std::mt19937_64 _engine;
};

}  // namespace devserver
