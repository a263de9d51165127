#pragma once

#include "EmojiFont.h"
#include "Image.h"

// Full-screen backgrounds, the wandering visitors and the effect sprites.
namespace pomora::art {

Image PaintHomeBackground(const EmojiFont& emoji);
Image PaintLoadingBackground(const EmojiFont& emoji);
Image PaintLoginBackground(const EmojiFont& emoji);
Image PaintChest();
Image PaintRabbit(const EmojiFont& emoji);
Image PaintTurtle(const EmojiFont& emoji);
Image PaintGlow();
Image PaintStarBurst();
// The login screen's emblem: a heap of fruit in a burst of light.
Image PaintLogo(const EmojiFont& emoji);
// The still of the simulated rewarded video: rewards raining over a merge of fruit.
Image PaintAdVideo(const EmojiFont& emoji);

}  // namespace pomora::art
