/*
 * Draws a stretch of a sample, measured in source frames, with grid lines behind the wave and
 * region, highlight, loop, markers and playhead in front. The wave is costly to draw, so it is
 * kept in a transparent image that paint() renders again only when the source, visible range, size
 * or screen theme has changed. Grid and overlays are drawn on every paint, so they can change
 * without touching that image. All of these layers share the visible range, and the grid and
 * overlays place themselves through frameToX(). Without a sample a plate with a title and a hint
 * is shown.
 */
#include "WaveformView.h"

#include "ui/look/FontSet.h"
#include "ui/look/LookSettings.h"
#include "ui/look/ThemePalette.h"
#include "ui/panels/DotMatrixText.h"

#include <algorithm>
#include <cmath>

namespace tsr::ui
{
namespace
{
constexpr int boldFace = 2;
constexpr int mediumFace = 0;

juce::Colour screen (int n)
{
    return ThemePalette::screen()[n];
}

juce::Colour screen (int n, int alpha)
{
    return screen (n).withAlpha ((juce::uint8)alpha);
}

void drawFlagLetter (juce::Graphics& g, const char* letter, juce::Rectangle<float> box)
{
    g.setColour (screen (0));
    g.setFont (FontSet::font (boldFace, 10.5f));
    g.drawText (letter, box, juce::Justification::centred, false);
}
} // namespace

WaveformView::WaveformView() = default;

// At least 1 even with no sample or an empty one, so a view over the whole file is never zero
// frames wide.
int WaveformView::sourceLength() const noexcept
{
    return asset != nullptr ? std::max (1, asset->length) : 1;
}

// With frames 1000 to 3000 visible in 400 pixels, frame 1500 lands at x 100. Frames outside the
// view give positions beyond the edges; nothing is clamped here, so callers check for that
// themselves.
float WaveformView::frameToX (double frame) const noexcept
{
    return (float)((frame - viewStart) / std::max (viewEnd - viewStart, 1.0) * getWidth());
}

void WaveformView::setSource (SampleAsset::Ptr newAsset)
{
    // Setting the same sample again keeps the current zoom; a different one starts with the whole
    // file in view.
    if (newAsset == asset)
        return;
    asset = std::move (newAsset);
    viewStart = 0.0;
    viewEnd = sourceLength();
    cacheValid = false;
    repaint();
}

void WaveformView::showWholeFile()
{
    viewStart = 0.0;
    viewEnd = sourceLength();
    cacheValid = false;
    repaint();
}

// Fits the request to the file by limiting the span first and then sliding the start, so a view
// pushed past an end keeps its width. In a file of 10000 frames, 9500 to 10500 becomes 9000 to
// 10000, provided shortestSpan is not above 1000. A reversed range gets the shortest span. A file
// shorter than that span starts at 0 and the view runs past its end.
void WaveformView::setVisibleRange (double start, double end)
{
    const double length = sourceLength();
    double span = end - start;
    span = span >= shortestSpan ? std::min (std::max (length, (double)shortestSpan), span)
                                : (double)shortestSpan;
    const double first = start < 0.0 ? 0.0 : std::min (start, std::max (length - span, 0.0));
    // An unchanged range returns early, which keeps the rendered image and saves a repaint.
    if (first == viewStart && first + span == viewEnd)
        return;
    viewStart = first;
    viewEnd = first + span;
    cacheValid = false;
    repaint();
}

// Keeps the given frame at the same place on screen; a factor below 1 zooms in. In a view of 0 to
// 1000, position 250 and factor 0.5 give 125 to 625, with 250 still a quarter of the way in. Near
// the ends of the file setVisibleRange() may shift the result.
void WaveformView::zoomAround (double position, double factor)
{
    const double span = viewEnd - viewStart;
    const double newSpan = span * factor;
    const double newStart = position - (position - viewStart) / std::max (span, 1.0) * newSpan;
    setVisibleRange (newStart, newStart + newSpan);
}

void WaveformView::resized()
{
    cacheValid = false;
}

void WaveformView::paint (juce::Graphics& g)
{
    if (asset == nullptr)
    {
        paintEmpty (g);
        return;
    }

    // The theme is compared here because its flag lives outside this class, and no setter here
    // clears cacheValid when it changes.
    if (!cacheValid || cacheImage.getWidth() != std::max (1, getWidth()) ||
        cacheImage.getHeight() != std::max (1, getHeight()) || cacheStart != viewStart ||
        cacheEnd != viewEnd || cacheLcd != screenThemeIsLcd)
        renderWaveImage();

    const float width = (float)getWidth();
    // Grid lines go down before the image and show through wherever the wave left it transparent.
    for (const double line : gridLines)
    {
        const float x = frameToX (line);
        if (x >= 0.0f && x <= width)
        {
            g.setColour (screen (2).brighter (0.25f));
            g.fillRect (x, 0.0f, 1.0f, (float)getHeight());
        }
    }
    g.drawImageAt (cacheImage, 0, 0);
    paintOverlays (g);
}

void WaveformView::paintOverlays (juce::Graphics& g)
{
    const float width = (float)getWidth();
    const float height = (float)getHeight();

    // Equal ends mean that no region is set. Otherwise everything outside it is dimmed, each side
    // only if its edge lies inside the view.
    if (regionStart != regionEnd)
    {
        const float sx = frameToX (regionStart);
        const float ex = frameToX (regionEnd);
        g.setColour (screen (0, 158));
        if (sx > 0.0f)
            g.fillRect (0.0f, 0.0f, sx, height);
        if (ex < width)
            g.fillRect (ex, 0.0f, width - ex, height);
        if (showFlags)
        {
            for (const bool end : {false, true})
            {
                const float x = end ? ex : sx;
                // The direction mirrors the end flag, so both flags point into the region. They
                // sit at the bottom, while the loop flags hang from the top, which keeps the two
                // pairs apart when their edges meet.
                const float dir = end ? -1.0f : 1.0f;
                g.setColour (screen (5));
                g.fillRect (x - 0.75f, 0.0f, 1.5f, height);
                juce::Path flag;
                flag.addTriangle (x, height - 19.0f, x, height - 1.0f, x + 13.0f * dir, height - 1.0f);
                g.fillPath (flag);
                drawFlagLetter (g, end ? "E" : "S",
                                {end ? x - 10.0f : x + 1.0f, height - 12.0f, 9.0f, 11.0f});
            }
        }
    }

    if (highlightStart != highlightEnd)
    {
        // The highlight may be given in either direction, so its ends are sorted before the width
        // is taken.
        const float a = frameToX (std::min (highlightStart, highlightEnd));
        const float b = frameToX (std::max (highlightStart, highlightEnd));
        g.setColour (screen (8, 36));
        g.fillRect (a, 0.0f, b - a, height);
        g.setColour (screen (8, 179));
        g.fillRect (a, height - 3.0f, b - a, 3.0f);
    }

    if (loopStart != loopEnd)
    {
        const float lx = frameToX (loopStart);
        const float rx = frameToX (loopEnd);
        g.setColour (screen (10, 115));
        g.fillRect (lx, 0.0f, 1.0f, height);
        g.fillRect (rx, 0.0f, 1.0f, height);
        g.setColour (screen (10, 230));
        g.fillRect (lx, 1.0f, rx - lx, 2.0f);
        if (showFlags)
        {
            for (const bool end : {false, true})
            {
                const float x = end ? rx : lx;
                const float dir = end ? -1.0f : 1.0f;
                g.setColour (screen (10));
                juce::Path flag;
                flag.addTriangle (x, 1.0f, x, 19.0f, x + 13.0f * dir, 1.0f);
                g.fillPath (flag);
                drawFlagLetter (g, "L", {end ? x - 10.0f : x + 1.0f, 2.0f, 9.0f, 11.0f});
            }
        }
        g.setColour (screen (10));
        g.setFont (FontSet::font (boldFace, 10.5f));
        g.drawText ("LOOP", juce::Rectangle<float> (lx + 16.0f, 4.0f, 44.0f, 12.0f),
                    juce::Justification::centredLeft, false);
    }

    for (const auto& marker : markers)
    {
        const float x = frameToX (marker.position);
        // The margin of 20 pixels keeps a marker whose line has just left the view, since its
        // handle and label reach beyond the line.
        if (x < -20.0f || x > width + 20.0f)
            continue;
        const juce::Colour colour (marker.colour);
        // Dashed wins over selected when both are set. Dashes are 3 pixels long every 6, the last
        // one cut at the bottom edge. The handle below is filled with whichever colour and alpha
        // the branch has set.
        if (marker.dashed)
        {
            g.setColour (colour.withAlpha ((juce::uint8)217));
            for (float y = 0.0f; y < height; y += 6.0f)
                g.fillRect (x, y, 1.0f, std::min (3.0f, height - y));
        }
        else if (marker.selected)
        {
            g.setColour (colour);
            g.fillRect (x - 1.0f, 0.0f, 2.0f, height);
        }
        else
        {
            g.setColour (colour.withAlpha ((juce::uint8)204));
            g.fillRect (x, 0.0f, 1.0f, height);
        }
        juce::Path handle;
        handle.addTriangle (x - 5.0f, 0.0f, x + 5.0f, 0.0f, x, 7.0f);
        g.fillPath (handle);
        if (marker.label.isNotEmpty() && !compact)
        {
            g.setColour (colour);
            g.setFont (FontSet::font (boldFace, 11.5f));
            g.drawText (marker.label, juce::Rectangle<float> (x + 3.0f, 8.0f, 44.0f, 14.0f),
                        juce::Justification::centredLeft, true);
        }
    }

    // A negative playhead means there is none to draw.
    if (playhead >= 0.0f)
    {
        const float x = frameToX (playhead);
        if (x >= 0.0f && x <= width)
        {
            g.setColour (screen (11, 64));
            g.fillRect (x - 3.0f, 0.0f, 6.0f, height);
            g.setColour (screen (11));
            g.fillRect (x - 0.75f, 0.0f, 1.5f, height);
        }
    }
}

// Covers the 6 pixel glow around the playhead, rounded outwards and widened by a pixel on each
// side. With the playhead at x 100.5 the glow spans 97.5 to 103.5 and the area 96 to 105.
juce::Rectangle<int> WaveformView::playheadArea() const noexcept
{
    if (playhead < 0.0f)
        return {};
    return juce::Rectangle<float> (frameToX (playhead) - 3.0f, 0.0f, 6.0f, (float)getHeight())
        .getSmallestIntegerContainer()
        .expanded (1, 0);
}

void WaveformView::paintEmpty (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (screen (2, 140));
    for (int k = 1; k <= 7; ++k)
        g.fillRect (std::floor ((float)k * b.getWidth() / 8.0f), 0.0f, 1.0f, b.getHeight());
    g.setColour (screen (2).brighter (0.3f));
    g.fillRect (0.0f, std::floor (b.getCentreY()), b.getWidth(), 1.0f);

    // On a narrow view the plate shrinks to leave 16 pixels on each side: at 500 wide it is 468.
    // The title takes the upper 60 percent of its height and the hint the rest.
    const auto plate = juce::Rectangle<float> (std::min (b.getWidth() - 32.0f, compact ? 520.0f : 640.0f),
                                               compact ? 58.0f : 72.0f)
                           .withCentre (b.getCentre());
    g.setColour (screen (0));
    g.fillRect (plate);

    auto top = plate.withHeight (plate.getHeight() * 0.6f);
    const auto rest = plate.withTop (top.getBottom());
    if (screenThemeIsLcd)
    {
        drawDotMatrixText (g, emptyTitle, top.reduced (4.0f), juce::Justification::centred, screen (3),
                           screen (3, 15), compact ? 2.4f : 3.0f);
        drawDotMatrixText (g, emptyHint, rest.reduced (40.0f, 4.0f), juce::Justification::centred, screen (4),
                           screen (4, 13), 1.5f);
        return;
    }
    g.setColour (screen (3));
    g.setFont (FontSet::font (boldFace, compact ? 21.0f : 25.0f));
    g.drawFittedText (emptyTitle, top.toNearestInt(), juce::Justification::centredBottom, 1, 0.8f);
    g.setColour (screen (4));
    g.setFont (FontSet::font (mediumFace, compact ? 13.5f : 15.0f));
    g.drawFittedText (emptyHint, rest.toNearestInt(), juce::Justification::centred, 1, 0.8f);
}

// Finds the lowest, highest and RMS level of one channel between source frames a and b, which is
// one pixel column. It reads the overview bins when a level is given and the samples themselves
// otherwise.
WaveformView::Column WaveformView::columnLevels (const SampleAsset& sample,
                                                 const SampleAsset::OverviewLevel* level, int channel,
                                                 double a, double b) noexcept
{
    Column column;
    double squares = 0.0;
    int count = 0;
    if (level != nullptr && level->binCount > 0)
    {
        const int last = level->binCount - 1;
        const int from = juce::jlimit (0, last, (int)std::floor (a / level->samplesPerBin));
        // The bin holding b is included, so neighbouring columns can share a bin and no peak falls
        // between them. With 256 samples per bin, frames 1000 to 1600 read bins 3 to 6.
        const int to = juce::jlimit (0, last, (int)std::floor (b / level->samplesPerBin));
        // The level arrays hold one channel after another, so their size divided by the bin count
        // gives the number of channels. A channel beyond that reads the last one.
        const int c = juce::jlimit (0, (int)(level->minimum.size() / (size_t)level->binCount) - 1, channel);
        const size_t base = (size_t)c * (size_t)level->binCount;
        for (int bin = from; bin <= to; ++bin)
        {
            column.minimum = std::min (column.minimum, level->minimum[base + (size_t)bin]);
            column.maximum = std::max (column.maximum, level->maximum[base + (size_t)bin]);
            const double r = level->rms[base + (size_t)bin];
            // RMS values are combined through their squares, each bin weighing the same: 0.3 and
            // 0.4 give about 0.354, not 0.35.
            squares += r * r;
            ++count;
        }
    }
    else if (sample.length > 0)
    {
        const float* data = sample.channelData (channel);
        const int from = juce::jlimit (0, sample.length - 1, (int)std::floor (a));
        // The end is exclusive and rounded up, so a column narrower than one frame still reads a
        // sample: 10.2 to 10.5 reads frame 10.
        const int to = juce::jlimit (0, sample.length, (int)std::ceil (b));
        for (int i = from; i < to; ++i)
        {
            column.minimum = std::min (column.minimum, data[i]);
            column.maximum = std::max (column.maximum, data[i]);
            squares += (double)data[i] * data[i];
            ++count;
        }
    }
    column.rms = count > 0 ? (float)std::sqrt (squares / count) : 0.0f;
    return column;
}

void WaveformView::renderWaveImage()
{
    const int w = std::max (1, getWidth());
    const int h = std::max (1, getHeight());
    cacheImage = juce::Image (juce::Image::ARGB, w, h, true);
    // These record what the image was drawn for, and paint() compares them with the current state.
    // They are set before the early return, so a blank image counts as rendered too.
    cacheStart = viewStart;
    cacheEnd = viewEnd;
    cacheLcd = screenThemeIsLcd;
    cacheValid = true;
    ++renderCount;
    if (asset == nullptr)
        return;

    juce::Graphics g (cacheImage);
    const auto& sample = *asset;
    // Source frames per pixel column: 48000 frames across 800 pixels give 60. This decides which
    // overview level is used, and a null level makes columnLevels() read the samples.
    const double spp = (viewEnd - viewStart) / w;
    const auto* level = sample.overviewLevelFor (spp);
    const int channels = std::max (1, sample.numChannels);
    const float laneHeight = (float)h / (float)channels;

    std::vector<float> tops ((size_t)w), bottoms ((size_t)w), bands ((size_t)w);
    for (int c = 0; c < channels; ++c)
    {
        // Each channel gets its own lane. Two channels in 200 pixels have centres at 50 and 150,
        // and full scale reaches 46 pixels either way, which leaves a small gap between lanes.
        const float centre = laneHeight * ((float)c + 0.5f);
        const float half = laneHeight * 0.46f;
        g.setColour (screen (2));
        g.fillRect (0.0f, std::floor (centre), (float)w, 1.0f);

        for (int x = 0; x < w; ++x)
        {
            const double a = viewStart + x * spp;
            const double b = a + spp;
            const auto column = columnLevels (sample, level, c, a, b);
            tops[(size_t)x] = centre - juce::jlimit (-1.0f, 1.0f, column.maximum) * half;
            bottoms[(size_t)x] = std::trunc (centre - juce::jlimit (-1.0f, 1.0f, column.minimum) * half);
            bands[(size_t)x] = juce::jlimit (0.0f, 1.0f, column.rms) * half;
        }

        juce::Path envelope, band;
        envelope.startNewSubPath (0.0f, tops[0]);
        band.startNewSubPath (0.0f, centre - bands[0]);
        for (int x = 1; x < w; ++x)
        {
            envelope.lineTo ((float)x, tops[(size_t)x]);
            band.lineTo ((float)x, centre - bands[(size_t)x]);
        }
        // The way back from right to left adds the lower edge, so each path becomes a closed
        // outline that can be filled.
        for (int x = w - 1; x >= 0; --x)
        {
            envelope.lineTo ((float)x, bottoms[(size_t)x]);
            band.lineTo ((float)x, centre + bands[(size_t)x]);
        }
        envelope.closeSubPath();
        band.closeSubPath();

        if (screenThemeIsLcd)
        {
            g.setColour (screen (6, 217));
            g.fillPath (envelope);
            g.setColour (screen (7));
            g.fillPath (band);
        }
        else
        {
            const float laneTop = laneHeight * (float)c;
            // The gradient runs from the top of the lane to its centre; below the centre the
            // fainter end colour continues.
            g.setGradientFill (
                juce::ColourGradient (screen (6, 242), 0.0f, laneTop, screen (6, 140), 0.0f, centre, false));
            g.fillPath (envelope);
            g.setColour (screen (7, 217));
            g.fillPath (band);
        }
    }

    if (screenThemeIsLcd)
    {
        // Darkening every third column and row splits the picture into cells of 2 by 2 pixels,
        // like an LCD. It is drawn last so that it covers all lanes, and being part of the image
        // it is not redrawn on each paint.
        g.setColour (screen (0, 89));
        for (int x = 0; x < w; x += 3)
            g.fillRect (x, 0, 1, h);
        for (int y = 0; y < h; y += 3)
            g.fillRect (0, y, w, 1);
    }
}

} // namespace tsr::ui
