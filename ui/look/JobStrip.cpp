/*
 * Shows the processor's running job and lets the user ask it to stop. On each refresh the strip
 * copies progress and name from the processor and repaints, so paint works from its own copies.
 * The static functions hold the layout and drawing, and take all they need as arguments.
 */
#include "JobStrip.h"

#include "processor/TSRProcessor.h"
#include "ui/look/FontSet.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{
namespace
{
constexpr float nameHeight = 14.0f;

juce::Rectangle<float> contentArea (juce::Rectangle<float> bounds)
{
    // The 90 px on the right keep the track clear of the CANCEL key. In a 400 px strip the content
    // runs from 12 to 298 and the key from 316 to 396.
    return bounds.reduced (12.0f, 6.0f).withTrimmedRight (90.0f);
}

float nameWidth (juce::Rectangle<float> bounds)
{
    return juce::jmin (bounds.getWidth(), 230.0f);
}
} // namespace

JobStrip::JobStrip (EditorServices& s) : services (s)
{
    // Only raises the flag: the strip stays up until a refresh finds the job no longer busy.
    cancelKey.onClick = [this] { services.processor().getJobState().cancel.store (true); };
    addAndMakeVisible (cancelKey);
    services.addRefreshable (this);
}

JobStrip::~JobStrip()
{
    services.removeRefreshable (this);
}

void JobStrip::refresh()
{
    auto& processor = services.processor();
    const bool busy = processor.getJobState().busy.load();
    setVisible (busy);
    // An idle strip stops here, keeping the last name and progress and asking for no repaint.
    if (!busy)
        return;
    progress = processor.getJobState().progress.load();
    jobName = processor.getJobName();
    repaint();
}

void JobStrip::resized()
{
    cancelKey.setBounds (cancelKeyBounds (getWidth(), getHeight()));
}

juce::Rectangle<int> JobStrip::cancelKeyBounds (int width, int height)
{
    // From 88 px upwards the key is 80 px wide; a 50 px strip gives 42, and 8 px or less gives 0.
    const int keyWidth = juce::jmax (0, juce::jmin (width, 88) - 8);
    return {width - 4 - keyWidth, 2, keyWidth, juce::jmax (0, height - 4)};
}

void JobStrip::paint (juce::Graphics& g)
{
    paintStrip (g, getLocalBounds().toFloat(), jobName, progress);
}

juce::String JobStrip::fitName (const juce::String& name, float width)
{
    const auto font = FontSet::font (1, nameHeight);
    const auto upper = name.toUpperCase();
    if (font.getStringWidthFloat (upper) <= width)
        return upper;
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar)0x2026);
    // Drops one character at a time from the end, trimming spaces so that none stands before the
    // ellipsis. If not even one character fits, the ellipsis is returned alone, whatever its
    // width.
    for (int length = upper.length() - 1; length > 0; --length)
    {
        const auto shortened = upper.substring (0, length).trimEnd() + ellipsis;
        if (font.getStringWidthFloat (shortened) <= width)
            return shortened;
    }
    return ellipsis;
}

juce::Rectangle<float> JobStrip::trackArea (juce::Rectangle<float> bounds)
{
    auto content = contentArea (bounds);
    // The name column comes off first: a 400 px strip gives it 230 px, which leaves a track from
    // 242 to 298.
    content.removeFromLeft (nameWidth (bounds));
    return content.reduced (0.0f, 6.0f);
}

void JobStrip::paintStrip (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& name,
                           float progressToShow)
{
    const auto& palette = ThemePalette::get();
    g.setColour (juce::Colour (0xf0141a1f));
    g.fillRoundedRectangle (bounds, 2.5f);
    g.setColour (palette[30]);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 2.5f, 1.0f);

    const auto content = contentArea (bounds);
    const float width = nameWidth (bounds);
    g.setColour (juce::Colour (0xffeae6db));
    g.setFont (FontSet::font (1, nameHeight));
    g.drawText (fitName (name, width), content.withWidth (juce::jmin (width, content.getWidth())),
                juce::Justification::centredLeft, false);

    const auto track = trackArea (bounds);
    g.setColour (juce::Colour (0xff2a3742));
    g.fillRoundedRectangle (track, 2.5f);
    const float fill = track.getWidth() * juce::jlimit (0.0f, 1.0f, progressToShow);
    if (fill > 0.0f)
    {
        g.setColour (palette[30]);
        g.fillRoundedRectangle (track.withWidth (fill), 2.5f);
    }
}

} // namespace tsr::ui
