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
        const int col = (level - 1) % 7;
        const int row = (level - 1) / 7;
        const float cx = 25.0f + Cell * (static_cast<float>(col) + 0.5f);
        const float cy = 370.0f + Cell * (static_cast<float>(row) + 0.5f);
        if (slot)
            home.DrawScaled(*slot, cx, cy, 96.0f / 150.0f);
        if (const Image* item = Find(pictures, "items/" + std::to_string(level))) {
            home.DrawScaled(*item, cx, cy, 90.0f / 160.0f);
        }
        if (badge)
            home.DrawScaled(*badge, cx - 32, cy - 32, 0.6f);
    }
    return home;
}

}  // namespace

Image PaintContactSheet(const std::map<std::string, Image>& pictures) {
    // Full-screen pictures first, side by side; the items go on the home panel.
    std::vector<const Image*> screens;
    const bool withHome = Find(pictures, "items/1") != nullptr;
    Image home;
    if (withHome) {
        home = PaintHomePanel(pictures);
        screens.push_back(&home);
    }
    for (const auto& [path, image] : pictures) {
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
        if (withHome && path.rfind("items/", 0) == 0)
            continue;
        if (x > 0 && x + image.Width() > LooseWidth) {
            x = 0;
            y += rowHeight + Gap;
            rowHeight = 0;
        }
        placed.push_back({&image, x, y});
        x += image.Width() + Gap;
        rowHeight = std::max(rowHeight, image.Height());
    }
    const int screensWidth = static_cast<int>(screens.size()) * (ScreenW + Gap);
    const int width = screensWidth + (placed.empty() ? 0 : LooseWidth);
    const int height = std::max(screens.empty() ? 0 : ScreenH, y + rowHeight);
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
