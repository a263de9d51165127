#pragma once

// The pictures the scene shows, loaded when first drawn and let go when no longer on the screen.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "render/RenderTarget.h"

namespace pomora {

class ScaledCopies;
struct Picture;

class PictureCache {
public:
    PictureCache(RenderTarget& target, ScaledCopies& copies);

    // Loads the picture when first drawn, in the grey locked look when `gray`; it stays until
    // a frame that does not show it. Not Valid when the picture cannot be read.
    Texture Load(const Picture& picture, bool gray);
    // The picture is on the screen in this frame, painted or not.
    void Keep(const Picture& picture, bool gray);
    // Lets go of the pictures (and their copies) that no frame showed since the frame `serial`;
    // a picture that comes back is loaded again.
    void DropUnusedSince(uint64_t serial);

    size_t Count() const { return _pictures.size(); }

private:
    struct CachedPicture {
        OwnedPicture drawn;
        std::optional<uint32_t> solid;
        bool opaque = false;
        uint64_t lastUsed = 0;
    };

    RenderTarget& _target;
    ScaledCopies& _copies;
    std::unordered_map<std::string, CachedPicture> _pictures;
};

}  // namespace pomora
