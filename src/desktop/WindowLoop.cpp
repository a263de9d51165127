// Needs the renderer's SDL; a build without it has only the headless program.
#ifdef POMORA_HAS_RENDER

#include "desktop/WindowLoop.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/GameWorld.h"
#include "desktop/DesktopSettings.h"
#include "desktop/FramePacer.h"
#include "desktop/PointerTranslator.h"
#include "desktop/RendererChoice.h"
#include "desktop/WindowRenderer.h"
#include "platform/Clock.h"
#include "platform/CurlHttpClient.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "render/FontFaces.h"
#include "render/Fonts.h"
#include "render/PictureDecoder.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"
#include "render/SdlAudio.h"

namespace pomora {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A stalled window (dragged, debugger, suspended machine) must not jump the game ahead.
constexpr int64_t kMaxFrameMicros = 250'000;
// The window's share of the display's usable height.
constexpr float kScreenShare = 0.9f;
constexpr int64_t kTrimEveryMicros = 5'000'000;
// At most 60 frames a second, with vsync or without: more would only cost the player's power.
constexpr int64_t kFrameMicros = 1'000'000 / 60;

// Started once the game's world is, and ended after everything that used SDL.
struct SdlSession {
    SdlSession() = default;
    bool Start() { return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; }
    ~SdlSession() { SDL_Quit(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// Window events after which the window shows garbage or nothing until drawn again.
bool LosesPicture(const SDL_Event& event) {
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET)
        return true;
    if (event.type != SDL_WINDOWEVENT) return false;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return true;
        default:
            return false;
    }
}

// Window events after which the player may not come back (a phone would pause the app here).
bool Leaves(const SDL_Event& event) {
    if (event.type == SDL_APP_WILLENTERBACKGROUND) return true;
    return event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                                             event.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
}

double MillisSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

}  // namespace

WindowSize FittingWindowSize() {
    const float design = Engine::kDesignSize.x / Engine::kDesignSize.y;
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0 || usable.w <= 0)
        usable = {0, 0, 1024, 768};
    float h = static_cast<float>(usable.h) * kScreenShare;
    float w = h * design;
    if (w > static_cast<float>(usable.w) * kScreenShare) {
        w = static_cast<float>(usable.w) * kScreenShare;
        h = w / design;
    }
    return {std::max(1, static_cast<int>(std::lround(w))),
            std::max(1, static_cast<int>(std::lround(h)))};
}

int RunWindowLoop(const DesktopSettings& settings, SteadyClock::time_point processStart,
                  std::ostream& err, const WindowLoopHooks& hooks) {
#ifdef __GLIBC__
    // Pictures and their copies are large blocks that come and go with the screens. glibc
    // would raise its mmap threshold past the first freed backdrop and then keep such blocks in
    // its heap once freed, some megabytes held for nothing; a fixed threshold hands each back.
    // The small pictures the decoding threads read would likewise stay in a heap of each
    // thread's own once the main thread has taken them; one heap for all reuses them.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 1);
#endif
    std::string error;
    if (!PrepareDataDir(settings.dataDir, error)) {
        err << "pomora: " << error << "\n";
        return 1;
    }
    // The GL's answer of an earlier start, or a probe asked at once; the window does not wait
    // for it but draws in software until it answers.
    std::string glKey;
    std::optional<GlProbe::Answer> knownGl;
    std::optional<GlProbe> probe;
    if (settings.renderer == RendererKind::Auto) {
        glKey = GlMemoKey();
        knownGl = RecallGlAnswer(settings.dataDir, glKey);
        if (!knownGl) probe.emplace();
    }
    // Looked for and opened meanwhile: fontconfig takes a few milliseconds, and so does reading
    // each face's tables.
    std::string fontError;
    auto fontsAhead = std::async(std::launch::async, [&fontError] {
        std::optional<Fonts> fonts = FindFonts(fontError);
        if (fonts) FontFaces::OpenAhead(*fonts);
        return fonts;
    });

    Log log;
    log.SetKeepHistory(false);
    log.AddSink([&err](std::string_view line) { err << line << '\n' << std::flush; });

    std::unique_ptr<PreferenceStore> store;
    try {
        store = std::make_unique<PreferenceStore>(
            OpenSqlitePreferences((settings.dataDir / "prefs.sqlite3").string(),
                                  [&log](const std::string& line) { log.Write(line); }));
    } catch (const std::exception& e) {
        err << "pomora: " << e.what() << "\n";
        return 1;
    }

    SdlSession sdl;
    // Decodes the pictures of the first screen while SDL and the window start; in the form the
    // renderer most likely to draw them wants (any other converts them as it takes them).
    bool glLikely = settings.renderer == RendererKind::Gl ||
                    (settings.renderer == RendererKind::Auto && knownGl && AutoWantsGl(*knownGl));
    PictureDecoder decoder(glLikely ? static_cast<uint32_t>(SDL_PIXELFORMAT_RGBA32)
                                    : SoftwareDrawFormat());
    Resources resources(settings.assets);
    RealClock clock;
    Random random;
    SdlAudio audio(resources, &log, settings.mute);
    // SDL's video starts on a thread of its own while this one builds the game: the X
    // connection, its input method and the display's modes take about as long as the scene.
    // Nothing calls into SDL's subsystems meanwhile (the sound, above, is already open; the
    // pictures' decoding needs none). From then on SDL turns SIGINT and SIGTERM into quit
    // events, so they close the game the way its window does, store saved.
    auto sdlStarting = std::async(std::launch::async, [&sdl]() -> std::string {
        std::string why = sdl.Start() ? std::string() : SDL_GetError();  // the error is per thread
        // SDL frees a thread's own data (its error text) by itself only on threads it made.
        SDL_TLSCleanup();
        return why;
    });
    try {
        CurlHttpClient http(HttpSettingsOf(settings.game));
        GameWorld world({{&clock, &resources, &log, &random, &audio, &http}, store.get()},
                        settings.game);
        world.Start();
        Engine& engine = world.GetEngine();
        decoder.AheadOfScene(engine.GetScene());

        if (std::string why = sdlStarting.get(); !why.empty()) {
            err << "pomora: cannot start SDL: " << why << "\n";
            return 1;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        WindowSize size = settings.window ? *settings.window : FittingWindowSize();
        std::unique_ptr<SDL_Window, WindowDeleter> window(
            SDL_CreateWindow("Pomora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                             size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
        if (!window) {
            err << "pomora: cannot open a window: " << SDL_GetError() << "\n";
            return 1;
        }
        std::optional<Fonts> fonts = fontsAhead.get();
        if (!fonts) {
            err << "pomora: " << fontError << "\n";
            return 1;
        }

        WindowRenderer view(window.get(), settings.vsync, resources, *fonts, log, &decoder);
        if (!view.Start(settings.renderer, knownGl)) {
            err << "pomora: cannot draw into the window: " << SDL_GetError() << "\n";
            return 1;
        }
        std::string rendererName = view.Name();
        if (hooks.rendererChosen) hooks.rendererChosen(rendererName);
        // Kept for the next start, which then need not ask.
        auto takeAnswer = [&](const GlProbe::Answer& answer) {
            probe.reset();
            RememberGlAnswer(settings.dataDir, glKey, answer);
            if (answer.outcome == GlProbe::Outcome::TimedOut)
                log.Write("renderer: the GL did not answer within 3 s: drawing in software");
            if (!view.TakeAnswer(answer)) return true;
            if (view.Sdl() == nullptr) {
                err << "pomora: cannot draw into the window: " << SDL_GetError() << "\n";
                return false;
            }
            rendererName = view.Name();
            if (hooks.rendererChosen) hooks.rendererChosen(rendererName);
            return true;
        };
        PointerTranslator pointer(Engine::kDesignSize);

        FramePacer pacer(kFrameMicros);
        int frames = 0;
        bool shown = false;
        int64_t sinceTrim = 0;
        auto last = SteadyClock::now();
        bool running = true;
        auto handle = [&](const SDL_Event& event) {
            if (event.type == SDL_QUIT) running = false;
            if (LosesPicture(event)) view.Scene().Expose();
            if (Leaves(event)) {
                // A disk that cannot take it now keeps it pending; the game's own saves have
                // said so and try again, and the game plays on.
                try {
                    store->Save();
                } catch (const std::exception&) {
                }
            }
            pointer.Handle(event, engine.GetInput());
        };
        while (running) {
            SDL_Event event;
            while (SDL_PollEvent(&event))
                handle(event);
            if (!running) break;

            auto now = SteadyClock::now();
            int64_t dt = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
            last = now;
            dt = std::clamp<int64_t>(dt, 0, kMaxFrameMicros);
            if (probe) {
                if (auto answer = probe->Poll(kGlProbeTimeout); answer && !takeAnswer(*answer))
                    return 1;
            }
            world.Tick(dt);
            // A frame that changed nothing on the screen presents nothing.
            bool presented = view.Scene().DrawChanges(engine.GetScene());
            if (presented) SDL_RenderPresent(view.Sdl());
            ++frames;
            if (hooks.afterFrame) hooks.afterFrame(world, presented);

            if (settings.quitAfterFrames > 0) {
                if (presented && !shown) {
                    // One write, so that a reader never sees the line in pieces.
                    std::ostringstream line;
                    line << "pomora: first frame presented " << MillisSince(processStart)
                         << " ms after start (" << rendererName << " renderer)\n";
                    err << line.str() << std::flush;
                }
                if (frames >= settings.quitAfterFrames) running = false;
            }
            shown = shown || presented;
            sinceTrim += dt;
            if (sinceTrim >= kTrimEveryMicros) {
                view.Scene().TrimCaches();
                sinceTrim = 0;
            }
            if (engine.QuitRequested()) running = false;

            // Sleep until the next frame is due, never spinning; input that arrives meanwhile
            // is taken in as it comes and acted on by the next frame.
            for (int64_t wait = pacer.WaitMicros(SteadyClock::now()); running && wait > 0;
                 wait = pacer.WaitMicros(SteadyClock::now())) {
                int ms = static_cast<int>((wait + 999) / 1000);
                if (SDL_WaitEventTimeout(&event, ms) != 0) handle(event);
            }
            pacer.Next(SteadyClock::now());
        }
        store->Save();
        // A start too short to hear the probe still keeps its answer for the next.
        if (probe) RememberGlAnswer(settings.dataDir, glKey, probe->Wait(kGlProbeTimeout));
    } catch (const std::exception& e) {
        // A fault of the shipped data at start-up, or a store that can no longer be written.
        err << "pomora: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace pomora

#endif  // POMORA_HAS_RENDER
