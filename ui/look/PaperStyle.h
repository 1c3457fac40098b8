#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

// The printed-paper style of the dialogs that are not part of the hardware (the update dialog
// and the About pages): near-white paper, near-black ink, letter-spaced monospaced headings
// and a halftone drop shadow. Free painters; they keep no state. Message thread.

namespace paper
{
const juce::Colour sheet{0xfff3f2ee}; // paper: sheet, secondary button face, text on ink
const juce::Colour ink{0xff0b0b0b};   // text, borders, title bar, primary button face
const juce::Colour grey{0xff8f8c86};  // the third cell colour of the maker's mark
} // namespace paper

/** Typeface 4 (Plex Mono SemiBold) at the height, letters spaced by 0.12 of the height. */
juce::Font paperHeadingFont (float height);

/** The text in typeface 3 (Plex Mono Medium) at the height in the colour, lines 0.42 of the
    height apart, wrapped by word to the width, aligned top-left. */
juce::TextLayout layoutPaperText (const juce::String& text, float width, float height, juce::Colour colour);

/** The height of layoutPaperText for the text; 0 for an empty text. */
float measureParagraph (const juce::String& text, float width, float height);

/** Draws the text in ink at the alpha (clamped to 0..1), laid out to the area's width from its
    top-left corner; returns the height taken (0, and nothing drawn, for an empty text). */
float drawParagraph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                     float alpha);

/** A 13 px note: boxed, paper text on an ink block as high as the text plus 14; otherwise a
    paragraph at alpha 0.75. Nothing for an empty text. */
void drawPaperNote (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool boxed);

/** A kicker ("01") and an upper-cased title in typeface 10 at 36; returns 44, its height. */
float drawPaperHeading (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& kicker,
                        const juce::String& title);

/** Gives a text editor the paper's colours and typeface 4 at the height, indented 14 at the
    left and centred vertically. */
void stylePaperEditor (juce::TextEditor& editor, float height);

/** Fills dots of the radius centred on every multiple of pitch (in the context's coordinates)
    whose dot touches the area, in the current colour. */
void fillDotGrid (juce::Graphics& g, juce::Rectangle<float> area, float pitch, float radius);

/** The halftone shadow of a sheet: dots of radius 1.25 on a 5 px grid in ink at alpha 0.9 over
    the sheet moved 12 px right and down, the sheet itself left out, so a dotted band shows
    along its right and bottom edges. */
void drawPaperShadow (juce::Graphics& g, juce::Rectangle<int> sheet);

} // namespace tsr::ui
