// The faces a window opens ahead on another thread, and their hand-over to the renderer's.

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "render/FontFaces.h"
#include "render/Fonts.h"

namespace pomora {
namespace {

// The width of a text at each of the sizes and looks the first screens use.
std::vector<std::pair<int, int>> Widths(FontFaces& faces) {
    std::vector<std::pair<int, int>> widths;
    for (int size : {18, 32, 44}) {
        for (bool bold : {false, true}) {
            TTF_Font* font = faces.Font(size, bold, false);
            int w = 0, h = 0;
            EXPECT_NE(font, nullptr) << size << (bold ? " bold" : "");
            if (font != nullptr) TTF_SizeUTF8(font, "加载中 88%", &w, &h);
            widths.emplace_back(w, h);
        }
    }
    return widths;
}

TEST(FontFaces, FacesOpenedAheadAreTakenOverAndMeasureAsFacesOpenedInPlace) {
    std::string error;
    auto fonts = FindFonts(error);
    ASSERT_TRUE(fonts.has_value()) << error;
    std::vector<std::pair<int, int>> inPlace;
    {
        FontFaces faces(*fonts);
        inPlace = Widths(faces);
    }
    ASSERT_EQ(TTF_WasInit(), 0);

    std::thread([&] { FontFaces::OpenAhead(*fonts); }).join();
    EXPECT_EQ(TTF_WasInit(), 1) << "the faces waiting hold SDL_ttf started";
    {
        FontFaces taken(*fonts);
        EXPECT_EQ(Widths(taken), inPlace);
        // Only one renderer takes them: the next opens its own, and closing both is clean.
        FontFaces next(*fonts);
        EXPECT_EQ(Widths(next), inPlace);
    }
    EXPECT_EQ(TTF_WasInit(), 0) << "every start of SDL_ttf is given back";
}

}  // namespace
}  // namespace pomora
