/*
 * Shows a polled peak level and clip flag as a column of lamps. The level and clip callbacks are
 * asked afresh at each use; levelDb converts the level, isLit compares it with each lamp's
 * threshold, and litSegments packs the answers into a bit mask. paint records such a mask, and
 * followLevel compares a new one with it, so frequent polling costs little while no lamp changes.
 */
#include "ui/look/LedMeter.h"

#include "ui/look/ScreenFaces.h"
#include "ui/look/ThemePalette.h"

#include <cmath>

namespace tsr::ui
{

LedMeter::LedMeter() = default;

float LedMeter::levelDb (float linear) noexcept
{
    // The negated test also catches NaN, which would fail a plain "linear <= 0" and reach the
    // logarithm.
    if (!(linear > 0.0f))
        return -60.0f;
    return std::max (-60.0f, 20.0f * std::log10 (linear));
}

// Spreads the lamps evenly over 48 dB, so the top one of several lights at 0 dB. With 12 segments
// the step is 48 / 11, about 4.36 dB: segment 0 lights at -48 and segment 1 at about -43.64. The
// -60 floor of levelDb lies below them all, so silence lights nothing by level.
float LedMeter::threshold (int segment, int count) noexcept
{
    // A meter of one segment has no span to share out: its lamp lights from the bottom's -48 dB.
    return 48.0f * (float)segment / (float)std::max (count - 1, 1) - 48.0f;
}

bool LedMeter::isLit (int segment, int count, float db, bool clipped) noexcept
{
    return db >= threshold (segment, count) || (clipped && segment == count - 1);
}

juce::uint64 LedMeter::litSegments() const
{
    const float db = levelDb (level != nullptr ? level() : 0.0f);
    const bool clipped = clip != nullptr && clip();
    juce::uint64 lit = 0;
    // The mask has 64 bits, and shifting by 64 or more would be undefined.
    for (int i = 0; i < std::min (segments, 64); ++i)
        lit |= isLit (i, segments, db, clipped) ? (juce::uint64)1 << i : 0;
    return lit;
}

void LedMeter::followLevel()
{
    // The mask starts with all bits set, which a meter of fewer than 64 segments cannot produce,
    // so its first call before any painting asks for a repaint.
    if (litSegments() != painted)
        repaint();
}

void LedMeter::paint (juce::Graphics& g)
{
    const float db = levelDb (level != nullptr ? level() : 0.0f);
    const bool clipped = clip != nullptr && clip();
    const auto bounds = getLocalBounds().toFloat();
    painted = litSegments();

    g.setColour (juce::Colour (0xff101112));
    g.fillRoundedRectangle (bounds, 2.5f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (bounds.reduced (0.4f), 2.5f, 1.0f);

    const int count = segments;
    if (count > 0)
    {
        const auto& palette = ThemePalette::get();
        const auto column = juce::Rectangle<float> (bounds.getX() + 2.0f, bounds.getY() + 2.5f,
                                                    bounds.getWidth() - 4.0f, bounds.getHeight() - 5.0f);
        const float cell = column.getHeight() / (float)count;
        for (int i = 0; i < count; ++i)
        {
            // The top lamp has its own colour, the two below it share another, and the rest a
            // third. Of 12 lamps these are segment 11, segments 9 and 10, and segments 0 to 8.
            const auto colour = i == count - 1 ? palette[37] : (i >= count - 3 ? palette[38] : palette[36]);
            const auto lamp =
                juce::Rectangle<float> (column.getX(), column.getBottom() - (float)(i + 1) * cell,
                                        column.getWidth(), cell)
                    .reduced (0.5f, 0.9f);
            const bool lit = isLit (i, count, db, clipped);
            if (lit)
            {
                // The glow goes down before the lamp's body, which then covers its middle. It
                // grows 0.8 px up and down where the lamp was inset by 0.9, so it stays within its
                // own cell's height.
                g.setColour (colour.withAlpha (0.22f));
                g.fillRoundedRectangle (lamp.expanded (1.0f, 0.8f), 1.5f);
                g.setGradientFill (juce::ColourGradient (colour.brighter (0.5f), 0.0f, lamp.getY(),
                                                         colour.darker (0.1f), 0.0f, lamp.getBottom(),
                                                         false));
            }
            else
            {
                const auto dark = colour.withMultipliedSaturation (0.55f).withMultipliedBrightness (0.24f);
                g.setGradientFill (juce::ColourGradient (dark.brighter (0.25f), 0.0f, lamp.getY(),
                                                         dark.darker (0.3f), 0.0f, lamp.getBottom(), false));
            }
            g.fillRoundedRectangle (lamp, 1.2f);
            g.setColour (juce::Colours::white.withAlpha (lit ? 0.35f : 0.07f));
            g.drawLine (lamp.getX() + 1.0f, lamp.getY() + 0.6f, lamp.getRight() - 1.0f, lamp.getY() + 0.6f,
                        0.6f);
        }
    }
    drawScreenGloss (g, bounds, 2.0f);
}

} // namespace tsr::ui
