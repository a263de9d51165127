#pragma once

#include "EmojiFont.h"
#include "Image.h"

// The icons of the buttons and balances, and the small drawn objects they share.
namespace pomora::art {

enum class EmojiIcon {
    Gift,
    Pokedex,
    Illustrate,
    MyFruit,
    Transfer,
    Auto,
    Recycle,
    Settings,
    Finger,
    Lock
};

// A red packet with a gold seal, `height` pixels tall, centred at (cx, cy).
void DrawRedEnvelope(Image& target, float cx, float cy, float height, float angle = 0.0f);
// A white waste bin, `height` pixels tall.
void DrawBin(Image& target, float cx, float cy, float height);
// A gold coin of the given radius.
void DrawCoin(Image& target, float cx, float cy, float radius);
// A gold ingot, `width` pixels wide.
void DrawIngot(Image& target, float cx, float cy, float width);

Image PaintEmojiIcon(const EmojiFont& emoji, EmojiIcon icon);
Image PaintCoinIcon();
Image PaintRedEnvelopeIcon();
Image PaintIngotIcon();
Image PaintWheelIcon();
Image PaintSigninIcon();
Image PaintCloseIcon();
Image PaintStarIcon();
Image PaintCheckIcon();
Image PaintVideoIcon();
Image PaintAvatarIcon();
Image PaintSmallRedEnvelope();
// The agreement tick box and its tick, drawn to sit on top of each other; the tick overshoots
// the box a little, as a hand-drawn mark would.
Image PaintTickBox();
Image PaintTick();
// A white speech bubble with three dots, for the login button.
Image PaintChatIcon();
// A round play mark to lay over a video.
Image PaintPlayIcon();

}  // namespace pomora::art
