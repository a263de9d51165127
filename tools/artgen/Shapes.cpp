/*
 * Builds pictures from small closures: the shape functions return signed distances in pixels, the
 * combinators wrap such distances into new ones, and the paint functions give a colour for a
 * point. Nothing is drawn until FillWithin samples both at pixel centres and turns distance into
 * edge coverage for Blend. The closures own copies of their operands, so an Sdf or Paint can
 * outlive the arguments it was made from. The point builders at the end produce vertex lists that
 * Polygon can take.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pomora::art {

namespace {

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Projects p onto the line through a and b, then clamps t so that points past an end measure to
// that end, which gives Capsule its round caps. When a and b coincide, t stays 0 and the result is
// the distance to a.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const float bax = b.x - a.x;
    const float bay = b.y - a.y;
    const float len2 = bax * bax + bay * bay;
    float t = len2 > 0.0f ? ((p.x - a.x) * bax + (p.y - a.y) * bay) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return Length(p.x - a.x - bax * t, p.y - a.y - bay * t);
}

}  // namespace

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return Length(x - cx, y - cy) - r; };
}

Sdf Ellipse(float cx, float cy, float rx, float ry) {
    // Gradient-scaled implicit distance: exact on the edge, where anti-aliasing needs it.
    return [=](float x, float y) {
        const float px = (x - cx) / rx;
        const float py = (y - cy) / ry;
        const float k0 = Length(px, py);
        const float k1 = Length(px / rx, py / ry);
        // At the centre k0 and k1 are both zero, so the division below would be 0/0. Elsewhere it
        // rescales to pixels: with radii 10 and 5, a point 12 to the right has k0 = 1.2 and k1 =
        // 0.12, giving 1.2 * 0.2 / 0.12 = 2.
        if (k1 <= 1e-6f)
            return -std::min(rx, ry);
        return k0 * (k0 - 1.0f) / k1;
    };
}

Sdf RoundRect(float x, float y, float w, float h, float r) {
    const float cx = x + w * 0.5f;
    const float cy = y + h * 0.5f;
    // The box is shrunk by r here and the distance is reduced by r at the end, which rounds the
    // corners without changing the outer size. With r = h / 2, hy becomes 0 and the shape is a
    // pill.
    const float hx = w * 0.5f - r;
    const float hy = h * 0.5f - r;
    return [=](float px, float py) {
        const float qx = std::abs(px - cx) - hx;
        const float qy = std::abs(py - cy) - hy;
        const float outside = Length(std::max(qx, 0.0f), std::max(qy, 0.0f));
        const float inside = std::min(std::max(qx, qy), 0.0f);
        return outside + inside - r;
    };
}

Sdf Capsule(Vec2 a, Vec2 b, float r) {
    return [=](float x, float y) { return SegmentDistance({x, y}, a, b) - r; };
}

Sdf Polygon(std::vector<Vec2> points) {
    return [pts = std::move(points)](float x, float y) {
        float best = 1e9f;
        bool inside = false;
        const std::size_t n = pts.size();
        // Starting j at the last point includes the closing edge, so callers need not repeat the
        // first point. With no points the loop never runs and the result is 1e9, outside
        // everywhere.
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const Vec2 a = pts[j];
            const Vec2 b = pts[i];
            best = std::min(best, SegmentDistance({x, y}, a, b));
            // Even-odd test: each edge crossed to the right of the point flips inside. The first
            // condition rejects horizontal edges, so a.y - b.y is never zero in the division.
            if ((b.y > y) != (a.y > y) && x < (a.x - b.x) * (y - b.y) / (a.y - b.y) + b.x) {
                inside = !inside;
            }
        }
        return inside ? -best : best;
    };
}

Sdf Union(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Sdf Intersect(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// Negating b swaps its inside and outside, so the maximum is negative only within a and outside b.
Sdf Subtract(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Sdf Grow(Sdf s, float by) {
    return [=](float x, float y) { return s(x, y) - by; };
}

Sdf Outline(Sdf s, float width) {
    return [=](float x, float y) { return std::abs(s(x, y)) - width * 0.5f; };
}

Sdf Translate(Sdf s, float dx, float dy) {
    return [=](float x, float y) { return s(x - dx, y - dy); };
}

// Stops must be in ascending order, as the first one at or above t ends the search. Values beyond
// either end take the end colour, and two stops at one position make a hard step.
Rgba Gradient(const Stops& stops, float t) {
    if (stops.empty())
        return {};
    if (t <= stops.front().first)
        return stops.front().second;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            const float span = stops[i].first - stops[i - 1].first;
            const float u = span > 0.0f ? (t - stops[i - 1].first) / span : 1.0f;
            // Smooth steps between stops avoid visible kinks in long gradients.
            const float s = u * u * (3.0f - 2.0f * u);
            return Mix(stops[i - 1].second, stops[i].second, s);
        }
    }
    return stops.back().second;
}

Paint Solid(const Rgba& colour) {
    return [=](float, float) { return colour; };
}

Paint Linear(Vec2 from, Vec2 to, Stops stops) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // The floor keeps the division finite when from and to coincide.
    const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    return [=, s = std::move(stops)](float x, float y) {
        const float t = ((x - from.x) * dx + (y - from.y) * dy) / len2;
        return Gradient(s, t);
    };
}

Paint Radial(Vec2 centre, float radius, Stops stops) {
    return [=, s = std::move(stops)](float x, float y) {
        return Gradient(s, Length(x - centre.x, y - centre.y) / radius);
    };
}

Paint Conic(Vec2 centre, Stops stops) {
    return [=, s = std::move(stops)](float x, float y) {
        // The swapped arguments put zero at the top and run clockwise: right gives 0.25, while
        // left gives -0.25, which becomes 0.75 below.
        float a = std::atan2(x - centre.x, -(y - centre.y)) / (2.0f * std::numbers::pi_v<float>);
        if (a < 0.0f)
            a += 1.0f;
        return Gradient(s, a);
    };
}

void Fill(Image& target, const Sdf& shape, const Paint& paint, float softness) {
    FillWithin(target, 0, 0, target.Width(), target.Height(), shape, paint, softness);
}

void FillWithin(Image& target, int x0, int y0, int x1, int y1, const Sdf& shape, const Paint& paint,
                float softness) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, target.Width());
    y1 = std::min(y1, target.Height());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float d = shape(px, py);
            // Softness is the width of the edge ramp and must be above zero. At 1, a distance of
            // -0.5 gives full coverage, 0 gives half and 0.5 gives none.
            const float coverage = std::clamp(0.5f - d / softness, 0.0f, 1.0f);
            if (coverage <= 0.0f)
                continue;
            target.Blend(x, y, paint(px, py), coverage);
        }
    }
}

Image ShapeLayer(int width, int height, const Sdf& shape, const Rgba& colour, float softness) {
    Image layer(width, height);
    Fill(layer, shape, Solid(colour), softness);
    return layer;
}

void DropShadow(Image& target, const Image& layer, float dx, float dy, float sigma,
                const Rgba& colour) {
    Image shadow = layer.Silhouette(colour).Blurred(sigma);
    // Offsets are rounded to whole pixels, so a dy of 1.5 moves the shadow by 2.
    target.Composite(shadow, static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
}

void AppendCubic(std::vector<Vec2>& points, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int steps) {
    // A non-empty list is taken to end at p0 already, so that point is skipped to avoid a
    // duplicate at the join. With 16 steps the first curve adds 17 points and each later one 16.
    for (int i = points.empty() ? 0 : 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float u = 1.0f - t;
        const float a = u * u * u;
        const float b = 3 * u * u * t;
        const float c = 3 * u * t * t;
        const float d = t * t * t;
        points.push_back(
            {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

std::vector<Vec2> StarPoints(Vec2 centre, float outer, float inner, int points, float turn) {
    std::vector<Vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        // Vertices alternate between the radii at steps of pi / points, 36 degrees for five
        // points. With turn 0 the first outer tip points straight up, since y grows downwards.
        const float a =
            turn + static_cast<float>(i) * std::numbers::pi_v<float> / static_cast<float>(points);
        out.push_back({centre.x + r * std::sin(a), centre.y - r * std::cos(a)});
    }
    return out;
}

}  // namespace pomora::art
