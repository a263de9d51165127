/*
 * Turns an account name into a picture in two independent steps. First the account is hashed to a
 * 16-digit key that goes into a URL; later the PNG is computed from that key alone, so the drawing
 * code never sees the account. For each pixel the shape tests are sampled on a small grid, the
 * hits become coverage fractions, and the layers are blended in a fixed order. The finished RGBA
 * buffer is then encoded in memory with libpng's simplified API.
 */
#include "Avatar.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "Secrets.h"

namespace devserver {

namespace {

struct Colour {
    float r, g, b;
};

// Hue is counted in turns, so 1.0 is the full circle. For (0.30, 0.65, 0.7), h is 1.8, c is 0.455,
// x is 0.091 and m is 0.245; sextant 1 is {x, c, 0}, which gives about (0.336, 0.7, 0.245).
Colour FromHue(float hue, float saturation, float value) {
    float h = std::fmod(hue, 1.0f) * 6.0f;
    float c = value * saturation;
    float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    float m = value - c;
    std::array<Colour, 6> sextants = {Colour{c, x, 0}, Colour{x, c, 0}, Colour{0, c, x},
                                      Colour{0, x, c}, Colour{x, 0, c}, Colour{c, 0, x}};
    // A negative hue would make h negative; the clamp keeps the index within the six entries.
    Colour base = sextants[static_cast<size_t>(std::clamp(static_cast<int>(h), 0, 5))];
    return Colour{base.r + m, base.g + m, base.b + m};
}

// Shapes in unit coordinates, (0, 0) top left, (1, 1) bottom right.
bool InDisc(float x, float y) {
    float dx = x - 0.5f, dy = y - 0.5f;
    return dx * dx + dy * dy <= 0.25f;
}

bool InFruit(float x, float y) {
    float dx = x - 0.5f, dy = y - 0.56f;
    return dx * dx + dy * dy <= 0.26f * 0.26f;
}

bool InLeaf(float x, float y) {
    // An ellipse turned by 35 degrees, above the fruit on the right.
    constexpr float kCos = 0.819f, kSin = 0.574f;
    float dx = x - 0.6f, dy = y - 0.25f;
    // Rotating the offset into the ellipse's own axes lets the test below use plain half-axes of
    // 0.11 along and 0.05 across.
    float u = dx * kCos + dy * kSin;
    float v = -dx * kSin + dy * kCos;
    return (u * u) / (0.11f * 0.11f) + (v * v) / (0.05f * 0.05f) <= 1.0f;
}

bool InStem(float x, float y) {
    return x >= 0.485f && x <= 0.515f && y >= 0.22f && y <= 0.33f;
}

// Starting from an empty pixel, a channel of 0.9 at coverage 0.5 is stored as 0.45 with alpha 0.5;
// dividing by alpha later restores 0.9. Coverage 0 leaves the pixel as it was.
void Blend(std::array<float, 4>& pixel, Colour c, float coverage) {
    // "Over" on premultiplied colour; the result is turned back at the end.
    for (int i = 0; i < 3; ++i) {
        float channel = i == 0 ? c.r : (i == 1 ? c.g : c.b);
        pixel[static_cast<size_t>(i)] =
            channel * coverage + pixel[static_cast<size_t>(i)] * (1.0f - coverage);
    }
    pixel[3] = coverage + pixel[3] * (1.0f - coverage);
}

}  // namespace

std::string AvatarKey(std::string_view account) {
    return Sha256Hex(account).substr(0, 16);
}

std::string AvatarUrl(std::string_view origin, std::string_view account) {
    std::string url(origin);
    url += kAvatarRoute;
    url += AvatarKey(account);
    url += ".png";
    return url;
}

bool IsAvatarKey(std::string_view text) {
    // Upper-case hex digits are refused, so one picture has one spelling of its key.
    return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string AvatarPng(std::string_view key) {
    uint64_t pick = StableHash(key);
    float hue = static_cast<float>(pick % 360) / 360.0f;
    Colour disc = FromHue(hue, 0.5f, 0.9f);
    Colour fruit{1.0f, 0.98f, 0.94f};
    Colour leaf = FromHue(0.30f, 0.65f, 0.7f);
    Colour stem{0.45f, 0.3f, 0.2f};

    // 4 x 4 samples per pixel give smooth edges without a drawing library.
    constexpr int kSamples = 4;
    std::vector<png_byte> rgba(static_cast<size_t>(kAvatarSize * kAvatarSize * 4));
    for (int py = 0; py < kAvatarSize; ++py) {
        for (int px = 0; px < kAvatarSize; ++px) {
            int counts[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of the sub-cells: the first one of pixel 0 is at
                    // 0.125 / 132, not on the edge.
                    float x =
                        (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) /
                        kAvatarSize;
                    float y =
                        (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) /
                        kAvatarSize;
                    // Samples outside the disc count for no layer, which clips the other shapes to
                    // it and leaves the corners transparent.
                    if (!InDisc(x, y)) continue;
                    ++counts[0];
                    if (InFruit(x, y)) ++counts[1];
                    if (InLeaf(x, y)) ++counts[2];
                    if (InStem(x, y)) ++counts[3];
                }
            }
            constexpr float kAll = kSamples * kSamples;
            std::array<float, 4> pixel = {0, 0, 0, 0};
            Blend(pixel, disc, static_cast<float>(counts[0]) / kAll);
            // The stem goes in before the fruit because it reaches down to y = 0.33 while the
            // fruit starts at 0.30; the fruit hides the overlap.
            Blend(pixel, stem, static_cast<float>(counts[3]) / kAll);
            Blend(pixel, fruit, static_cast<float>(counts[1]) / kAll);
            Blend(pixel, leaf, static_cast<float>(counts[2]) / kAll);
            png_byte* out =
                &rgba[(static_cast<size_t>(py) * kAvatarSize + static_cast<size_t>(px)) * 4];
            float alpha = pixel[3];
            for (size_t i = 0; i < 3; ++i) {
                // PNG stores straight colour, so the premultiplied channels are divided by alpha.
                // Pixels without coverage have alpha 0 and must skip the division.
                float straight = alpha > 0.0f ? pixel[i] / alpha : 0.0f;
                out[i] = static_cast<png_byte>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
            }
            out[3] = static_cast<png_byte>(std::lround(alpha * 255));
        }
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kAvatarSize;
    image.height = kAvatarSize;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only computes the size needed; the second call does the writing.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("PNG size: ") + image.message);
    }
    std::string png(size, '\0');
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) {
        throw std::runtime_error(std::string("PNG: ") + image.message);
    }
    // The second call sets size to the bytes it wrote, so the string is cut to that length.
    png.resize(size);
    return png;
}

}  // namespace devserver
