/*
 * Renders the moulded panel into one RGB image, layer over layer. renderRelief fills the ground
 * and draws the features, then shadeSurface and embossSurface rework the pixels directly; the
 * screen windows come after both and so stay free of that shade and grain. Light pools, wear, the
 * border and finally the screws go on top. The costly pixel passes run in row bands on several
 * threads, each row depending only on its own position. The wear draws from a single seeded random
 * sequence, so the order of its calls is part of the picture.
 */
#include "ui/look/ReliefRenderer.h"

#include "ui/look/LargeImage.h"
#include "ui/look/Painters.h"
#include "ui/look/ParallelRows.h"
#include "ui/look/TextureNoise.h"
#include "ui/look/ThemePalette.h"
#include "ui/look/WearPainters.h"

#include <cmath>

namespace tsr::ui
{

namespace
{

using Kind = MouldFeature::Kind;

// Draws in logical units and relies on the caller's scaling transform. Kinds without a case of
// their own get a plain chamfered shape in the two ground colours.
void drawFeature (juce::Graphics& g, const MouldFeature& f)
{
    const auto& palette = ThemePalette::get();
    const auto r = f.bounds;
    const float c = f.corner;
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    switch (f.kind)
    {
        case Kind::raisedCard:
        {
            // The dark shape reaches 2 units beyond the card on every side and stays visible as a
            // rim once the card's face covers its middle.
            g.setColour (juce::Colour (0xff060606u));
            g.fillPath (chamferedRectPath (r.expanded (2.0f), c + 0.8f));
            g.setGradientFill (juce::ColourGradient (palette[11], 0.0f, y, palette[12], 0.0f, y + h, false));
            g.fillPath (chamferedRectPath (r, c));
            g.setColour (white (0.12f));
            g.drawLine (x + c, y + 1.0f, x + w - c, y + 1.0f, 1.0f);
            g.setColour (black (0.35f));
            g.drawLine (x + c, y + h - 1.0f, x + w - c, y + h - 1.0f, 1.0f);
            break;
        }
        case Kind::recessedWell:
        {
            const auto shape = chamferedRectPath (r, c);
            g.setColour (palette[1].darker (0.15f));
            g.fillPath (shape);
            // The clip keeps the two shadow strips below from spilling over the chamfered corners;
            // it ends with this case.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (shape);
            // The shadow has faded out at 9 units while the filled strip is 10 high, so the
            // strip's lower edge doesn't show. The left strip below does the same with 8 and 9.
            g.setGradientFill (
                juce::ColourGradient (black (0.3f), 0.0f, y, black (0.0f), 0.0f, y + 9.0f, false));
            g.fillRect (juce::Rectangle<float> (x, y, w, 10.0f));
            g.setGradientFill (
                juce::ColourGradient (black (0.18f), x, 0.0f, black (0.0f), x + 8.0f, 0.0f, false));
            g.fillRect (juce::Rectangle<float> (x, y, 9.0f, h));
            g.setColour (white (0.09f));
            g.drawLine (x + c, y + h - 0.5f, x + w - c, y + h - 0.5f, 1.0f);
            break;
        }
        case Kind::engravedGroove:
            g.setColour (black (0.55f));
            g.fillRect (r);
            g.setColour (white (0.08f));
            // The light line lies just under the groove, one unit outside the feature's bounds.
            g.fillRect (juce::Rectangle<float> (x, y + h, w, 1.0f));
            break;
        case Kind::screenWindow:
            // Only a flat base: drawScreenWindow paints the streaked surface over it after the
            // shading and embossing.
            g.setColour (palette[17]);
            g.fillPath (chamferedRectPath (r, c));
            break;
        // Nothing yet: renderRelief draws the screws last, so that wear and scratches don't run
        // over them.
        case Kind::screwHead:
            break;
        default:
        {
            const auto shape = chamferedRectPath (r, c);
            g.setGradientFill (juce::ColourGradient (palette[0], 0.0f, y, palette[1], 0.0f, y + h, false));
            g.fillPath (shape);
            break;
        }
    }
}

// One blotch layer of the mottle: a small grid of white or black blotches, each with its own
// faint alpha, stretched smoothly (bilinear) over the image with cells of e pixels.
class MottleLayer
{
public:
    // Cells grow with the square root of the scale, not the scale itself: the 140 cell is 140
    // pixels at s = 1 and 280 at s = 4. At least two columns and two rows exist, so every
    // interpolation has a second neighbour.
    MottleLayer (float cell, float amplitude, std::uint32_t seed, int width, int height, float s)
        : e (juce::jmax (2.0f, cell * std::sqrt (juce::jmax (0.5f, s)))),
          columns (juce::jmax (2, (int)((float)width / e) + 2)),
          rows (juce::jmax (2, (int)((float)height / e) + 2))
    {
        alpha.resize ((size_t)(columns * rows));
        white.resize (alpha.size());
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
            {
                // The value comes from the cell's coordinates and the seed alone, so a layer of
                // the same size and scale repeats exactly.
                const auto bits =
                    mixBits (((std::uint32_t)x * 73856093u) ^ ((std::uint32_t)y * 19349663u) ^ seed);
                // Spreads 16 bits over 0 up to just under 2, since 65535 x 65537 is 2^32 - 1.
                // Below 1 the blotch is black, from 1 on it is white, and the distance from 1 sets
                // its strength.
                const double u = (double)(bits & 0xffffu) * 65537.0 / 2147483648.0;
                const auto i = (size_t)(y * columns + x);
                // Cut down to whole 8-bit steps: amplitude 0.035 gives at most 8.925, which
                // becomes 8 / 255.
                alpha[i] =
                    (float)juce::jlimit (0, 255, (int)(std::abs (u - 1.0) * amplitude * 255.0)) / 255.0f;
                // Premultiplied white, on the 0..255 scale of the pixels; a black blotch
                // contributes nothing here and only darkens through its alpha.
                white[i] = u >= 1.0 ? alpha[i] * 255.0f : 0.0f;
            }

        // The grid is drawn over (-e, -e, columns x e, rows x e): the centre of cell i lies at
        // (i + 0.5) e - e.
        weight.resize ((size_t)width);
        // The horizontal weights are the same for every row, so they are worked out once here. The
        // cell index never falls as px rises, so the pixels of one cell form a single span.
        for (int px = 0; px < width; ++px)
        {
            int cell = 0;
            place (px, cell, weight[(size_t)px], columns);
            if (spans.empty() || spans.back().cell != cell)
                spans.push_back ({cell, px, px + 1});
            else
                spans.back().end = px + 1;
        }
    }

    /** The grid's two rows around pixel row py, interpolated into rowAlpha and rowWhite. */
    void interpolateRow (int py, std::vector<float>& rowAlpha, std::vector<float>& rowWhite) const
    {
        // The caller owns these buffers, so the layer itself stays unchanged and several threads
        // can read it at once. From the second row on, the resize allocates nothing.
        rowAlpha.resize ((size_t)columns);
        rowWhite.resize ((size_t)columns);
        int top = 0;
        float t = 0.0f;
        place (py, top, t, rows);
        const auto* a0 = &alpha[(size_t)(top * columns)];
        const auto* a1 = &alpha[(size_t)(juce::jmin (top + 1, rows - 1) * columns)];
        const auto* w0 = &white[(size_t)(top * columns)];
        const auto* w1 = &white[(size_t)(juce::jmin (top + 1, rows - 1) * columns)];
        for (int x = 0; x < columns; ++x)
        {
            rowAlpha[(size_t)x] = a0[x] + (a1[x] - a0[x]) * t;
            rowWhite[(size_t)x] = w0[x] + (w1[x] - w0[x]) * t;
        }
    }

    /** Composites the layer over a row's steps v -> v x keep + add, from an interpolated row. */
    void blendRow (const std::vector<float>& rowAlpha, const std::vector<float>& rowWhite,
                   std::vector<float>& keep, std::vector<float>& add) const
    {
        // Pixel by pixel the interpolation between the two grid cells around it; the pixels
        // between the same two cells form one run, so each run reads its cells once and its
        // pixels go several at a time.
        for (const auto& span : spans)
        {
            // Reading cell i + 1 is within range because place never returns an index above
            // columns - 2.
            const auto i = (size_t)span.cell;
            const float a0 = rowAlpha[i], aStep = rowAlpha[i + 1] - rowAlpha[i];
            const float w0 = rowWhite[i], wStep = rowWhite[i + 1] - rowWhite[i];
            const float* t = weight.data();
            float* adds = add.data();
            float* keeps = keep.data();
            for (int px = span.begin; px < span.end; ++px)
            {
                const float a = a0 + aStep * t[px];
                const float w = w0 + wStep * t[px];
                // Blending v -> w + v x (1 - a) after the step so far scales both its terms and
                // adds w to the second. From keep 1 and add 0, a white blotch of alpha 8 / 255
                // gives keep 0.969 and add 8, so a pixel of 100 becomes about 104.9.
                adds[px] = w + adds[px] * (1.0f - a);
                keeps[px] *= 1.0f - a;
            }
        }
    }

private:
    void place (int pixel, int& index, float& t, int count) const
    {
        // Measures the pixel's centre in cells from the centre of cell 0. With e = 10, pixel 4
        // gives 0.95 (cell 0, weight 0.95) and pixel 5 gives 1.05 (cell 1, weight 0.05). Pixels
        // past the last centre are clamped to it.
        const float source = juce::jlimit (0.0f, (float)(count - 1), ((float)pixel + 0.5f + e) / e - 0.5f);
        // At the clamped far end source equals count - 1; the index stops one short and the weight
        // becomes 1, which selects the last cell without reading beyond it.
        index = juce::jmin ((int)source, count - 2);
        t = source - (float)index;
    }

    // Must stay declared before columns and rows: members are initialised in the order of
    // declaration, and both counts divide by e.
    float e;
    int columns, rows;
    std::vector<float> alpha, white;
    struct Span
    {
        int cell, begin, end;
    };
    std::vector<Span> spans; // the runs of pixels between the same two grid columns, left to right
    std::vector<float> weight;
};

// A smooth function of the pixel position, worked out exactly every few pixels along a row and
// interpolated linearly between: the glow and the vignette change far too slowly across a few
// pixels for the difference to show, and the square roots are the costly part.
template <typename Function>
void sampleAlongRow (int width, std::vector<float>& out, Function&& f)
{
    constexpr int step = 8;
    out.resize ((size_t)width);
    // Positions are pixel centres, so pixel 0 is sampled at 0.5. Each block's end value is kept as
    // the next block's start, which joins the blocks without a jump and evaluates f only once per
    // sample.
    float previous = f (0.5f);
    for (int x0 = 0; x0 < width; x0 += step)
    {
        const int x1 = juce::jmin (x0 + step, width);
        const float next = f ((float)x1 + 0.5f);
        for (int x = x0; x < x1; ++x)
            out[(size_t)x] = previous + (next - previous) * (float)(x - x0) / (float)step;
        previous = next;
    }
}

// The broad light and shade over the moulded surface, in one pass over the pixels: a white glow
// from the top-left corner, a dark band toward the bottom, the three-layer mottle and the
// vignette (transparent at (0.42 W, 0.38 H), black with alpha 0.1 at the distance of
// (1.02 W, 1.05 H) and beyond).
void shadeSurface (juce::Image& image, float s, float logicalWidth, float logicalHeight)
{
    // Each effect is a linear step on the pixel value, so the whole stack is gathered in keep and
    // add and the image is read and written just once. Blending them one by one would round to 8
    // bits each time and lose the faintest blotches.
    const int width = image.getWidth(), height = image.getHeight();
    // Built before the bands start and only read by them. The three seeds differ, so the layers
    // don't repeat one another's pattern.
    const MottleLayer layers[] = {{140.0f, 0.035f, 11, width, height, s},
                                  {34.0f, 0.02f, 23, width, height, s},
                                  {6.0f, 0.012f, 37, width, height, s}};

    // The glow reaches from (0, 0) to (0.65 w, 0.8 h), in logical units.
    const float glowRadius = std::hypot (0.65f * logicalWidth, 0.8f * logicalHeight);
    // The vignette is measured in image pixels, unlike the glow. For an image of 1000 x 1000 the
    // centre is (420, 380) and the radius hypot (600, 670), about 899.
    const float cx = 0.42f * (float)width, cy = 0.38f * (float)height;
    const float vignetteRadius = std::hypot (1.02f * (float)width - cx, 1.05f * (float)height - cy);

    // Shared by all bands; each writes only the lines of its own rows, so no lock is needed.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    forEachRowBand (height,
                    [&] (int firstRow, int endRow)
                    {
                        // Scratch buffers belong to the band: sharing them would let threads
                        // overwrite each other's rows. Within a band they are reused from row to
                        // row.
                        std::vector<float> alphas[3], whites[3], glow, vignette;
                        std::vector<float> keep ((size_t)width), add ((size_t)width);
                        std::vector<std::int32_t> factors ((size_t)width), offsets ((size_t)width);
                        for (int py = firstRow; py < endRow; ++py)
                        {
                            // ly is in logical units for the glow and the dark band, dy in pixels
                            // for the vignette; the two must not be mixed.
                            const float ly = ((float)py + 0.5f) / s;
                            const float dy = (float)py + 0.5f - cy;
                            sampleAlongRow (width, glow,
                                            [&] (float px)
                                            {
                                                const float lx = px / s;
                                                const float d = std::sqrt (lx * lx + ly * ly);
                                                // The alpha of the white glow: 0.06 in the corner,
                                                // falling in a straight line to 0 at glowRadius.
                                                return 0.06f * juce::jmax (0.0f, 1.0f - d / glowRadius);
                                            });
                            sampleAlongRow (width, vignette,
                                            [&] (float px)
                                            {
                                                const float dx = px - cx;
                                                const float d = std::sqrt (dx * dx + dy * dy);
                                                // Already a factor to multiply by, from 1 at the
                                                // centre down to 0.9, not an alpha.
                                                return 1.0f - 0.1f * juce::jmin (1.0f, d / vignetteRadius);
                                            });
                            for (size_t l = 0; l < 3; ++l)
                                layers[l].interpolateRow (py, alphas[l], whites[l]);

                            // Every step is v -> v x keep + add; all of them fold into one such
                            // step per pixel.
                            const float band = (ly - 0.7f * logicalHeight) / (0.3f * logicalHeight);
                            // The band starts at 70 % of the height and reaches its full 6 % at
                            // the bottom edge; at 85 % it is half way, giving 0.97.
                            const float unshaded = 1.0f - 0.06f * juce::jlimit (0.0f, 1.0f, band);
                            for (size_t x = 0; x < (size_t)width; ++x)
                            {
                                // Glow first, then the band over it, so the darkening also scales
                                // the light the glow added. A glow of 0.06 above the band gives
                                // keep 0.94 and add 15.3.
                                keep[x] = (1.0f - glow[x]) * unshaded;
                                add[x] = 255.0f * glow[x] * unshaded;
                            }
                            // The mottle goes over glow and band, broad blotches first, and the
                            // vignette below goes over all of it.
                            for (size_t l = 0; l < 3; ++l)
                                layers[l].blendRow (alphas[l], whites[l], keep, add);

                            // In 16.16 fixed point: both are at least 0 and far below 2^31,
                            // so the signed conversion, which runs several at once, is exact.
                            const float* shades = vignette.data();
                            // Black adds no colour, so the vignette just scales both terms. The
                            // extra 0.5 turns the truncating shift further down into rounding: a
                            // pixel of 100 with keep 0.94, add 15.3 and v = 1 comes to 109.8
                            // before the shift and is stored as 109, the rounded 109.3.
                            for (size_t px = 0, n = keep.size(); px < n; ++px)
                            {
                                const float v = shades[px];
                                factors.data()[px] = (std::int32_t) (keep.data()[px] * v * 65536.0f);
                                offsets.data()[px] = (std::int32_t) ((add.data()[px] * v + 0.5f) * 65536.0f);
                            }
                            auto* line = pixels.getLinePointer (py);
                            for (int px = 0; px < width; ++px)
                            {
                                const auto k = (std::uint32_t)factors[(size_t)px];
                                const auto a = (std::uint32_t)offsets[(size_t)px];
                                auto* p = line + px * pixels.pixelStride;
                                // The same step for the three colour bytes, so their order doesn't
                                // matter; with a stride of 4 the fourth byte is left alone. The
                                // clamp to 255 keeps a bright sum from wrapping round to dark.
                                for (int c = 0; c < 3; ++c)
                                    p[c] = (juce::uint8)std::min (255u, (p[c] * k + a) >> 16);
                            }
                        }
                    });
}

// A fine relief over everything and a finer one on the raised cards.
void embossSurface (juce::Image& image, float s, const std::vector<juce::Rectangle<float>>& cards)
{
    // Covers the cards too, so a card carries this grain with its own two on top.
    embossNoise (image, image.getBounds(), juce::jmax (1.0f, s), 0.03f, 20903);
    for (const auto& card : cards)
    {
        // The card is scaled to pixels because this works on the image directly. Taking 2 pixels
        // off before rounding outward keeps the grain inside the card's edge.
        const auto area = (card * s).reduced (2.0f).getSmallestIntegerContainer();
        embossNoise (image, area, juce::jmax (1.0f, 1.9f * s), 0.045f, 3564);
        embossNoise (image, area, juce::jmax (1.0f, 0.8f * s), 0.02f, 3565);
    }
}

// The streaked glass-less window in which a screen or page sits, in image pixels.
void drawScreenWindow (juce::Graphics& g, juce::Rectangle<float> logical, float chamfer, float s)
{
    // Called without a transform on g, which is why every length below is multiplied by s by hand.
    const auto& palette = ThemePalette::get();
    const auto r = logical * s;
    // The streaks are made at whole pixels, slightly larger than the window where its edges fall
    // between pixels, and drawn unscaled; the clip trims the excess.
    const auto area = r.getSmallestIntegerContainer();
    if (area.isEmpty())
        return;

    auto streaks = makeLargeImage (juce::Image::RGB, area.getWidth(), area.getHeight());
    {
        const juce::Image::BitmapData pixels (streaks, juce::Image::BitmapData::writeOnly);
        const int rows = area.getHeight();
        forEachRowBand (rows,
                        [&] (int firstRow, int endRow)
                        {
                            // Noise rows and buffers are made anew in each band, so the threads
                            // share only the picture they write to.
                            ValueNoiseRow fine (area.getX(), area.getWidth(), 0.04f / s, 20973);
                            ValueNoiseRow broad (area.getX(), area.getWidth(), 0.0066667f / s, 45237);
                            std::vector<float> na ((size_t)area.getWidth()), nb ((size_t)area.getWidth());
                            for (int row = firstRow; row < endRow; ++row)
                            {
                                // Counted from the top of the panel image, not of the window or
                                // the band, so the streaks run on unbroken where two bands meet.
                                const float py = (float)(area.getY() + row);
                                fine.evaluate (py * 2.0f / s, na.data());
                                broad.evaluate (py * 1.1764705f / s, nb.data());
                                // The divisor is at least 1, so a window of a single row takes
                                // palette[16] instead of dividing by zero.
                                const auto base = palette[16].interpolatedWith (
                                    palette[17], (float)row / (float)juce::jmax (rows - 1, 1));
                                auto* line = pixels.getLinePointer (row);
                                for (int x = 0; x < area.getWidth(); ++x)
                                {
                                    const float a = na[(size_t)x], b = nb[(size_t)x];
                                    // Red and green shift by up to 13 for noise values of 1, blue
                                    // by 0.96 of that, so lighter streaks lean slightly warm.
                                    const int rg = juce::roundToInt (a * 4.94f + b * 8.06f);
                                    const int bl = juce::roundToInt (a * 4.7424f + b * 7.7376f);
                                    reinterpret_cast<juce::PixelRGB*> (line + x * pixels.pixelStride)
                                        ->setARGB (255,
                                                   (juce::uint8)juce::jlimit (0, 255, base.getRed() + rg),
                                                   (juce::uint8)juce::jlimit (0, 255, base.getGreen() + rg),
                                                   (juce::uint8)juce::jlimit (0, 255, base.getBlue() + bl));
                                }
                            }
                        });
    }

    const float c = chamfer * s;
    const auto shape = chamferedRectPath (r, c);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape);
        g.drawImageAt (streaks, area.getX(), area.getY());
    }

    // From top to bottom: nothing at the edge, brightest at 22 %, gone at 55 %, faintly dark at 92
    // % and nothing again at the bottom.
    juce::ColourGradient sheen (black (0.0f), 0.0f, r.getY(), black (0.0f), 0.0f, r.getBottom(), false);
    sheen.addColour (0.22, white (0.13f));
    sheen.addColour (0.55, white (0.0f));
    sheen.addColour (0.92, black (0.05f));
    g.setGradientFill (sheen);
    g.fillRect (r);
    g.setGradientFill (
        juce::ColourGradient (white (0.06f), r.getTopLeft(), black (0.05f), r.getBottomRight(), false));
    g.fillRect (r);
    g.setGradientFill (
        juce::ColourGradient (black (0.22f), 0.0f, r.getY(), black (0.0f), 0.0f, r.getY() + 9.0f * s, false));
    g.fillRect (juce::Rectangle<float> (r.getX(), r.getY(), r.getWidth(), 10.0f * s));
    g.setGradientFill (
        juce::ColourGradient (black (0.12f), r.getX(), 0.0f, black (0.0f), r.getX() + 8.0f * s, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (r.getX(), r.getY(), 9.0f * s, r.getHeight()));

    g.setColour (black (0.55f));
    // A stroke is centred on its path, so the path is drawn in by half the line width to put the
    // stroke's outer side on the window's edge.
    g.strokePath (chamferedRectPath (r.reduced (0.5f * s), c), juce::PathStrokeType (s));
    g.setColour (white (0.06f));
    g.drawLine (r.getX() + c, r.getY() + 0.5f * s, r.getRight() - c, r.getY() + 0.5f * s, s);
}

void drawLightPools (juce::Graphics& g, TextureRandom& random)
{
    // Fixed places in logical units, so the caller must have set the scaling transform.
    constexpr float points[][2] = {{300, 880}, {640, 870}, {1130, 880}, {1120, 600}, {780, 480}, {120, 470}};
    for (const auto& p : points)
    {
        // Two draws per pool, radius first: a draw of 0.5 gives r = 130, and another 0.5 a height
        // of 169. Both come from the sequence that drawWear goes on with.
        const float r = 90.0f + 80.0f * random.next();
        const float height = 117.0f + 104.0f * random.next();
        g.setGradientFill (
            juce::ColourGradient (white (0.045f), p[0], p[1], white (0.0f), p[0] + r, p[1], true));
        g.fillEllipse (p[0] - r, p[1] - height * 0.5f, 2.0f * r, height);
    }
}

void drawWear (juce::Graphics& g, TextureRandom& random, juce::Rectangle<float> panel,
               const std::vector<juce::Rectangle<float>>& cards,
               const std::vector<juce::Rectangle<float>>& windows)
{
    struct Zone
    {
        juce::Rectangle<float> area;
        int count;
        bool onCard;
    };
    // The order of the zones decides which random numbers each one gets; adding, removing or
    // reordering one changes all the wear after it.
    std::vector<Zone> zones;
    for (const auto& card : cards)
        zones.push_back ({card.reduced (4.0f), 130, true});
    for (const auto& window : windows)
        zones.push_back ({window.reduced (4.0f), 34, true});
    // 66 high and starting 70 above the bottom, so the strip ends 4 units short of the panel's
    // edge.
    zones.push_back ({{panel.getX(), panel.getBottom() - 70.0f, panel.getWidth(), 66.0f}, 90, false});
    zones.push_back ({{640.0f, 380.0f, 260.0f, 180.0f}, 50, false});
    zones.push_back ({{panel.getX(), panel.getY(), panel.getWidth(), 60.0f}, 40, false});

    for (const auto& zone : zones)
        for (int i = 0; i < zone.count; ++i)
        {
            const float px = zone.area.getX() + random.next() * zone.area.getWidth();
            const float py = zone.area.getY() + random.next() * zone.area.getHeight();
            const bool isLong = random.chance (0.06f);
            // With a draw of 0.5 a long scratch is 95 units and a short one 14.5. Both branches
            // draw once here, but only short scratches draw again for their width below.
            const float length = isLong ? 50.0f + 90.0f * random.next() : 3.0f + 23.0f * random.next();
            float angle = 1.2f * random.next() - 0.6f;
            // Adds about a quarter turn to half of the scratches, and the next test about an
            // eighth to some of either group: 0.2 can become 1.77 and then 2.57. This breaks up
            // what would otherwise be one common direction.
            if (random.chance (0.5f))
                angle += 1.57f;
            if (random.chance (0.3f))
                angle += 0.8f;
            const float width = isLong ? 0.55f : 0.45f + 0.55f * random.next();
            drawScratch (g, random, {px, py}, angle, length, width, zone.onCard);
        }

    // Swirls: little bundles of parallel marks, as a cloth leaves them.
    for (int group = 0; group < 26; ++group)
    {
        // The panel starts at (0, 0), so its right and bottom are its width and height, and the
        // centres keep 10 units from every edge.
        const juce::Point<float> centre (10.0f + random.next() * (panel.getRight() - 20.0f),
                                         10.0f + random.next() * (panel.getBottom() - 20.0f));
        const float a = juce::MathConstants<float>::pi * random.next();
        const int marks = 3 + (int)std::floor (5.0f * random.next());
        const float spacing = 0.8f + random.next();
        // The unit vector at right angles to the bundle's direction; stepping along it sets the
        // marks side by side. For a = 0 it is (0, 1), so level marks stack downwards.
        const juce::Point<float> normal (-std::sin (a), std::cos (a));
        for (int i = 0; i < marks; ++i)
        {
            const float length = 3.0f + 8.0f * random.next();
            const float angle = a + 0.1f * random.next() - 0.05f;
            drawScratch (g, random, centre + normal * (spacing * (float)i), angle, length, 0.6f, false);
        }
    }

    // The hex colours carry no alpha byte and would be fully transparent; withAlpha is what makes
    // the chips visible.
    scatterEdgeChips (g, random, panel, 170, 1.4f, juce::Colour (0x57544fu).withAlpha (0.75f), 4.0f);
    for (const auto& card : cards)
        scatterEdgeChips (g, random, card, 60, 1.2f, juce::Colour (0x9a9da0u).withAlpha (0.75f), 2.8f);
    for (const auto& window : windows)
        scatterEdgeChips (g, random, window, 26, 1.0f, juce::Colour (0x9a9da0u).withAlpha (0.55f), 2.0f);
}

} // namespace

// bounds and the features share one logical coordinate system, and s is the number of image pixels
// per logical unit. The features' order matters: later ones draw over earlier ones.
juce::Image renderRelief (juce::Rectangle<int> bounds, const std::vector<MouldFeature>& featuresIn, float s)
{
    const auto& palette = ThemePalette::get();
    // Rounded to whole pixels but never below 8, so empty bounds still give a valid image.
    const int width = juce::jmax (8, juce::roundToInt ((float)bounds.getWidth() * s));
    const int height = juce::jmax (8, juce::roundToInt ((float)bounds.getHeight() * s));
    auto image = makeLargeImage (juce::Image::RGB, width, height);

    // Features relative to the panel's origin; the panel spans (0, 0, w, h).
    const auto panel =
        juce::Rectangle<float> (0.0f, 0.0f, (float)bounds.getWidth(), (float)bounds.getHeight());
    // A copy, because the loop below moves each feature's bounds and the caller's list must stay
    // as it is.
    std::vector<MouldFeature> features (featuresIn);
    std::vector<juce::Rectangle<float>> cards, windows;
    for (auto& f : features)
    {
        // With bounds starting at (100, 50), a feature at (140, 80) moves to (40, 30).
        f.bounds = f.bounds.translated ((float)-bounds.getX(), (float)-bounds.getY());
        if (f.kind == MouldFeature::raisedCard)
            cards.push_back (f.bounds);
        else if (f.kind == MouldFeature::screenWindow)
            windows.push_back (f.bounds);
    }

    // The ground: a vertical gradient, one colour per pixel row.
    {
        // The scope ends the direct pixel access before a Graphics context is opened on the same
        // image.
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int py = 0; py < height; ++py)
        {
            juce::PixelRGB colour;
            colour.set (
                palette[0].interpolatedWith (palette[1], ((float)py + 0.5f) / (float)height).getPixelARGB());
            auto* line = pixels.getLinePointer (py);
            for (int px = 0; px < width; ++px)
                *reinterpret_cast<juce::PixelRGB*> (line + px * pixels.pixelStride) = colour;
        }
    }

    // The context itself stays in image pixels; the logical scale is applied only inside the saved
    // blocks, since the screen windows and the border need pixels.
    juce::Graphics g (image);
    const auto logical = juce::AffineTransform::scale (s);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (logical);
        for (const auto& f : features)
            drawFeature (g, f);
    }

    // Needs the features already drawn, as it shades whatever pixels it finds; the embossing then
    // follows, so its grain is not dimmed by the shading.
    shadeSurface (image, s, panel.getWidth(), panel.getHeight());
    embossSurface (image, s, cards);

    for (const auto& f : features)
        if (f.kind == MouldFeature::screenWindow)
            drawScreenWindow (g, f.bounds, f.corner, s);

    // The fixed seed gives the same scratches on every render of the same features. One generator
    // serves the pools and then the wear, so swapping those calls would change both.
    TextureRandom random{14728796u};
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (logical);
        drawLightPools (g, random);
        drawWear (g, random, panel, cards, windows);
    }

    // Drawn in pixels, so both lines stay one pixel wide at any scale: the light one a pixel
    // inside, the dark one on the very edge.
    g.setColour (white (0.16f));
    g.drawRect (image.getBounds().reduced (1), 1);
    g.setColour (black (0.8f));
    g.drawRect (image.getBounds(), 1);

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (logical);
        // Counts only the screws, from 1 in the order of the list, so other features can be added
        // without changing a screw's number.
        int screw = 0;
        for (const auto& f : features)
            if (f.kind == MouldFeature::screwHead)
                drawScrew (g, f.bounds.getCentre(), f.bounds.getWidth() * 0.5f, ++screw);
    }
    return image;
}

} // namespace tsr::ui
