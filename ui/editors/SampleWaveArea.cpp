/*
 * Keeps the visible part of a sample inside the file and draws it with the playhead, or two lines
 * of text when there is no sample. A new sample resets the view to the whole file, and paint reads
 * the stored range as it stands.
 */
#include "SampleWaveArea.h"

#include "MiniWave.h"
#include "ui/look/FontSet.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{

void SampleWaveArea::setSource (SampleAsset::Ptr asset)
{
    source = std::move (asset);
    showWholeFile();
}

void SampleWaveArea::setVisibleRange (double start, double end)
{
    // A file shorter than the minimum counts as 32 frames, so the limits below stay in order.
    const double fileLength = std::max (minimumSpan, (double)length());
    const double span = juce::jlimit (minimumSpan, fileLength, end - start);
    // The span is kept and the start gives way: in a file of 1000 frames, 990 to 1090 becomes 900
    // to 1000.
    const double first = start < 0.0 ? 0.0 : std::min (start, fileLength - span);
    if (first == visibleStart && first + span == visibleEnd)
        return;
    visibleStart = first;
    visibleEnd = first + span;
    repaint();
}

void SampleWaveArea::showWholeFile()
{
    visibleStart = 0.0;
    visibleEnd = source != nullptr ? (double)length() : 1.0;
    repaint();
}

void SampleWaveArea::setEmptyTexts (const juce::String& first, const juce::String& second)
{
    emptyFirst = first;
    emptySecond = second;
}

void SampleWaveArea::paint (juce::Graphics& g)
{
    const auto& screen = ThemePalette::screen();
    const auto box = getLocalBounds().toFloat();
    g.setColour (screen[1].withAlpha (0.6f));
    g.fillRoundedRectangle (box, 1.6f);

    if (source == nullptr)
    {
        g.setColour (screen[3]);
        g.setFont (FontSet::font (2, 17.0f));
        g.drawText (emptyFirst, box.withTrimmedBottom (box.getHeight() * 0.5f),
                    juce::Justification::centredBottom);
        g.setColour (screen[4]);
        g.setFont (FontSet::font (1, 14.0f));
        g.drawText (emptySecond, box.withTrimmedTop (box.getHeight() * 0.5f + 6.0f),
                    juce::Justification::centredTop);
        return;
    }

    g.setColour (screen[4].withAlpha (0.5f));
    g.fillRect (box.getX(), box.getCentreY(), box.getWidth(), 1.0f);
    drawMiniWave (g, *source, (int)visibleStart, (int)visibleEnd, box.getX(), box.getY() + 6.0f,
                  box.getWidth(), box.getHeight() - 12.0f, screen[5]);

    // A negative playhead means none, and an empty range would divide by zero.
    if (playhead >= 0.0f && visibleEnd > visibleStart)
    {
        const float x = (float)((playhead - visibleStart) / (visibleEnd - visibleStart) * box.getWidth());
        g.setColour (screen[9]);
        g.fillRect (x, box.getY(), 1.5f, box.getHeight());
    }
}

} // namespace tsr::ui
