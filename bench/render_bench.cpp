// What drawing the home screen costs: a full board, every timer running, 750 x 1334, vsync off;
// then the same with two dialogs open over it.
// Three renderers: the software renderer over a picture (what screenshots use), SDL's default
// for a window (under Xvfb: OpenGL on llvmpipe), and the software renderer in a window as the
// game makes it. Each sample is one Draw plus the flush or
// present; the counters give the median and the 99th percentile in milliseconds. Without a
// display the window case reports that and is skipped.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

#include "BenchScenes.h"
#include "automation/HeadlessHost.h"
#include "render/Renderer.h"

namespace pomora {
namespace {

Fonts BenchFonts() {
    std::string error;
    auto fonts = FindFonts(error);
    if (!fonts) throw std::runtime_error(error);
    return *fonts;
}

void Measure(benchmark::State& state, SDL_Renderer* sdl, HeadlessHost& host, bool present,
             SDL_Surface* surface = nullptr) {
    Renderer renderer(sdl, host.World().GetEngine().GetResources(), BenchFonts(),
                      PictureKeeping::Learn, nullptr, surface);
    std::vector<double> samples;
    for (auto _ : state) {
        host.Frames(1);  // the game moves on; its time is not counted
        auto start = std::chrono::steady_clock::now();
        renderer.Draw(host.World().GetEngine().GetScene());
        if (present) {
            SDL_RenderPresent(sdl);
        } else {
            SDL_RenderFlush(sdl);
        }
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(samples.begin(), samples.end());
    state.counters["p50_ms"] = samples[samples.size() / 2];
    state.counters["p99_ms"] =
        samples[static_cast<size_t>(0.99 * static_cast<double>(samples.size() - 1))];
}

// The software renderer over a picture, the home screen alone or with two dialogs over it.
void MeasureSoftware(benchmark::State& state, bool twoDialogs) {
    HeadlessHost host(bench::FullBoard());
    host.Start();
    host.Advance(30);
    if (!bench::OnHome(host)) {
        state.SkipWithError("the home screen is not shown");
        return;
    }
    if (twoDialogs) bench::OpenTwoDialogs(host);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 750, 1334, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    Measure(state, sdl, host, false, surface);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

void BM_RenderHomeSoftware(benchmark::State& state) {
    MeasureSoftware(state, false);
}
BENCHMARK(BM_RenderHomeSoftware)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_RenderTwoDialogsSoftware(benchmark::State& state) {
    MeasureSoftware(state, true);
}
BENCHMARK(BM_RenderTwoDialogsSoftware)->Iterations(300)->Unit(benchmark::kMillisecond);

// SDL's software renderer for a window as the game makes it: its window surface shared with the
// X server, not a texture of a GL renderer.
SDL_Renderer* WindowSoftwareRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string_view(info.name) == "software")
            return SDL_CreateRenderer(window, i, 0);
    }
    return nullptr;
}

// The real window, with SDL's default renderer for it or with the software renderer; the home
// screen alone or with two dialogs over it. Each sample presents.
void MeasureWindow(benchmark::State& state, bool software, bool twoDialogs) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError((std::string("no video: ") + SDL_GetError()).c_str());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("Pomora bench", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 750, 1334, 0);
    SDL_Renderer* sdl = nullptr;
    if (window && software) {
        sdl = WindowSoftwareRenderer(window);
    } else if (window) {
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (sdl == nullptr) sdl = SDL_CreateRenderer(window, -1, 0);
    }
    if (sdl == nullptr) {
        state.SkipWithError((std::string("no window renderer: ") + SDL_GetError()).c_str());
        if (window) SDL_DestroyWindow(window);
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(sdl, &info);
    state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + "/" + info.name);
    SDL_RenderSetLogicalSize(sdl, 750, 1334);
    HeadlessHost host(bench::FullBoard());
    host.Start();
    host.Advance(30);
    if (bench::OnHome(host)) {
        if (twoDialogs) bench::OpenTwoDialogs(host);
        Measure(state, sdl, host, true);
    } else {
        state.SkipWithError("the home screen is not shown");
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_RenderHomeWindow(benchmark::State& state) {
    MeasureWindow(state, false, false);
}
BENCHMARK(BM_RenderHomeWindow)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_RenderHomeWindowSoftware(benchmark::State& state) {
    MeasureWindow(state, true, false);
}
BENCHMARK(BM_RenderHomeWindowSoftware)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_RenderTwoDialogsWindowSoftware(benchmark::State& state) {
    MeasureWindow(state, true, true);
}
BENCHMARK(BM_RenderTwoDialogsWindowSoftware)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pomora

BENCHMARK_MAIN();
