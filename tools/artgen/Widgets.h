#pragma once

#include "Image.h"

// The interface's frames: nine-slice panels, pill buttons, tiles, badges, rings and bars.
namespace pomora::art {

enum class ButtonColour { Green, Orange, Red, Blue, Yellow };

Image PaintWhite();
Image PaintPanel();
Image PaintPanelTitle();
Image PaintChip();
Image PaintBoard();
Image PaintToastBackground();
// A dark see-through pill with a white rim, for controls laid over a full-screen picture.
Image PaintGlassPill();
Image PaintButton(ButtonColour colour);
Image PaintProgressBackground();
Image PaintProgressFill();
Image PaintSlot();
Image PaintBadge();
Image PaintRoundButton();
Image PaintRing();
Image PaintRingBackground();
Image PaintRecycleZone();
Image PaintBubble();

}  // namespace pomora::art
