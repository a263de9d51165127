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

}  // namespace

PictureCache::PictureCache(RenderTarget& target, ScaledCopies& copies, PictureDecoder* decoder)
    : _target(target), _copies(copies), _decoder(decoder) {
    if (_decoder == nullptr) {
        _ownDecoder = std::make_unique<PictureDecoder>(_target.DrawFormat());
        _decoder = _ownDecoder.get();
    }
}

PictureCache::~PictureCache() = default;

void PictureCache::Keep(const Picture& picture, bool gray) {
    auto it = _pictures.find(PictureKey(picture, gray));
    if (it != _pictures.end()) {
        it->second.lastUsed = _target.serial;
    } else {
        _decoder->Ahead(picture, gray);
    }
}

void PictureCache::DropUnusedSince(uint64_t serial) {
    std::vector<uint64_t> gone;
    std::erase_if(_pictures, [&](const auto& entry) {
        if (entry.second.lastUsed >= serial) return false;
        gone.push_back(entry.second.drawn.source);
        return true;
    });
    _copies.Drop(gone);
}

void PictureCache::DropDecodedAhead() {
    _decoder->DropUntaken();
}

Texture PictureCache::Load(const Picture& picture, bool gray) {
    std::string key = PictureKey(picture, gray);
    auto it = _pictures.find(key);
    if (it == _pictures.end()) {
        CachedPicture loaded;
        DecodedPicture decoded = _decoder->Take(picture, gray);
        // The software renderer fills a one-colour picture; its pixel is in the drawn format.
        if (_target.software && _decoder->Format() == _target.DrawFormat())
            loaded.solid = decoded.solid;
        loaded.drawn = _target.Adopt(std::move(decoded.surface));
        it = _pictures.emplace(std::move(key), std::move(loaded)).first;
    }
    it->second.lastUsed = _target.serial;
    Texture t = it->second.drawn.View();
    t.solid = it->second.solid;
    return t;
}

}  // namespace pomora
