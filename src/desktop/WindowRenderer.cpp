// Needs the renderer's SDL; a build without it has only the headless program.
#ifdef POMORA_HAS_RENDER

#include "desktop/WindowRenderer.h"

#include <SDL.h>

#include "desktop/DesktopSettings.h"
#include "platform/Engine.h"
#include "render/Renderer.h"

namespace pomora {

WindowRenderer::WindowRenderer(SDL_Window* window, bool vsync, Resources& resources,
                               const Fonts& fonts, Log& log, PictureDecoder* decoder)
    : _window(window),
      _vsync(vsync),
      _resources(resources),
      _fonts(fonts),
      _log(log),
      _decoder(decoder),
      _kind(RendererKind::Auto) {}

WindowRenderer::~WindowRenderer() {
    Release();
}

bool WindowRenderer::Start(RendererKind kind, const std::optional<GlProbe::Answer>& known) {
    _kind = kind;
    SDL_Renderer* sdl = CreateWindowRenderer(_window, kind, _vsync, _log, known);
    if (sdl == nullptr) return false;
    Adopt(sdl);
    return true;
}

bool WindowRenderer::TakeAnswer(const GlProbe::Answer& answer) {
    if (_kind != RendererKind::Auto || !AutoWantsGl(answer) || _name != "software") return false;
    // The textures go with the renderer that made them; SDL makes the window GL's as it goes.
    Release();
    SDL_Renderer* sdl = CreateWindowRenderer(_window, RendererKind::Auto, _vsync, _log, answer);
    if (sdl == nullptr) sdl = CreateWindowRenderer(_window, RendererKind::Software, _vsync, _log);
    if (sdl == nullptr) return true;  // nothing can draw: Sdl() is null
    Adopt(sdl);
    return true;
}

void WindowRenderer::Adopt(SDL_Renderer* sdl) {
    _sdl = sdl;
    SDL_RendererInfo info;
    _name = SDL_GetRendererInfo(_sdl, &info) == 0 ? info.name : "";
    SDL_RenderSetLogicalSize(_sdl, static_cast<int>(Engine::kDesignSize.x),
                             static_cast<int>(Engine::kDesignSize.y));
    _scene = std::make_unique<Renderer>(_sdl, _resources, _fonts, PictureKeeping::Learn, _decoder);
}

void WindowRenderer::Release() {
    _scene.reset();
    if (_sdl != nullptr) SDL_DestroyRenderer(_sdl);
    _sdl = nullptr;
    _name.clear();
}

}  // namespace pomora

#endif  // POMORA_HAS_RENDER
