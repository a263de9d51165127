/*
 * Lays the finished pictures out on one sheet so they can be looked at together. When the items
 * are present, a panel with all of them and a mock of the home screen are painted first and take
 * the leftmost places. The other full-screen pictures follow in map order, and the smaller ones
 * are packed in rows to the right. Lookups go through Find, which lets the two home pictures leave
 * out what the map does not hold.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <vector>

#include "Fruits.h"
#include "Shapes.h"

namespace pomora::art {

namespace {

constexpr int ScreenW = 750;
constexpr int ScreenH = 1334;
constexpr int Gap = 12;
constexpr int LooseWidth = 900;

// The pointer refers into the map, so it stays valid only while that entry exists. Null means the
// picture is absent, and callers skip it.
const Image* Find(const std::map<std::string, Image>& pictures, const std::string& path) {
    const auto it = pictures.find(path);
    return it == pictures.end() ? nullptr : &it->second;
}

// The home background with every item on a slot, at about the size the board shows them.
Image PaintHomePanel(const std::map<std::string, Image>& pictures) {
    Image home(ScreenW, ScreenH);
    home.Clear(Hex(0x9ad0a0));
    if (const Image* bg = Find(pictures, "ui/bg_home"))
        home.Composite(*bg, 0, 0);
    if (const Image* board = Find(pictures, "ui/board"))
        home.Composite(*board, 15, 350);
    const Image* slot = Find(pictures, "ui/slot");
    const Image* badge = Find(pictures, "ui/badge");
    constexpr float Cell = 100.0f;
    for (int level = 1; level <= LastItemLevel; ++level) {
        // Seven cells of 100 pixels fill 700 of the 750 pixel width, with 25 left at each side.
        // Level 43 gives column 0 and row 6, so its centre is (75, 1020).
        const int col = (level - 1) % 7;
        const int row = (level - 1) / 7;
        const float cx = 25.0f + Cell * (static_cast<float>(col) + 0.5f);
        const float cy = 370.0f + Cell * (static_cast<float>(row) + 0.5f);
        if (slot)
            home.DrawScaled(*slot, cx, cy, 96.0f / 150.0f);
        if (const Image* item = Find(pictures, "items/" + std::to_string(level))) {
            // Items are 160 pixels wide and slots 150, so these factors show them at 90 and 96
            // pixels, leaving a 3 pixel border of slot around the item.
            home.DrawScaled(*item, cx, cy, 90.0f / 160.0f);
        }
        if (badge)
            home.DrawScaled(*badge, cx - 32, cy - 32, 0.6f);
    }
    return home;
}

}  // namespace

Image PaintHomeMock(const std::map<std::string, Image>& pictures) {
    Image home(ScreenW, ScreenH);
    home.Clear(Hex(0x9ad0a0));
    // Coordinates are centres, and later calls cover earlier ones, so the background has to be put
    // first.
    auto put = [&](const std::string& path, float cx, float cy, float scale = 1.0f) {
        if (const Image* p = Find(pictures, path))
            home.DrawScaled(*p, cx, cy, scale);
    };
    put("ui/bg_home", 375, 667);
    for (int i = 0; i < 3; ++i) {
        const float cx = 140.0f + 235.0f * static_cast<float>(i);
        put("ui/chip", cx + 10, 150);
        put(i == 0   ? "ui/icon_coin"
            : i == 1 ? "ui/icon_redenvelope"
                     : "ui/icon_ingot",
            cx - 80, 150, 0.7f);
    }
    put("ui/icon_avatar", 80, 60, 0.8f);
    put("ui/board", 375, 667);
    const int levels[12] = {1, 5, 8, 12, 17, 19, 23, 30, 36, 37, 38, 41};
    for (int i = 0; i < 12; ++i) {
        // Four columns and three rows centred on the board at (375, 667): columns at 120, 290, 460
        // and 630, rows at 497, 667 and 837.
        const float cx = 375.0f + 170.0f * (static_cast<float>(i % 4) - 1.5f);
        const float cy = 667.0f + 170.0f * (static_cast<float>(i / 4) - 1.0f);
        put("ui/slot", cx, cy);
        put("items/" + std::to_string(levels[i]), cx, cy, 130.0f / 160.0f);
        put("ui/badge", cx - 52, cy - 52);
    }
    const char* side[] = {"ui/icon_wheel", "ui/icon_signin", "ui/icon_pokedex", "ui/icon_gift"};
    for (int i = 0; i < 4; ++i) {
        // The offsets below cancel the step between the pairs: i = 0 and i = 2 both put their
        // button at y 940, i = 1 and i = 3 at 1060. The icon sits 4 pixels higher than its button.
        const float cy = 300.0f + 120.0f * static_cast<float>(i);
        if (i < 2) {
            put("ui/button_round", 60, cy + 640, 0.8f);
            put(side[i], 60, cy + 636, 0.7f);
        } else {
            put("ui/button_round", 690, cy + 400, 0.8f);
            put(side[i], 690, cy + 396, 0.7f);
        }
    }
    put("ui/button_green", 375, 1150, 1.3f);
    put("items/9", 310, 1146, 0.5f);
    put("ui/bubble", 620, 270, 0.8f);
    put("ui/rabbit", 110, 300, 0.8f);
    put("ui/chest", 600, 1010, 0.8f);
    put("ui/toast_bg", 375, 1260, 1.4f);
    return home;
}

Image PaintContactSheet(const std::map<std::string, Image>& pictures) {
    // Full-screen pictures first, side by side; the items go on the home panel.
    std::vector<const Image*> screens;
    const bool withHome = Find(pictures, "items/1") != nullptr;
    // Declared outside the block because `screens` keeps their addresses until the sheet is
    // composed.
    Image home;
    Image mock;
    if (withHome) {
        home = PaintHomePanel(pictures);
        screens.push_back(&home);
        mock = PaintHomeMock(pictures);
        screens.push_back(&mock);
    }
    for (const auto& [path, image] : pictures) {
        // The home background is already visible in the panel and the mock, so it is left out when
        // those are shown.
        if (image.Width() == ScreenW && image.Height() == ScreenH &&
            !(withHome && path == "ui/bg_home")) {
            screens.push_back(&image);
        }
    }
    // Everything else packed in rows beside them.
    struct Placed {
        const Image* image;
        int x;
        int y;
    };
    std::vector<Placed> placed;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const auto& [path, image] : pictures) {
        if (image.Width() == ScreenW && image.Height() == ScreenH)
            continue;
        // A prefix test: the items are already on the home panel.
        if (withHome && path.rfind("items/", 0) == 0)
            continue;
        // Wraps before a picture that would pass the 900 pixel limit. After a 640 wide picture x
        // is 652, so one of 240 still fits (892) but one of 256 starts a new row. The test x > 0
        // keeps a picture wider than the limit from leaving an empty row above it.
        if (x > 0 && x + image.Width() > LooseWidth) {
            x = 0;
            y += rowHeight + Gap;
            rowHeight = 0;
        }
        placed.push_back({&image, x, y});
        x += image.Width() + Gap;
        rowHeight = std::max(rowHeight, image.Height());
    }
    // With the whole catalogue there are four screens: the panel, the mock, the loading and the
    // login background. That gives 4 * 762 = 3048, plus 900 for the loose pictures.
    const int screensWidth = static_cast<int>(screens.size()) * (ScreenW + Gap);
    const int width = screensWidth + (placed.empty() ? 0 : LooseWidth);
    const int height = std::max(screens.empty() ? 0 : ScreenH, y + rowHeight);
    // An empty map gives 0 by 0, so the size is raised to one pixel.
    Image sheet(std::max(width, 1), std::max(height, 1));
    // A checkerboard shows what is transparent.
    for (int py = 0; py < sheet.Height(); ++py) {
        for (int px = 0; px < sheet.Width(); ++px) {
            const bool dark = ((px / 16) + (py / 16)) % 2 == 0;
            sheet.Blend(px, py, Hex(dark ? 0xb8b8c0 : 0xd0d0d8), 1.0f);
        }
    }
    for (std::size_t i = 0; i < screens.size(); ++i) {
        sheet.Composite(*screens[i], static_cast<int>(i) * (ScreenW + Gap), 0);
    }
    for (const Placed& p : placed)
        sheet.Composite(*p.image, screensWidth + p.x, p.y);
    return sheet;
}

}  // namespace pomora::art
