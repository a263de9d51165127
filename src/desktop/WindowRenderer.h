#pragma once

// The window's SDL renderer and the scene's renderer drawing with it. With `auto` and no answer
// kept from an earlier start, the window draws in software from its first frame while the GL
// probe runs (RendererChoice.h), and goes over to GL if the probe then names a graphics card:
// the scene renderer is made anew on the new SDL renderer and draws the whole scene again on
// its next frame, so the game itself loses nothing.

#include <memory>
#include <optional>
#include <string>

#include "desktop/RendererChoice.h"

struct SDL_Renderer;
struct SDL_Window;

namespace pomora {

class Log;
class PictureDecoder;
class Renderer;
class Resources;
struct Fonts;
enum class RendererKind;

class WindowRenderer {
public:
    // Draws into `window`, which outlives this, and so do `resources`, `fonts`, `log` and
    // `decoder` (may be null: the scene renderer's own).
    WindowRenderer(SDL_Window* window, bool vsync, Resources& resources, const Fonts& fonts,
                   Log& log, PictureDecoder* decoder = nullptr);
    ~WindowRenderer();
    WindowRenderer(const WindowRenderer&) = delete;
    WindowRenderer& operator=(const WindowRenderer&) = delete;

    // Makes the renderer `kind` asks for, `auto` going by `known` (software without it). False
    // when nothing can draw into the window.
    bool Start(RendererKind kind, const std::optional<GlProbe::Answer>& known);
    // The probe's answer for a renderer started as `auto` without one: changes to GL when the
    // answer asks for it and GL can be had. True when the renderer changed.
    bool TakeAnswer(const GlProbe::Answer& answer);

    Renderer& Scene() { return *_scene; }
    SDL_Renderer* Sdl() const { return _sdl; }
    // SDL's name of the renderer ("software", "opengl").
    const std::string& Name() const { return _name; }

private:
    void Adopt(SDL_Renderer* sdl);
    void Release();

    SDL_Window* _window;
    bool _vsync;
    Resources& _resources;
    const Fonts& _fonts;
    Log& _log;
    PictureDecoder* _decoder;
    RendererKind _kind;
    SDL_Renderer* _sdl = nullptr;
    std::unique_ptr<Renderer> _scene;
    std::string _name;
};

}  // namespace pomora
