#pragma once

#include "EmojiFont.h"
#include "Image.h"
#include "Shapes.h"

// Small pieces that several pictures share: stickers, sparkles, crowns, glows and rays.
namespace pomora::art {

// Draws a glyph so that its longer side is `extent` pixels, centred at (cx, cy), with a white
// sticker outline and a soft shadow below it.
void DrawSticker(Image& target, const Image& glyph, float cx, float cy, float extent, float outline,
                 float angle = 0.0f);
// A four-pointed sparkle with a warm glow.
void DrawSparkle(Image& target, float cx, float cy, float radius, const Rgba& glow);
// A little golden crown with a gem, tilted by angle (radians).
void DrawCrown(Image& target, float cx, float cy, float width, float angle, const Rgba& gem);
// A soft round glow fading to transparent.
void DrawGlow(Image& target, float cx, float cy, float radius, const Rgba& colour);
// Light rays around a centre, fading out towards radius.
void DrawRays(Image& target, float cx, float cy, float radius, int rays, const Rgba& colour,
              float turn = 0.0f);
// A shadow cast inside a shape from its rim, offset by (dx, dy), as in a hollow or a groove.
void DrawInnerShadow(Image& target, const Sdf& shape, float dx, float dy, float sigma,
                     const Rgba& colour);
// A soft oval shadow on the ground.
void DrawGroundShadow(Image& target, float cx, float cy, float rx, float ry, float opacity);

}  // namespace pomora::art
