#pragma once

// The parts of the window's picture that must be drawn again: a few rectangles in output
// pixels. Rectangles that overlap, or lie so close that one pass over both costs less than
// two, are merged, and past a handful they become their common bound, so a frame never makes
// many small passes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pomora {

struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool Empty() const { return w <= 0 || h <= 0; }
    int64_t Area() const { return Empty() ? 0 : static_cast<int64_t>(w) * h; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Empty when they do not meet.
PixelRect Intersect(const PixelRect& a, const PixelRect& b);
// The smallest rectangle holding both (an empty one adds nothing).
PixelRect Bound(const PixelRect& a, const PixelRect& b);

class DirtyRegion {
public:
    explicit DirtyRegion(size_t maxRects = 8) : _maxRects(maxRects) {}

    // Empty rectangles are ignored.
    void Add(const PixelRect& r);
    // Keeps only what lies inside `bounds`.
    void Clip(const PixelRect& bounds);
    void Clear() { _rects.clear(); }
    bool Empty() const { return _rects.empty(); }
    // Disjoint or not, they cover every added pixel.
    const std::vector<PixelRect>& Rects() const { return _rects; }
    int64_t Area() const;

private:
    size_t _maxRects;
    std::vector<PixelRect> _rects;
};

}  // namespace pomora
