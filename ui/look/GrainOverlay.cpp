#include "ui/look/GrainOverlay.h"

#include "engine/model/Xorshift.h"
#include "ui/look/CachedLayer.h"
#include "ui/look/DirectPixels.h"
#include "ui/look/LargeImage.h"
#include "ui/look/PixelLanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tsr::ui
{

GrainOverlay::GrainOverlay()
{
    setInterceptsMouseClicks (false, false);
}

GrainOverlay::~GrainOverlay()
{
    if (textures != nullptr)
        textures->letGo (grain);
}

void GrainOverlay::setOpacity (float newOpacity)
{
    opacity = newOpacity;
    repaint();
}

namespace
{
/** A linear map of 32-bit words over the bits (xor for addition): column i is the image of bit
    i alone. The xorshift step is such a map, so n steps at once are its n-th power. */
struct BitMatrix
{
    std::array<std::uint32_t, 32> column{};

    std::uint32_t apply (std::uint32_t v) const noexcept
    {
        std::uint32_t result = 0;
        for (size_t i = 0; i < 32; ++i)
            result ^= (v >> i & 1u) != 0 ? column[i] : 0u;
        return result;
    }

    /** This map followed by the next one. */
    BitMatrix then (const BitMatrix& next) const noexcept
    {
        BitMatrix result;
        for (size_t i = 0; i < 32; ++i)
            result.column[i] = next.apply (column[i]);
        return result;
    }
};

/** The generator state after the given number of xorshift steps from a state. */
std::uint32_t stepsAhead (std::uint32_t state, size_t steps) noexcept
{
    BitMatrix power, result;
    for (size_t i = 0; i < 32; ++i)
    {
        auto bit = 1u << i;
        power.column[i] = dsp::xorshiftNext (bit);
        result.column[i] = 1u << i;
    }
    for (; steps > 0; steps >>= 1, power = power.then (power))
        if ((steps & 1u) != 0)
            result = result.then (power);
    return result.apply (state);
}

using Lanes = std::uint32_t __attribute__ ((vector_size (32)));
constexpr size_t laneCount = sizeof (Lanes) / sizeof (std::uint32_t);
} // namespace

juce::Image GrainOverlay::makeGrain (int width, int height)
{
    // The pixel of every low byte b, worked out once: the loop below only steps the generator.
    std::array<juce::PixelARGB, 256> pixelOf;
    for (int b = 0; b < 256; ++b)
    {
        const auto a = (juce::uint8) (((b - 128) * (b - 128)) >> 10);
        const auto v = b >= 128 ? a : (juce::uint8)0;
        pixelOf[(size_t)b].setARGB (a, v, v, v);
    }

    auto image = makeLargeImage (juce::Image::ARGB, width, height);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const auto w = (size_t)image.getWidth();
    const auto h = (size_t)image.getHeight();

    // Pixel n holds step n + 1 of one generator, row after row. Each step waits on the one
    // before, so the sequence is cut into equal runs, each run's first state is reached by a
    // jump of whole runs, and all runs step side by side in the lanes of one vector.
    const size_t total = w * h;
    const size_t run = (total + laneCount - 1) / laneCount;
    Lanes state{};
    state[0] = 27153;
    for (size_t lane = 1; lane < laneCount; ++lane)
        state[lane] = stepsAhead (state[lane - 1], run);

    struct Writer
    {
        size_t count = 0, row = 0, leftInRow = 0;
        juce::PixelARGB* next = nullptr;
    };
    std::array<Writer, laneCount> writers;
    for (size_t lane = 0; lane < laneCount; ++lane)
    {
        auto& writer = writers[lane];
        const size_t first = std::min (lane * run, total);
        writer.count = std::min (run, total - first);
        writer.row = first / w;
        writer.leftInRow = w - first % w;
        if (writer.count > 0)
            writer.next =
                reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer ((int)writer.row)) + first % w;
    }

    for (size_t i = 0; i < run; ++i)
    {
        dsp::xorshiftStep (state);
        for (size_t lane = 0; lane < laneCount; ++lane)
        {
            auto& writer = writers[lane];
            if (i >= writer.count)
                break;
            *writer.next = pixelOf[state[lane] & 0xffu];
            if (--writer.leftInRow > 0)
                ++writer.next;
            else if (++writer.row < h)
            {
                writer.leftInRow = w;
                writer.next = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer ((int)writer.row));
            }
        }
    }
    return image;
}

namespace
{
/** How far a position in pixels lies past the pixel it falls in, in the 256ths of a pixel in
    which the renderer places an image. */
juce::Point<float> pastPixel (juce::Point<float> position)
{
    const auto past = [] (float v)
    {
        const float placed = std::round (v * 256.0f) / 256.0f;
        return placed - std::floor (placed);
    };
    return {past (position.x), past (position.y)};
}
} // namespace

void GrainOverlay::paint (juce::Graphics& g)
{
    // The grain keeps to the pixels it is painted onto, so it is copied, never resampled: its
    // first pixel is the one the overlay's origin falls in, and where that lies between pixels
    // (an editor held at (4, 30) units at 125 %) it is a pixel larger.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto fraction = pastPixel (pixelOrigin (g, *this));
    grainToLocal = juce::AffineTransform::translation (-fraction).scaled (1.0f / scale);
    const int width = juce::jmax (1, (int)std::ceil ((float)getWidth() * scale + fraction.x));
    const int height = juce::jmax (1, (int)std::ceil ((float)getHeight() * scale + fraction.y));
    if (!grain.isValid() || grain.getWidth() != width || grain.getHeight() != height)
    {
        if (textures == nullptr)
            textures = MouldTextures::shared();
        textures->letGo (grain);
        grain = textures->sharedImage ("grain " + juce::String (width) + "x" + juce::String (height),
                                       [width, height] { return makeGrain (width, height); });
    }
    if (blendIntoPicture (g))
        return;
    g.setOpacity (opacity);
    drawImageInClip (g, grain, grainToLocal);
}

bool GrainOverlay::blendIntoPicture (juce::Graphics& g)
{
    // Straight onto the pixels when the grain's pixels are the target's one for one (the face
    // kept as a picture of its own, or an RGB window), within the clip the framework would draw
    // it through: the repainted areas, with any opaque sibling above the grain (a tooltip)
    // already taken out as the framework takes it out.
    const auto direct = DirectPixels::of (g);
    if (!direct)
        return false;
    const auto at = direct->copiedAt (grainToLocal, false);
    const auto placed = grain.getBounds() + at.value_or (juce::Point<int>());
    if (!at || !direct->target().getBounds().contains (placed))
        return false;
    if (at->isOrigin() && placed == direct->target().getBounds())
        return blendGrain (direct->target(), grain, direct->clipRectangles(), opacity);
    auto under = direct->target().getClippedImage (placed);
    auto areas = direct->clipRectangles();
    areas.offsetAll (-*at);
    return blendGrain (under, grain, areas, opacity);
}

namespace
{
/** PixelRGB::blend (source, extra alpha), channel by channel: no product reaches 16 bits, so
    its packed arithmetic is the same as this, and its clamp is a minimum with 255. The
    source's products with the extra alpha come from a table made once per alpha. */
struct Scaled
{
    std::array<juce::uint8, 256> times{};
    std::array<juce::uint16, 256> keep{};
    juce::uint32 extra;
    explicit Scaled (juce::uint32 by) : extra (by)
    {
        for (juce::uint32 v = 0; v < 256; ++v)
        {
            times[v] = (juce::uint8) ((extra * v) >> 8);
            keep[v] = (juce::uint16) (0x100u - times[v]);
        }
    }
};

template <class Row>
void blendPixels (juce::uint8* __restrict d, const juce::uint8* __restrict s, int count, const Scaled& by)
{
    for (int i = 0; i < count; ++i, d += Row::stride, s += 4)
    {
        const juce::uint32 keep = by.keep[s[3]];
        d[0] = (juce::uint8)std::min (255u, by.times[s[0]] + ((d[0] * keep) >> 8));
        d[1] = (juce::uint8)std::min (255u, by.times[s[1]] + ((d[1] * keep) >> 8));
        d[2] = (juce::uint8)std::min (255u, by.times[s[2]] + ((d[2] * keep) >> 8));
    }
}

/** The blend of blendPixels, four pixels at a time where the lanes reach, the rest one by one. */
template <class Row>
void blendRun (juce::uint8* dest, const juce::uint8* src, int count, const Scaled& by)
{
    int done = 0;
#if TSR_PIXEL_LANES
    const auto zero = _mm_setzero_si128();
    const auto extra = _mm_set1_epi16 ((short)by.extra);
    for (; Row::fourFit (done, count); done += 4)
    {
        auto* const at = dest + Row::stride * done;
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 4 * done));
        const auto d = Row::load (at);
        __m128i half[2];
        for (int h = 0; h < 2; ++h)
        {
            const auto source = h == 0 ? _mm_unpacklo_epi8 (s, zero) : _mm_unpackhi_epi8 (s, zero);
            const auto scaled = _mm_srli_epi16 (_mm_mullo_epi16 (source, extra), 8);
            half[h] = lanes::blend (h == 0 ? _mm_unpacklo_epi8 (d, zero) : _mm_unpackhi_epi8 (d, zero),
                                    lanes::keepOf (scaled), scaled);
        }
        Row::store (at, _mm_packus_epi16 (half[0], half[1]), d);
    }
#endif
    blendPixels<Row> (dest + Row::stride * done, src + 4 * done, count - done, by);
}
} // namespace

bool GrainOverlay::blendGrain (juce::Image& target, const juce::Image& grain, const juce::RectangleList<int>& areas,
                               float opacity)
{
    // The framework's image fill multiplies the first pixel of each run of a row by the
    // context's alpha plus one and the rest by 255 / 256 of that; from 0xfe on it copies rows
    // by another formula, which is not followed here.
    const auto first = (juce::uint32)juce::Colours::black.withAlpha (opacity).getAlpha() + 1;
    const auto rest = (255u * first) >> 8;
    if (first >= 0xfe || !target.isValid() || !grain.isValid())
        return false;
    const juce::Image::BitmapData to (target, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData from (const_cast<juce::Image&> (grain), juce::Image::BitmapData::readOnly);
    if (!isArgbLayout (from))
        return false;
    const auto bounds = areas.getBounds().getIntersection (target.getBounds()).getIntersection (grain.getBounds());
    return withRgbRow (to,
                       [&] (auto rowType)
                       {
                           using Row = decltype (rowType);
                           if (bounds.isEmpty())
                               return;
                           const juce::Image::BitmapData dest (target, juce::Image::BitmapData::readWrite);
                           const Scaled firstScaled (first), restScaled (rest);
                           // Row by row, the runs the areas make there: spans that touch or overlap are one run.
                           std::vector<juce::Range<int>> spans;
                           for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
                           {
                               spans.clear();
                               for (const auto& area : areas)
                                   if (y >= area.getY() && y < area.getBottom())
                                       if (const auto span = area.getHorizontalRange().getIntersectionWith (
                                               bounds.getHorizontalRange());
                                           !span.isEmpty())
                                           spans.push_back (span);
                               std::sort (spans.begin(), spans.end(),
                                          [] (auto a, auto b) { return a.getStart() < b.getStart(); });
                               auto* const d = dest.getLinePointer (y);
                               const auto* const s = from.getLinePointer (y);
                               for (size_t i = 0; i < spans.size();)
                               {
                                   auto run = spans[i];
                                   for (++i; i < spans.size() && spans[i].getStart() <= run.getEnd(); ++i)
                                       run = run.getUnionWith (spans[i]);
                                   auto* const out = d + Row::stride * run.getStart();
                                   const auto* const in = s + 4 * run.getStart();
                                   blendPixels<Row> (out, in, 1, firstScaled);
                                   blendRun<Row> (out + Row::stride, in + 4, run.getLength() - 1, restScaled);
                               }
                           }
                       });
}

void GrainOverlay::resized()
{
    if (textures != nullptr)
        textures->letGo (grain);
}

} // namespace tsr::ui
