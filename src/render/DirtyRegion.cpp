#include "render/DirtyRegion.h"

#include <algorithm>

namespace pomora {

namespace {

// Two passes cost about their pixels plus a fixed price each (walking the scene, setting the
// clip); a merged pass may cover this much more area before it costs more than two.
constexpr int64_t kPassCost = int64_t{64} * 64;

}  // namespace

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    int x0 = std::max(a.x, b.x);
    int y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w);
    int y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect Bound(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    int x0 = std::min(a.x, b.x);
    int y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w);
    int y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

void DirtyRegion::Add(const PixelRect& r) {
    if (r.Empty()) return;
    PixelRect added = r;
    // Merging can make the new rectangle reach others; go on until nothing more joins it.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < _rects.size(); ++i) {
            PixelRect both = Bound(_rects[i], added);
            if (both.Area() <= _rects[i].Area() + added.Area() + kPassCost) {
                added = both;
                _rects.erase(_rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    _rects.push_back(added);
    if (_rects.size() > _maxRects) {
        PixelRect all;
        for (const PixelRect& each : _rects)
            all = Bound(all, each);
        _rects.assign(1, all);
    }
}

void DirtyRegion::Clip(const PixelRect& bounds) {
    std::vector<PixelRect> kept;
    for (const PixelRect& r : _rects) {
        PixelRect inside = Intersect(r, bounds);
        if (!inside.Empty()) kept.push_back(inside);
    }
    _rects = std::move(kept);
}

int64_t DirtyRegion::Area() const {
    int64_t total = 0;
    for (const PixelRect& r : _rects)
        total += r.Area();
    return total;
}

}  // namespace pomora
