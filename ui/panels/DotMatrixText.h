#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace tsr::ui
{

/** The seven row bytes of a 5 by 7 dot-matrix character, top row first; bit 4 is the leftmost
    column. Lower-case letters read as upper case, "|" as "!", "~" as "-" and anything else
    outside 32..95 as "?". */
std::array<std::uint8_t, 7> dotMatrixGlyph (juce::juce_wchar c) noexcept;

/** The dot pitch that text of this many characters gets in a box: as high as a seventh-and-a-bit
    of the box, at most maxDot, narrow enough for every character, never below 0.8 px. */
float dotMatrixPitch (juce::Rectangle<float> box, int characters, float maxDot) noexcept;

/** Text of the LCD screen: 5 by 7 glyphs in cells six dots wide, vertically centred in the box;
    what does not fit is cut, never squeezed. Unset dots are drawn in off when it is not fully
    transparent. */
void drawDotMatrixText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                        juce::Justification justification, juce::Colour on, juce::Colour off, float maxDot);

} // namespace tsr::ui
