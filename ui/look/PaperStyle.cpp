/*
 * Lays out and paints text, notes, headings and dotted shadows in ink and sheet colours.
 * Paragraphs and notes all get their line breaks from layoutPaperText, so a height from
 * measureParagraph matches what drawParagraph later uses for the same text, width and font height.
 * The drawing functions that return a height let a caller stack items down a page.
 */
#include "ui/look/PaperStyle.h"

#include "ui/look/FontSet.h"

#include <cmath>

namespace tsr::ui
{

juce::Font paperHeadingFont (float height)
{
    return FontSet::font (4, height).withExtraKerningFactor (0.12f);
}

juce::TextLayout layoutPaperText (const juce::String& text, float width, float height, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.append (text, FontSet::font (3, height), colour);
    attributed.setLineSpacing (0.42f * height);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setJustification (juce::Justification::topLeft);

    juce::TextLayout layout;
    // The floor of 1 keeps a zero or negative width, as a collapsed panel may give, from reaching
    // the layout.
    layout.createLayout (attributed, std::max (1.0f, width));
    return layout;
}

float measureParagraph (const juce::String& text, float width, float height)
{
    if (text.isEmpty())
        return 0.0f;
    // The colour is only a placeholder here, as it has no effect on the height.
    return layoutPaperText (text, width, height, paper::ink).getHeight();
}

float drawParagraph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                     float alpha)
{
    if (text.isEmpty())
        return 0.0f;
    const auto colour = paper::ink.withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, alpha));
    const auto layout = layoutPaperText (text, area.getWidth(), height, colour);
    // The layout's own height replaces that of the area, so text longer than the area runs on
    // below it instead of being fitted.
    layout.draw (g, area.withHeight (layout.getHeight()));
    return layout.getHeight();
}

void drawPaperNote (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool boxed)
{
    if (text.isEmpty())
        return;
    if (!boxed)
    {
        drawParagraph (g, text, area, 13.0f, 0.75f);
        return;
    }
    // Padding is 12 at each side and 7 above and below. An area 200 wide wraps its text at 176,
    // and text 40 high gets a box of 54; the area's height is ignored. The layout must come before
    // the fill, which needs its height.
    const float textWidth = area.getWidth() - 24.0f;
    const auto layout = layoutPaperText (text, textWidth, 13.0f, paper::sheet);
    const float textHeight = layout.getHeight();
    g.setColour (paper::ink);
    g.fillRect (area.withHeight (textHeight + 14.0f));
    layout.draw (g, {area.getX() + 12.0f, area.getY() + 7.0f, textWidth, textHeight});
}

float drawPaperHeading (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& kicker,
                        const juce::String& title)
{
    g.setColour (paper::ink.withAlpha (0.45f));
    g.setFont (paperHeadingFont (11.0f));
    g.drawText (kicker, juce::Rectangle<float> (area.getX(), area.getY(), 40.0f, 36.0f),
                juce::Justification::centredLeft, true);

    g.setColour (paper::ink);
    g.setFont (FontSet::font (10, 36.0f));
    g.drawText (title.toUpperCase(),
                juce::Rectangle<float> (area.getX() + 36.0f, area.getY(), std::max (0.0f, area.getWidth() - 36.0f), 36.0f),
                juce::Justification::centredLeft, true);
    // Fixed, since both texts stay on one line: the 36 unit row and 8 units of space below.
    return 44.0f;
}

void stylePaperEditor (juce::TextEditor& editor, float height)
{
    editor.setColour (juce::TextEditor::backgroundColourId, paper::sheet);
    editor.setColour (juce::TextEditor::textColourId, paper::ink);
    editor.setColour (juce::TextEditor::outlineColourId, paper::ink);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, paper::ink);
    editor.setColour (juce::TextEditor::highlightColourId, paper::ink.withAlpha (0.18f));
    editor.setColour (juce::TextEditor::highlightedTextColourId, paper::ink);
    editor.setColour (juce::CaretComponent::caretColourId, paper::ink);
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    editor.setFont (FontSet::font (4, height));
    // setFont governs text entered from now on; this restyles what the editor already holds.
    editor.applyFontToAllText (FontSet::font (4, height));
    editor.setIndents (14, 0);
    editor.setJustification (juce::Justification::centredLeft);
}

void fillDotGrid (juce::Graphics& g, juce::Rectangle<float> area, float pitch, float radius)
{
    if (pitch <= 0.0f || area.isEmpty())
        return;
    // Widened by the radius to take in dots centred just outside that still reach into the area.
    // With a top of 11, pitch 5 and radius 1.25 the scan starts at 9.75, so the row at 10 is
    // drawn. Dots may stick out of the area, so a caller that needs a sharp edge sets a clip.
    const auto covered = area.expanded (radius);
    juce::Path dots;
    // Centres lie on multiples of the pitch from the context's origin, not from the area, so
    // separately filled areas share one grid.
    for (float row = std::ceil (covered.getY() / pitch); row * pitch <= covered.getBottom(); row += 1.0f)
        for (float column = std::ceil (covered.getX() / pitch); column * pitch <= covered.getRight(); column += 1.0f)
            dots.addEllipse (column * pitch - radius, row * pitch - radius, 2.0f * radius, 2.0f * radius);
    g.fillPath (dots);
}

void drawPaperShadow (juce::Graphics& g, juce::Rectangle<int> sheet)
{
    constexpr int offset = 12;
    constexpr float pitch = 5.0f;
    const auto moved = sheet.translated (offset, offset);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (moved);
    // What remains is an L along the right and bottom edges, 12 units wide. When a repaint touches
    // none of it, the return below saves building the dots.
    g.excludeClipRegion (sheet);
    if (g.isClipEmpty())
        return;
    g.setColour (paper::ink.withAlpha (0.9f));
    // Only the two bands the sheet leaves uncovered get dots; the grid stays the same as if
    // the whole moved sheet were dotted, so the pattern is aligned to multiples of 5.
    const auto beyond = moved.toFloat().expanded (pitch);
    // For a 100 x 60 sheet at the origin this band runs from x 95 to 117, and the next covers y 55
    // to 77 up to x 95. The extra pitch brings in dots centred outside the L, and the clip trims
    // them.
    fillDotGrid (g, beyond.withLeft ((float)sheet.getRight() - pitch), pitch, 1.25f);
    fillDotGrid (g, beyond.withTop ((float)sheet.getBottom() - pitch).withRight ((float)sheet.getRight() - pitch),
                 pitch, 1.25f);
}

} // namespace tsr::ui
