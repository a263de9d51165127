/*
 * Holds the named colours that the painters combine into fills, rims and gradients, as inline
 * constants shared by every source that includes them.
 */
#pragma once

#include "Image.h"

// The game's one palette: warm cream panels, sunny orange, leaf green, sky blue, berry red.
namespace pomora::art::palette {

inline const Rgba Cream = Hex(0xfff7e6);
inline const Rgba CreamDeep = Hex(0xffe7bf);
inline const Rgba Wood = Hex(0xb86a2c);
inline const Rgba Brown = Hex(0x7a4a21);
inline const Rgba BrownDeep = Hex(0x5a3214);
inline const Rgba Orange = Hex(0xff9a2e);
inline const Rgba OrangeDeep = Hex(0xe86a10);
inline const Rgba Yellow = Hex(0xffd23f);
inline const Rgba Gold = Hex(0xf5b800);
inline const Rgba GoldLight = Hex(0xfff3a6);
inline const Rgba GoldDeep = Hex(0xa86400);
inline const Rgba Green = Hex(0x5cc94a);
inline const Rgba GreenDeep = Hex(0x2f9a3a);
inline const Rgba Grass = Hex(0x8bd65a);
inline const Rgba Sky = Hex(0x6cc4f5);
inline const Rgba SkyLight = Hex(0xd4f0ff);
inline const Rgba Blue = Hex(0x3fa2f0);
inline const Rgba BlueDeep = Hex(0x1f6fc4);
inline const Rgba Red = Hex(0xf2473f);
inline const Rgba RedDeep = Hex(0xb81f26);
inline const Rgba Pink = Hex(0xff8fb1);
// Also the fill for layers that serve only as masks, as in the inner shadow and the video still.
inline const Rgba White = Hex(0xffffff);
// The same brown as BrownDeep, at 0.35 opacity; change the two together to keep them matched.
inline const Rgba Shadow = Hex(0x5a3214, 0.35f);

}  // namespace pomora::art::palette
