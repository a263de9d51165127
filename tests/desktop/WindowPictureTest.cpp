// The window's picture as the game keeps it, painted again only where something changed, is
// the picture drawn whole, pixel for pixel: on the home screen with its coins and bubbles
// moving, and with a dialog opened over it. Drawn in a real window on a virtual display by
// SDL's GL renderer (Mesa's) and by its software renderer, at the design size and at a window
// size that scales it, with the picture kept both ways (in the window's own buffer, and in a
// texture copied to the window).

#include <SDL.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define POMORA_ASAN 1
#else
#define POMORA_ASAN 0
#endif

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "desktop/DesktopSettings.h"
#include "desktop/RendererChoice.h"
#include "desktop/WindowRenderer.h"
#include "dialogs/DialogException.h"
#include "platform/Log.h"
#include "render/Renderer.h"
#include "support/ChildProcess.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

Fonts TestFonts() {
    std::string error;
    auto fonts = FindFonts(error);
    if (!fonts) throw std::runtime_error(error);
    return *fonts;
}

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

class WindowPicture : public test::GameFixture {
protected:
    void SetUp() override {
        if (!test::OnPath("Xvfb")) GTEST_SKIP() << "needs Xvfb (Debian: apt-get install xvfb)";
        display = test::StartXvfb(xvfb, dir.Path(), "1280x1600");
        ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << xvfb->Err();
        setenv("DISPLAY", (":" + display).c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        // Mesa's software GL would otherwise take a thread per core of a shared machine.
        setenv("LP_NUM_THREADS", "2", 0);
        // SDL 2.26's X11 video and Mesa's GL leave allocations behind at exit (libdbus's 1272
        // bytes, some of the GL context's; a bare SDL window does the same), which a sanitizer
        // build would report as this test's. The leak check of the renderer's own code is the
        // render suite's, which draws the same way with SDL's software renderer.
#if POMORA_ASAN
        __lsan_disable();
        _leakChecksOff = true;
#endif
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
#if POMORA_ASAN
        if (_leakChecksOff) __lsan_enable();
#endif
    }

    static std::vector<Uint8> Read(SDL_Renderer* sdl, int w, int h) {
        std::vector<Uint8> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4);
        return pixels;
    }

    static size_t Differing(const std::vector<Uint8>& a, const std::vector<Uint8>& b) {
        size_t n = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return n;
    }

    test::TempDir dir;
    std::unique_ptr<test::ChildProcess> xvfb;
    std::string display;

private:
    bool _leakChecksOff = false;
};

TEST_F(WindowPicture, PaintedByPartsItIsThePictureDrawnWholeOnTheHomeScreenAndADialog) {
    Launch(WithBoard({1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    host->Advance(8);  // the fruits have started making coins
    Scene& scene = host->World().GetEngine().GetScene();
    Resources& resources = host->World().GetEngine().GetResources();
    Fonts fonts = TestFonts();
    struct Size {
        int w;
        int h;
    };
    Log log;
    for (RendererKind kind : {RendererKind::Gl, RendererKind::Software}) {
        for (PictureKeeping keeping : {PictureKeeping::Learn, PictureKeeping::Canvas}) {
            for (Size size : {Size{750, 1334}, Size{540, 960}}) {
                SCOPED_TRACE(std::string(kind == RendererKind::Gl ? "gl " : "software ") +
                             (keeping == PictureKeeping::Canvas ? "canvas" : "learnt") + " " +
                             std::to_string(size.w) + "x" + std::to_string(size.h));
                std::unique_ptr<SDL_Window, WindowDeleter> window(
                    SDL_CreateWindow("pictures", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     size.w, size.h, 0));
                ASSERT_TRUE(window) << SDL_GetError();
                std::unique_ptr<SDL_Renderer, RendererDeleter> sdl(
                    CreateWindowRenderer(window.get(), kind, false, log));
                ASSERT_TRUE(sdl) << SDL_GetError();
                SDL_RendererInfo info;
                ASSERT_EQ(SDL_GetRendererInfo(sdl.get(), &info), 0);
                EXPECT_EQ(std::string(info.name), kind == RendererKind::Gl ? "opengl" : "software");
                SDL_RenderSetLogicalSize(sdl.get(), 750, 1334);
                Renderer kept(sdl.get(), resources, fonts, keeping);
                Renderer whole(sdl.get(), resources, fonts);

                int64_t painted = 0;
                int changed = 0;
                // A fruit dragged across the board moves far in each frame.
                Vec2 from = FruitCenter(0);
                Vec2 to = SlotCenter(keeping == PictureKeeping::Canvas ? 6 : 5);
                for (int frame = 1; frame <= 150; ++frame) {
                    DragThenDialog(frame, from, to, 80);
                    bool drawn = kept.DrawChanges(scene);
                    if (frame > 1 && drawn) {
                        painted += kept.Stats().paintedPixels;
                        ++changed;
                    }
                    if (frame % 50 == 0 || frame == 30) {
                        SCOPED_TRACE("frame " + std::to_string(frame));
                        std::vector<Uint8> byParts = Read(sdl.get(), size.w, size.h);
                        whole.Draw(scene);
                        std::vector<Uint8> drawnWhole = Read(sdl.get(), size.w, size.h);
                        EXPECT_EQ(Differing(byParts, drawnWhole), 0u);
                        // The window's buffer holds the whole picture again, which is the same.
                    }
                    if (drawn) SDL_RenderPresent(sdl.get());
                }
                // A software window keeps its picture in its own surface; a GL one is learnt.
                if (keeping == PictureKeeping::Canvas) {
                    EXPECT_EQ(kept.Stats().keeper, "canvas");
                } else if (kind == RendererKind::Software) {
                    EXPECT_EQ(kept.Stats().keeper, "window");
                }
                EXPECT_FALSE(kept.Stats().keeper.empty());
                // The coins and bubbles are small: a changed frame paints a little of the screen.
                EXPECT_GT(changed, 10);
                EXPECT_LT(painted / std::max(changed, 1),
                          static_cast<int64_t>(size.w) * size.h / 10);
            }
        }
    }
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// A first start draws in software at once; when the GL probe then names a graphics card the
// window goes over to GL and shows the same scene, drawn whole. A CPU-drawn GL changes nothing.
TEST_F(WindowPicture, AWindowDrawingInSoftwareGoesOverToGlWhenTheProbeNamesACard) {
    Launch(WithBoard({1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    host->Advance(2);
    Scene& scene = host->World().GetEngine().GetScene();
    Resources& resources = host->World().GetEngine().GetResources();
    Fonts fonts = TestFonts();
    Log log;
    std::unique_ptr<SDL_Window, WindowDeleter> window(
        SDL_CreateWindow("switch", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 375, 667, 0));
    ASSERT_TRUE(window) << SDL_GetError();
    WindowRenderer view(window.get(), false, resources, fonts, log);
    ASSERT_TRUE(view.Start(RendererKind::Auto, std::nullopt));
    EXPECT_EQ(view.Name(), "software");
    EXPECT_TRUE(view.Scene().DrawChanges(scene));
    SDL_RenderPresent(view.Sdl());

    using Outcome = GlProbe::Outcome;
    for (const GlProbe::Answer& stays :
         {GlProbe::Answer{Outcome::Answered, "llvmpipe (LLVM 15.0.6, 256 bits)"},
          GlProbe::Answer{Outcome::Failed, ""}, GlProbe::Answer{Outcome::TimedOut, ""}}) {
        EXPECT_FALSE(view.TakeAnswer(stays)) << stays.glRenderer;
        EXPECT_EQ(view.Name(), "software");
    }
    // This display's GL is Mesa's, told to be a card's, as a real card's would be.
    ASSERT_TRUE(view.TakeAnswer({Outcome::Answered, "AMD Radeon RX 6600"}));
    ASSERT_NE(view.Sdl(), nullptr) << SDL_GetError();
    EXPECT_EQ(view.Name(), "opengl");
    EXPECT_TRUE(view.Scene().DrawChanges(scene)) << "the new renderer drew nothing";
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(view.Sdl(), &w, &h);
    std::vector<Uint8> switched = Read(view.Sdl(), w, h);
    Renderer whole(view.Sdl(), resources, fonts);
    whole.Draw(scene);
    EXPECT_EQ(Differing(switched, Read(view.Sdl(), w, h)), 0u);
    EXPECT_FALSE(view.TakeAnswer({Outcome::Answered, "AMD Radeon RX 6600"})) << "twice";
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

}  // namespace
}  // namespace pomora
