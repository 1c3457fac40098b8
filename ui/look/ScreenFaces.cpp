/*
 * Paints the small display-like faces and the section frames with free functions that keep nothing
 * between calls. The switch or stepper face and the readout share one order: engraved field, then
 * contents, then gloss, so the light band lies over the text. Sizes on a stepper face follow from
 * the box height alone, while colours are fetched anew on each call.
 */
#include "ui/look/ScreenFaces.h"

#include "ui/look/FontSet.h"
#include "ui/look/Painters.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{

StepperFaceSizes stepperFaceSizes (float boxHeight) noexcept
{
    // Each size is a share of the height held between two limits. At height 22 the LED is 6.6, the
    // arrow 5.72 and the text 11.88; at height 20 the text would be 10.8 and is raised to 11.5.
    return {juce::jlimit (5.5f, 7.0f, 0.3f * boxHeight), juce::jlimit (5.0f, 7.0f, 0.26f * boxHeight),
            juce::jlimit (11.5f, 14.0f, 0.54f * boxHeight)};
}

void drawEngravedField (juce::Graphics& g, juce::Rectangle<float> box)
{
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (box.translated (0.0f, 0.9f), 2.5f, 1.0f);
    drawInsetField (g, box, 3.0f, ThemePalette::screen()[0], false);
}

void drawStepperFace (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& text, bool isSwitch,
                      bool on, bool enabled, bool learn)
{
    const auto& screen = ThemePalette::screen();
    drawEngravedField (g, box);
    auto inner = box.reduced (5.0f, 1.0f);
    auto textColour = enabled ? screen[3] : screen[4];
    const auto sizes = stepperFaceSizes (box.getHeight());

    if (isSwitch)
    {
        const float s = sizes.led;
        const auto led =
            juce::Rectangle<float> (s, s).withCentre ({inner.getX() + 1.0f + s * 0.5f, inner.getCentreY()});
        drawLed (g, led, ThemePalette::get()[36], on && enabled);
        // The LED starts 1 inside the inner box and the cut is its size plus 5, so the text area
        // begins 4 after the LED.
        inner.removeFromLeft (juce::jmin (inner.getWidth(), s + 5.0f));
        if (!on)
            textColour = screen[4];
    }
    else
    {
        const float s = sizes.arrow;
        const float cy = box.getCentreY();
        drawArrowGlyph (g, juce::Rectangle<float> (s, s).withCentre ({inner.getX() + s * 0.5f, cy}), 3,
                        screen[4]);
        drawArrowGlyph (g, juce::Rectangle<float> (s, s).withCentre ({inner.getRight() - s * 0.5f, cy}), 1,
                        screen[4]);
        // Both sides give up the same width, which keeps the value centred; the half-width limit
        // keeps a narrow box from going negative.
        inner = inner.reduced (juce::jmin (inner.getWidth() * 0.5f, s + 3.0f), 0.0f);
    }

    g.setColour (textColour);
    g.setFont (FontSet::font (1, sizes.text));
    g.drawFittedText (text, inner.toNearestInt(), juce::Justification::centred, 1, 0.72f);

    drawScreenGloss (g, box, 2.5f);

    if (learn)
    {
        // The ring lies outside the box and reaches 2.25 beyond it, so a clip that ends at the box
        // would cut it off.
        g.setColour (ThemePalette::get()[39]);
        g.drawRoundedRectangle (box.expanded (1.5f), 2.5f, 1.5f);
    }
}

void drawScreenReadout (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& text, bool bright)
{
    const auto& screen = ThemePalette::screen();
    drawEngravedField (g, box);
    g.setColour (bright ? screen[3] : screen[4]);
    g.setFont (FontSet::font (4, juce::jlimit (11.5f, 14.0f, box.getHeight() * 0.5f)));
    g.drawFittedText (text, box.reduced (6.0f, 1.0f).toNearestInt(), juce::Justification::centred, 1, 0.7f);
    drawScreenGloss (g, box, 2.5f);
}

void drawScreenGloss (juce::Graphics& g, juce::Rectangle<float> box, float corner)
{
    auto band = box.reduced (1.0f);
    band = band.withHeight (band.getHeight() * 0.46f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), 0.0f, band.getY(),
                                             juce::Colours::white.withAlpha (0.0f), 0.0f, band.getBottom(),
                                             false));
    g.fillRoundedRectangle (band, juce::jmin (corner, 1.6f));
}

void drawSectionTitle (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& title)
{
    const float left = box.getX(), top = box.getY(), right = box.getRight(), bottom = box.getBottom();
    float titleWidth = 0.0f;
    float gapEnd = left + 12.0f;
    if (title.isNotEmpty())
    {
        // Measured at 12.65, a tenth above the printed 11.5, to leave slack. A measured width of
        // 60 opens the gap from left + 12 to left + 82, with the text starting at left + 16.
        titleWidth = FontSet::font (1, 12.65f).getStringWidthFloat (title);
        gapEnd = left + titleWidth + 22.0f;
    }

    juce::Path frame;
    // The path is left open. Without a title it starts at left + 12, the point where it also ends,
    // so the top edge shows no gap.
    frame.startNewSubPath (gapEnd, top + 7.0f);
    frame.lineTo (right - 6.0f, top + 7.0f);
    frame.lineTo (right, top + 13.0f);
    frame.lineTo (right, bottom);
    frame.lineTo (left + 6.0f, bottom);
    frame.lineTo (left, bottom - 6.0f);
    frame.lineTo (left, top + 7.0f);
    frame.lineTo (left + 12.0f, top + 7.0f);

    const auto& palette = ThemePalette::get();
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (frame, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (palette[5].withAlpha (0.42f));
    g.strokePath (frame, juce::PathStrokeType (1.0f));

    if (title.isNotEmpty())
        drawPrintedText (g, title, {left + 16.0f, top, titleWidth + 10.0f, 14.0f},
                         juce::Justification::centredLeft, 11.5f, palette[5]);
}

} // namespace tsr::ui
