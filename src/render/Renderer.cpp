// The renderer put together from its parts, each in a file of its own:
//
//   RenderTarget   the SDL renderer and the frame being drawn on it
//   PictureCache   the scene's pictures, loaded when first drawn
//   PictureDecoder their decoding, on worker threads ahead of the paint
//   ScaledCopies   the software renderer's copies of pictures at their drawn sizes
//   Primitives     quads, nine-slices, radial fills and flat patches, cut exactly at a clip
//   Blend          SDL's blend and copy, several pixels at a time, on the software renderer's
//                  own pixels
//   MaskLayer      the tutorial's dimming mask with its rectangular or circular hole
//   FontFaces      the open fonts
//   TextLayout     texts laid out into pictures, and their cache
//   DisplayList    what each node draws this frame, and how an item is drawn
//   Painter        painting the list whole, or only what changed
//   ScenePicture   the PNG of a scene
//
// The window keeps its picture in a canvas, a texture of the window's resolution. Each frame
// the scene is walked into a display list (what each node draws, where, under which clip, and
// the revision it was drawn at); comparing it with the last frame's list gives the rectangles
// whose pixels changed, and only those are painted again: cleared, then every item that meets
// them drawn in order under a clip. The canvas is then copied to the window in one call. A
// frame whose scene has the revision of the last one does nothing at all.
//
// A part painted again must come out as the whole would have: every primitive has to cut
// exactly at a clip. Under SDL's GL renderer they do. SDL's software renderer scales a picture
// relative to the piece of it a clip lets through, so there upright pictures are drawn 1:1 from
// copies scaled to their output size (ScaledCopies); its triangles are exact. Where its pixels
// can be reached (a window's surface, the caller's), those 1:1 copies and see-through fills are
// blended and copied by our own SIMD code with SDL's arithmetic, byte for byte, and SDL draws
// the rest: turned pictures, tinted or faded ones, and anything drawn on a texture.

#include "render/Renderer.h"

#include <algorithm>

#include "render/DisplayList.h"
#include "render/FontFaces.h"
#include "render/MaskLayer.h"
#include "render/Painter.h"
#include "render/PictureCache.h"
#include "render/Primitives.h"
#include "render/RenderTarget.h"
#include "render/ScaledCopies.h"
#include "render/TextLayout.h"

namespace pomora {

// The parts in the order they depend on each other; they go in reverse, the textures before the
// renderer that made them (the caller's) and the fonts before SDL_ttf stops.
struct Renderer::Impl {
    Impl(SDL_Renderer* sdl, Resources& resources, const Fonts& fonts, PictureKeeping keeping,
         PictureDecoder* decoder, SDL_Surface* surface)
        : target(sdl, surface),
          faces(fonts),
          copies(target),
          pictures(target, copies, decoder),
          texts(target, faces, copies),
          primitives(target, copies),
          masks(target, primitives),
          list(target, resources, pictures, texts, primitives, masks),
          painter(target, list, primitives, pictures, keeping == PictureKeeping::Learn) {}

    RenderTarget target;
    FontFaces faces;
    ScaledCopies copies;
    PictureCache pictures;
    TextLayout texts;
    Primitives primitives;
    MaskLayer masks;
    DisplayList list;
    Painter painter;
    uint64_t trimMark = 0;  // the frame of the last trim
};

Renderer::Renderer(SDL_Renderer* sdl, Resources& resources, const Fonts& fonts,
                   PictureKeeping keeping, PictureDecoder* decoder, SDL_Surface* surface)
    : _impl(std::make_unique<Impl>(sdl, resources, fonts, keeping, decoder, surface)) {}

Renderer::~Renderer() = default;

void Renderer::Draw(const Scene& scene) {
    _impl->painter.Draw(scene);
}

bool Renderer::DrawChanges(const Scene& scene) {
    return _impl->painter.DrawChanges(scene);
}

void Renderer::Expose() {
    _impl->painter.Expose();
}

// Lets go of what no display list used since the last trim. The kept picture does not need it;
// what is painted again makes it again.
void Renderer::TrimCaches() {
    Impl& impl = *_impl;
    uint64_t keepFrom = std::min(impl.trimMark, impl.target.serial);
    impl.pictures.DropUnusedSince(keepFrom);
    impl.pictures.DropDecodedAhead();
    impl.texts.DropUnusedSince(keepFrom);
    impl.copies.DropUnusedSince(keepFrom);
    impl.trimMark = impl.target.serial;
}

RendererStats Renderer::Stats() const {
    RendererStats s = _impl->painter.Stats();
    s.pictures = _impl->pictures.Count();
    s.pictureBytes = _impl->pictures.Bytes();
    s.texts = _impl->texts.Count();
    s.textBytes = _impl->texts.Bytes();
    s.copies = _impl->copies.Count();
    s.copyBytes = _impl->copies.Bytes();
    return s;
}

}  // namespace pomora
