/*
 * Paints straight into the pixels of JUCE's software renderer, giving what its own fills and image
 * copies would give. DirectPixels::of hands out an object only where the renderer, clip and
 * transform suit; the other methods then read the clip, transform and fill from the renderer's
 * current state on each call. Fills run a path's coverage through AroundHole, while copies and
 * layer blends walk the clip's rectangles row by row. The bool results of the painting methods
 * tell whether the target and sources had a layout they handle, so a caller must paint in the
 * ordinary way on false.
 */
#include "ui/look/DirectPixels.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "ui/look/PixelLanes.h"

namespace tsr::ui
{
namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleListRegion = SavedState::RectangleListRegionType;

/** The renderer keeps its state stack to itself and its subclasses; a pointer to that member,
    named through a subclass, reads it. */
struct StateAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    // The member is protected, but naming it through the subclass is allowed, and the resulting
    // pointer to member applies to the base class, so r need not be a StateAccess. The reference
    // is to the current state and must not be kept across a restore of the graphics state.
    static SavedState& of (juce::LowLevelGraphicsSoftwareRenderer& r) { return *(r.*(&StateAccess::stack)); }
};

// The code steps through rows by 3 or 4 bytes and casts those bytes to these types, so padding in
// either would shift every pixel after the first.
static_assert (sizeof (juce::PixelRGB) == 3 && sizeof (juce::PixelARGB) == 4);

#if TSR_PIXEL_LANES
/** A colour in the three lanes of each pixel of a half (two pixels), and 256 minus its alpha. */
inline __m128i colourLanes (juce::PixelARGB p)
{
    // _mm_set_epi16 takes the highest lane first, so from the lowest the lanes run blue, green,
    // red, 0, the order of the bytes in memory. PixelARGB is premultiplied, so the channels can be
    // added as they are.
    return _mm_set_epi16 (0, (short)p.getRed(), (short)p.getGreen(), (short)p.getBlue(), 0, (short)p.getRed(),
                          (short)p.getGreen(), (short)p.getBlue());
}

inline __m128i keepLanes (juce::PixelARGB p)
{
    // The weight that the framework's own blend gives the pixel below. It is 256 minus alpha, not
    // 255, so that a shift by 8 can stand for the division: a clear colour keeps 256/256, and an
    // opaque one keeps 1/256, which rounds down to 0 for any byte.
    return _mm_set1_epi16 ((short)(256 - p.getAlpha()));
}
#endif

/** The current gradient fill and the transform with which the renderer fills it: a gradient
    merely moved is moved into device pixels itself. */
std::pair<juce::ColourGradient, juce::AffineTransform> deviceGradient (const SavedState& s)
{
    // A copy, because the opacity and the moved points below must not change the fill in the
    // renderer's state.
    auto gradient = *s.fillType.gradient;
    gradient.multiplyOpacity (s.fillType.getOpacity());
    // The half-pixel shift lets the whole coordinates of a pixel stand for its centre: a gradient
    // point at y = 10 under a translation of 4 ends at 13.5.
    auto t = s.transform.getTransformWith (s.fillType.transform).translated (-0.5f, -0.5f);
    if (t.isOnlyTranslation())
    {
        // With the move put into the points, the transform left over is the identity, which the
        // gradient iterator handles more simply.
        gradient.point1.applyTransform (t);
        gradient.point2.applyTransform (t);
        t = {};
    }
    return {gradient, t};
}

/** A colour blended onto count pixels of a row, as a fill covering them whole blends it. */
template <class Row>
void blendColour (std::uint8_t* dest, int count, juce::PixelARGB colour)
{
    int x = 0;
#if TSR_PIXEL_LANES
    const auto zero = _mm_setzero_si128();
    const auto source = colourLanes (colour), keep = keepLanes (colour);
    // Takes groups of four for as long as the row type allows them; the loop after it finishes the
    // row, or does all of it when TSR_PIXEL_LANES is off. Both must give the same bytes, or a seam
    // would show where one takes over.
    for (; Row::fourFit (x, count); x += 4)
    {
        auto* const p = dest + Row::stride * x;
        const auto d = Row::load (p);
        Row::store (p,
                    _mm_packus_epi16 (lanes::blend (_mm_unpacklo_epi8 (d, zero), keep, source),
                                      lanes::blend (_mm_unpackhi_epi8 (d, zero), keep, source)),
                    d);
    }
#endif
    for (; x < count; ++x)
        Row::at (dest, x).blend (colour);
}

/** Passes a coverage's pixels on to a filler, except those of a hole: what the filler would get
    from the coverage with the hole cut out. A run that resumes after the hole starts with its
    first pixel on its own, as a cut coverage's run would. Runs of whole coverage on a row whose
    colour is one colour (rowColour says so, and which) are blended here, four pixels at a time,
    as the filler blends them. */
template <class Row, class Filler, class RowColour>
struct AroundHole
{
    Filler& filler;
    juce::Rectangle<int> hole;
    const juce::Image::BitmapData& dest;
    RowColour rowColour;
    // These fields and the two below describe the current row. EdgeTable::iterate announces a row
    // before it sends its pixels, so setEdgeTableYPos has set them by the time a run arrives.
    bool rowCrosses = false, oneColour = false;
    std::uint8_t* row = nullptr;
    juce::PixelARGB colour{};

    void setEdgeTableYPos (int y) noexcept
    {
        rowCrosses = y >= hole.getY() && y < hole.getBottom();
        // Must come before rowColour is asked: for a gradient, that reads the iterator which this
        // call moves to row y.
        filler.setEdgeTableYPos (y);
        row = dest.getLinePointer (y);
        oneColour = rowColour (colour);
    }
    bool inHole (int x) const noexcept { return rowCrosses && x >= hole.getX() && x < hole.getRight(); }
    void handleEdgeTablePixel (int x, int level) noexcept
    {
        if (!inHole (x))
            filler.handleEdgeTablePixel (x, level);
    }
    void handleEdgeTablePixelFull (int x) noexcept
    {
        if (!inHole (x))
            filler.handleEdgeTablePixelFull (x);
    }
    void handleEdgeTableLine (int x, int width, int level) noexcept
    {
        if (level >= 255)
        {
            // Both fillers blend a run of whole coverage as a full one.
            handleEdgeTableLineFull (x, width);
            return;
        }
        run (x, width, [this, level] (int from, int count) { filler.handleEdgeTableLine (from, count, level); },
             [this, level] (int at) { filler.handleEdgeTablePixel (at, level); });
    }
    void handleEdgeTableLineFull (int x, int width) noexcept
    {
        run (
            x, width,
            [this] (int from, int count)
            {
                // Only runs of whole coverage take this way; partly covered pixels at the edges go
                // to the filler, which scales the colour by their level.
                if (oneColour)
                    blendColour<Row> (row + Row::stride * from, count, colour);
                else
                    filler.handleEdgeTableLineFull (from, count);
            },
            [this] (int at) { filler.handleEdgeTablePixelFull (at); });
    }

    template <typename Line, typename Pixel>
    void run (int x, int width, const Line& line, const Pixel& pixel) noexcept
    {
        // Spans include their start and leave out their end. With a hole from 15 to 20, a run at
        // 10 of width 20 becomes a line at 10 of width 5, the pixel 20 and a line at 21 of width
        // 9. A run inside the hole draws nothing.
        const int end = x + width;
        if (!rowCrosses || end <= hole.getX() || x >= hole.getRight())
        {
            line (x, width);
            return;
        }
        if (x < hole.getX())
            line (x, hole.getX() - x);
        if (end > hole.getRight())
        {
            pixel (hole.getRight());
            // The single pixel may have been all that was left, and a line of width 0 must not be
            // sent.
            if (end > hole.getRight() + 1)
                line (hole.getRight() + 1, end - hole.getRight() - 1);
        }
    }
};

template <class Row, class Filler, class RowColour>
void iterateAround (const juce::EdgeTable& coverage, Filler& filler, juce::Rectangle<int> hole,
                    const juce::Image::BitmapData& dest, RowColour rowColour)
{
    AroundHole<Row, Filler, RowColour> around{filler, hole, dest, rowColour};
    coverage.iterate (around);
}

/** One row of a picture with alpha blended onto a row at full opacity. */
template <class Row>
void copyRow (std::uint8_t* dest, const juce::PixelARGB* picture, int width)
{
    int x = 0;
#if TSR_PIXEL_LANES
    const auto zero = _mm_setzero_si128();
    for (; Row::fourFit (x, width); x += 4)
    {
        const auto p = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (picture + x));
        // Clear pixels (a picture's empty margins) leave dest as it is.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (p, zero)) == 0xffff)
            continue;
        auto* const at = dest + Row::stride * x;
        const auto d = Row::load (at);
        const auto low = _mm_unpacklo_epi8 (p, zero), high = _mm_unpackhi_epi8 (p, zero);
        Row::store (at,
                    _mm_packus_epi16 (lanes::blend (_mm_unpacklo_epi8 (d, zero), lanes::keepOf (low), low),
                                      lanes::blend (_mm_unpackhi_epi8 (d, zero), lanes::keepOf (high), high)),
                    d);
    }
#endif
    for (; x < width; ++x)
        Row::at (dest, x).blend (picture[x]);
}

/** One row: dest gets under, the colour, the row's colour and over, each blended as the
    framework blends a picture drawn at full opacity or a fill covering the pixel whole. */
template <class Row>
void blendRow (std::uint8_t* dest, const juce::PixelARGB* under, const juce::PixelARGB* over, int width,
               juce::PixelARGB colour, juce::PixelARGB rowColour)
{
    // The plain form of the four blends, used for the end of a row and for groups where under is
    // not opaque. The vector path below must match it byte for byte.
    const auto one = [&] (int x)
    {
        auto& d = Row::at (dest, x);
        d.blend (under[x]);
        d.blend (colour);
        d.blend (rowColour);
        d.blend (over[x]);
    };
    int x = 0;
#if TSR_PIXEL_LANES
    const auto zero = _mm_setzero_si128();
    const auto alphaMask = _mm_set1_epi32 ((int)0xff000000u);
    const auto colourSource = colourLanes (colour), colourKeep = keepLanes (colour);
    const auto rowSource = colourLanes (rowColour), rowKeep = keepLanes (rowColour);
    for (; x + 4 <= width; x += 4)
    {
        const auto u = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (under + x));
        // A picture pixel that is not opaque blends with what lies under it: the plain blend.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_and_si128 (u, alphaMask), alphaMask)) != 0xffff)
        {
            for (int i = 0; i < 4; ++i)
                one (x + i);
            continue;
        }
        const auto o = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (over + x));
        // All four pixels of under are opaque here, so they replace the colours in dest. The blend
        // therefore starts from under and does not need to read dest's colours first.
        __m128i half[2] = {_mm_unpacklo_epi8 (u, zero), _mm_unpackhi_epi8 (u, zero)};
        const __m128i overHalf[2] = {_mm_unpacklo_epi8 (o, zero), _mm_unpackhi_epi8 (o, zero)};
        for (int h = 0; h < 2; ++h)
        {
            // The order is that of the layers, from the bottom up, and each result is brought back
            // to byte range before the next blend, as it would be if it were written to dest in
            // between.
            half[h] = lanes::blend (half[h], colourKeep, colourSource);
            half[h] = lanes::blend (half[h], rowKeep, rowSource);
            half[h] = lanes::blend (half[h], lanes::keepOf (overHalf[h]), overHalf[h]);
        }
        auto* const at = dest + Row::stride * x;
        // Three-byte pixels are written whole from the result. For the wider rows, the pixels
        // already there are loaded and handed to store along with it.
        if constexpr (Row::stride == 3)
            lanes::storeRgb (at, _mm_packus_epi16 (half[0], half[1]));
        else
            Row::store (at, _mm_packus_epi16 (half[0], half[1]), Row::load (at));
    }
#endif
    for (; x < width; ++x)
        one (x);
}
} // namespace

std::optional<DirectPixels> DirectPixels::of (juce::Graphics& g)
{
    if (!enabled)
        return {};
    // Null when g paints through another renderer, such as a native one, whose pixels cannot be
    // reached this way.
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return {};
    const auto& s = StateAccess::of (*renderer);
    // JUCE drops the clip altogether when nothing is left to paint, hence the null check. The clip
    // must be a list of rectangles, because clipRectangles casts to that type without checking,
    // and a rotated transform would not map an upright area to an upright one.
    if (s.clip == nullptr || dynamic_cast<const RectangleListRegion*> (s.clip.get()) == nullptr || s.transform.isRotated)
        return {};
    return DirectPixels (*renderer);
}

std::optional<juce::Point<float>> DirectPixels::deviceOrigin (juce::Graphics& g)
{
    // The origin is the point (0, 0) taken through the whole transform, so the result can lie
    // between pixels.
    if (const auto t = deviceTransform (g))
        return juce::Point<float>().transformedBy (*t);
    return {};
}

std::optional<juce::AffineTransform> DirectPixels::deviceTransform (juce::Graphics& g)
{
    // Asks less than of does: the transform can be read whatever the clip is, under rotation, and
    // with enabled off.
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return {};
    return StateAccess::of (*renderer).transform.getTransform();
}

bool DirectPixels::targetIsRgb() const
{
    const juce::Image::BitmapData pixels (state().image, juce::Image::BitmapData::readOnly);
    // The callback is empty because only the answer counts: whether withRgbRow takes the target's
    // layout.
    return withRgbRow (pixels, [] (auto) {});
}

juce::Image& DirectPixels::target() const
{
    return state().image;
}

SavedState& DirectPixels::state() const
{
    // Looked up on every call, since a restore in the renderer puts another state in its place.
    return StateAccess::of (renderer);
}

const juce::RectangleList<int>& DirectPixels::clipRectangles() const
{
    // Only made for a clip of rectangles, which no call of this object changes into another kind.
    return static_cast<const RectangleListRegion&> (*state().clip).clip;
}

juce::Rectangle<int> DirectPixels::pixelsWithin (juce::Rectangle<float> area) const
{
    const auto& s = state();
    // Rounds inwards, so a pixel that area covers only in part is left out: an extent from 1.2 to
    // 4.8 gives the pixels from 2 up to 4.
    return SavedState::getLargestIntegerWithin (s.transform.isOnlyTranslated ? s.transform.translated (area)
                                                                              : s.transform.transformed (area));
}

std::optional<juce::Point<int>> DirectPixels::copiedAt (const juce::AffineTransform& t, bool atLowQuality) const
{
    const auto& s = state();
    const auto full = s.transform.getTransformWith (t);
    // The small tolerance lets through a scale that should cancel out to 1 but carries a rounding
    // error.
    if (!SavedState::isOnlyTranslationAllowingError (full, 0.002f))
        return {};
    // In 1/256 of a pixel, rounded to the nearest pixel, as the renderer places a copy; off whole
    // pixels it resamples unless told not to.
    const auto x = (int)(full.getTranslationX() * 256.0f), y = (int)(full.getTranslationY() * 256.0f);
    // The mask 224 picks the top three bits of the fraction, so a fraction of 32/256 or more
    // counts as off the pixel. An offset of 10.1 is 2585, with fraction 25, and is copied; 10.3 is
    // 2636, with fraction 76, and is refused unless quality is low.
    if (!atLowQuality && s.interpolationQuality != juce::Graphics::lowResamplingQuality && ((x | y) & 224) != 0)
        return {};
    // Adding half a pixel before the shift rounds to the nearest: 10.3 gives (2636 + 128) >> 8 =
    // 10, and 10.6 gives (2713 + 128) >> 8 = 11.
    return juce::Point<int> ((x + 128) >> 8, (y + 128) >> 8);
}

bool DirectPixels::canFillAround (juce::Rectangle<int> hole) const
{
    const auto* region = dynamic_cast<const RectangleListRegion*> (state().clip.get());
    if (region == nullptr)
        return false;
    // A copy, so that cutting the hole out leaves the renderer's own clip as it is.
    juce::RectangleList<int> clip (region->clip);
    clip.subtract (hole);
    // The framework cuts out of a path's coverage what its clip's bounds hold beyond the clip.
    juce::RectangleList<int> cut (clip.getBounds());
    cut.subtract (clip);
    // AroundHole can leave out just one rectangle, so the hole must be the only gap within the
    // clip's bounds. A hole in the middle of a single rectangle passes, and so does one that takes
    // a whole side, since the bounds then shrink. An L-shaped clip with a hole inside fails, as
    // its missing corner is a second gap.
    return cut.isEmpty() || (cut.getNumRectangles() == 1 && cut.getRectangle (0) == clip.getBounds().getIntersection (hole));
}

bool DirectPixels::fillAround (const juce::Path& path, juce::Rectangle<int> hole) const
{
    auto& s = state();
    const auto* region = dynamic_cast<const RectangleListRegion*> (s.clip.get());
    // Radial gradients are refused because the filler below is built on the linear iterator alone.
    if (region == nullptr || !canFillAround (hole) || (s.fillType.isGradient() && s.fillType.gradient->isRadial))
        return false;
    const juce::Image::BitmapData dest (s.image, juce::Image::BitmapData::readWrite);
    return withRgbRow (dest,
                       [&] (auto rowType)
                       {
                           using Row = decltype (rowType);
                           juce::RectangleList<int> clip (region->clip);
                           clip.subtract (hole);
                           // Nothing of the path can show, so leaving here still counts as a
                           // finished fill.
                           if (clip.isEmpty() || path.isEmpty())
                               return;
                           // As the renderer fills a path: its coverage over the clip's bounds, the current fill.
                           const auto bounds = clip.getBounds();
                           const auto trans = s.transform.getTransformWith ({});
                           if (!path.getBoundsTransformed (trans).getSmallestIntegerContainer().intersects (bounds))
                               return;
                           // The coverage spans the whole bounds, hole included, and the hole is
                           // skipped only while iterating. canFillAround has made sure that
                           // nothing else in those bounds lies outside the clip.
                           const juce::EdgeTable coverage (bounds, path, trans);
                           namespace fillers = juce::RenderingHelpers::EdgeTableFillers;
                           if (s.fillType.isGradient())
                           {
                               auto [gradient, t] = deviceGradient (s);
                               juce::HeapBlock<juce::PixelARGB> table;
                               const int entries = gradient.createLookupTable (t, table);
                               using Linear = juce::RenderingHelpers::GradientPixelIterators::Linear;
                               fillers::Gradient<juce::PixelRGB, Linear> filler (dest, gradient, t, table, entries);
                               // The filler derives from its iterator, so this is the same object
                               // seen as the iterator, and it follows the row that the filler was
                               // last set to.
                               const Linear& rows = filler;
                               iterateAround<Row> (coverage, filler, hole, dest,
                                                   [&rows] (juce::PixelARGB& colour)
                                                   {
                                                       // A vertical gradient has one colour a row, set as the row begins.
                                                       colour = rows.getPixel (0);
                                                       // For a gradient that is not vertical, the colour
                                                       // just read goes unused: AroundHole then sends its
                                                       // runs to the filler pixel by pixel.
                                                       return rows.vertical;
                                                   });
                           }
                           else
                           {
                               const auto colour = s.fillType.colour.getPixelARGB();
                               fillers::SolidColour<juce::PixelRGB, false> filler (dest, colour);
                               iterateAround<Row> (coverage, filler, hole, dest,
                                                   [colour] (juce::PixelARGB& rowColour)
                                                   {
                                                       rowColour = colour;
                                                       return true;
                                                   });
                           }
                       });
}

bool DirectPixels::fillIsOpaque() const
{
    // Looks at the fill's colour alone and not at the stops of a gradient, so the answer is meant
    // for a solid fill.
    return state().fillType.colour.getAlpha() == 255;
}

juce::PixelARGB DirectPixels::fillColour() const
{
    return state().fillType.colour.getPixelARGB();
}

bool DirectPixels::captureGradient (RowGradient& rows) const
{
    const auto& s = state();
    // Returns before rows is touched, so whatever an earlier capture left there stays.
    if (!s.fillType.isGradient() || s.fillType.gradient->isRadial)
        return false;
    auto [gradient, t] = deviceGradient (s);
    // The table belongs to rows because the iterator keeps a pointer into it and reads it on every
    // call of at.
    const int entries = gradient.createLookupTable (t, rows.table);
    // The gradient filler hands its iterator one entry fewer than the table holds.
    rows.linear.emplace (gradient, t, rows.table.get(), entries - 1);
    if (rows.linear->vertical)
        return true;
    // A gradient that changes along the row cannot be given as one colour per row, so the iterator
    // is dropped again and rows holds none.
    rows.linear.reset();
    return false;
}

juce::PixelARGB DirectPixels::RowGradient::at (int y) noexcept
{
    // Column 0 stands for the whole row, which is right because captureGradient keeps only
    // vertical gradients. linear must hold an iterator here; y is a row of the target.
    linear->setY (y);
    return linear->getPixel (0);
}

template <typename Row>
void DirectPixels::eachRow (Placed picture, const juce::Image::BitmapData& dest, const juce::Image::BitmapData& from,
                            juce::Rectangle<int> hole, const Row& row) const
{
    const auto* region = dynamic_cast<const RectangleListRegion*> (state().clip.get());
    if (region == nullptr)
        return;
    // The part of the target that the picture covers. Cutting it to the target's bounds as well
    // keeps both pixel pointers below within their images.
    const auto extent = (picture.image.getBounds() + picture.at).getIntersection (state().image.getBounds());
    for (const auto& clipped : region->clip)
    {
        juce::RectangleList<int> parts (clipped.getIntersection (extent));
        // Cutting out the hole can split one rectangle into as many as four; an empty hole leaves
        // it whole.
        parts.subtract (hole);
        for (const auto& part : parts)
            for (int y = part.getY(); y < part.getBottom(); ++y)
                row (dest.getPixelPointer (part.getX(), y),
                     from.getPixelPointer (part.getX() - picture.at.x, y - picture.at.y), part.getWidth());
    }
}

bool DirectPixels::copyOpaque (Placed picture) const
{
    const juce::Image::BitmapData from (picture.image, juce::Image::BitmapData::readOnly);
    // The row code reads three bytes per pixel, so a picture with alpha or with padded pixels is
    // refused before anything is written.
    if (from.pixelFormat != juce::Image::RGB || from.pixelStride != 3)
        return false;
    const juce::Image::BitmapData dest (state().image, juce::Image::BitmapData::readWrite);
    if (isArgbLayout (dest))
    {
        eachRow (picture, dest, from, {},
                 [] (std::uint8_t* target, const std::uint8_t* source, int width)
                 {
                     // An opaque pixel copied onto one with alpha replaces it, its alpha full.
                     auto* argb = reinterpret_cast<std::uint32_t*> (target);
                     int x = 0;
                     // Each step reads four bytes for a three-byte pixel, so it stops one short of
                     // the end. In a row of 5, the read for pixel 3 covers bytes 9 to 12, and
                     // pixel 4 is done on its own from bytes 12 to 14.
                     for (; x + 1 < width; ++x)
                     {
                         std::uint32_t v;
                         std::memcpy (&v, source + 3 * x, sizeof v); // reads the next pixel's first byte
                         // The extra byte lands where the alpha goes, and the OR sets all of its
                         // bits, so its value does not matter.
                         argb[x] = v | 0xff000000u;
                     }
                     for (; x < width; ++x)
                         reinterpret_cast<juce::PixelARGB*> (argb + x)
                             ->set (*reinterpret_cast<const juce::PixelRGB*> (source + 3 * x));
                 });
        return true;
    }
    return withRgbRow (dest,
                       [&] (auto rowType)
                       {
                           using Row = decltype (rowType);
                           eachRow (picture, dest, from, {},
                                    [] (std::uint8_t* target, const std::uint8_t* source, int width)
                                    {
                                        if constexpr (Row::stride == 3)
                                        {
                                            // Source and target both hold three-byte pixels in the
                                            // same order, so the whole row part is one copy.
                                            std::memcpy (target, source, (size_t)width * 3);
                                        }
                                        else
                                        {
                                            // The colour bytes only: the framework copies an RGB pixel
                                            // into a wider one without touching its fourth byte.
                                            int x = 0;
#if TSR_PIXEL_LANES
                                            // Takes a group only while a fifth pixel follows it,
                                            // so that the load may reach past the four. A row of 8
                                            // is one group and four single pixels.
                                            for (; x + 5 <= width; x += 4)
                                            {
                                                auto* const at = target + 4 * x;
                                                Row::store (at, lanes::loadRgbPlusOne (source + 3 * x), Row::load (at));
                                            }
#endif
                                            for (; x < width; ++x)
                                                Row::at (target, x).set (*reinterpret_cast<const juce::PixelRGB*> (
                                                    source + 3 * x));
                                        }
                                    });
                       });
}

bool DirectPixels::copyAround (Placed picture, juce::Rectangle<int> hole) const
{
    const juce::Image::BitmapData from (picture.image, juce::Image::BitmapData::readOnly);
    // copyRow treats the source as premultiplied four-byte pixels, so a picture of any other
    // layout is refused untouched.
    if (!isArgbLayout (from))
        return false;
    const juce::Image::BitmapData dest (state().image, juce::Image::BitmapData::readWrite);
    return withRgbRow (dest,
                       [&] (auto rowType)
                       {
                           using Row = decltype (rowType);
                           eachRow (picture, dest, from, hole,
                                    [] (std::uint8_t* target, const std::uint8_t* source, int width)
                                    { copyRow<Row> (target, reinterpret_cast<const juce::PixelARGB*> (source), width); });
                       });
}

bool DirectPixels::canBlendLayers (juce::Rectangle<int> area, Placed under, Placed over)
{
    const auto holds = [area] (Placed p)
    {
        return isArgbLayout (juce::Image::BitmapData (p.image, juce::Image::BitmapData::readOnly)) &&
               (p.image.getBounds() + p.at).contains (area);
    };
    return holds (under) && holds (over);
}

bool DirectPixels::blendLayers (juce::Rectangle<int> area, Placed under, juce::PixelARGB colour, RowGradient& rows,
                                Placed over) const
{
    auto& s = state();
    const auto* region = dynamic_cast<const RectangleListRegion*> (s.clip.get());
    if (region == nullptr || !rows.isValid() || !canBlendLayers (area, under, over))
        return false;
    const juce::Image::BitmapData dest (s.image, juce::Image::BitmapData::readWrite);
    return withRgbRow (dest,
                       [&] (auto rowType)
                       {
                           using Row = decltype (rowType);
                           // Counted inside the callback, so calls refused for their layout are
                           // left out.
                           ++blends;
                           // area only shrinks here, so the pictures still cover it.
                           area = area.getIntersection (s.image.getBounds());
                           const juce::Image::BitmapData below (under.image, juce::Image::BitmapData::readOnly);
                           const juce::Image::BitmapData above (over.image, juce::Image::BitmapData::readOnly);
                           for (const auto& clipped : region->clip)
                           {
                               const auto part = clipped.getIntersection (area);
                               // Each row asks the gradient for its colour once, by the target's
                               // y, so a clip rectangle that starts partway down still gets the
                               // right colours.
                               for (int y = part.getY(); y < part.getBottom(); ++y)
                                   blendRow<Row> (dest.getPixelPointer (part.getX(), y),
                                                  reinterpret_cast<const juce::PixelARGB*> (
                                                      below.getPixelPointer (part.getX() - under.at.x, y - under.at.y)),
                                                  reinterpret_cast<const juce::PixelARGB*> (
                                                      above.getPixelPointer (part.getX() - over.at.x, y - over.at.y)),
                                                  part.getWidth(), colour, rows.at (y));
                           }
                       });
}

} // namespace tsr::ui
