#pragma once

// Small value types of the scene: points, colours, rectangles and 2D affine transforms.
// Screen coordinates have their origin at the bottom left with y pointing up.

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace pomora {

struct Vec2 {
    float x = 0;
    float y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    Vec2 xy() const { return {x, y}; }
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
};

struct Vec4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
    friend bool operator==(Vec4 a, Vec4 b) = default;
};

// An axis-aligned rectangle given by its lower-left corner and its size.
struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    friend bool operator==(const Rect& a, const Rect& b) = default;
};

struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    // "#rrggbb" or "#rrggbbaa"; also the colour names of rich-text marks ("red", "white"...).
    static std::optional<Color> Parse(std::string_view text);
    static Color White() { return {1, 1, 1, 1}; }
    std::string ToHex() const;  // "#rrggbb" or "#rrggbbaa" when not opaque
    friend bool operator==(const Color& a, const Color& b) = default;
};

// p' = (a*x + c*y + tx, b*x + d*y + ty)
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2D Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine2D RotateDegrees(float degrees);

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The axis-aligned bounds of a rectangle once mapped.
    Rect MapBounds(const Rect& r) const;
    std::optional<Affine2D> Inverse() const;
    friend Affine2D operator*(const Affine2D& l, const Affine2D& r);  // l after r
};

}  // namespace pomora
