/*
 * Converts colours to and from text and does the longer affine arithmetic: rotation, bounds,
 * inverse and product. Colour channels are floats from 0 to 1 in memory and bytes from 0 to 255 in
 * text.
 */
#include "platform/Math.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <numbers>

namespace pomora {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    std::string_view name;
    Color color;
};

// The colour names that rich-text marks may use.
constexpr NamedColor kNamedColors[] = {
    {"black", {0, 0, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"red", {1, 0, 0, 1}},
    {"green", {0, 128 / 255.0f, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 235 / 255.0f, 4 / 255.0f, 1}},
    {"orange", {1, 165 / 255.0f, 0, 1}},
    {"grey", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
    {"gray", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
};

}  // namespace

std::optional<Color> Color::Parse(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        std::string_view hex = text.substr(1);
        // An even length also keeps hex[i + 1] in range below.
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha stays 1 when only six digits are given.
        float parts[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < hex.size(); i += 2) {
            int hi = HexDigit(hex[i]);
            int lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{parts[0], parts[1], parts[2], parts[3]};
    }
    for (const auto& named : kNamedColors) {
        if (named.name.size() != text.size()) continue;
        bool same = true;
        for (size_t i = 0; i < text.size() && same; ++i) {
            // Only the input is lowered, so the names in the table must be lowercase.
            same = std::tolower(static_cast<unsigned char>(text[i])) == named.name[i];
        }
        if (same) return named.color;
    }
    return std::nullopt;
}

std::string Color::ToHex() const {
    auto byte = [](float v) {
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<unsigned>(std::lround(v * 255.0f));
    };
    char buf[10];
    // Tests the rounded byte, not the float: alpha 0.999 rounds to 255 and is written as opaque,
    // with six digits.
    if (byte(a) == 255) {
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(r), byte(g), byte(b));
    } else {
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(r), byte(g), byte(b), byte(a));
    }
    return buf;
}

Affine2D Affine2D::RotateDegrees(float degrees) {
    // Positive angles turn counter-clockwise with y up: at 90 degrees (1, 0) maps to (0, 1).
    double rad = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    auto cs = static_cast<float>(std::cos(rad));
    auto sn = static_cast<float>(std::sin(rad));
    return {cs, sn, -sn, cs, 0, 0};
}

Rect Affine2D::MapBounds(const Rect& r) const {
    // Rotation can make any corner the extreme one, so all four are mapped; a negative scale still
    // gives a non-negative size.
    const Vec2 corners[4] = {Apply({r.x, r.y}), Apply({r.x, r.y + r.h}),
                             Apply({r.x + r.w, r.y + r.h}), Apply({r.x + r.w, r.y})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

std::optional<Affine2D> Affine2D::Inverse() const {
    float det = a * d - b * c;
    // Near-zero scales are refused along with zero: 1e-7 on both axes gives a determinant of about
    // 1e-14.
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    float inv = 1.0f / det;
    Affine2D r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Uses the inverted linear part already in r: undoing scale 2 with a move of (10, 0) gives
    // scale 0.5 and a move of (-5, 0).
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// The right side's move passes through the left side's linear part: Scale(2, 2) * Translate(3, 0)
// moves by 6, the reverse order by 3.
Affine2D operator*(const Affine2D& l, const Affine2D& r) {
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,          l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d, l.a * r.tx + l.c * r.ty + l.tx, l.b * r.tx + l.d * r.ty + l.ty};
}

}  // namespace pomora
