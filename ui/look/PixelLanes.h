#pragma once

// Rows of RGB pixels as a window's back buffer lays them out, and four pixels at a time in SSE2's
// 16-bit lanes with the framework's own blend arithmetic: for painters that write pixels
// themselves and must write what the framework's renderer writes. Every x86-64 processor has
// SSE2; elsewhere the painters keep their pixel-by-pixel loops.

#include <juce_graphics/juce_graphics.h>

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

namespace tsr::ui
{

/** A row of RGB pixels Stride bytes apart: three in an image of the framework's own, four in a
    window's back buffer on a 32-bit display (Windows), whose fourth byte the framework never
    writes. The painters that write pixels themselves are made for these two layouts alone. */
template <int Stride>
struct RgbRow
{
    static_assert (Stride == 3 || Stride == 4);
    static constexpr int stride = Stride;

    static juce::PixelRGB& at (std::uint8_t* row, int x) noexcept
    {
        return *reinterpret_cast<juce::PixelRGB*> (row + Stride * x);
    }

#if TSR_PIXEL_LANES
    /** Whether four pixels from x on can be loaded and stored in a row of count pixels: a load of
        three-byte pixels reads one byte past the fourth, so a fifth pixel must be there. */
    static constexpr bool fourFit (int x, int count) noexcept { return x + 4 + (Stride == 3 ? 1 : 0) <= count; }

    /** Four pixels from p, as four bytes each, the fourth byte whatever lies there. */
    static __m128i load (const std::uint8_t* p) noexcept
    {
        if constexpr (Stride == 3)
            return lanes::loadRgbPlusOne (p);
        else
            return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
    }

    /** Stores the colour bytes of four pixels blended from loaded (what load gave), leaving each
        pixel's fourth byte, where the row has one, as it was. */
    static void store (std::uint8_t* p, __m128i blended, __m128i loaded) noexcept
    {
        if constexpr (Stride == 3)
        {
            juce::ignoreUnused (loaded);
            lanes::storeRgb (p, blended);
        }
        else
        {
            const auto colour = _mm_set1_epi32 (0x00ffffff);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (p),
                              _mm_or_si128 (_mm_and_si128 (blended, colour), _mm_andnot_si128 (colour, loaded)));
        }
    }
#endif
};

/** Calls write with RgbRow<3> or RgbRow<4> for pixels of an RGB image of that layout and returns
    true; false, with nothing called, for any other layout (alpha, a single channel, a stride
    the painters were not made for). */
template <typename Write>
bool withRgbRow (const juce::Image::BitmapData& pixels, Write&& write)
{
    if (pixels.pixelFormat != juce::Image::RGB)
        return false;
    if (pixels.pixelStride == 3)
        write (RgbRow<3>{});
    else if (pixels.pixelStride == 4)
        write (RgbRow<4>{});
    else
        return false;
    return true;
}

/** True when pixels are ARGB four bytes apart: the pictures with alpha the painters read. */
inline bool isArgbLayout (const juce::Image::BitmapData& pixels) noexcept
{
    return pixels.pixelFormat == juce::Image::ARGB && pixels.pixelStride == 4;
}

} // namespace tsr::ui
