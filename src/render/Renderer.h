#pragma once

// Draws the scene tree as it stands onto an SDL renderer, in the scene's design coordinates
// (750 x 1334, origin bottom left, y up): images with tint, nine-slice borders, fill fractions
// (horizontal, vertical, radial), materials (the grey locked look, the tutorial mask with a
// rectangular or circular hole), texts (plain and rich, wrapped and aligned, with outlines),
// the poses of animation states, rotations, clipping scroll views. Drawing never changes the
// scene. Pictures are loaded when first drawn and let go when no longer on the screen; laid-out
// texts are cached within a budget.
//
// A window draws with DrawChanges: it keeps the picture and paints again only the parts where
// something changed since the last call, so an unchanged scene costs next to nothing.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/Math.h"
#include "render/Fonts.h"

namespace pomora {

class PictureDecoder;
class Resources;
class Scene;

// What the last frame did and what the caches hold, for tests and benchmarks.
struct RendererStats {
    int64_t paintedPixels = 0;  // output pixels painted again in the last frame
    size_t passes = 0;          // rectangles painted in the last frame
    size_t pictures = 0;        // pictures loaded
    size_t pictureBytes = 0;    // their own pixels held (the software renderer lets go of some)
    size_t texts = 0;           // laid-out texts cached
    size_t textBytes = 0;
    size_t copies = 0;  // the software renderer's pictures at their drawn sizes
    size_t copyBytes = 0;
    // Where the window keeps its picture between frames: "window" (its own buffer),
    // "canvas" (a texture copied to it whole), or empty before the first frame.
    std::string keeper;
};

// Where DrawChanges keeps the window's picture between frames: in the window's own buffer when
// the window shows it keeps it there (learnt on the first frame), else in a texture; or always
// in the texture, which tests use on machines whose windows keep their pictures.
enum class PictureKeeping { Learn, Canvas };

class Renderer {
public:
    // `sdl` is any SDL renderer (a window's, or a software one over a surface). The caller
    // sets its logical size to the design size and owns it. Pictures are decoded by `decoder`
    // when given (it outlives this; see PictureDecoder.h), else by the renderer's own. For a
    // software renderer over a surface, `surface` is that surface, which SDL does not tell (it
    // outlives this): with it, see-through pictures are blended straight onto its pixels and
    // see-through fills (a dialog's dim) take SDL's fast blitter.
    Renderer(SDL_Renderer* sdl, Resources& resources, const Fonts& fonts,
             PictureKeeping keeping = PictureKeeping::Learn, PictureDecoder* decoder = nullptr,
             SDL_Surface* surface = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears and draws the whole scene onto the current target; the caller presents.
    void Draw(const Scene& scene);

    // For a window with its logical size set to the design size: brings the window's picture
    // up to date, painting again only what changed since the last call. Returns false, and
    // draws nothing, when the picture is the one already shown; true when the caller must
    // present.
    bool DrawChanges(const Scene& scene);
    // The window's picture was lost (exposed, restored): the next DrawChanges shows it again
    // even if nothing changed. A new window size is noticed by itself.
    void Expose();

    // Lets go of the pictures and laid-out texts that no frame used since the last call; the
    // window loop calls it now and then.
    void TrimCaches();

    RendererStats Stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// Renders the scene once with the software renderer into a design-sized picture and writes
// it as a PNG; no window is needed. Returns an error text on failure.
std::optional<std::string> RenderToPng(const Scene& scene, Resources& resources, const Fonts& fonts,
                                       const std::filesystem::path& file);

}  // namespace pomora
