// Pictures decoded on the decoder's workers are the pictures decoded at once, and a scene asks
// ahead for what it shows on the screen, nothing else.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "render/PictureDecoder.h"
#include "support/EngineFixture.h"

namespace pomora {
namespace {

bool SamePixels(const SDL_Surface& a, const SDL_Surface& b) {
    if (a.w != b.w || a.h != b.h || a.format->format != b.format->format) return false;
    // Rows are compared one by one because the two surfaces may have different pitches. Only w * 4
    // bytes count, since the padding after them is not picture; this needs a format of four bytes
    // a pixel.
    for (int y = 0; y < a.h; ++y) {
        if (std::memcmp(static_cast<const Uint8*>(a.pixels) + y * a.pitch,
                        static_cast<const Uint8*>(b.pixels) + y * b.pitch,
                        static_cast<size_t>(a.w) * 4) != 0)
            return false;
    }
    return true;
}

class PictureDecoderTest : public test::EngineFixture {
protected:
    Node& Box(Rect r) {
        Node& n = engine.GetScene().Root().AddChild(engine.GetScene().CreateNode("box"));
        // SetPosition takes the middle of the node while the Rect gives its lower left corner:
        // {300, 600, 100, 100} is placed at (350, 650).
        n.SetSize({r.w, r.h});
        n.SetPosition({r.x + r.w / 2, r.y + r.h / 2, 0});
        return n;
    }
};

TEST_F(PictureDecoderTest, DecodedAheadIsDecodedAtOnceInEveryLookAndFormat) {
    const char* paths[] = {"Texture/ui/bg_loading", "Texture/ui/progress_fill", "Texture/items/8",
                           "Texture/ui/white", "Texture/ui/panel"};
    for (uint32_t format : {SoftwareDrawFormat(), static_cast<uint32_t>(SDL_PIXELFORMAT_RGBA32)}) {
        PictureDecoder decoder(format, 3);
        // All ten requests, five pictures in two looks, are made before the first Take, so the
        // three workers have several in hand at once and a mix-up between pictures or looks would
        // show below.
        for (const char* path : paths) {
            for (bool gray : {false, true})
                decoder.Ahead(*resources.LoadPicture(path), gray);
        }
        for (const char* path : paths) {
            for (bool gray : {false, true}) {
                SCOPED_TRACE(std::string(path) + (gray ? " gray" : ""));
                const Picture& picture = *resources.LoadPicture(path);
                DecodedPicture ahead = decoder.Take(picture, gray);
                DecodedPicture here = PictureDecoder::Decode(picture, gray, format);
                // Stops before the null surfaces would be dereferenced. For a picture that cannot
                // be read, Take gives a null surface.
                ASSERT_TRUE(ahead.surface && here.surface);
                EXPECT_EQ(ahead.surface->format->format, format);
                EXPECT_TRUE(SamePixels(*ahead.surface, *here.surface));
                EXPECT_EQ(ahead.solid, here.solid);
            }
        }
        // Each Take removes its own request, the gray and the plain look separately, so nothing
        // may be left over.
        EXPECT_EQ(decoder.Waiting(), 0u);
    }
    // One colour all over draws as a fill; a picture that cannot be read draws nothing.
    PictureDecoder decoder(SoftwareDrawFormat(), 1);
    // Nothing was asked ahead of this decoder, so Take must also serve a picture it has never
    // heard of.
    EXPECT_TRUE(decoder.Take(*resources.LoadPicture("Texture/ui/white"), false).solid);
    EXPECT_FALSE(decoder.Take(*resources.LoadPicture("Texture/items/8"), false).solid);
    Picture missing{"Texture/none", resources.Root() / "Texture/none.png", 4, 4, nullptr};
    decoder.Ahead(missing, false);
    EXPECT_FALSE(decoder.Take(missing, false).surface);
}

TEST_F(PictureDecoderTest, ASceneAsksAheadForThePicturesItShowsOnTheScreen) {
    struct Case {
        const char* label;
        Rect at;
        bool active;
        float alpha;
        bool asked;
    };
    // The screen is 750 by 1334. The second box spans x -50 to 50 and y 1300 to 1400, so a corner
    // of 50 by 34 shows and it must be asked for. The hidden page's box ends at x -3650, far off
    // the left edge.
    const Case cases[] = {
        {"on the screen", {300, 600, 100, 100}, true, 1, true},
        {"partly on it", {-50, 1300, 100, 100}, true, 1, true},
        {"on a hidden page", {-3750, 600, 100, 100}, true, 1, false},
        {"inactive", {300, 600, 100, 100}, false, 1, false},
        {"see-through", {300, 600, 100, 100}, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Node& box = Box(c.at);
        Image& image = box.AddImage();
        image.SetPicture(resources.LoadPicture("Texture/items/8"));
        image.SetColor({1, 1, 1, c.alpha});
        box.SetActive(c.active);
        // A new decoder for each case starts with nothing waiting, so the count below comes from
        // this scene alone.
        PictureDecoder decoder(SoftwareDrawFormat(), 1);
        decoder.AheadOfScene(engine.GetScene());
        // The picture must count as waiting until it is taken, even if the worker has already
        // finished it; otherwise this would depend on timing.
        EXPECT_EQ(decoder.Waiting(), c.asked ? 1u : 0u);
        // Boxes stay in the scene from case to case. Left active, the one on the screen would be
        // asked for again in the cases that expect 0.
        box.SetActive(false);
    }
}

}  // namespace
}  // namespace pomora
