#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "app/MainScene.h"
#include "dialogs/DialogException.h"
#include "dialogs/DialogTurntable.h"
#include "platform/Random.h"
#include "render/Renderer.h"
#include "state/RandomUtils.h"
#include "support/EngineFixture.h"
#include "support/GameFixture.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

// The screenshots of these tests stay in the build folder for people to look at.
std::filesystem::path ShotPath(const std::string& name) {
    auto dir = test::BinaryDir() / "screenshots";
    std::filesystem::create_directories(dir);
    return dir / name;
}

struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtrForTest = std::unique_ptr<SDL_Surface, FreeSurface>;

Fonts TestFonts() {
    std::string error;
    auto fonts = FindFonts(error);
    if (!fonts) throw std::runtime_error(error);
    return *fonts;
}

class RendererTest : public test::GameFixture {};

TEST_F(RendererTest, TheHomeScreenDrawsItsBoardAndWritesAPng) {
    Launch(WithBoard({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    host->Advance(2);
    auto file = ShotPath("home.png");
    ASSERT_EQ(RenderToPng(host->World().GetEngine().GetScene(),
                          host->World().GetEngine().GetResources(), TestFonts(), file),
              std::nullopt);
    SDL_Surface* png = IMG_Load(file.string().c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 750);
    EXPECT_EQ(png->h, 1334);
    SDL_FreeSurface(png);
}

TEST_F(RendererTest, TheShellScreensDrawAsShipped) {
    Launch(LoggedIn(), RunMode::Device);  // the first-time player: the buy hint shows
    auto shoot = [&](const std::string& name) {
        EXPECT_EQ(
            RenderToPng(host->World().GetEngine().GetScene(),
                        host->World().GetEngine().GetResources(), TestFonts(), ShotPath(name)),
            std::nullopt);
    };
    host->Advance(1.2);
    shoot("tutorial.png");
    MainScene::ShowToast("金币不足，先获取金币");
    host->Press(FruitCenter(0));
    host->Move(FruitCenter(0) + Vec2{120, -60});
    host->Move(FruitCenter(0) + Vec2{150, -80});
    shoot("drag.png");
    host->Release(FruitCenter(0));
    auto* dialog = host->World().Find<DialogException>();
    dialog->Show(
        "网络请求失败", [] {}, [] {});
    host->Frames(1);
    shoot("exception.png");
}
// The backdrop of a dialog dims the screen around its frame.
TEST_F(RendererTest, AnOpenDialogDimsTheScreenBehindIt) {
    Launch();
    host->Advance(1.2);
    auto brightness = [&](const std::string& name) {
        auto file = ShotPath(name);
        EXPECT_EQ(RenderToPng(host->World().GetEngine().GetScene(),
                              host->World().GetEngine().GetResources(), TestFonts(), file),
                  std::nullopt);
        SDL_Surface* png = IMG_Load(file.string().c_str());
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(png);
        // The sky at the top right and the grass at the bottom left, outside the frame.
        int sum = 0;
        for (auto [x, y] : {std::pair{700, 20}, std::pair{20, 1300}}) {
            auto* p = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
            sum += p[0] + p[1] + p[2];
        }
        SDL_FreeSurface(rgba);
        return sum;
    };
    int before = brightness("undimmed.png");
    host->World().Find<DialogException>()->Show(
        "网络请求失败", [] {}, [] {});
    host->Advance(1.0);
    EXPECT_LT(brightness("dimmed.png"), before * 6 / 10);
}

// The wheel's picture is drawn for its two stopping angles: a spin that lands on cash stops with
// a red envelope's sector under the pointer, one that lands on coins with a coin's, as the
// player sees them on the screen.
TEST_F(RendererTest, TheWheelStopsWithItsPrizesSectorUnderThePointer) {
    Launch(Finished(), RunMode::Editor);
    for (bool red : {true, false, true}) {
        SCOPED_TRACE(red ? "cash" : "coins");
        Data().SetTurntableTimes(1);
        Tap("Home.gmButtonLottery");
        // The wheel's only draw lands on `red`.
        for (uint64_t seed = 1;; ++seed) {
            if ((Random(seed).Next(0, 2) == 1) == red) {
                RandomUtils::Random().Seed(seed);
                break;
            }
        }
        Tap("DialogTurntable.gmButtonStart");
        // Stopped, between two blinks of the highlight, before the popup covers it.
        host->Advance(DialogTurntable::kSpinSeconds + 0.07f);
        ASSERT_FALSE(Visible("DialogTurntable.gmBonusEffect"));
        ASSERT_EQ(Front(), std::optional<std::string>("DialogTurntable"));
        auto file = ShotPath(red ? "wheel_cash.png" : "wheel_coins.png");
        ASSERT_EQ(RenderToPng(host->World().GetEngine().GetScene(),
                              host->World().GetEngine().GetResources(), TestFonts(), file),
                  std::nullopt);
        SDL_Surface* png = IMG_Load(file.string().c_str());
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(png);
        // Between the hub and the sector's label, within a few degrees of straight up.
        Node& wheel = Widget("DialogTurntable.gmItems");
        Affine2D toScreen = wheel.LocalToWorld();
        Vec2 centre = toScreen.Apply({0, 0});
        Vec2 rim = toScreen.Apply({wheel.LocalRect().w / 2, 0});
        float radius = std::hypot(rim.x - centre.x, rim.y - centre.y);
        int reds = 0;
        int creams = 0;
        int samples = 0;
        for (float r = 0.22f; r <= 0.305f; r += 0.02f) {
            for (float degrees = -8; degrees <= 8; degrees += 4) {
                float a = degrees * std::numbers::pi_v<float> / 180;
                int x = static_cast<int>(centre.x + r * radius * std::sin(a));
                int y = 1334 - static_cast<int>(centre.y + r * radius * std::cos(a));
                auto* p = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
                reds += p[0] > 180 && p[1] < 140;
                creams += p[0] > 200 && p[1] > 190;
                ++samples;
            }
        }
        SDL_FreeSurface(rgba);
        EXPECT_EQ(red ? reds : creams, samples) << "reds " << reds << ", creams " << creams;
        host->Advance(1);
        ASSERT_TRUE(host->Settle(5));
        host->Frames(2);
        // Without a backend the cash spin pays nothing and opens nothing.
        if (Front() == std::optional<std::string>("DialogCongratulations")) {
            Tap("DialogCongratulations.gmButtonAccept");
        }
        Tap("DialogTurntable.gmButtonClose");
    }
}

// A software renderer over a picture of its own: what SDL's software renderer does in a window.
struct SoftwareTarget {
    SoftwareTarget(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
          sdl(SDL_CreateSoftwareRenderer(surface)) {
        SDL_RenderSetLogicalSize(sdl, 750, 1334);
    }
    ~SoftwareTarget() {
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    // Output pixels that differ from `other`'s.
    size_t Differing(const SoftwareTarget& other) const {
        SDL_RenderFlush(sdl);
        SDL_RenderFlush(other.sdl);
        size_t n = 0;
        for (int y = 0; y < surface->h; ++y) {
            const auto* a = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
            const auto* b = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(other.surface->pixels) + y * other.surface->pitch);
            for (int x = 0; x < surface->w; ++x)
                n += (a[x] & 0xffffff) != (b[x] & 0xffffff);
        }
        return n;
    }

    SDL_Surface* surface;
    SDL_Renderer* sdl;
};

// The tutorial's buy hint as the player sees it: the buy button as bright as without the mask,
// the rest of the screen dimmed; and the hole shrinking onto the button, painted by parts as
// the window paints it, is the picture drawn whole at every frame.
TEST_F(RendererTest, TheTutorialsMaskDimsAllButTheBuyButton) {
    Launch(LoggedIn());
    host->Advance(1.0);
    Tap("Guide1.gmButtonStart");
    Scene& scene = host->World().GetEngine().GetScene();
    Resources& resources = host->World().GetEngine().GetResources();
    Fonts fonts = TestFonts();
    {
        SoftwareTarget byParts(750, 1334), drawnWhole(750, 1334);
        Renderer kept(byParts.sdl, resources, fonts);
        Renderer whole(drawnWhole.sdl, resources, fonts);
        int drawnFrames = 0;
        for (int frame = 0; frame < 36; ++frame) {
            if (kept.DrawChanges(scene)) ++drawnFrames;
            whole.Draw(scene);
            ASSERT_EQ(byParts.Differing(drawnWhole), 0u) << "frame " << frame;
            host->Frames(1);
        }
        EXPECT_GE(drawnFrames, 30) << "every step of the shrinking hole is painted";
    }
    auto file = ShotPath("tutorial_buy_hint.png");
    ASSERT_EQ(RenderToPng(scene, resources, fonts, file), std::nullopt);
    Node& mask = Widget("Tutorial.gmGuide3");
    mask.SetActive(false);
    auto bare = ShotPath("tutorial_buy_hint_bare.png");
    ASSERT_EQ(RenderToPng(scene, resources, fonts, bare), std::nullopt);
    mask.SetActive(true);
    auto load = [](const std::filesystem::path& f) {
        SDL_Surface* png = IMG_Load(f.string().c_str());
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(png);
        return rgba;
    };
    SDL_Surface* shown = load(file);
    SDL_Surface* without = load(bare);
    auto light = [](SDL_Surface* s, Vec2 p) {
        auto* px = static_cast<Uint8*>(s->pixels) + (1334 - static_cast<int>(p.y)) * s->pitch +
                   static_cast<int>(p.x) * 4;
        return px[0] + px[1] + px[2];
    };
    Rect buy = Widget("Home.gmButtonBuy").WorldBounds();
    struct Case {
        const char* what;
        Vec2 point;
        bool dimmed;
    };
    const Case cases[] = {
        {"the buy button's middle", {buy.x + buy.w / 2, buy.y + buy.h / 2}, false},
        {"inside its left edge", {buy.x + 4, buy.y + buy.h / 2}, false},
        {"left of it", {buy.x - 12, buy.y + buy.h / 2}, true},
        {"the board", FruitCenter(5), true},
        {"the lucky wheel", HeadlessHost::Center(Widget("Home.gmButtonLottery")), true},
        {"the sky", {700, 1300}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int a = light(shown, c.point), b = light(without, c.point);
        if (c.dimmed) {
            EXPECT_LT(a, b * 5 / 10) << a << " against " << b;
        } else {
            EXPECT_EQ(a, b);
        }
    }
    SDL_FreeSurface(shown);
    SDL_FreeSurface(without);
}

// Under the software renderer too, the picture painted again only where something changed is
// the picture drawn whole, pixel for pixel, frame after frame: the home screen with its coins
// and bubbles moving, a fruit dragged across the board, a dialog opening over it all; at the
// design size and at window sizes that scale it down and up, kept in the window's own buffer
// and in a canvas.
TEST_F(RendererTest, PaintedByPartsInSoftwareItIsThePictureDrawnWhole) {
    Launch(WithBoard({1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    host->Advance(8);  // the fruits have started making coins
    Scene& scene = host->World().GetEngine().GetScene();
    Resources& resources = host->World().GetEngine().GetResources();
    Fonts fonts = TestFonts();
    struct Case {
        int w;
        int h;
        PictureKeeping keeping;
    };
    const Case cases[] = {{750, 1334, PictureKeeping::Learn},
                          {540, 960, PictureKeeping::Learn},
                          {810, 1440, PictureKeeping::Canvas}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) +
                     (c.keeping == PictureKeeping::Canvas ? " canvas" : " learnt"));
        SoftwareTarget byParts(c.w, c.h), drawnWhole(c.w, c.h);
        Renderer kept(byParts.sdl, resources, fonts, c.keeping, nullptr, byParts.surface);
        Renderer whole(drawnWhole.sdl, resources, fonts, PictureKeeping::Learn, nullptr,
                       drawnWhole.surface);
        int64_t painted = 0;
        int changed = 0;
        Vec2 from = FruitCenter(0);
        Vec2 to = SlotCenter(c.w == 540 ? 6 : 5);
        for (int frame = 1; frame <= 120; ++frame) {
            DragThenDialog(frame, from, to, 70);
            bool drawn = kept.DrawChanges(scene);
            if (frame > 1 && drawn) {
                painted += kept.Stats().paintedPixels;
                ++changed;
            }
            if (drawn || frame == 1) {
                whole.Draw(scene);
                ASSERT_EQ(byParts.Differing(drawnWhole), 0u) << "frame " << frame;
            }
        }
        EXPECT_EQ(kept.Stats().keeper, c.keeping == PictureKeeping::Canvas ? "canvas" : "window");
        // The coins and bubbles are small: a changed frame paints a little of the screen.
        EXPECT_GT(changed, 10);
        EXPECT_LT(painted / std::max(changed, 1), static_cast<int64_t>(c.w) * c.h / 10);
    }
}

}  // namespace
}  // namespace pomora

namespace pomora {
namespace {

// Small scenes built in code, drawn by the software renderer and read back pixel by pixel.
class RendererPixels : public test::EngineFixture {
protected:
    ~RendererPixels() override {
        _kept.reset();
        if (_sdl != nullptr) SDL_DestroyRenderer(_sdl);
        SDL_FreeSurface(_surface);
    }

    Node& Box(Node& parent, Rect r) {
        Node& n = parent.AddChild(engine.GetScene().CreateNode("box"));
        n.SetSize({r.w, r.h});
        n.SetPosition({r.x + r.w / 2, r.y + r.h / 2, 0});
        return n;
    }
    Image& White(Node& n, Color tint) {
        Image& image = n.AddImage();
        image.SetPicture(resources.LoadPicture("Texture/ui/white"));
        image.SetColor(tint);
        return image;
    }
    void Draw() {
        if (_surface == nullptr)
            _surface = SDL_CreateRGBSurfaceWithFormat(0, 750, 1334, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(_surface);
        {
            Renderer renderer(sdl, resources, TestFonts(), PictureKeeping::Learn, nullptr,
                              _surface);
            renderer.Draw(engine.GetScene());
            SDL_RenderFlush(sdl);
        }
        SDL_DestroyRenderer(sdl);
    }
    // One renderer kept from call to call, as a window keeps it.
    bool DrawChanges() {
        if (_surface == nullptr)
            _surface = SDL_CreateRGBSurfaceWithFormat(0, 750, 1334, 32, SDL_PIXELFORMAT_RGBA32);
        if (_sdl == nullptr) {
            _sdl = SDL_CreateSoftwareRenderer(_surface);
            _kept = std::make_unique<Renderer>(_sdl, resources, TestFonts(), PictureKeeping::Learn,
                                               nullptr, _surface);
        }
        bool drawn = _kept->DrawChanges(engine.GetScene());
        SDL_RenderFlush(_sdl);
        return drawn;
    }
    RendererStats Stats() const { return _kept->Stats(); }
    // The colour at a design point (origin bottom left).
    SDL_Color At(float x, float y) const {
        auto* p = static_cast<Uint8*>(_surface->pixels) +
                  static_cast<int>(1334 - y) * _surface->pitch + static_cast<int>(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    static bool Near(SDL_Color c, int r, int g, int b) {
        return std::abs(c.r - r) < 12 && std::abs(c.g - g) < 12 && std::abs(c.b - b) < 12;
    }
    bool IsBackground(float x, float y) const { return Near(At(x, y), 0x2b, 0x1d, 0x12); }

    Node& Root() { return engine.GetScene().Root(); }

private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _sdl = nullptr;
    std::unique_ptr<Renderer> _kept;
};

TEST_F(RendererPixels, FillsCutTheirPictureFromTheOriginSide) {
    Image& bar = White(Box(Root(), {100, 100, 200, 100}), {1, 0, 0, 1});
    bar.SetFillMethod(FillMethod::Horizontal);
    bar.SetFillAmount(0.5f);
    Image& ring = White(Box(Root(), {400, 400, 200, 200}), {0, 0, 1, 1});
    ring.SetFillMethod(FillMethod::Radial360);
    ring.SetFillOrigin(2);  // from the top, clockwise
    ring.SetFillAmount(0.25f);
    Draw();
    EXPECT_TRUE(Near(At(150, 150), 255, 0, 0));
    EXPECT_TRUE(IsBackground(250, 150));
    EXPECT_TRUE(Near(At(550, 550), 0, 0, 255));  // the top-right quarter
    EXPECT_TRUE(IsBackground(450, 550));
    EXPECT_TRUE(IsBackground(550, 450));
}

// A radial fill of a tall rectangle covers its sweep out to the rectangle's corners, in either
// direction, and nothing past it.
TEST_F(RendererPixels, ARadialFillCoversItsSweepToTheCorners) {
    Rect r{300, 500, 200, 300};
    Image& pie = White(Box(Root(), r), {0, 0, 1, 1});
    pie.SetFillMethod(FillMethod::Radial360);
    pie.SetFillOrigin(2);  // from the top
    for (bool clockwise : {true, false}) {
        for (float fill : {0.1f, 0.3f, 0.55f, 0.8f, 0.97f}) {
            SCOPED_TRACE((clockwise ? "clockwise " : "counter-clockwise ") + std::to_string(fill));
            pie.SetFillClockwise(clockwise);
            pie.SetFillAmount(fill);
            Draw();
            for (int degrees = 0; degrees < 360; degrees += 5) {
                float swept = static_cast<float>(degrees) / 360.0f;
                // On an edge of the sweep.
                if (std::abs(swept - fill) < 0.015f || degrees == 0) continue;
                float a = (90.0f + (clockwise ? -1.0f : 1.0f) * static_cast<float>(degrees)) *
                          std::numbers::pi_v<float> / 180.0f;
                float dx = std::cos(a), dy = std::sin(a);
                // Nine tenths of the way to the rectangle's edge along the ray.
                float k = 0.9f * std::min(std::abs(dx) > 1e-6f ? r.w / 2 / std::abs(dx) : 1e9f,
                                          std::abs(dy) > 1e-6f ? r.h / 2 / std::abs(dy) : 1e9f);
                float x = r.x + r.w / 2 + dx * k, y = r.y + r.h / 2 + dy * k;
                if (swept < fill) {
                    EXPECT_TRUE(Near(At(x, y), 0, 0, 255)) << degrees << " degrees";
                } else {
                    EXPECT_TRUE(IsBackground(x, y)) << degrees << " degrees";
                }
            }
        }
    }
}

TEST_F(RendererPixels, MaskMaterialsDimEverythingButTheHole) {
    White(Box(Root(), {0, 0, 750, 1334}), Color::White());
    Image& dim = White(Box(Root(), {0, 0, 750, 1334}), {0, 0, 0, 0.5f});
    auto rect = std::make_shared<Material>();
    rect->shader = "mask_rect";
    rect->SetVector("_Center", {100, 200, 0, 0});  // from the middle of the screen
    rect->SetFloat("_SliderX", 50);
    rect->SetFloat("_SliderY", 20);
    dim.SetMaterial(rect);
    Draw();
    EXPECT_TRUE(Near(At(375 + 100, 667 + 200), 255, 255, 255));
    EXPECT_TRUE(Near(At(375 + 100, 667 + 240), 128, 128, 128));
    EXPECT_TRUE(Near(At(10, 10), 128, 128, 128));

    auto circle = std::make_shared<Material>();
    circle->shader = "mask_circle";
    circle->SetVector("_Center", {0, 0, 0, 0});
    circle->SetFloat("_Slider", 80);
    dim.SetMaterial(circle);
    Draw();
    EXPECT_TRUE(Near(At(375 + 50, 667 + 50), 255, 255, 255));
    EXPECT_TRUE(Near(At(375 + 80, 667 + 80), 128, 128, 128));
}

// A hole larger than its layer (the tutorial's opens at three times its target) leaves what
// lies outside the layer as it is.
TEST_F(RendererPixels, AMaskDimsOnlyItsOwnRectangleWhateverTheHolesSize) {
    White(Box(Root(), {0, 0, 750, 1334}), Color::White());
    Image& dim = White(Box(Root(), {100, 100, 400, 300}), {0, 0, 0, 0.5f});
    auto rect = std::make_shared<Material>();
    rect->shader = "mask_rect";
    // Centred on the layer's left edge, reaching 150 past it and 20 into it.
    rect->SetVector("_Center", {35 - 375, 250 - 667, 0, 0});
    rect->SetFloat("_SliderX", 85);
    rect->SetFloat("_SliderY", 50);
    dim.SetMaterial(rect);
    Draw();
    struct Case {
        const char* what;
        float x, y;
        int grey;
    };
    const Case cases[] = {
        {"in the hole, inside the layer", 110, 250, 255},
        {"the layer beside the hole", 130, 250, 128},
        {"the layer above the hole", 110, 350, 128},
        {"outside the layer, left of it", 50, 250, 255},
        {"outside the layer, above the hole's reach", 50, 450, 255},
        {"outside the layer, below it", 300, 50, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Near(At(c.x, c.y), c.grey, c.grey, c.grey));
    }
    // A hole entirely off the layer: all of the layer is dim.
    rect->SetVector("_Center", {-1000, -1000, 0, 0});
    Draw();
    EXPECT_TRUE(Near(At(110, 250), 128, 128, 128));
    EXPECT_TRUE(Near(At(50, 250), 255, 255, 255));
}

TEST_F(RendererPixels, TheLockedLookKeepsLightButDropsColour) {
    Image& fruit = Box(Root(), {300, 600, 160, 160}).AddImage();
    fruit.SetPicture(resources.LoadPicture("Texture/items/8"));  // the red apple
    fruit.SetMaterial(std::make_shared<Material>(Material{"", "gray", {}}));
    Draw();
    SDL_Color c = At(380, 670);
    EXPECT_EQ(c.r, c.g);
    EXPECT_EQ(c.g, c.b);
    EXPECT_FALSE(IsBackground(380, 670));
}

TEST_F(RendererPixels, RichTextDrawsItsColourMarks) {
    Node& label = Box(Root(), {100, 600, 500, 120});
    Text& text = label.AddText();
    text.SetFontSize(80);
    text.SetColor({0, 0, 0, 1});
    text.SetText("<color=#ff0000>红红</color>");
    Draw();
    int red = 0;
    for (float x = 100; x < 600; x += 2) {
        for (float y = 600; y < 720; y += 2)
            red += Near(At(x, y), 255, 0, 0);
    }
    EXPECT_GT(red, 50);
    text.SetRich(false);
    Draw();
    red = 0;
    for (float x = 100; x < 600; x += 2) {
        for (float y = 600; y < 720; y += 2)
            red += Near(At(x, y), 255, 0, 0);
    }
    EXPECT_EQ(red, 0);  // the marks are shown as letters, in black
}

// The fonts have no tab glyph: a tab in a text (the withdrawal's success text has one) draws
// as a space, not as a box.
TEST_F(RendererPixels, ATabDrawsAsASpace) {
    Node& label = Box(Root(), {100, 600, 500, 120});
    Text& text = label.AddText();
    text.SetFontSize(80);
    text.SetColor({0, 0, 0, 1});
    auto dark = [&](const std::string& shown) {
        text.SetText(shown);
        Draw();
        int n = 0;
        for (float x = 100; x < 600; x += 2) {
            for (float y = 600; y < 720; y += 2)
                n += Near(At(x, y), 0, 0, 0);
        }
        return n;
    };
    int spaced = dark("红 红");
    EXPECT_GT(spaced, 50);
    EXPECT_EQ(dark("红\t红"), spaced);
}

TEST_F(RendererPixels, OnlyWhatIsActiveAndOnTheScreenIsDrawnWithItsPose) {
    Node& hidden = Box(Root(), {100, 100, 100, 100});
    White(hidden, {1, 0, 0, 1});
    hidden.SetActive(false);
    Node& away = Box(Root(), {-3750, 100, 100, 100});  // where a hidden page waits
    White(away, {1, 0, 0, 1});
    Node& faded = Box(Root(), {300, 100, 100, 100});
    White(faded, {0, 1, 0, 1});
    Animator& animator = faded.AddAnimator();
    animator.AddState("gone", {1, false, {{0, {200, 0}, 1, 0, 0, ""}}});
    Node& moved = Box(Root(), {500, 500, 100, 100});
    White(moved, {0, 0, 1, 1});
    moved.AddAnimator().AddState("up", {1, false, {{0, {0, 200}, 1, 1, 0, ""}}});
    moved.GetAnimator()->Play("up");
    Draw();
    EXPECT_TRUE(IsBackground(150, 150));
    EXPECT_TRUE(Near(At(350, 150), 0, 255, 0));  // no state played: the node's own pose
    EXPECT_TRUE(IsBackground(550, 550));
    EXPECT_TRUE(Near(At(550, 750), 0, 0, 255));  // drawn where its state moves it
    animator.Play("gone");
    Draw();
    EXPECT_TRUE(IsBackground(350, 150));
}

TEST_F(RendererPixels, AFrameDrawsOnlyWhenThePictureChanged) {
    Image& box = White(Box(Root(), {100, 100, 200, 200}), {1, 0, 0, 1});
    EXPECT_TRUE(DrawChanges());
    EXPECT_TRUE(Near(At(200, 200), 255, 0, 0));
    EXPECT_FALSE(DrawChanges()) << "nothing changed";
    EXPECT_EQ(Stats().paintedPixels, 0);

    box.SetColor({0, 0, 1, 1});
    EXPECT_TRUE(DrawChanges());
    EXPECT_GT(Stats().paintedPixels, 0);
    EXPECT_TRUE(Near(At(200, 200), 0, 0, 255));
    box.SetColor({0, 0, 1, 1});
    EXPECT_FALSE(DrawChanges()) << "the colour it had";

    // A change where nobody can see it paints nothing.
    Node& away = Box(Root(), {-3750, 100, 100, 100});
    White(away, {0, 1, 0, 1});
    DrawChanges();
    away.SetLocalScale({2, 2, 1});
    EXPECT_FALSE(DrawChanges());
    box.GetNode().SetActive(false);
    EXPECT_TRUE(DrawChanges());
    EXPECT_TRUE(IsBackground(200, 200));
}

// Every kind of drawing, painted again in parts as a box passes over it, stays the picture
// drawn whole under the software renderer: turned, mirrored and quarter-turned pictures, a
// nine-slice, fills, the locked look, a text with an outline, and a dim layer with a hole over
// all of them.
TEST_F(RendererPixels, EveryKindOfDrawingPaintedInPartsInSoftwareIsThePictureDrawnWhole) {
    Box(Root(), {0, 0, 750, 1334})
        .AddImage()
        .SetPicture(resources.LoadPicture("Texture/ui/bg_home"));
    const Picture* fruit = resources.LoadPicture("Texture/items/8");
    Node& turned = Box(Root(), {40, 950, 200, 200});
    turned.AddImage().SetPicture(fruit);
    turned.SetLocalRotationZ(30);
    Node& mirrored = Box(Root(), {290, 950, 200, 200});
    mirrored.AddImage().SetPicture(fruit);
    mirrored.SetLocalScale({-1, 1, 1});
    Node& quarter = Box(Root(), {530, 950, 160, 200});
    quarter.AddImage().SetPicture(fruit);
    quarter.SetLocalRotationZ(90);
    Image& panel = Box(Root(), {40, 560, 420, 320}).AddImage();
    panel.SetPicture(resources.LoadPicture("Texture/ui/panel"));
    panel.SetSlices(Vec4{56, 56, 56, 56});
    Image& ring = White(Box(Root(), {500, 600, 200, 200}), {0.2f, 0.6f, 1, 0.8f});
    ring.SetFillMethod(FillMethod::Radial360);
    ring.SetFillAmount(0.6f);
    Image& bar = Box(Root(), {40, 460, 420, 60}).AddImage();
    bar.SetPicture(resources.LoadPicture("Texture/ui/button_orange"));
    bar.SetFillMethod(FillMethod::Horizontal);
    bar.SetFillAmount(0.7f);
    Image& locked = Box(Root(), {520, 380, 160, 160}).AddImage();
    locked.SetPicture(fruit);
    locked.SetMaterial(std::make_shared<Material>(Material{"", "gray", {}}));
    Text& text = Box(Root(), {40, 260, 460, 120}).AddText();
    text.SetFontSize(64);
    text.SetColor({1, 1, 1, 1});
    text.SetOutline(Color{0.4f, 0.2f, 0, 1});
    text.SetText("金币不足，先获取");
    Image& dim = White(Box(Root(), {0, 0, 750, 1334}), {0, 0, 0, 0.5f});
    auto hole = std::make_shared<Material>();
    hole->shader = "mask_circle";
    hole->SetVector("_Center", {-100, 100, 0, 0});
    hole->SetFloat("_Slider", 150);
    dim.SetMaterial(hole);
    Node& passing = Box(Root(), {0, 0, 70, 70});
    White(passing, {1, 0.2f, 0.2f, 0.9f});

    for (auto [w, h] : {std::pair{540, 960}, std::pair{810, 1440}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SoftwareTarget byParts(w, h), drawnWhole(w, h);
        Renderer kept(byParts.sdl, resources, TestFonts(), PictureKeeping::Learn, nullptr,
                      byParts.surface);
        Renderer whole(drawnWhole.sdl, resources, TestFonts(), PictureKeeping::Learn, nullptr,
                       drawnWhole.surface);
        // Two passes across the screen, each crossing every item.
        for (int frame = 0; frame <= 60; ++frame) {
            float t = static_cast<float>(frame % 30) / 29.0f;
            float x = frame < 30 ? 20 + 680 * t : 700 - 680 * t;
            passing.SetPosition({x, 240 + 1000 * t, 0});
            kept.DrawChanges(engine.GetScene());
            whole.Draw(engine.GetScene());
            ASSERT_EQ(byParts.Differing(drawnWhole), 0u) << "frame " << frame;
        }
        EXPECT_LT(kept.Stats().paintedPixels, static_cast<int64_t>(w) * h / 4);
    }
}

// The software renderer copies opaque pixels instead of blending them, and draws a see-through
// fill (a dialog's dim) from a strip of its colour: in either channel order, told the surface's
// format or not, the picture is the blend drawn pixel by pixel, within a step of rounding. The
// picture has an opaque middle and a see-through rim; it is drawn at its size and scaled.
TEST_F(RendererPixels, OpaqueAndSeeThroughPartsComeOutAsTheirBlend) {
    SurfacePtrForTest framed{
        SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32)};
    SDL_FillRect(framed.get(), nullptr, SDL_MapRGBA(framed->format, 0, 0, 255, 128));
    SDL_Rect middle{30, 40, 140, 120};
    SDL_FillRect(framed.get(), &middle, SDL_MapRGBA(framed->format, 255, 255, 0, 255));
    std::vector<char> buffer(256 * 1024);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    ASSERT_EQ(IMG_SavePNG_RW(framed.get(), out, 0), 0);
    std::string bytes(buffer.data(), static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    const Picture* picture = resources.AddDownloadedPicture("download:framed.png", bytes, 200, 200);

    White(Box(Root(), {0, 0, 750, 1334}), {1, 0, 0, 1});  // red under all
    Box(Root(), {100, 800, 200, 200}).AddImage().SetPicture(picture);
    Box(Root(), {400, 800, 300, 300}).AddImage().SetPicture(picture);
    White(Box(Root(), {0, 0, 750, 600}), {0, 0, 0, 0.7f});   // a dim over the lower part
    White(Box(Root(), {0, 0, 750, 1334}), {0, 1, 0, 0.2f});  // a green veil over all

    struct Probe {
        const char* what;
        float x, y;  // design point, origin bottom left
        int r, g, b;
    };
    // red 255 under a 179/255 black dim: 76; then 51/255 of green over everything.
    const Probe probes[] = {
        {"dimmed red", 300, 300, 61, 51, 0},
        {"red", 50, 1200, 204, 51, 0},
        {"the opaque middle", 200, 900, 204, 255, 0},
        {"the opaque middle's corner", 130, 960, 204, 255, 0},
        {"the rim", 105, 805, 102, 51, 102},
        {"just outside the middle", 129, 962, 102, 51, 102},
        {"the scaled middle", 550, 950, 204, 255, 0},
        {"the scaled rim", 405, 805, 102, 51, 102},
    };
    struct Target {
        const char* what;
        Uint32 format;
        bool told;
    };
    const Target targets[] = {{"RGBA32 told", SDL_PIXELFORMAT_RGBA32, true},
                              {"RGB888 told", SDL_PIXELFORMAT_RGB888, true},
                              {"RGBA32 untold", SDL_PIXELFORMAT_RGBA32, false}};
    std::vector<std::vector<Uint8>> pictures;
    for (const Target& t : targets) {
        SCOPED_TRACE(t.what);
        SurfacePtrForTest surface{SDL_CreateRGBSurfaceWithFormat(0, 750, 1334, 32, t.format)};
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface.get());
        {
            Renderer renderer(sdl, resources, TestFonts(), PictureKeeping::Learn, nullptr,
                              t.told ? surface.get() : nullptr);
            renderer.Draw(engine.GetScene());
            SDL_RenderFlush(sdl);
        }
        SDL_DestroyRenderer(sdl);
        std::vector<Uint8> rgb;
        for (int y = 0; y < 1334; ++y) {
            for (int x = 0; x < 750; ++x) {
                Uint8 r, g, b;
                Uint32 px = *reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4);
                SDL_GetRGB(px, surface->format, &r, &g, &b);
                rgb.insert(rgb.end(), {r, g, b});
            }
        }
        for (const Probe& p : probes) {
            size_t at = (static_cast<size_t>(1334 - p.y) * 750 + static_cast<size_t>(p.x)) * 3;
            EXPECT_LE(std::abs(rgb[at] - p.r), 3) << p.what;
            EXPECT_LE(std::abs(rgb[at + 1] - p.g), 3) << p.what;
            EXPECT_LE(std::abs(rgb[at + 2] - p.b), 3) << p.what;
        }
        pictures.push_back(std::move(rgb));
    }
    // Pixel for pixel, the fast paths and SDL's own blend differ by rounding only.
    for (size_t i = 1; i < pictures.size(); ++i) {
        int worst = 0;
        for (size_t k = 0; k < pictures[0].size(); ++k)
            worst = std::max(worst, std::abs(pictures[0][k] - pictures[i][k]));
        EXPECT_LE(worst, 2) << targets[i].what;
    }
}

// Frame after frame, what the last frame left is painted over whole: under a full-screen opaque
// picture by the picture alone, and around a viewport narrower than the target by the letterbox.
TEST_F(RendererPixels, EachFramePaintsOverAllTheLastLeft) {
    White(Box(Root(), {0, 0, 750, 1334}), {0.2f, 0.4f, 0.6f, 1});
    for (int w : {750, 900}) {
        SCOPED_TRACE(w);
        SurfacePtrForTest surface{
            SDL_CreateRGBSurfaceWithFormat(0, w, 1334, 32, SDL_PIXELFORMAT_RGBA32)};
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface.get());
        ASSERT_NE(sdl, nullptr);
        SDL_RenderSetLogicalSize(sdl, 750, 1334);
        {
            Renderer renderer(sdl, resources, TestFonts(), PictureKeeping::Learn, nullptr,
                              surface.get());
            for (int frame = 0; frame < 3; ++frame) {
                SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
                renderer.Draw(engine.GetScene());
                SDL_RenderFlush(sdl);
                auto at = [&](int x, int y) {
                    const auto* p =
                        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
                    return std::vector<int>{p[0], p[1], p[2]};
                };
                const std::vector<int> picture{51, 102, 153}, background{0x2b, 0x1d, 0x12};
                EXPECT_EQ(at(w / 2, 667), picture) << "frame " << frame;
                EXPECT_EQ(at(w - 1, 1333), w == 750 ? picture : background) << "frame " << frame;
                EXPECT_EQ(at(0, 0), w == 750 ? picture : background) << "frame " << frame;
            }
        }
        SDL_DestroyRenderer(sdl);
    }
}

// Drawn again and again, a picture is left out where an opaque one above it covered it last time;
// as soon as the cover changes (turns see-through, moves, goes, is itself covered) what lies
// below shows again. Each frame is the picture a fresh renderer draws, with no covers known.
TEST_F(RendererPixels, WhatAnOpaquePictureCoversIsLeftOutOnlyWhileItCoversIt) {
    White(Box(Root(), {0, 0, 750, 1334}), {0, 0, 1, 1});
    White(Box(Root(), {100, 100, 300, 300}), {1, 0, 0, 1});
    Node& below = Box(Root(), {150, 150, 100, 100});  // wholly under the cover
    Image& belowImage = White(below, {1, 1, 0, 1});
    Node& cover = Box(Root(), {120, 120, 300, 300});
    Image& coverImage = White(cover, {0, 1, 0, 1});
    Node& top = Box(Root(), {380, 380, 200, 200});
    White(top, {1, 1, 1, 1});
    top.SetActive(false);

    const std::pair<const char*, std::function<void()>> steps[] = {
        {"learnt", [] {}},
        {"covered", [] {}},
        {"the covered picture changes beneath",
         [&] {
             belowImage.SetColor({1, 0, 1, 1});
         }},
        {"the cover turns see-through",
         [&] {
             coverImage.SetColor({0, 1, 0, 0.5f});
         }},
        {"opaque again",
         [&] {
             coverImage.SetColor({0, 1, 0, 1});
         }},
        {"covered again", [] {}},
        {"another cover over the cover", [&] { top.SetActive(true); }},
        {"both cover", [] {}},
        {"the cover moves",
         [&] {
             cover.SetPosition({500, 500, 0});
         }},
        {"moved", [] {}},
        {"the cover goes", [&] { cover.SetActive(false); }},
        {"gone", [] {}},
    };
    SoftwareTarget kept(750, 1334), fresh(750, 1334);
    Renderer renderer(kept.sdl, resources, TestFonts(), PictureKeeping::Learn, nullptr,
                      kept.surface);
    for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        change();
        renderer.Draw(engine.GetScene());
        Renderer once(fresh.sdl, resources, TestFonts(), PictureKeeping::Learn, nullptr,
                      fresh.surface);
        once.Draw(engine.GetScene());
        ASSERT_EQ(kept.Differing(fresh), 0u);
    }
    // The last frame shows what the cover hid: the red box and the one below it.
    SDL_Color red{}, magenta{};
    auto at = [&](int x, int y) {
        Uint32 px =
            *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(kept.surface->pixels) +
                                             (1334 - y) * kept.surface->pitch + x * 4);
        SDL_Color c{};
        SDL_GetRGB(px, kept.surface->format, &c.r, &c.g, &c.b);
        return c;
    };
    red = at(350, 350);
    magenta = at(200, 200);
    EXPECT_TRUE(Near(red, 255, 0, 0));
    EXPECT_TRUE(Near(magenta, 255, 0, 255));
}

// A picture whose size is tweened is drawn at a new size in every frame: its passing sizes
// neither pile up nor push out the copies of what stays still.
TEST_F(RendererPixels, ATweenedSizeKeepsTheCopiesOfWhatStaysStill) {
    SoftwareTarget target(810, 1440);
    Renderer renderer(target.sdl, resources, TestFonts());
    Box(Root(), {0, 0, 750, 1334})
        .AddImage()
        .SetPicture(resources.LoadPicture("Texture/ui/bg_home"));
    Node& growing = Box(Root(), {300, 600, 100, 100});
    growing.AddImage().SetPicture(resources.LoadPicture("Texture/items/8"));
    renderer.DrawChanges(engine.GetScene());
    size_t still = renderer.Stats().copyBytes;
    for (int frame = 1; frame <= 120; ++frame) {
        growing.SetLocalScale(
            {1 + 0.02f * static_cast<float>(frame), 1 + 0.02f * static_cast<float>(frame), 1});
        renderer.DrawChanges(engine.GetScene());
        RendererStats stats = renderer.Stats();
        ASSERT_LE(stats.copies, 3u) << "frame " << frame;
        // The background's copy, the one size in use, and at most the one before it.
        ASSERT_LE(stats.copyBytes, still + 2 * 4 * 380 * 380) << "frame " << frame;
    }
}

// A bar that fills up is drawn from a new part of its picture at a new size in every frame
// (the loading screen's): the parts it has passed go, as a tween's sizes do.
TEST_F(RendererPixels, AFillingBarKeepsOnlyTheCopyItShows) {
    SoftwareTarget target(810, 1440);
    Renderer renderer(target.sdl, resources, TestFonts());
    Node& bar = Box(Root(), {75, 300, 600, 32});
    Image& fill = bar.AddImage();
    fill.SetPicture(resources.LoadPicture("Texture/ui/progress_fill"));
    fill.SetFillMethod(FillMethod::Horizontal);
    for (int frame = 1; frame <= 100; ++frame) {
        fill.SetFillAmount(0.01f * static_cast<float>(frame));
        renderer.DrawChanges(engine.GetScene());
        RendererStats stats = renderer.Stats();
        // The part in use, and at most the one before it.
        ASSERT_LE(stats.copies, 2u) << "frame " << frame;
        ASSERT_LE(stats.copyBytes, 2u * 4 * 650 * 36) << "frame " << frame;
    }
}

// Under the software renderer a backdrop drawn only through its copy at the window's size lets
// go of its own pixels; painted again in parts it is the picture drawn whole, and drawn at a new
// size it is read again, the same as a renderer that kept it.
TEST_F(RendererPixels, ABackdropDrawnThroughItsCopyLetsGoOfItsPixelsAndReadsThemAgain) {
    SoftwareTarget kept(810, 1440), whole(810, 1440);
    Renderer renderer(kept.sdl, resources, TestFonts());
    Node& backdrop = Box(Root(), {0, 0, 750, 1334});
    backdrop.AddImage().SetPicture(resources.LoadPicture("Texture/ui/bg_home"));
    Node& fruit = Box(Root(), {300, 600, 100, 100});
    fruit.AddImage().SetPicture(resources.LoadPicture("Texture/items/8"));
    auto sameAsWhole = [&] {
        Renderer fresh(whole.sdl, resources, TestFonts());
        fresh.Draw(engine.GetScene());
        return kept.Differing(whole);
    };
    ASSERT_TRUE(renderer.DrawChanges(engine.GetScene()));
    for (int frame = 1; frame <= 5; ++frame) {
        fruit.SetPosition({350.0f + 20.0f * static_cast<float>(frame), 650, 0});
        ASSERT_TRUE(renderer.DrawChanges(engine.GetScene()));
    }
    // Only the small fruit's own pixels are held; the backdrop is its copy alone.
    EXPECT_LE(renderer.Stats().pictureBytes, 160u * 160 * 4);
    EXPECT_EQ(sameAsWhole(), 0u);

    backdrop.SetLocalScale({1.1f, 1.1f, 1});
    ASSERT_TRUE(renderer.DrawChanges(engine.GetScene()));
    EXPECT_EQ(sameAsWhole(), 0u);
    EXPECT_GE(renderer.Stats().pictureBytes, 750u * 1334 * 4) << "drawn at a second size, kept";
}

TEST_F(RendererPixels, PicturesLoadWhenOnTheScreenAndGoWhenTheyLeaveIt) {
    Node& fruit = Box(Root(), {-3750, 600, 160, 160});  // a hidden page
    fruit.AddImage().SetPicture(resources.LoadPicture("Texture/items/8"));
    DrawChanges();
    EXPECT_EQ(Stats().pictures, 0u);
    fruit.SetPosition({380, 680, 0});
    DrawChanges();
    EXPECT_EQ(Stats().pictures, 1u);
    fruit.SetActive(false);
    DrawChanges();
    EXPECT_EQ(Stats().pictures, 0u);
}

// The avatar comes over the network as PNG or JPEG bytes and never touches a file.
TEST_F(RendererPixels, DownloadedPicturesDrawFromTheirBytes) {
    SDL_Surface* green = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(green, nullptr, SDL_MapRGBA(green->format, 0, 200, 0, 255));
    for (bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg ? "jpeg" : "png");
        std::vector<char> buffer(64 * 1024);
        SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
        ASSERT_EQ(jpeg ? IMG_SaveJPG_RW(green, out, 0, 95) : IMG_SavePNG_RW(green, out, 0), 0);
        std::string bytes(buffer.data(), static_cast<size_t>(SDL_RWtell(out)));
        SDL_RWclose(out);

        Node& avatar = Box(Root(), {200, 200, 100, 100});
        avatar.AddImage().SetPicture(resources.AddDownloadedPicture(
            jpeg ? "download:a.jpg" : "download:a.png", bytes, 16, 16));
        Draw();
        EXPECT_TRUE(Near(At(250, 250), 0, 200, 0));
        avatar.SetActive(false);
    }
    SDL_FreeSurface(green);
}

TEST_F(RendererPixels, LaidOutTextsStayWithinABudget) {
    Node& label = Box(Root(), {0, 300, 750, 700});
    Text& text = label.AddText();
    text.SetFontSize(120);
    for (int i = 0; i < 40; ++i) {
        text.SetText("金币不足先获取金币" + std::to_string(i));
        DrawChanges();
        EXPECT_LE(Stats().textBytes, size_t{4} << 20) << "text " << i;
    }
    EXPECT_LT(Stats().texts, 40u);
}

}  // namespace
}  // namespace pomora
