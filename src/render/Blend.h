#pragma once

// Blending see-through pictures drawn 1:1, with SIMD, for SDL's software renderer.
//
// SDL 2's blitter blends a straight-alpha picture over 32-bit pixels one pixel at a time; the
// same arithmetic four or eight pixels at a time is several times faster. It is SDL's own, bit
// for bit, so a picture blended here looks exactly as one blended by SDL (screenshots, and a part
// painted again against the whole): in every byte, the alpha one too,
//   out = (s * a >> 8) + (d * (255 - a) >> 8),  with s = 255 for the alpha byte,
// except that a clear pixel leaves the output as it was and an opaque one replaces it.

#include <cstddef>
#include <cstdint>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace pomora {

// Blends w x h pixels of `src` over `dst`. Both are 32-bit pixels in the same channel order with
// the source's alpha in the top byte; pitches are in bytes; the two do not overlap.
void BlendOver(const uint32_t* src, ptrdiff_t srcPitch, uint32_t* dst, ptrdiff_t dstPitch, int w,
               int h);

// Copies w x h pixels as SDL's blit without blending does between two formats of one channel
// order: whole into an output with alpha (`alphaByte`), else with the fourth byte cleared.
void CopyPixels(const uint32_t* src, ptrdiff_t srcPitch, uint32_t* dst, ptrdiff_t dstPitch, int w,
                int h, bool alphaByte);

// Blends the opaque `colour` (in the output's channel order) at the opacity `alpha` (1..254)
// over w x h pixels, as SDL's blit of an opaque picture under an alpha mod does (a dialog's dim):
//   out = d + ((c - d) * alpha >> 8)  in each colour byte, the shift rounding down;
// the fourth byte becomes 255 when `alphaByte` (an output with alpha), else stays, but for
// `alpha` 128, where SDL's halving clears it.
void BlendColour(uint32_t colour, int alpha, bool alphaByte, uint32_t* dst, ptrdiff_t dstPitch,
                 int w, int h);

// Which code BlendOver runs: "avx2" or "sse2" on x86-64, else "scalar".
const char* BlendPath();

}  // namespace pomora
