#pragma once

#include "EmojiFont.h"
#include "Image.h"

// Full-screen backgrounds, the wandering visitors and the effect sprites.
namespace pomora::art {

Image PaintHomeBackground(const EmojiFont& emoji);
Image PaintLoadingBackground(const EmojiFont& emoji);
Image PaintChest();
Image PaintRabbit(const EmojiFont& emoji);
Image PaintTurtle(const EmojiFont& emoji);
Image PaintGlow();
Image PaintStarBurst();

}  // namespace pomora::art
