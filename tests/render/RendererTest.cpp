#include "render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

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
    ASSERT_EQ(RenderToPng(host->World().GetEngine().GetScene(), host->World().GetEngine().GetResources(),
                          TestFonts(), file),
              std::nullopt);
    SDL_Surface* png = IMG_Load(file.string().c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 750);
    EXPECT_EQ(png->h, 1334);
    SDL_FreeSurface(png);
}

}  // namespace
}  // namespace pomora
