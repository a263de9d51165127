// See-through pixels blended over others with SDL 2's arithmetic, several at a time.

#include "render/Blend.h"

#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
// SSE2 belongs to the x86-64 baseline, so the vector rows below need no check for it; AVX2 is an
// extension and is asked about at run time in HasAvx2.
#define POMORA_BLEND_X86 1
#endif

namespace pomora {

namespace {

// The two products are shifted apart, so each rounds down by itself. With a = 128, a source byte
// of 200 over 100 gives (25600 >> 8) + (12700 >> 8) = 100 + 49 = 149. An output alpha of 255
// becomes 127 + 126 = 253. The vector versions must round in the same two places or their pixels
// would differ from these.
inline uint32_t BlendPixel(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    // Both early returns change the result, not just the speed: the formula would turn an output
    // byte of 100 under a clear pixel into 100 * 255 >> 8 = 99, and lower an opaque source byte
    // the same way.
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sc = shift == 24 ? 255 : (s >> shift) & 0xff;
        uint32_t dc = (d >> shift) & 0xff;
        // The sum is at most 255 * 255 >> 8 = 254, so no carry reaches the next byte and the parts
        // can simply be ored together.
        out |= (((sc * a) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
    }
    return out;
}

// Besides being the whole path where there is no SIMD, this finishes the last pixels of a row that
// do not fill a vector.
void BlendRowScalar(const uint32_t* src, uint32_t* dst, int w) {
    for (int x = 0; x < w; ++x)
        dst[x] = BlendPixel(src[x], dst[x]);
}

// The colour's three bytes, and the fourth as BlendColour tells.
struct Tint {
    uint32_t colour;
    // Signed, because it multiplies a difference that may be negative.
    int alpha;
    uint32_t fourth;  // ored in
    uint32_t keep;    // the output's bits that stay
};

// Moves each colour byte from the output towards the tint by alpha / 256 of their difference. The
// shift of a negative product rounds down: from 101 towards 100 at alpha 64 it is -64 >> 8 = -1,
// giving 100, where a division would round to 0 and leave 101.
void TintRowScalar(const Tint& t, uint32_t* dst, int w) {
    for (int x = 0; x < w; ++x) {
        uint32_t d = dst[x];
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            int dc = static_cast<int>((d >> shift) & 0xff);
            int cc = static_cast<int>((t.colour >> shift) & 0xff);
            out |= static_cast<uint32_t>((dc + (((cc - dc) * t.alpha) >> 8)) & 0xff) << shift;
        }
        // out holds colour bytes only; the fourth byte comes from the old pixel through keep, from
        // fourth, or is zero when both masks are zero.
        dst[x] = out | (d & t.keep) | t.fourth;
    }
}

#ifdef POMORA_BLEND_X86

// Four pixels in 16-bit lanes; the alpha lane of the source's factor is 255 (a | 0xff).
inline __m128i Blend4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLane = _mm_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0);
    const __m128i ff = _mm_set1_epi16(0xff);
    __m128i a = _mm_srli_epi32(s, 24);
    // Copies the alpha into both 16-bit halves of its pixel; unpacking a2 with itself then gives
    // four equal lanes per pixel, pixels 0 and 1 in aLo, 2 and 3 in aHi.
    __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    __m128i aLo = _mm_unpacklo_epi32(a2, a2);
    __m128i aHi = _mm_unpackhi_epi32(a2, a2);
    // A product is at most 255 * 255 = 65025, which fits an unsigned 16-bit lane, so the low half
    // of the multiplication is the whole of it and the shift must be the logical one. The xor with
    // 0xff is 255 - a. Only the source's factor gets the alpha lane forced to 255; the output's
    // alpha is still weighted by 255 - a.
    __m128i lo = _mm_add_epi16(
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), _mm_or_si128(aLo, alphaLane)),
                       8),
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_xor_si128(aLo, ff)), 8));
    __m128i hi = _mm_add_epi16(
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), _mm_or_si128(aHi, alphaLane)),
                       8),
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_xor_si128(aHi, ff)), 8));
    // The lanes hold at most 254, so the saturation of the pack never acts.
    __m128i out = _mm_packus_epi16(lo, hi);
    __m128i clear = _mm_cmpeq_epi32(a, zero);
    __m128i opaque = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
    // Stands in for BlendPixel's early returns: the masks span whole pixels, so a clear one takes
    // d, an opaque one s, and the others the computed value.
    out = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, opaque), out),
                       _mm_or_si128(_mm_and_si128(clear, d), _mm_and_si128(opaque, s)));
    return out;
}

// Takes four pixels at a time with unaligned loads and stores, since a row may start at any pixel.
// A group that mixes clear, opaque and see-through pixels goes to Blend4, which sorts them out one
// by one.
void BlendRowSse2(const uint32_t* src, uint32_t* dst, int w) {
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xff000000u));
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        // Most pixels of a picture are clear or opaque in runs: those need no arithmetic.
        __m128i a = _mm_and_si128(s, alphas);
        int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128()));
        // The output is neither read nor written for four clear pixels.
        if (clear == 0xffff) continue;
        int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(a, alphas));
        auto* out = reinterpret_cast<__m128i*>(dst + x);
        if (opaque == 0xffff) {
            _mm_storeu_si128(out, s);
            continue;
        }
        _mm_storeu_si128(out, Blend4(s, _mm_loadu_si128(out)));
    }
    // At most three pixels are left here, and none when w is a multiple of four.
    BlendRowScalar(src + x, dst + x, w - x);
}

// The same as Blend4 over eight pixels; unpacking and packing stay within each 128-bit half, so
// the pixels come back in their order.
__attribute__((target("avx2"))) inline __m256i Blend8(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaLane =
        _mm256_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0);
    const __m256i ff = _mm256_set1_epi16(0xff);
    __m256i a = _mm256_srli_epi32(s, 24);
    __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    __m256i aLo = _mm256_unpacklo_epi32(a2, a2);
    __m256i aHi = _mm256_unpackhi_epi32(a2, a2);
    __m256i lo = _mm256_add_epi16(
        _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), _mm256_or_si256(aLo, alphaLane)), 8),
        _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_xor_si256(aLo, ff)), 8));
    __m256i hi = _mm256_add_epi16(
        _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), _mm256_or_si256(aHi, alphaLane)), 8),
        _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_xor_si256(aHi, ff)), 8));
    __m256i out = _mm256_packus_epi16(lo, hi);
    __m256i clear = _mm256_cmpeq_epi32(a, zero);
    __m256i opaque = _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255));
    // blendv chooses by the top bit of each mask byte; the comparisons fill whole pixels, so no
    // pixel is put together from two sources.
    return _mm256_blendv_epi8(_mm256_blendv_epi8(out, d, clear), s, opaque);
}

// The target attribute lets this function use AVX2 while the rest of the file stays at the
// baseline. It must be reached only after HasAvx2 said yes, since a processor without AVX2 faults
// on these instructions.
__attribute__((target("avx2"))) void BlendRowAvx2(const uint32_t* src, uint32_t* dst, int w) {
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        __m256i a = _mm256_and_si256(s, alphas);
        if (_mm256_testz_si256(s, alphas)) continue;  // all clear
        auto* out = reinterpret_cast<__m256i*>(dst + x);
        // The mask has one bit for each of the 32 bytes, so eight opaque pixels set every bit,
        // which is -1 as an int.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alphas)) == -1) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        _mm256_storeu_si256(out, Blend8(s, _mm256_loadu_si256(out)));
    }
    // Up to seven pixels remain: the SSE2 row takes four of them if it can and passes the rest on
    // to the scalar one.
    BlendRowSse2(src + x, dst + x, w - x);
}

// The product's low 16 bits shifted down are the difference's share to within its sign, and
// the sum's low byte is exact, as SDL's 16-bit lanes have it.
inline __m128i Tint4(__m128i d, __m128i c16, __m128i a16, __m128i keep, __m128i fourth) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i lo = _mm_unpacklo_epi8(d, zero);
    __m128i hi = _mm_unpackhi_epi8(d, zero);
    // Works modulo 65536 in place of signed arithmetic. From 100 towards 0 at alpha 128 the
    // product -12800 is held as 52736; shifted it is 206, and 100 + 206 = 306 has the low byte 50,
    // just what TintRowScalar gets from 100 - 50. The mask must come before the pack, which would
    // saturate 306 to 255.
    lo = _mm_and_si128(
        _mm_add_epi16(lo, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(c16, lo), a16), 8)), low);
    hi = _mm_and_si128(
        _mm_add_epi16(hi, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(c16, hi), a16), 8)), low);
    // The arithmetic also ran on the fourth byte; its result is dropped here and the byte is
    // rebuilt from keep and fourth.
    __m128i out = _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00ffffff));
    return _mm_or_si128(out, _mm_or_si128(_mm_and_si128(d, keep), fourth));
}

void TintRowSse2(const Tint& t, uint32_t* dst, int w) {
    // The four pixels of the tint are equal, so this one unpacked half serves both the low and the
    // high pixels in Tint4.
    const __m128i c16 =
        _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(t.colour)), _mm_setzero_si128());
    const __m128i a16 = _mm_set1_epi16(static_cast<short>(t.alpha));
    const __m128i keep = _mm_set1_epi32(static_cast<int>(t.keep));
    const __m128i fourth = _mm_set1_epi32(static_cast<int>(t.fourth));
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        auto* at = reinterpret_cast<__m128i*>(dst + x);
        _mm_storeu_si128(at, Tint4(_mm_loadu_si128(at), c16, a16, keep, fourth));
    }
    TintRowScalar(t, dst + x, w - x);
}

__attribute__((target("avx2"))) void TintRowAvx2(const Tint& t, uint32_t* dst, int w) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_set1_epi16(0xff);
    const __m256i c16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(t.colour)), zero);
    const __m256i a16 = _mm256_set1_epi16(static_cast<short>(t.alpha));
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(t.keep));
    const __m256i fourth = _mm256_set1_epi32(static_cast<int>(t.fourth));
    const __m256i colourBytes = _mm256_set1_epi32(0x00ffffff);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        auto* at = reinterpret_cast<__m256i*>(dst + x);
        __m256i d = _mm256_loadu_si256(at);
        __m256i lo = _mm256_unpacklo_epi8(d, zero);
        __m256i hi = _mm256_unpackhi_epi8(d, zero);
        // The same steps as Tint4, with the low byte masked off before packing for the same
        // reason.
        lo = _mm256_and_si256(
            _mm256_add_epi16(
                lo, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c16, lo), a16), 8)),
            low);
        hi = _mm256_and_si256(
            _mm256_add_epi16(
                hi, _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c16, hi), a16), 8)),
            low);
        __m256i out = _mm256_and_si256(_mm256_packus_epi16(lo, hi), colourBytes);
        out = _mm256_or_si256(out, _mm256_or_si256(_mm256_and_si256(d, keep), fourth));
        _mm256_storeu_si256(at, out);
    }
    TintRowSse2(t, dst + x, w - x);
}

using BlendRow = void (*)(const uint32_t*, uint32_t*, int);
using TintRow = void (*)(const Tint&, uint32_t*, int);

// Asked on first use, so that a caller's static initialiser finds it too.
bool HasAvx2() {
    // A local static is set once, even when several threads arrive together. The explicit init
    // call matters when this runs before the runtime's own constructors have filled in the
    // processor's features.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

TintRow TintRows() {
    return HasAvx2() ? TintRowAvx2 : TintRowSse2;
}

BlendRow Row() {
    return HasAvx2() ? BlendRowAvx2 : BlendRowSse2;
}

#else

using BlendRow = void (*)(const uint32_t*, uint32_t*, int);
using TintRow = void (*)(const Tint&, uint32_t*, int);

BlendRow Row() {
    return BlendRowScalar;
}

TintRow TintRows() {
    return TintRowScalar;
}

#endif

}  // namespace

// The row function is chosen once for the whole block. Pitches count bytes, so the pointers step
// through char* and not by pixels.
void BlendOver(const uint32_t* src, ptrdiff_t srcPitch, uint32_t* dst, ptrdiff_t dstPitch, int w,
               int h) {
    BlendRow row = Row();
    for (int y = 0; y < h; ++y) {
        row(src, dst, w);
        src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(src) + srcPitch);
        dst = reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(dst) + dstPitch);
    }
}

void BlendColour(uint32_t colour, int alpha, bool alphaByte, uint32_t* dst, ptrdiff_t dstPitch,
                 int w, int h) {
    // Three outcomes for the fourth byte: set to 255 with alphaByte, kept without it, and cleared
    // when alpha is 128 without it, as then both masks are zero.
    bool keep = !alphaByte && alpha != 128;
    Tint t{colour & 0x00ffffff, alpha, alphaByte ? 0xff000000u : 0u, keep ? 0xff000000u : 0u};
    TintRow row = TintRows();
    for (int y = 0; y < h; ++y) {
        row(t, dst, w);
        dst = reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(dst) + dstPitch);
    }
}

void CopyPixels(const uint32_t* src, ptrdiff_t srcPitch, uint32_t* dst, ptrdiff_t dstPitch, int w,
                int h, bool alphaByte) {
    for (int y = 0; y < h; ++y) {
        if (alphaByte) {
            // Copies w pixels and not a whole pitch, so whatever lies beyond them in the output's
            // rows stays untouched.
            std::memcpy(dst, src, static_cast<size_t>(w) * 4);
        } else {
            int x = 0;
#ifdef POMORA_BLEND_X86
            const __m128i colours = _mm_set1_epi32(0x00ffffff);
            for (; x + 4 <= w; x += 4) {
                __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_and_si128(s, colours));
            }
#endif
            // Finishes the last pixels after the vector loop, or does the entire row where that
            // loop is not compiled.
            for (; x < w; ++x)
                dst[x] = src[x] & 0x00ffffff;
        }
        src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(src) + srcPitch);
        dst = reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(dst) + dstPitch);
    }
}

const char* BlendPath() {
#ifdef POMORA_BLEND_X86
    // Compares the very pointer that BlendOver would get, so the name cannot drift from the choice
    // made in Row.
    return Row() == BlendRowAvx2 ? "avx2" : "sse2";
#else
    return "scalar";
#endif
}

}  // namespace pomora
