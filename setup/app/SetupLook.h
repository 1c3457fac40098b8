#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The installer's own flat look: its colours, its typefaces (the instrument's embedded font
// files, one copy in the repository) and the painters its window draws with.

namespace ovrix::setup
{

namespace colours
{
inline const juce::Colour backdrop { 0xff1c1c1d };
inline const juce::Colour ink { 0xff0b0b0b };
inline const juce::Colour paper { 0xfff3f2ee };
inline const juce::Colour accent { 0xfff3f2ee };
inline const juce::Colour text { 0xffe7e2d5 };
inline const juce::Colour muted { 0xffb2ada2 };
inline const juce::Colour dim { 0xff7d7970 };
inline const juce::Colour line { 0xff3a3a3b };
inline const juce::Colour face { 0xff2a2a2b };
inline const juce::Colour shadow { 0xff000000 };
inline const juce::Colour grey { 0xff8f8c86 };
inline const juce::Colour amber { 0xffa88434 };
} // namespace colours

/** Six of the instrument's embedded typefaces, by the installer's own index: 0 Archivo
    Expanded Black, 1 Archivo ExtraCondensed ExtraBold, 2 IBM Plex Sans Condensed Medium,
    3 its SemiBold, 4 IBM Plex Mono Medium, 5 Playfair Display SemiBold Italic. */
class BrandFonts
{
public:
    static constexpr int size = 6;

    /** The set, made on the first call (thread-safe) and kept until the program ends. */
    static const BrandFonts& get();

    juce::Typeface::Ptr typeface (int index) const noexcept;

private:
    BrandFonts();
    std::array<juce::Typeface::Ptr, size> faces;
};

/** Entry `index` of the brand fonts at a height, no extra kerning. */
juce::Font brandFont (int index, float height);

/** The mono face (entry 4) at a height, with extra kerning 0.12. */
juce::Font monoFont (float height);

/** The wordmark's faces, shared with the instrument. */
juce::Font wordmarkFont (float height);
juce::Font wordmarkItalicFont (float height);

/** The face colour of a button in one state: disabled darkens its brightness, pressed darkens
    each channel, hovering lightens each channel towards white. */
juce::Colour buttonFaceColour (juce::Colour base, bool enabled, bool down, bool highlighted);

/** The maker's pixel mark fitted and centred into a box: the 16-cell mark for boxes of at
    most 20 pixels, else the 32-cell mark. Cell edges round to whole pixels, so neighbours
    meet without seams and no cell vanishes. */
void drawPixelMark (juce::Graphics& g, juce::Rectangle<float> box);

/** Round dots on a square grid from the rectangle's top-left corner. */
void drawDotGrid (juce::Graphics& g, juce::Rectangle<float> area, float pitch, float radius, juce::Colour colour);

/** Word-wrapped text from the rectangle's top-left corner; its height does not cut the text. */
void drawSetupParagraph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float size,
                         juce::Colour colour);

} // namespace ovrix::setup
