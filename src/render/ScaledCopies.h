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
#include <vector>

#include "render/RenderTarget.h"

namespace pomora {

class ScaledCopies {
public:
    explicit ScaledCopies(RenderTarget& target) : _target(target) {}

    // The texture to draw the part `src` of `t` from at outW x outH output pixels; `src`
    // becomes the part of that texture to draw. Null when it cannot be made. `opaque`, when
    // given, is set to the largest rectangle of the texture whose pixels are all opaque
    // (empty for small copies, which are not searched).
    SDL_Texture* CopyAt(const Texture& t, SDL_Rect& src, int outW, int outH,
                        SDL_Rect* opaque = nullptr);
    // The whole picture at its own size, for the triangles of turned pictures and fills; under
    // the GL renderer the picture's own texture.
    SDL_Texture* Whole(const Texture& t);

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

        bool SamePart(const Key& o) const {
            return source == o.source && x == o.x && y == o.y && w == o.w && h == o.h;
        }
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
    void ForgetPassedSizes(const Key& key);
    void KeepInBudget();

    RenderTarget& _target;
    std::unordered_map<Key, Copy, KeyHash> _copies;
    size_t _bytes = 0;
};

}  // namespace pomora
