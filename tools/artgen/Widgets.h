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
// The lucky wheel's face: eight sectors of 45 degrees, coins first clockwise from the top, then
// cash, each with its icon; the game turns it so that the prize stops under the pointer.
Image PaintWheel();
// The pointer that stands over the wheel's top, tip down.
Image PaintWheelPointer();
// A flash for the prize under the pointer, a little narrower than a sector so that it stays
// inside the sector the wheel stopped on; its tip at the bottom middle.
Image PaintWheelHighlight();

}  // namespace pomora::art
