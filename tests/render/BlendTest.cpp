#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "render/Blend.h"
#include "render/Primitives.h"
#include "render/RenderTarget.h"
#include "render/ScaledCopies.h"

namespace pomora {
namespace {

struct FreeBlendSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeBlendSurface>;

Uint32* Row(SDL_Surface& s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s.pixels) +
                                     static_cast<ptrdiff_t>(y) * s.pitch);
}

// The first pixel where two surfaces of one size differ, as text; empty when none does.
std::string FirstDifference(SDL_Surface& a, SDL_Surface& b) {
    for (int y = 0; y < a.h; ++y) {
        for (int x = 0; x < a.w; ++x) {
            if (Row(a, y)[x] != Row(b, y)[x]) {
                char text[96];
                std::snprintf(text, sizeof text, "at (%d, %d): %08x, SDL %08x", x, y, Row(b, y)[x],
                              Row(a, y)[x]);
                return text;
            }
        }
    }
    return {};
}

// Pixels whose alphas come in the runs pictures have (clear, opaque, see-through edges) and
// singly, with every alpha from 0 to 255 among them; colours and the output's fourth byte at
// random.
void FillPicture(SDL_Surface& s, std::mt19937& random, const std::vector<int>& alphas) {
    std::uniform_int_distribution<Uint32> any;
    size_t i = 0;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x, ++i) {
            Uint32 a = static_cast<Uint32>(alphas[i % alphas.size()]);
            Row(s, y)[x] = (any(random) & 0x00ffffff) | (a << 24);
        }
    }
}

void FillAtRandom(SDL_Surface& s, std::mt19937& random) {
    std::uniform_int_distribution<Uint32> any;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x)
            Row(s, y)[x] = any(random);
    }
}

std::vector<int> EveryAlpha() {
    std::vector<int> alphas;
    for (int a = 0; a < 256; ++a)
        alphas.push_back(a);
    return alphas;
}

// Our blend and copy against SDL's blit of the same pixels, blended and not, byte for byte, for
// the formats the game draws in and the widths that leave every SIMD path a remainder; each starts
// one pixel into its rows, so that no row is aligned.
TEST(Blend, ComesOutAsSdlsOwnBlitByteForByte) {
    struct Case {
        const char* what;
        Uint32 from, onto;
        int w, h;
        std::vector<int> alphas;
    };
    const std::vector<int> every = EveryAlpha();
    const Case cases[] = {
        {"every alpha, into a window's pixels", SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888,
         61, 13, every},
        {"every alpha, into a picture with alpha", SDL_PIXELFORMAT_ABGR8888,
         SDL_PIXELFORMAT_ABGR8888, 61, 13, every},
        {"every alpha, ARGB onto ARGB", SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888, 64, 9,
         every},
        {"clear only", SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, 37, 5, {0}},
        {"opaque only", SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, 37, 5, {255}},
        {"half", SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ABGR8888, 37, 5, {128}},
        {"runs of clear, edge and opaque",
         SDL_PIXELFORMAT_ARGB8888,
         SDL_PIXELFORMAT_RGB888,
         45,
         7,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 64, 200, 254, 255, 255, 255, 255, 255, 255, 255, 255}},
        {"one pixel", SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, 1, 1, {77}},
        {"three wide", SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, 3, 4, every},
        {"seven wide", SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ABGR8888, 7, 4, every},
        {"nine wide", SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, 9, 4, every},
    };
    std::mt19937 random(17);
    for (const Case& c : cases) {
        for (bool blend : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (blend ? ", blended" : ", copied"));
            // One pixel more on the left of each, left out of the blend.
            Surface from{SDL_CreateRGBSurfaceWithFormat(0, c.w + 1, c.h, 32, c.from)};
            Surface onto{SDL_CreateRGBSurfaceWithFormat(0, c.w + 1, c.h, 32, c.onto)};
            Surface ours{SDL_CreateRGBSurfaceWithFormat(0, c.w + 1, c.h, 32, c.onto)};
            ASSERT_TRUE(from && onto && ours);
            FillPicture(*from, random, c.alphas);
            FillAtRandom(*onto, random);
            std::memcpy(ours->pixels, onto->pixels, static_cast<size_t>(onto->pitch) * c.h);

            SDL_SetSurfaceBlendMode(from.get(), blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_Rect part{1, 0, c.w, c.h};
            SDL_Rect at = part;
            ASSERT_EQ(SDL_BlitSurface(from.get(), &part, onto.get(), &at), 0);
            if (blend) {
                BlendOver(Row(*from, 0) + 1, from->pitch, Row(*ours, 0) + 1, ours->pitch, c.w, c.h);
            } else {
                CopyPixels(Row(*from, 0) + 1, from->pitch, Row(*ours, 0) + 1, ours->pitch, c.w, c.h,
                           ours->format->Amask != 0);
            }
            EXPECT_EQ(FirstDifference(*onto, *ours), "") << "path " << BlendPath();
        }
    }
}

// A colour under an alpha mod (a dialog's dim), against SDL's blit of an opaque strip of it: every
// alpha, into pixels with and without alpha, at widths that leave remainders.
TEST(Blend, AColourBlendsAsSdlsStripUnderAnAlphaMod) {
    struct Case {
        const char* what;
        Uint32 strip, onto;
        int w;
    };
    const Case cases[] = {
        {"a window's pixels", SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB888, 29},
        {"a picture with alpha", SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_ABGR8888, 13},
        {"ARGB", SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, 3},
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        for (int alpha = 1; alpha < 255; ++alpha) {
            SCOPED_TRACE(std::string(c.what) + ", alpha " + std::to_string(alpha));
            Surface strip{SDL_CreateRGBSurfaceWithFormat(0, c.w, 3, 32, c.strip)};
            Surface onto{SDL_CreateRGBSurfaceWithFormat(0, c.w, 3, 32, c.onto)};
            ASSERT_TRUE(strip && onto);
            Uint8 r = static_cast<Uint8>(random()), g = static_cast<Uint8>(random()),
                  b = static_cast<Uint8>(random());
            SDL_FillRect(strip.get(), nullptr, SDL_MapRGB(strip->format, r, g, b));
            FillAtRandom(*onto, random);
            Surface ours{SDL_ConvertSurfaceFormat(onto.get(), c.onto, 0)};
            SDL_SetSurfaceBlendMode(strip.get(), SDL_BLENDMODE_BLEND);
            SDL_SetSurfaceAlphaMod(strip.get(), static_cast<Uint8>(alpha));
            ASSERT_EQ(SDL_BlitSurface(strip.get(), nullptr, onto.get(), nullptr), 0);
            BlendColour(SDL_MapRGB(ours->format, r, g, b), alpha, ours->format->Amask != 0,
                        Row(*ours, 0), ours->pitch, c.w, 3);
            ASSERT_EQ(FirstDifference(*onto, *ours), "");
        }
    }
}

// A see-through picture or dim drawn by the renderer's primitives over a surface, blended by us
// onto its pixels and by SDL: the same bytes, whether whole, cut by a clip, partly off the
// viewport, or letterboxed in a surface of another shape.
TEST(Blend, APictureDrawnOntoTheSurfaceIsTheOneSdlDraws) {
    enum Picture { SeeThrough, Opaque, OpaqueMiddle, Solid };
    struct Case {
        const char* what;
        int w, h;         // the surface
        Rect at;          // the picture, in design units, y up
        PixelRect clip;   // in the viewport's pixels
        SDL_Color tint;   // white takes our code, others SDL's
        Picture picture;  // Solid: drawn as a fill of its one colour, tinted
    };
    const SDL_Color white{255, 255, 255, 255};
    const Rect small{100, 900, 101, 77}, large{100, 900, 300, 200}, all{0, 0, 750, 1334};
    const PixelRect screen{0, 0, 750, 1334}, half{0, 0, 375, 667};
    // clang-format off
    const Case cases[] = {
        {"whole", 750, 1334, small, screen, white, SeeThrough},
        {"cut by a clip", 750, 1334, small, {130, 370, 33, 21}, white, SeeThrough},
        {"partly off the left and top", 750, 1334, {-40, 1300, 101, 77}, screen, white, SeeThrough},
        {"letterboxed at half the size", 500, 667, {300, 200, 101, 77}, half, white, SeeThrough},
        {"letterboxed beside bars, clipped", 700, 667, {10, 10, 101, 77}, {3, 600, 40, 50}, white,
         SeeThrough},
        {"faded, by SDL in both", 750, 1334, small, screen, {255, 255, 255, 128}, SeeThrough},
        {"opaque, clipped", 750, 1334, {-10, 900, 300, 200}, {0, 370, 60, 21}, white, Opaque},
        {"opaque, letterboxed", 700, 667, {10, 10, 300, 200}, half, white, Opaque},
        {"opaque in the middle, clipped across it", 750, 1334, large, {90, 200, 400, 60}, white,
         OpaqueMiddle},
        {"opaque in the middle, tinted", 750, 1334, large, screen, {200, 255, 100, 255},
         OpaqueMiddle},
        {"a dim, clipped", 750, 1334, all, {0, 300, 750, 400}, {0, 0, 0, 179}, Solid},
        {"a dim, letterboxed", 700, 667, all, half, {20, 40, 60, 128}, Solid},
    };
    // clang-format on
    std::mt19937 random(5);
    auto make = [&](int w, int h, const std::vector<int>& alphas) {
        Surface s{SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SoftwareDrawFormat())};
        if (s) FillPicture(*s, random, alphas);
        return s;
    };
    Surface seeThrough = make(101, 77, EveryAlpha());
    Surface opaque = make(300, 200, {255});
    // A rim of every alpha around an opaque middle, large enough for the middle to be found.
    Surface middle = make(300, 200, EveryAlpha());
    ASSERT_TRUE(seeThrough && opaque && middle);
    for (int y = 20; y < 180; ++y) {
        for (int x = 20; x < 280; ++x)
            Row(*middle, y)[x] |= 0xff000000;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* picture = c.picture == Opaque         ? opaque.get()
                               : c.picture == OpaqueMiddle ? middle.get()
                                                           : seeThrough.get();
        Surface below{SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGB888)};
        ASSERT_TRUE(below);
        FillAtRandom(*below, random);
        std::vector<Surface> drawn;
        for (bool ours : {true, false}) {
            Surface onto{SDL_ConvertSurfaceFormat(below.get(), below->format->format, 0)};
            ASSERT_TRUE(onto);
            SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(onto.get());
            ASSERT_NE(sdl, nullptr);
            SDL_RenderSetLogicalSize(sdl, 750, 1334);
            {
                RenderTarget target(sdl, onto.get());
                target.direct = ours;
                target.BeginFrame();
                ScaledCopies copies(target);
                Primitives primitives(target, copies);
                Surface copy{SDL_ConvertSurfaceFormat(picture, picture->format->format, 0)};
                OwnedPicture owned = target.Adopt(SurfacePtr(copy.release()));
                ASSERT_TRUE(owned.Valid());
                primitives.SetClip(c.clip);
                Texture view = owned.View();
                if (c.picture == Solid) view.solid = 0xffffffffu;
                view.opaque = c.picture == Opaque;
                primitives.Quad(view, Affine2D{}, c.at, 0, 0, 1, 1, c.tint);
                SDL_RenderFlush(sdl);
            }
            SDL_DestroyRenderer(sdl);
            drawn.push_back(std::move(onto));
        }
        EXPECT_EQ(FirstDifference(*drawn[1], *drawn[0]), "");
    }
}

}  // namespace
}  // namespace pomora
