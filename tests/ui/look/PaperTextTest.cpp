// The paper look's text painters: an empty text takes no room and draws nothing; a heading
// takes 44; a boxed note is an ink block as high as its text plus 14; the heading font is
// typeface 4 letter-spaced by 0.12.
#include "ImageProbe.h"
#include "ui/look/FontSet.h"
#include "ui/look/PaperStyle.h"

#include <gtest/gtest.h>

namespace
{
namespace ui = tsr::ui;

// This tells drawn from undrawn only on an image that starts transparent; on a filled background
// it would return true at the first pixel.
bool anyInk (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}

TEST (PaperText, EmptyTextsTakeNoRoomAndDrawNothing)
{
    // The start value of -1 can't be mistaken for a result, so the 0 checked below must come from
    // drawParagraph.
    float taken = -1.0f;
    const auto image = tsr::test::paintImage (300, 100, 1.0f,
                                              [&] (juce::Graphics& g)
                                              {
                                                  taken = ui::drawParagraph (g, {}, {0, 0, 300, 100}, 13.0f, 1.0f);
                                                  // Both forms are tried, because a boxed note with no
                                                  // text could still leave an ink block as high as its
                                                  // padding of 14.
                                                  ui::drawPaperNote (g, {0, 0, 300, 100}, {}, true);
                                                  ui::drawPaperNote (g, {0, 0, 300, 100}, {}, false);
                                              });
    EXPECT_EQ (taken, 0.0f);
    EXPECT_EQ (ui::measureParagraph ({}, 300.0f, 13.0f), 0.0f);
    EXPECT_FALSE (anyInk (image));
}

TEST (PaperText, AParagraphWrapsAndReportsItsHeight)
{
    const juce::String text ("one two three four five six seven eight nine ten eleven twelve");
    // 2000 px is far more than the text needs, so this is the height of a single line and the
    // yardstick for the wrapped one.
    const float wide = ui::measureParagraph (text, 2000.0f, 13.0f);
    const float narrow = ui::measureParagraph (text, 120.0f, 13.0f);
    EXPECT_GE (wide, 13.0f); // one line
    EXPECT_LT (wide, 20.0f);
    EXPECT_GT (narrow, 2.5f * wide); // several lines, each 0.42 of the height apart
    // The paragraph is drawn at the same 120 px it was measured at. The two heights must agree, or
    // a caller that reserves room by measuring would overlap or leave gaps.
    float drawn = 0.0f;
    tsr::test::paintImage (120, 400, 1.0f,
                           [&] (juce::Graphics& g) { drawn = ui::drawParagraph (g, text, {0, 0, 120, 400}, 13.0f, 5.0f); });
    EXPECT_FLOAT_EQ (drawn, narrow);
}

TEST (PaperText, ABoxedNoteIsAnInkBlockTheHeightOfItsTextPlus14)
{
    const juce::String text ("The download was incomplete. Try again.");
    // The layout width is the 400 px box less 24. It has to match the width the note wraps its
    // text to, or the line count and so the expected height could differ.
    const float textHeight = ui::layoutPaperText (text, 376.0f, 13.0f, ui::paper::ink).getHeight();
    const auto image = tsr::test::paintImage (400, 120, 1.0f,
                                              [&] (juce::Graphics& g) { ui::drawPaperNote (g, {0, 0, 400, 120}, text, true); });
    // Rounding up gives the first row wholly below the block. A text height of 15.6 would make
    // 29.6, so bottom is 30: row 28 is still full ink and row 32 is untouched, although the area
    // passed in is 120 high.
    const int bottom = (int)std::ceil (textHeight + 14.0f);
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), ui::paper::ink.getARGB());
    EXPECT_EQ (image.getPixelAt (397, bottom - 2).getARGB(), ui::paper::ink.getARGB());
    EXPECT_EQ (image.getPixelAt (200, bottom + 2).getAlpha(), 0);
}

TEST (PaperText, AHeadingTakes44AndTheHeadingFontIsSpaced)
{
    float taken = 0.0f;
    // The area is only 40 high, so the 44 returned can't simply be the height passed in.
    tsr::test::paintImage (400, 60, 1.0f, [&] (juce::Graphics& g)
                           { taken = ui::drawPaperHeading (g, {0, 0, 400, 40}, "01", "Update available"); });
    EXPECT_EQ (taken, 44.0f);

    const auto font = ui::paperHeadingFont (11.0f);
    EXPECT_FLOAT_EQ (font.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.12f);
    // Only the typeface names are compared, since the spacing would make the two fonts unequal as
    // a whole.
    EXPECT_EQ (font.getTypefaceName(), tsr::ui::FontSet::font (4, 11.0f).getTypefaceName());
}

TEST (PaperText, APaperEditorTakesThePapersColoursAndIndents)
{
    juce::TextEditor editor;
    ui::stylePaperEditor (editor, 13.0f);
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), ui::paper::sheet);
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), ui::paper::ink);
    // The selection colour is the ink at a low alpha, so selected text stays readable through it.
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId), ui::paper::ink.withAlpha (0.18f));
    EXPECT_TRUE (editor.findColour (juce::TextEditor::shadowColourId).isTransparent());
    EXPECT_EQ (editor.getLeftIndent(), 14);
    EXPECT_EQ (editor.getTopIndent(), 0);
    EXPECT_EQ (editor.getFont().getHeight(), 13.0f);
}

} // namespace
