// The PNG of a scene, drawn once with the software renderer: no window is needed.

#include <SDL_image.h>

#include "render/RenderTarget.h"
#include "render/Renderer.h"

namespace pomora {

std::optional<std::string> RenderToPng(const Scene& scene, Resources& resources, const Fonts& fonts,
                                       const std::filesystem::path& file) {
    SurfacePtr surface{SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(kDesignW), static_cast<int>(kDesignH), 32, SDL_PIXELFORMAT_RGBA32)};
    if (!surface) return std::string("cannot make a picture: ") + SDL_GetError();
    // No logical size is set here: the surface already measures kDesignW x kDesignH, so one design
    // unit is one pixel.
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface.get());
    if (sdl == nullptr) return std::string("cannot make a software renderer: ") + SDL_GetError();
    std::optional<std::string> error;
    try {
        // Scoped to the try block, so it is gone, even after a throw, before SDL_DestroyRenderer
        // ends the renderer it draws with.
        Renderer renderer(sdl, resources, fonts, PictureKeeping::Learn, nullptr, surface.get());
        renderer.Draw(scene);
        // SDL may queue draw commands; without the flush the surface could be saved before they
        // reach its pixels.
        SDL_RenderFlush(sdl);
        if (IMG_SavePNG(surface.get(), file.string().c_str()) != 0)
            error = std::string("cannot write ") + file.string() + ": " + IMG_GetError();
    } catch (const std::exception& e) {
        error = e.what();
    }
    SDL_DestroyRenderer(sdl);
    return error;
}

}  // namespace pomora
