#pragma once

#include <cstdint>

namespace pomora {

// Frame lengths of a fixed rate whose sum stays exact: after n frames at 60 per second the
// total is round(n * 1e6 / 60) microseconds, so 60 frames are exactly one second.
class FixedStep {
public:
    explicit FixedStep(int framesPerSecond = 60) : _fps(framesPerSecond) {}
    int64_t Next() {
        ++_frames;
        int64_t end = (_frames * 1'000'000 + _fps / 2) / _fps;
        int64_t dt = end - _sum;
        _sum = end;
        return dt;
    }
    int64_t Elapsed() const { return _sum; }

private:
    int64_t _fps;
    int64_t _frames = 0;
    int64_t _sum = 0;
};

}  // namespace pomora
