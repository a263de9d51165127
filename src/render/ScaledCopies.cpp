// The software renderer's copies of pictures at their drawn sizes, made and kept within a budget.

#include "render/ScaledCopies.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace pomora {

namespace {

// Bytes of copies kept at least: enough for every picture of a screen at a large window's size.
constexpr size_t kBudgetBytes = 32u << 20;

// Copies smaller than this are blended whole: their opaque part would save less than the search
// and the extra copies cost.
constexpr int kSearchedPixels = 128 * 128;

// The largest rectangle of `s` (which is in 32-bit pixels with alpha) whose pixels are all
// opaque: over the rows, the heights of the opaque columns ending at the row are a histogram
// whose largest rectangle is found with a stack.
SDL_Rect OpaquePart(const SDL_Surface& s) {
    SDL_Rect best{0, 0, 0, 0};
    Uint32 alpha = s.format->Amask;
    if (s.format->BytesPerPixel != 4 || alpha == 0 || s.w * s.h < kSearchedPixels) return best;
    std::vector<int> heights(static_cast<size_t>(s.w) + 1, 0);  // the last stays 0, a sentinel
    std::vector<int> stack;
    stack.reserve(heights.size());
    int64_t bestArea = 0;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) +
                                                          static_cast<ptrdiff_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x)
            heights[x] = (row[x] & alpha) == alpha ? heights[x] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= s.w; ++x) {
            while (!stack.empty() && heights[stack.back()] >= heights[x]) {
                int h = heights[stack.back()];
                stack.pop_back();
                int left = stack.empty() ? 0 : stack.back() + 1;
                int64_t area = static_cast<int64_t>(h) * (x - left);
                if (area > bestArea) {
                    bestArea = area;
                    best = {left, y - h + 1, x - left, h};
                }
            }
            stack.push_back(x);
        }
    }
    return best;
}

}  // namespace

SDL_Texture* ScaledCopies::CopyAt(const Texture& t, SDL_Rect& src, int outW, int outH,
                                  SDL_Rect* opaque) {
    bool unscaled = src.w == outW && src.h == outH;
    // Unscaled, any part is drawn from the copy of the whole picture at its own size.
    Key key = unscaled ? Key{t.source, 0, 0, t.w, t.h, t.w, t.h}
                       : Key{t.source, src.x, src.y, src.w, src.h, outW, outH};
    auto it = _copies.find(key);
    if (it == _copies.end()) {
        if (t.surface == nullptr) return nullptr;
        ForgetPassedSizes(key);
        Copy made;
        if (unscaled) {
            made.texture.reset(SDL_CreateTextureFromSurface(_target.sdl, t.surface));
            // An opaque picture is drawn whole without blending: no part of it needs finding.
            if (!t.opaque) made.opaque = OpaquePart(*t.surface);
        } else {
            made.texture = Scaled(*t.surface, src, outW, outH, made.opaque, !t.opaque);
        }
        if (!made.texture) return nullptr;
        SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
        made.bytes = static_cast<size_t>(key.outW) * static_cast<size_t>(key.outH) * 4;
        _bytes += made.bytes;
        it = _copies.emplace(key, std::move(made)).first;
    }
    if (it->second.lastUsed != _target.serial) {
        it->second.lastUsed = _target.serial;
        ++it->second.frames;
        KeepInBudget();
    }
    if (!unscaled) src = {0, 0, outW, outH};
    if (opaque != nullptr) *opaque = it->second.opaque;
    return it->second.texture.get();
}

SDL_Texture* ScaledCopies::Whole(const Texture& t) {
    if (!_target.software) return t.texture;
    SDL_Rect all{0, 0, t.w, t.h};
    return CopyAt(t, all, t.w, t.h);
}

// The part `src` of `from` scaled to w x h, written straight into a new texture's pixels, which
// are in the picture's own format.
TexturePtr ScaledCopies::Scaled(SDL_Surface& from, const SDL_Rect& src, int w, int h,
                                SDL_Rect& opaque, bool findOpaque) {
    Uint32 format = from.format->format;
    TexturePtr texture{SDL_CreateTexture(_target.sdl, format, SDL_TEXTUREACCESS_STREAMING, w, h)};
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture || SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) != 0) return {};
    SurfacePtr into{SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format)};
    bool done = into && SDL_SoftStretchLinear(&from, &src, into.get(), nullptr) == 0;
    if (done && findOpaque) opaque = OpaquePart(*into);
    SDL_UnlockTexture(texture.get());
    return done ? std::move(texture) : TexturePtr{};
}

// A picture whose size is tweened is drawn at a new size in each frame; the sizes it has
// passed through (drawn once, not in this frame) go as the next is made, so that a tween
// neither fills the budget nor pushes out the copies the rest of the screen uses.
void ScaledCopies::ForgetPassedSizes(const Key& key) {
    std::erase_if(_copies, [&](const auto& entry) {
        bool passed = entry.first.SamePart(key) && entry.second.frames == 1 &&
                      entry.second.lastUsed < _target.serial;
        if (passed) _bytes -= entry.second.bytes;
        return passed;
    });
}

// The budget holds a few screens' worth of pictures at the window's size, and never less
// than its least.
void ScaledCopies::KeepInBudget() {
    size_t budget = std::max(kBudgetBytes, static_cast<size_t>(_target.area.Area()) * 4 * 6);
    while (_bytes > budget) {
        auto oldest = LeastRecentlyUsed(_copies, _target.serial);
        if (oldest == _copies.end()) return;  // all in use by this frame
        _bytes -= oldest->second.bytes;
        _copies.erase(oldest);
    }
}

void ScaledCopies::Drop(const std::vector<uint64_t>& sources) {
    if (sources.empty() || _copies.empty()) return;
    std::erase_if(_copies, [&](const auto& entry) {
        bool gone = std::find(sources.begin(), sources.end(), entry.first.source) != sources.end();
        if (gone) _bytes -= entry.second.bytes;
        return gone;
    });
}

void ScaledCopies::DropUnusedSince(uint64_t serial) {
    std::erase_if(_copies, [&](const auto& entry) {
        bool old = entry.second.lastUsed < serial;
        if (old) _bytes -= entry.second.bytes;
        return old;
    });
}

}  // namespace pomora
