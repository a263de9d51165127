#pragma once

// The pictures the scene shows, loaded when first drawn and let go when no longer on the screen.
// A picture on the screen that is not loaded yet is decoded ahead (PictureDecoder.h) while the
// frame is being put together, so that the pictures of a new screen decode side by side.
//
// Under the software renderer most pictures are drawn only through their copies at the drawn
// size (ScaledCopies.h), and a picture kept beside its copy would hold its pixels twice. So a
// picture of some size that a frame drew only through copies lets go of its pixels as soon as
// the frame has no more use for it; its copies stay while it is on the screen. When it must be
// drawn at another size after all (a tween, a new window size) it is read again and from then
// on kept.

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
    // The picture is in use in this frame, painted or not (on a page slid out of sight, or
    // `shown` on the screen); one shown and not loaded yet starts decoding.
    void Keep(const Picture& picture, bool gray, bool shown);
    // Lets go of the pictures (and their copies) that no frame showed since the frame `serial`;
    // a picture that comes back is loaded again.
    void DropUnusedSince(uint64_t serial);
    // Lets go of pictures decoded ahead that no frame drew after all.
    void DropDecodedAhead();

    size_t Count() const { return _pictures.size(); }
    // Bytes of the pictures' own pixels held (copies not counted).
    size_t Bytes() const;

private:
    struct CachedPicture {
        const Picture* picture = nullptr;
        bool gray = false;
        OwnedPicture drawn;  // its texture is gone while released
        std::optional<uint32_t> solid;
        bool opaque = false;
        uint64_t lastUsed = 0;
        bool loaded = false;     // read (or found unreadable)
        uint64_t usesFrame = 0;  // the frame `usesLeft` counts for
        int usesLeft = 0;        // items of that frame still to draw it
        bool released = false;
        bool held = false;  // drawn itself or at a second size: never released
    };

    void ReleasePending();
    SDL_Texture* Restore(uint64_t source);

    RenderTarget& _target;
    ScaledCopies& _copies;
    std::unique_ptr<PictureDecoder> _ownDecoder;
    PictureDecoder* _decoder;
    std::unordered_map<std::string, CachedPicture> _pictures;
    std::unordered_map<uint64_t, std::string> _bySource;  // software pictures' keys
    std::string _pending;  // a picture to release once its item is drawn
};

}  // namespace pomora
