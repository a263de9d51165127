#pragma once

namespace pomora {

class Random;

// The game's shared generator, the running game's; draw with
// Next(min, max), uniform in [min, max).
class RandomUtils {
public:
    static ::pomora::Random& Random();
};

}  // namespace pomora
