#pragma once

// Draws the scene tree as it stands onto an SDL renderer, in the scene's design coordinates
// (750 x 1334, origin bottom left, y up): images with tint, nine-slice borders, fill fractions
// (horizontal, vertical, radial), materials (the grey locked look, the tutorial mask with a
// rectangular or circular hole), texts (plain and rich, wrapped and aligned, with outlines),
// the poses of animation states, rotations, clipping scroll views. Drawing never changes the
// scene. Pictures and text images are cached by the renderer.

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/Math.h"
#include "render/Fonts.h"

namespace pomora {

class Resources;
class Scene;

class Renderer {
public:
    // `sdl` is any SDL renderer (a window's, or a software one over a surface). The caller
    // sets its logical size to the design size and owns it.
    Renderer(SDL_Renderer* sdl, Resources& resources, const Fonts& fonts);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears and draws the whole scene; the caller presents.
    void Draw(const Scene& scene);

    // Frees the cached text images that were not drawn in the last 300 frames; the window
    // loop calls it now and then.
    void TrimCaches();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// Renders the scene once with the software renderer into a design-sized picture and writes
// it as a PNG; no window is needed. Returns an error text on failure.
std::optional<std::string> RenderToPng(const Scene& scene, Resources& resources, const Fonts& fonts,
                                       const std::filesystem::path& file);

}  // namespace pomora
