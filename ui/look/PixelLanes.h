#pragma once

// Four pixels at a time in SSE2's 16-bit lanes, with the framework's own blend arithmetic: for
// painters that write pixels themselves and must write what the framework's renderer writes.
// Every x86-64 processor has SSE2; elsewhere the painters keep their pixel-by-pixel loops.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TSR_PIXEL_LANES 1

namespace tsr::ui::lanes
{

/** c = min (255, s + c x keep / 256) in each 16-bit lane: the framework's blend of a
    premultiplied pixel s onto an opaque one, keep being 256 minus the source's alpha. */
inline __m128i blend (__m128i c, __m128i keep, __m128i s)
{
    return _mm_min_epi16 (_mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (c, keep), 8), s), _mm_set1_epi16 (255));
}

/** 256 minus each pixel's alpha (its fourth lane) across its four lanes. */
inline __m128i keepOf (__m128i pixels)
{
    const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (pixels, 0xff), 0xff);
    return _mm_sub_epi16 (_mm_set1_epi16 (256), alpha);
}

/** Four pixels of three bytes (blue, green, red) as four of four, the fourth byte whatever
    follows each; reads one byte past the fourth pixel. */
inline __m128i loadRgbPlusOne (const std::uint8_t* p)
{
    std::uint32_t w[4];
    for (int i = 0; i < 4; ++i)
        std::memcpy (&w[i], p + 3 * i, sizeof w[i]);
    return _mm_set_epi32 ((int)w[3], (int)w[2], (int)w[1], (int)w[0]);
}

/** Four pixels of four bytes stored as four of three, each dropping its fourth byte. */
inline void storeRgb (std::uint8_t* p, __m128i pixels)
{
    alignas (16) std::uint64_t q[2];
    _mm_store_si128 (reinterpret_cast<__m128i*> (q), pixels);
    const std::uint64_t first = (q[0] & 0xffffffu) | ((q[0] >> 32 & 0xffffffu) << 24) | ((q[1] & 0xffffu) << 48);
    const auto second = (std::uint32_t)((q[1] >> 16 & 0xffu) | ((q[1] >> 32 & 0xffffffu) << 8));
    std::memcpy (p, &first, sizeof first);
    std::memcpy (p + 8, &second, sizeof second);
}

} // namespace tsr::ui::lanes
#endif
