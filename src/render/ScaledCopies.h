#pragma once

// The software renderer's copies of pictures at the sizes they are drawn.
//
// SDL's software renderer scales a picture from the piece of it that the clip lets through,
// so a picture painted again under a part's clip would be sampled at other points than the
// whole was. Drawn from a copy of exactly its output size, a picture is copied 1:1 and a clip
// only cuts it. A copy is scaled the way SDL scales (bilinear) and kept by picture, part
// and size within a budget, the least recently drawn going first.

#include <SDL_rect.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/RenderTarget.h"

namespace pomora {

class ScaledCopies {
public:
    explicit ScaledCopies(RenderTarget& target) : _target(target) {}

    // The texture to draw the part `src` of `t` from at outW x outH output pixels: the picture
    // itself when unscaled, else a copy, and `src` becomes the part of it to draw. Null when
    // it cannot be made. `opaque`, when given, is set to the largest rectangle of that texture
    // whose pixels are all opaque (empty for small ones, which are not searched).
    SDL_Texture* CopyAt(const Texture& t, SDL_Rect& src, int outW, int outH,
                        SDL_Rect* opaque = nullptr);
    // The whole picture at its own size, for the triangles of turned pictures and fills: the
    // picture's own texture.
    SDL_Texture* Whole(const Texture& t);

    // Where the pixels of a picture whose own texture was let go come from again.
    void SetRestore(std::function<SDL_Texture*(uint64_t source)> restore) {
        _restore = std::move(restore);
    }
    // Whether the picture was drawn from itself (at its own size, or turned) rather than only
    // through copies; whether it has copies.
    bool DrawsItself(uint64_t source) const { return _drawnItself.count(source) != 0; }
    bool HasCopies(uint64_t source) const;
    // A pinned picture's copies are all there is of it: they stay while it does.
    void Pin(uint64_t source, bool pinned);

    // The copies of pictures and texts that are gone.
    void Drop(const std::vector<uint64_t>& sources);
    // Lets go of the copies that no frame drew since the frame `serial`.
    void DropUnusedSince(uint64_t serial);

    size_t Count() const { return _copies.size(); }
    size_t Bytes() const { return _bytes; }

private:
    // A copy of the part (x, y, w, h) of a picture at outW x outH output pixels.
    struct Key {
        uint64_t source = 0;
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        int outW = 0;
        int outH = 0;

        friend bool operator==(const Key&, const Key&) = default;
    };

    struct KeyHash {
        size_t operator()(const Key& k) const {
            size_t h = std::hash<uint64_t>()(k.source);
            for (int v : {k.x, k.y, k.w, k.h, k.outW, k.outH})
                h = h * 31 + std::hash<int>()(v);
            return h;
        }
    };

    struct Copy {
        TexturePtr texture;
        SDL_Rect opaque{0, 0, 0, 0};
        size_t bytes = 0;
        uint64_t lastUsed = 0;
        int frames = 0;  // that drew it
    };

    // `opaque` is set to the copy's largest opaque part when `findOpaque`.
    TexturePtr Scaled(SDL_Surface& from, const SDL_Rect& src, int w, int h, SDL_Rect& opaque,
                      bool findOpaque);
    SDL_Rect OwnOpaquePart(const Texture& t, SDL_Texture* itself);
    SDL_Texture* Itself(const Texture& t);
    void ForgetPassedSizes(const Key& key);
    void KeepInBudget();

    RenderTarget& _target;
    std::unordered_map<Key, Copy, KeyHash> _copies;
    size_t _bytes = 0;
    std::function<SDL_Texture*(uint64_t)> _restore;
    std::unordered_set<uint64_t> _drawnItself;
    std::unordered_set<uint64_t> _pinned;
    std::unordered_map<uint64_t, SDL_Rect> _ownOpaque;  // by source: see OwnOpaquePart
};

}  // namespace pomora
