/*
 * Holds a picture as premultiplied floats, offers painting, resampling, blurring and masking on
 * it, and writes the result as an 8-bit PNG. Colours arrive with straight alpha and are multiplied
 * by it as they enter a picture; picture-to-picture work then stays premultiplied until saving
 * divides the alpha out again. Drawing changes the target in place, while blurring, growing,
 * outlining and trimming return a new picture. Pixel access itself has no bounds check, so each
 * drawing method clips its coordinates first. Saving picks one of two PNG writers by looking at
 * the finished bytes.
 */
#include "Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace pomora::art {

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Stops at the first pixel whose alpha byte is below 255. It looks at bytes already rounded, so a
// float alpha of 0.999 (254.7, rounded to 255) still counts as opaque.
bool AllOpaque(const SDL_Surface& rgba) {
    for (int y = 0; y < rgba.h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba.pixels) +
                          static_cast<std::ptrdiff_t>(y) * rgba.pitch;
        for (int x = 0; x < rgba.w; ++x) {
            if (row[x * 4 + 3] != 255)
                return false;
        }
    }
    return true;
}

// An opaque picture (a backdrop) is stored without its alpha and with every row filtered by
// its left neighbour only: the same pixels, and decoded in well under half the time of the
// default RGBA file with its adaptive (mostly Paeth) filters, which the first screen waits on.
bool SaveOpaquePng(const SDL_Surface& rgba, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    // Built before setjmp on purpose: a libpng error jumps back past the drawing code, and a
    // vector created after that point would have its destructor skipped.
    std::vector<png_byte> row(static_cast<std::size_t>(rgba.w) * 3);
    // setjmp returns 0 on the first pass, which leads into the writing branch. An error inside any
    // later libpng call returns here with a non-zero value, and control drops to the cleanup
    // below.
    if (ok && setjmp(png_jmpbuf(png)) != 0)
        ok = false;  // libpng's way of reporting a failed write
    else if (ok) {
        png_init_io(png, file);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_IHDR(png, info, static_cast<png_uint_32>(rgba.w), static_cast<png_uint_32>(rgba.h),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                     PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        for (int y = 0; y < rgba.h; ++y) {
            const auto* src = static_cast<const std::uint8_t*>(rgba.pixels) +
                              static_cast<std::ptrdiff_t>(y) * rgba.pitch;
            for (int x = 0; x < rgba.w; ++x)
                std::copy_n(src + x * 4, 3, row.data() + static_cast<std::size_t>(x) * 3);
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
    }
    // Reached on success and on failure alike; libpng accepts null pointers here, so a failed
    // creation needs no branch of its own.
    png_destroy_write_struct(&png, &info);
    // fclose comes first in the expression so that the file is closed even when ok is already
    // false. Its result matters because buffered data may not reach the disk until then.
    return std::fclose(file) == 0 && ok;
}

// One pass of a running box blur over a line of premultiplied pixels.
void BoxLine(const float* in, float* out, int count, int stride, int radius) {
    // The window covers the pixel itself and radius neighbours on each side: radius 1 averages 3
    // values, radius 4 averages 9.
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    float sum[4] = {0, 0, 0, 0};
    // Positions beyond the line count as transparent while the divisor stays the same, so content
    // fades towards the picture's border.
    auto at = [&](int i, int c) {
        return (i < 0 || i >= count) ? 0.0f : in[static_cast<std::size_t>(i) * stride + c];
    };
    // Fills the window for pixel 0; the loop below then only slides it, which makes the cost per
    // pixel independent of the radius.
    for (int i = -radius; i <= radius; ++i) {
        for (int c = 0; c < 4; ++c)
            sum[c] += at(i, c);
    }
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            out[static_cast<std::size_t>(i) * stride + c] = sum[c] * scale;
            // Moves the window on by one. With radius 1 at i = 2 the sum holds 1 to 3, so 4 is
            // added and 1 dropped. The dropped value is read after its output was written, so in
            // and out must be different buffers.
            sum[c] += at(i + radius + 1, c) - at(i - radius, c);
        }
    }
}

}  // namespace

// Takes 0xRRGGBB and ignores any higher bits: 0xFF8000 becomes red 1, green 128/255 (about 0.502)
// and blue 0.
Rgba Hex(std::uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            alpha};
}

Rgba Mix(const Rgba& from, const Rgba& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Rgba WithAlpha(Rgba colour, float alpha) {
    colour.a = alpha;
    return colour;
}

Rgba Lighter(const Rgba& colour, float t) {
    return Mix(colour, {1, 1, 1, colour.a}, t);
}

Rgba Darker(const Rgba& colour, float t) {
    return Mix(colour, {0, 0, 0, colour.a}, t);
}

Image::Image(int width, int height)
    : _width(width), _height(height), _data(static_cast<std::size_t>(width) * height * 4, 0.0f) {}

// Overwrites what was there instead of blending over it, and premultiplies the colour on the way
// in.
void Image::Clear(const Rgba& colour) {
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            float* p = Px(x, y);
            p[0] = colour.r * colour.a;
            p[1] = colour.g * colour.a;
            p[2] = colour.b * colour.a;
            p[3] = colour.a;
        }
    }
}

// Coordinates outside the picture are ignored, so shapes may run over the edge. White with alpha
// 0.5 at coverage 0.5 gives a = 0.25; over opaque black that leaves colour 0.25 and alpha 0.25 +
// 0.75 = 1.
void Image::Blend(int x, int y, const Rgba& colour, float coverage) {
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return;
    const float a = Clamp01(colour.a * coverage);
    if (a <= 0.0f)
        return;
    float* p = Px(x, y);
    const float keep = 1.0f - a;
    p[0] = colour.r * a + p[0] * keep;
    p[1] = colour.g * a + p[1] * keep;
    p[2] = colour.b * a + p[2] * keep;
    p[3] = a + p[3] * keep;
}

// The source colour already contains its alpha, so it is scaled by opacity alone; multiplying by a
// as Blend does would darken soft edges.
void Image::Composite(const Image& source, int dx, int dy, float opacity) {
    for (int y = 0; y < source._height; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= _height)
            continue;
        for (int x = 0; x < source._width; ++x) {
            const int tx = x + dx;
            if (tx < 0 || tx >= _width)
                continue;
            const float* s = source.Px(x, y);
            const float a = s[3] * opacity;
            if (a <= 0.0f)
                continue;
            float* p = Px(tx, ty);
            const float keep = 1.0f - a;
            for (int c = 0; c < 3; ++c)
                p[c] = s[c] * opacity + p[c] * keep;
            p[3] = a + p[3] * keep;
        }
    }
}

void Image::Sample(float x, float y, float out[4]) const {
    // Pixel centres sit at half coordinates.
    const float fx = x - 0.5f;
    const float fy = y - 0.5f;
    // floor, not a plain cast, because a cast turns -0.3 into 0 instead of -1 and would push the
    // weights outside 0..1.
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    for (int c = 0; c < 4; ++c)
        out[c] = 0.0f;
    // The weights add up to 1. Sampling at (2.75, 0.5) gives x0 = 2 and tx = 0.25, so pixels 2 and
    // 3 of row 0 count 0.75 and 0.25.
    const float weights[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    const int xs[4] = {x0, x0 + 1, x0, x0 + 1};
    const int ys[4] = {y0, y0, y0 + 1, y0 + 1};
    for (int k = 0; k < 4; ++k) {
        // A missing neighbour adds nothing and the other weights are not raised to make up for it,
        // which gives a drawn picture a soft border.
        if (xs[k] < 0 || ys[k] < 0 || xs[k] >= _width || ys[k] >= _height)
            continue;
        const float* p = Px(xs[k], ys[k]);
        for (int c = 0; c < 4; ++c)
            out[c] += p[c] * weights[k];
    }
}

void Image::DrawScaled(const Image& source, float cx, float cy, float scale, float angle,
                       float opacity) {
    const float halfW = static_cast<float>(source._width) * scale * 0.5f;
    const float halfH = static_cast<float>(source._height) * scale * 0.5f;
    // Half the diagonal covers the scaled picture at any angle, and two more pixels leave room for
    // its soft border. The limits below are clipped to the target, so Px can be called without a
    // check.
    const float reach = std::sqrt(halfW * halfW + halfH * halfH) + 2.0f;
    const int xMin = std::max(0, static_cast<int>(std::floor(cx - reach)));
    const int xMax = std::min(_width - 1, static_cast<int>(std::ceil(cx + reach)));
    const int yMin = std::max(0, static_cast<int>(std::floor(cy - reach)));
    const int yMax = std::min(_height - 1, static_cast<int>(std::ceil(cy + reach)));
    const float cosA = std::cos(angle);
    const float sinA = std::sin(angle);
    // Enough sub-samples per target pixel that shrinking averages every source pixel.
    const int taps = std::clamp(static_cast<int>(std::ceil(1.0f / scale)) + 1, 2, 8);
    // scale has to be above zero, since it is a divisor here and in the mapping below. A scale of
    // 0.25 gives 5 taps each way, so 25 samples weigh 0.04 each.
    const float tapWeight = 1.0f / static_cast<float>(taps * taps);
    const float srcCx = static_cast<float>(source._width) * 0.5f;
    const float srcCy = static_cast<float>(source._height) * 0.5f;
    for (int y = yMin; y <= yMax; ++y) {
        for (int x = xMin; x <= xMax; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < taps; ++j) {
                for (int i = 0; i < taps; ++i) {
                    const float px = static_cast<float>(x) +
                                     (static_cast<float>(i) + 0.5f) / static_cast<float>(taps);
                    const float py = static_cast<float>(y) +
                                     (static_cast<float>(j) + 0.5f) / static_cast<float>(taps);
                    const float rx = px - cx;
                    const float ry = py - cy;
                    // Maps backwards from target to source, undoing the turn and then the scale,
                    // so no target pixel is left as a hole. With a quarter turn and scale 2, a
                    // point 10 below the centre reads the source 5 to the right of its centre; as
                    // y runs downwards, positive angles turn clockwise.
                    const float sx = (rx * cosA + ry * sinA) / scale + srcCx;
                    const float sy = (-rx * sinA + ry * cosA) / scale + srcCy;
                    float s[4];
                    source.Sample(sx, sy, s);
                    for (int c = 0; c < 4; ++c)
                        acc[c] += s[c];
                }
            }
            const float a = acc[3] * tapWeight * opacity;
            if (a <= 0.0f)
                continue;
            float* p = Px(x, y);
            const float keep = 1.0f - a;
            for (int c = 0; c < 3; ++c)
                p[c] = acc[c] * tapWeight * opacity + p[c] * keep;
            p[3] = a + p[3] * keep;
        }
    }
}

Image Image::Blurred(float sigma) const {
    Image out = *this;
    if (sigma <= 0.0f)
        return out;
    // Three box passes approach a Gaussian of the given sigma.
    const int radius = std::max(1, static_cast<int>(std::lround(sigma * 0.93f)));
    // The second buffer is needed because BoxLine cannot work in place. A sigma of 4 gives radius
    // 4, and even a tiny positive sigma blurs with radius 1.
    Image tmp(_width, _height);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < _height; ++y) {
            BoxLine(out.Px(0, y), tmp.Px(0, y), _width, 4, radius);
        }
        for (int x = 0; x < _width; ++x) {
            // Columns use the same routine with a stride of one whole row, and land back in out,
            // ready for the next pass. The size never grows, so a blur that needs room must have
            // an empty margin beforehand.
            BoxLine(tmp.Px(x, 0), out.Px(x, 0), _height, _width * 4, radius);
        }
    }
    return out;
}

Image Image::Dilated(float radius, const Rgba& colour) const {
    Image out(_width, _height);
    const int r = static_cast<int>(std::ceil(radius)) + 1;
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            float best = 0.0f;
            // Full alpha cannot be beaten, so the search stops after the row that reaches it. The
            // work per pixel otherwise grows with the square of the radius.
            for (int j = -r; j <= r && best < 1.0f; ++j) {
                const int yy = y + j;
                if (yy < 0 || yy >= _height)
                    continue;
                for (int i = -r; i <= r; ++i) {
                    const int xx = x + i;
                    if (xx < 0 || xx >= _width)
                        continue;
                    const float d = std::sqrt(static_cast<float>(i * i + j * j));
                    // Soft edge one pixel wide keeps the grown outline anti-aliased.
                    const float reach = Clamp01(radius + 0.5f - d);
                    if (reach <= 0.0f)
                        continue;
                    // Takes the strongest neighbour, not a sum, so overlapping reaches do not pile
                    // up. For radius 2 an opaque pixel at distance 1 counts fully, at distance 2
                    // by half, and at distance 3 not at all.
                    best = std::max(best, Px(xx, yy)[3] * reach);
                }
            }
            const float a = best * colour.a;
            float* p = out.Px(x, y);
            p[0] = colour.r * a;
            p[1] = colour.g * a;
            p[2] = colour.b * a;
            p[3] = a;
        }
    }
    return out;
}

Image Image::Silhouette(const Rgba& colour) const {
    Image out(_width, _height);
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            const float a = Px(x, y)[3] * colour.a;
            float* p = out.Px(x, y);
            p[0] = colour.r * a;
            p[1] = colour.g * a;
            p[2] = colour.b * a;
            p[3] = a;
        }
    }
    return out;
}

// Both pictures are aligned at the top left, and anything beyond a smaller mask becomes
// transparent. Scaling all four channels keeps the pixels premultiplied, and partial mask alpha
// fades them in proportion.
void Image::MaskBy(const Image& mask) {
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            const float m = (x < mask._width && y < mask._height) ? mask.Px(x, y)[3] : 0.0f;
            float* p = Px(x, y);
            for (int c = 0; c < 4; ++c)
                p[c] *= m;
        }
    }
}

Image Image::Trimmed(float threshold) const {
    // The box starts inside out, so the first hit sets all four sides and x1 stays -1 if nothing
    // passes the threshold.
    int x0 = _width, y0 = _height, x1 = -1, y1 = -1;
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            if (Px(x, y)[3] > threshold) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    // An empty result becomes one transparent pixel, so callers still get a picture with a valid
    // size.
    if (x1 < 0)
        return Image(1, 1);
    // Both ends are inclusive: columns 3 to 7 make a width of 5, and the copy shifts by -3.
    // Fainter pixels inside the box are kept.
    Image out(x1 - x0 + 1, y1 - y0 + 1);
    out.Composite(*this, -x0, -y0);
    return out;
}

bool Image::SavePng(const std::string& path) const {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return false;
    auto* bytes = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < _height; ++y) {
        std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < _width; ++x) {
            const float* p = Px(x, y);
            const float a = Clamp01(p[3]);
            for (int c = 0; c < 3; ++c) {
                // PNG stores straight alpha, so the premultiplication is undone here, with a guard
                // against dividing by zero. A stored 0.25 at alpha 0.5 becomes 0.5 and is written
                // as 128.
                const float straight = a > 0.0f ? Clamp01(p[c] / a) : 0.0f;
                row[x * 4 + c] = static_cast<std::uint8_t>(std::lround(straight * 255.0f));
            }
            row[x * 4 + 3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
            // Fully transparent pixels carry no colour, which keeps the files small.
            if (row[x * 4 + 3] == 0)
                row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 0;
        }
    }
    const bool ok = AllOpaque(*surface) ? SaveOpaquePng(*surface, path)
                                        : IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace pomora::art
