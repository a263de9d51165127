// The scene's pictures: read from files or bytes, greyed for the locked look, kept while shown.

#include "render/PictureCache.h"

#include <SDL.h>

#include <vector>

#include "platform/Resources.h"
#include "render/PictureDecoder.h"
#include "render/ScaledCopies.h"

namespace pomora {

namespace {

std::string PictureKey(const Picture& picture, bool gray) {
    return gray ? picture.path + "\x1fgray" : picture.path;
}

// Smaller pictures are kept: reading them again would cost more than they hold.
constexpr size_t kReleaseFromBytes = size_t{128} * 1024;

size_t PixelBytes(const OwnedPicture& p) {
    return static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 4;
}

}  // namespace

PictureCache::PictureCache(RenderTarget& target, ScaledCopies& copies, PictureDecoder* decoder)
    : _target(target), _copies(copies), _decoder(decoder) {
    if (_decoder == nullptr) {
        _ownDecoder = std::make_unique<PictureDecoder>(_target.DrawFormat());
        _decoder = _ownDecoder.get();
    }
    _copies.SetRestore([this](uint64_t source) { return Restore(source); });
}

PictureCache::~PictureCache() = default;

void PictureCache::Keep(const Picture& picture, bool gray, bool shown) {
    std::string key = PictureKey(picture, gray);
    auto it = _pictures.find(key);
    if (it == _pictures.end()) {
        if (!shown) return;
        _decoder->Ahead(picture, gray);
        // Counted as it loads: an entry that says how often this frame draws it.
        it = _pictures.emplace(std::move(key), CachedPicture{}).first;
        it->second.picture = &picture;
        it->second.gray = gray;
    }
    CachedPicture& c = it->second;
    c.lastUsed = _target.serial;
    if (!shown) return;
    if (c.usesFrame != _target.serial) {
        c.usesFrame = _target.serial;
        c.usesLeft = 0;
    }
    ++c.usesLeft;
}

void PictureCache::DropUnusedSince(uint64_t serial) {
    ReleasePending();
    std::vector<uint64_t> gone;
    std::erase_if(_pictures, [&](const auto& entry) {
        if (entry.second.lastUsed >= serial) return false;
        gone.push_back(entry.second.drawn.source);
        _bySource.erase(entry.second.drawn.source);
        return true;
    });
    _copies.Drop(gone);
}

size_t PictureCache::Bytes() const {
    size_t bytes = 0;
    for (const auto& [key, c] : _pictures) {
        if (c.drawn.texture) bytes += PixelBytes(c.drawn);
    }
    return bytes;
}

// The picture whose last item of the frame has been drawn goes, unless it was drawn itself.
void PictureCache::ReleasePending() {
    if (_pending.empty()) return;
    auto it = _pictures.find(_pending);
    _pending.clear();
    if (it == _pictures.end()) return;
    CachedPicture& c = it->second;
    if (c.held || c.released || !c.drawn.texture) return;
    if (_copies.DrawsItself(c.drawn.source) || !_copies.HasCopies(c.drawn.source)) {
        c.held = _copies.DrawsItself(c.drawn.source);
        return;
    }
    c.drawn.texture.reset();
    c.released = true;
    _copies.Pin(c.drawn.source, true);
}

SDL_Texture* PictureCache::Restore(uint64_t source) {
    auto key = _bySource.find(source);
    if (key == _bySource.end()) return nullptr;
    CachedPicture& c = _pictures.at(key->second);
    if (!c.released || c.picture == nullptr) return c.drawn.texture.get();
    DecodedPicture decoded = _decoder->Take(*c.picture, c.gray);
    OwnedPicture again = _target.Adopt(std::move(decoded.surface), source);
    if (!again.texture) return nullptr;
    c.drawn.texture = std::move(again.texture);
    c.released = false;
    c.held = true;
    _copies.Pin(source, false);
    return c.drawn.texture.get();
}

void PictureCache::DropDecodedAhead() {
    _decoder->DropUntaken();
}

Texture PictureCache::Load(const Picture& picture, bool gray) {
    ReleasePending();
    std::string key = PictureKey(picture, gray);
    auto it = _pictures.find(key);
    if (it == _pictures.end()) {
        it = _pictures.emplace(key, CachedPicture{}).first;
        it->second.picture = &picture;
        it->second.gray = gray;
    }
    CachedPicture& c = it->second;
    if (!c.loaded) {
        c.loaded = true;
        DecodedPicture decoded = _decoder->Take(picture, gray);
        // The software renderer fills a one-colour picture; its pixel is in the drawn format.
        if (_target.software && _decoder->Format() == _target.DrawFormat()) c.solid = decoded.solid;
        c.opaque = decoded.opaque;
        c.drawn = _target.Adopt(std::move(decoded.surface));
        if (c.drawn.source != 0) _bySource[c.drawn.source] = key;
    }
    c.lastUsed = _target.serial;
    if (c.usesFrame == _target.serial && --c.usesLeft <= 0 && _target.software && !c.held &&
        !c.solid && c.drawn.texture && PixelBytes(c.drawn) >= kReleaseFromBytes)
        _pending = key;
    Texture t = c.drawn.View();
    t.solid = c.solid;
    t.opaque = c.opaque;
    return t;
}

}  // namespace pomora
