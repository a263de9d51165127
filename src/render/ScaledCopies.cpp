// The software renderer's copies of pictures at their drawn sizes, made and kept within a budget.

#include "render/ScaledCopies.h"

#include <SDL.h>

#include <algorithm>

namespace pomora {

namespace {

// Bytes of copies kept at least: enough for every picture of a screen at a large window's size.
constexpr size_t kBudgetBytes = 32u << 20;

}  // namespace

SDL_Texture* ScaledCopies::CopyAt(const Texture& t, SDL_Rect& src, int outW, int outH) {
    // Unscaled, any part is drawn from the picture itself.
    if (src.w == outW && src.h == outH) return Itself(t);
    Key key{t.source, src.x, src.y, src.w, src.h, outW, outH};
    auto it = _copies.find(key);
    if (it == _copies.end()) {
        SDL_Texture* from = t.texture != nullptr ? t.texture
                            : _restore           ? _restore(t.source)
                                                 : nullptr;
        if (from == nullptr) return nullptr;
        SurfacePtr pixels = _target.Pixels(from, t.w, t.h);
        if (!pixels) return nullptr;
        ForgetPassedSizes(key);
        Copy made;
        made.texture = Scaled(*pixels, src, outW, outH);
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
    src = {0, 0, outW, outH};
    return it->second.texture.get();
}

SDL_Texture* ScaledCopies::Whole(const Texture& t) {
    return Itself(t);
}

SDL_Texture* ScaledCopies::Itself(const Texture& t) {
    if (!_target.software) return t.texture;
    _drawnItself.insert(t.source);
    if (t.texture != nullptr) return t.texture;
    return _restore ? _restore(t.source) : nullptr;
}

bool ScaledCopies::HasCopies(uint64_t source) const {
    for (const auto& [key, copy] : _copies) {
        if (key.source == source) return true;
    }
    return false;
}

void ScaledCopies::Pin(uint64_t source, bool pinned) {
    if (pinned) {
        _pinned.insert(source);
    } else {
        _pinned.erase(source);
    }
}

// The part `src` of `from` scaled to w x h, written straight into a new texture's pixels, which
// are in the picture's own format.
TexturePtr ScaledCopies::Scaled(SDL_Surface& from, const SDL_Rect& src, int w, int h) {
    Uint32 format = from.format->format;
    TexturePtr texture{SDL_CreateTexture(_target.sdl, format, SDL_TEXTUREACCESS_STREAMING, w, h)};
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture || SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) != 0) return {};
    SurfacePtr into{SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format)};
    bool done = into && SDL_SoftStretchLinear(&from, &src, into.get(), nullptr) == 0;
    SDL_UnlockTexture(texture.get());
    return done ? std::move(texture) : TexturePtr{};
}

// A picture whose size is tweened is drawn at a new size in each frame, and one that fills up
// (a progress bar) at a new part and size; the copies it has passed through (drawn once, not in
// this frame) go as the next is made, so that a tween neither fills the budget nor pushes out
// the copies the rest of the screen uses.
void ScaledCopies::ForgetPassedSizes(const Key& key) {
    std::erase_if(_copies, [&](const auto& entry) {
        bool passed = entry.first.source == key.source && entry.second.frames == 1 &&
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
    for (uint64_t source : sources) {
        _pinned.erase(source);
        _drawnItself.erase(source);
    }
    if (sources.empty() || _copies.empty()) return;
    std::erase_if(_copies, [&](const auto& entry) {
        bool gone = std::find(sources.begin(), sources.end(), entry.first.source) != sources.end();
        if (gone) _bytes -= entry.second.bytes;
        return gone;
    });
}

void ScaledCopies::DropUnusedSince(uint64_t serial) {
    std::erase_if(_copies, [&](const auto& entry) {
        bool old = entry.second.lastUsed < serial && _pinned.count(entry.first.source) == 0;
        if (old) _bytes -= entry.second.bytes;
        return old;
    });
}

}  // namespace pomora
