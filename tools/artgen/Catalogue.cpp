/*
 * Builds the list of pictures as data: a path, a size and a function that paints it. No picture is
 * painted here; the work happens when a caller invokes `paint`. Board items come first, then the
 * dividend fruits, then the interface pictures, in the fixed order of the calls. The size is
 * written here and again in many of the painters, so a change to one has to be made in both.
 */
#include "Catalogue.h"

#include "Fruits.h"
#include "Icons.h"
#include "Scenery.h"
#include "Widgets.h"

namespace pomora::art {

std::vector<Picture> Catalogue(const EmojiFont& emoji) {
    std::vector<Picture> out;
    // The paint functions capture this pointer and not the font itself, so `emoji` must outlive
    // the returned list.
    const EmojiFont* font = &emoji;
    for (int level = 1; level <= LastItemLevel; ++level) {
        out.push_back({"items/" + std::to_string(level), 160, 160,
                       [font, level] { return PaintItem(*font, level, 160); }});
    }
    // The first six names are also board items 38 to 43. They are painted twice, at 160 pixels
    // under items/ and at 200 pixels here.
    for (std::size_t i = 0; i < DividendNames().size(); ++i) {
        const int index = static_cast<int>(i);
        out.push_back({"DialogDividend/" + DividendNames()[i], 200, 200,
                       [font, index] { return PaintDividend(*font, index, 200); }});
    }
    auto ui = [&](const std::string& name, int w, int h, std::function<Image()> paint) {
        out.push_back({"ui/" + name, w, h, std::move(paint)});
    };
    // `size` only fills in the entry. PaintEmojiIcon chooses its own canvas from the icon, 64 for
    // Lock and 96 for the others, so the number passed here must agree with it.
    auto icon = [&](const std::string& name, EmojiIcon which, int size) {
        ui(name, size, size, [font, which] { return PaintEmojiIcon(*font, which); });
    };
    ui("bg_home", 750, 1334, [font] { return PaintHomeBackground(*font); });
    ui("bg_loading", 750, 1334, [font] { return PaintLoadingBackground(*font); });
    ui("bg_login", 750, 1334, [font] { return PaintLoginBackground(*font); });
    ui("white", 8, 8, PaintWhite);
    ui("panel", 240, 240, PaintPanel);
    ui("panel_title", 480, 100, PaintPanelTitle);
    ui("chip", 200, 64, PaintChip);
    ui("board", 720, 560, PaintBoard);
    ui("toast_bg", 200, 80, PaintToastBackground);
    ui("pill_glass", 160, 72, PaintGlassPill);
    // PaintButton needs a colour, so it is wrapped in a lambda; painters without arguments are
    // passed directly.
    ui("button_green", 240, 96, [] { return PaintButton(ButtonColour::Green); });
    ui("button_orange", 240, 96, [] { return PaintButton(ButtonColour::Orange); });
    ui("button_red", 240, 96, [] { return PaintButton(ButtonColour::Red); });
    ui("button_blue", 240, 96, [] { return PaintButton(ButtonColour::Blue); });
    ui("button_yellow", 240, 96, [] { return PaintButton(ButtonColour::Yellow); });
    ui("progress_bg", 400, 32, PaintProgressBackground);
    ui("progress_fill", 400, 32, PaintProgressFill);
    ui("slot", 150, 150, PaintSlot);
    ui("badge", 48, 48, PaintBadge);
    ui("button_round", 120, 120, PaintRoundButton);
    ui("ring", 140, 140, PaintRing);
    ui("ring_bg", 140, 140, PaintRingBackground);
    ui("recycle_zone", 220, 220, PaintRecycleZone);
    ui("bubble", 150, 150, PaintBubble);
    ui("wheel", 560, 560, PaintWheel);
    ui("wheel_pointer", 84, 112, PaintWheelPointer);
    ui("wheel_highlight", 200, 250, PaintWheelHighlight);
    ui("icon_coin", 96, 96, PaintCoinIcon);
    ui("icon_redenvelope", 96, 96, PaintRedEnvelopeIcon);
    ui("icon_ingot", 96, 96, PaintIngotIcon);
    icon("icon_gift", EmojiIcon::Gift, 96);
    ui("icon_wheel", 96, 96, PaintWheelIcon);
    ui("icon_signin", 96, 96, PaintSigninIcon);
    icon("icon_pokedex", EmojiIcon::Pokedex, 96);
    icon("icon_illustrate", EmojiIcon::Illustrate, 96);
    icon("icon_myfruit", EmojiIcon::MyFruit, 96);
    icon("icon_transfer", EmojiIcon::Transfer, 96);
    icon("icon_auto", EmojiIcon::Auto, 96);
    icon("icon_recycle", EmojiIcon::Recycle, 96);
    icon("icon_settings", EmojiIcon::Settings, 96);
    ui("icon_close", 64, 64, PaintCloseIcon);
    icon("icon_finger", EmojiIcon::Finger, 96);
    ui("icon_star", 64, 64, PaintStarIcon);
    icon("icon_lock", EmojiIcon::Lock, 64);
    ui("icon_check", 64, 64, PaintCheckIcon);
    ui("icon_video", 48, 48, PaintVideoIcon);
    ui("icon_avatar", 120, 120, PaintAvatarIcon);
    ui("chest", 160, 140, PaintChest);
    // These painters need the font, so they capture the pointer, while their canvas size is left
    // to the painter.
    ui("rabbit", 160, 160, [font] { return PaintRabbit(*font); });
    ui("turtle", 180, 140, [font] { return PaintTurtle(*font); });
    ui("small_redenvelope", 48, 60, PaintSmallRedEnvelope);
    ui("glow", 256, 256, PaintGlow);
    ui("star_burst", 200, 200, PaintStarBurst);
    ui("tickbox", 64, 64, PaintTickBox);
    ui("tick", 64, 64, PaintTick);
    ui("icon_chat", 96, 96, PaintChatIcon);
    ui("icon_play", 128, 128, PaintPlayIcon);
    ui("logo", 480, 320, [font] { return PaintLogo(*font); });
    ui("ad_video", 640, 360, [font] { return PaintAdVideo(*font); });
    return out;
}

}  // namespace pomora::art
