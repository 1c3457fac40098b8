#include "ui/look/TextureNoise.h"

#include "ui/look/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tsr::ui
{

namespace
{

constexpr std::uint32_t rowFactor = 0xd8163841u, columnFactor = 0x8da6b343u;

/** The lattice value of a mixed hash: (low 16 bits) x 65537 / 2^31 - 1. The low half times
    65537 is the half copied into both halves, and taking 2^31 away flips the top bit, so the
    value is an int32 over 2^31: converting that integer to float rounds once, exactly as the
    same sum worked out in double and rounded to float does, and it needs no double. */
inline float latticeValue (std::uint32_t h) noexcept
{
    const std::uint32_t low = h & 0xffffu;
    return (float)(std::int32_t) (((low << 16) | low) ^ 0x80000000u) * 0x1p-31f;
}

/** The lattice values of one lattice row: out[c] from columnTerms[c] = (i x columnFactor) xor
    seed and the row's term j x rowFactor. A plain loop of integer steps, so the compiler runs
    several lattice points at once. */
[[gnu::always_inline]] inline void latticeRowPlain (const std::uint32_t* columnTerms, std::uint32_t rowTerm,
                                                    float* out, size_t count) noexcept
{
    for (size_t c = 0; c < count; ++c)
        out[c] = latticeValue (mixBits (rowTerm ^ columnTerms[c]));
}

/** The same loop for processors with AVX2: eight lattice points at once and the 32-bit
    products in one instruction each. Integer steps and one exact conversion, so the values are
    the plain loop's to the bit. */
__attribute__ ((target ("avx2"))) void
latticeRowWide (const std::uint32_t* columnTerms, std::uint32_t rowTerm, float* out, size_t count) noexcept
{
    latticeRowPlain (columnTerms, rowTerm, out, count);
}

void latticeRow (const std::uint32_t* columnTerms, std::uint32_t rowTerm, float* out, size_t count) noexcept
{
    static const bool wide = __builtin_cpu_supports ("avx2") != 0;
    if (wide)
        latticeRowWide (columnTerms, rowTerm, out, count);
    else
        latticeRowPlain (columnTerms, rowTerm, out, count);
}

} // namespace

float latticeNoise (std::int32_t i, std::int32_t j, std::uint32_t seed) noexcept
{
    return latticeValue (mixBits (((std::uint32_t)j * rowFactor) ^ ((std::uint32_t)i * columnFactor) ^ seed));
}

namespace
{

float smooth (float f) noexcept
{
    return (3.0f - 2.0f * f) * f * f;
}

std::int32_t wrap (std::int32_t v, int period) noexcept
{
    if (period < 1)
        return v;
    const auto m = v % period;
    return m < 0 ? m + period : m;
}

float lerp (float a, float b, float t) noexcept
{
    return a + (b - a) * t;
}

} // namespace

ValueNoiseRow::ValueNoiseRow (int firstX, int count, float xScale, std::uint32_t seed)
{
    count = juce::jmax (1, count);
    cells.resize ((size_t)count);
    weights.resize ((size_t)count);
    for (int k = 0; k < count; ++k)
    {
        const float x = (float)(firstX + k) * xScale;
        const float x0 = std::floor (x);
        cells[(size_t)k] = (std::int32_t)x0;
        weights[(size_t)k] = smooth (x - x0);
    }
    firstCell = cells.front();
    columnTerms.resize ((size_t)(cells.back() + 1 - firstCell + 1));
    for (size_t c = 0; c < columnTerms.size(); ++c)
        columnTerms[c] = ((std::uint32_t) (firstCell + (std::int32_t)c) * columnFactor) ^ seed;
    latticeTop.resize (columnTerms.size());
    latticeBottom.resize (latticeTop.size());
    alongTop.resize (cells.size());
    alongBottom.resize (cells.size());
}

void ValueNoiseRow::evaluate (float y, float* out)
{
    const float y0f = std::floor (y);
    const auto y0 = (std::int32_t)y0f;
    const float sy = smooth (y - y0f);
    if (!haveRow || y0 != cachedRow)
    {
        // Rows are usually asked for in order: the old bottom lattice row becomes the top one.
        const bool next = haveRow && y0 == cachedRow + 1;
        if (next)
        {
            std::swap (latticeTop, latticeBottom);
            std::swap (alongTop, alongBottom);
        }
        if (!next)
            latticeRow (columnTerms.data(), (std::uint32_t)y0 * rowFactor, latticeTop.data(),
                        latticeTop.size());
        latticeRow (columnTerms.data(), (std::uint32_t) (y0 + 1) * rowFactor, latticeBottom.data(),
                    latticeBottom.size());
        // Each lattice row interpolated along x once, at every sample point.
        for (size_t k = 0; k < cells.size(); ++k)
        {
            const auto c = (size_t)(cells[k] - firstCell);
            if (!next)
                alongTop[k] = lerp (latticeTop[c], latticeTop[c + 1], weights[k]);
            alongBottom[k] = lerp (latticeBottom[c], latticeBottom[c + 1], weights[k]);
        }
        cachedRow = y0;
        haveRow = true;
    }
    for (size_t k = 0; k < cells.size(); ++k)
        out[k] = lerp (alongTop[k], alongBottom[k], sy);
}

float valueNoise (float x, float y, std::uint32_t seed, int period) noexcept
{
    const float x0f = std::floor (x);
    const float y0f = std::floor (y);
    const float sx = smooth (x - x0f);
    const float sy = smooth (y - y0f);
    const auto x0 = (std::int32_t)x0f;
    const auto y0 = (std::int32_t)y0f;
    const auto i0 = wrap (x0, period), i1 = wrap (x0 + 1, period);
    const auto j0 = wrap (y0, period), j1 = wrap (y0 + 1, period);
    const float top = lerp (latticeNoise (i0, j0, seed), latticeNoise (i1, j0, seed), sx);
    const float bottom = lerp (latticeNoise (i0, j1, seed), latticeNoise (i1, j1, seed), sx);
    return lerp (top, bottom, sy);
}

namespace
{

/** bytes[i] + shifts[i], held to 0..255: a loop the compiler runs sixteen bytes at a time. No
    test for a shift of 0: adding nothing is cheaper than a branch that guesses wrong. */
void addClamped (juce::uint8* bytes, const std::int16_t* shifts, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        const int v = bytes[i] + shifts[i];
        bytes[i] = (juce::uint8) (v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

// The emboss of the pixel rows firstRow..endRow-1 of an area; the heights around them are
// worked out again for each band, so bands can run at the same time.
void embossRows (const juce::Image::BitmapData& pixels, juce::Rectangle<int> area, int firstRow, int endRow,
                 float featureSize, float strength, std::uint32_t seed)
{
    const int columns = area.getWidth() + 2;
    const float fine = 2.2222223f / featureSize;
    const float coarse = 1.0f / featureSize;
    ValueNoiseRow fineRow (area.getX() - 1, columns, fine, seed ^ 0x5bd1e995u);
    ValueNoiseRow coarseRow (area.getX() - 1, columns, coarse, seed);
    std::vector<float> a ((size_t)columns), b ((size_t)columns);
    auto heights = [&] (int py, std::vector<float>& row)
    {
        fineRow.evaluate ((float)py * fine, a.data());
        coarseRow.evaluate ((float)py * coarse, b.data());
        for (size_t k = 0; k < row.size(); ++k)
            row[k] = 0.35f * a[k] + 0.65f * b[k];
    };

    std::vector<float> above ((size_t)columns), current ((size_t)columns), below ((size_t)columns);
    heights (area.getY() + firstRow - 1, above);
    heights (area.getY() + firstRow, current);

    const float gain = strength * 255.0f;
    const int stride = pixels.pixelStride;
    std::vector<std::int16_t> byteShifts ((size_t)(area.getWidth() * stride));
    for (int y = firstRow; y < endRow; ++y)
    {
        heights (area.getY() + y + 1, below);
        // One shift per byte of the row: the colour bytes of RGB and ARGB pixels get the pixel's
        // shift, ARGB's alpha (the fourth byte) none, so the row is one run of bytes.
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const int t = juce::roundToInt ((above[(size_t)x] - below[(size_t)x + 2]) * gain);
            auto* shift = &byteShifts[(size_t)(x * stride)];
            for (int c = 0; c < 3; ++c)
                shift[c] = (std::int16_t)t;
        }
        addClamped (pixels.getPixelPointer (area.getX(), area.getY() + y), byteShifts.data(),
                    byteShifts.size());
        std::swap (above, current);
        std::swap (current, below);
    }
}

} // namespace

void embossNoise (juce::Image& image, juce::Rectangle<int> area, float featureSize, float strength,
                  std::uint32_t seed)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty() || featureSize <= 0.0f)
        return;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // Three colour bytes a pixel at the image's own stride: a single channel has none.
    if (pixels.pixelStride < 3)
        return;
    forEachRowBand (area.getHeight(), [&] (int firstRow, int endRow)
                    { embossRows (pixels, area, firstRow, endRow, featureSize, strength, seed); });
}

} // namespace tsr::ui
