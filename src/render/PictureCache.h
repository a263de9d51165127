#pragma once

// The pictures the scene shows, loaded when first drawn and let go when no longer on the screen.
// A picture on the screen that is not loaded yet is decoded ahead (PictureDecoder.h) while the
// frame is being put together, so that the pictures of a new screen decode side by side.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "render/RenderTarget.h"

namespace pomora {

class PictureDecoder;
class ScaledCopies;
struct Picture;

class PictureCache {
public:
    // Decodes with `decoder` when given (it outlives this), else with one of its own.
    PictureCache(RenderTarget& target, ScaledCopies& copies, PictureDecoder* decoder = nullptr);
    ~PictureCache();

    // Loads the picture when first drawn, in the grey locked look when `gray`; it stays until
    // a frame that does not show it. Not Valid when the picture cannot be read.
    Texture Load(const Picture& picture, bool gray);
    // The picture is on the screen in this frame, painted or not; one not loaded yet starts
    // decoding.
    void Keep(const Picture& picture, bool gray);
    // Lets go of the pictures (and their copies) that no frame showed since the frame `serial`;
    // a picture that comes back is loaded again.
    void DropUnusedSince(uint64_t serial);
    // Lets go of pictures decoded ahead that no frame drew after all.
    void DropDecodedAhead();

    size_t Count() const { return _pictures.size(); }

private:
    struct CachedPicture {
        OwnedPicture drawn;
        std::optional<uint32_t> solid;
        uint64_t lastUsed = 0;
    };

    RenderTarget& _target;
    ScaledCopies& _copies;
    std::unique_ptr<PictureDecoder> _ownDecoder;
    PictureDecoder* _decoder;
    std::unordered_map<std::string, CachedPicture> _pictures;
};

}  // namespace pomora
