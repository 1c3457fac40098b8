// The eleven embedded typefaces: each is the file kept in resources/fonts, loads from memory,
// reports its family and style, has a glyph for every printable ASCII character and draws at the
// size and on the baseline its file gives; a set made from unusable bytes draws in the default
// font at the asked height.
#include "ui/look/FontSet.h"
#include "TrueTypeFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using tsr::ui::FontSet;

struct Face
{
    const char* file;
    // The typographic family and style, as Linux's FreeType reports them.
    const char* family;
    const char* style;
    // The full name in the file's name table, which is what Windows' GDI loader reports.
    const char* fullName;
};

// Family and style from the typeface table; the names inside the files checked with
// fontTools when the files were made.
constexpr std::array<Face, FontSet::size> faces{{
    {"IBMPlexSansCondensed-Medium.ttf", "IBM Plex Sans Condensed", "Medium", "IBM Plex Sans Cond Medm"},
    {"IBMPlexSansCondensed-SemiBold.ttf", "IBM Plex Sans Condensed", "SemiBold", "IBM Plex Sans Cond SmBld"},
    {"IBMPlexSansCondensed-Bold.ttf", "IBM Plex Sans Condensed", "Bold", "IBM Plex Sans Cond Bold"},
    {"IBMPlexMono-Medium.ttf", "IBM Plex Mono", "Medium", "IBM Plex Mono Medm"},
    {"IBMPlexMono-SemiBold.ttf", "IBM Plex Mono", "SemiBold", "IBM Plex Mono SmBld"},
    {"ChakraPetch-BoldItalic.ttf", "Chakra Petch", "Bold Italic", "Chakra Petch Bold Italic"},
    {"ChakraPetch-Bold.ttf", "Chakra Petch", "Bold", "Chakra Petch Bold"},
    {"Exo2-ExtraBoldItalic.ttf", "Exo 2 ExtraBold", "Italic", "Exo 2 ExtraBold Italic"},
    {"ParterreDisplay-SemiBoldItalic.ttf", "Parterre Display", "SemiBold Italic",
     "Parterre Display SemiBold Italic"},
    {"ArchivoExpanded-Black.ttf", "Archivo Expanded", "Black", "Archivo Expanded Black"},
    {"ArchivoExtraCondensed-ExtraBold.ttf", "Archivo ExtraCondensed", "ExtraBold",
     "Archivo ExtraCondensed ExtraBold"},
}};

juce::File fontFile (const char* name)
{
    return juce::File (TSR_TEST_SOURCE_DIR).getChildFile ("resources/fonts").getChildFile (name);
}

TEST (FontSetTest, EmbeddedBytesAreTheFilesInResources)
{
    const auto embedded = FontSet::embeddedFaces();
    for (size_t n = 0; n < faces.size(); ++n)
    {
        juce::MemoryBlock file;
        ASSERT_TRUE (fontFile (faces[n].file).loadFileAsData (file)) << faces[n].file;
        ASSERT_EQ (embedded[n].bytes, file.getSize()) << faces[n].file;
        EXPECT_EQ (std::memcmp (embedded[n].data, file.getData(), file.getSize()), 0) << faces[n].file;
    }
}

TEST (FontSetTest, EveryFaceReportsItsFamilyAndStyle)
{
    for (size_t n = 0; n < faces.size(); ++n)
    {
        const auto typeface = FontSet::get().typeface ((int)n);
        ASSERT_NE (typeface, nullptr) << "typeface " << n;
        const auto name = typeface->getName();
        const auto style = typeface->getStyle();
#if JUCE_WINDOWS
        EXPECT_EQ (name, juce::String (faces[n].fullName)) << "typeface " << n;
#else
        EXPECT_EQ (name, juce::String (faces[n].family)) << "typeface " << n;
        EXPECT_EQ (style, juce::String (faces[n].style)) << "typeface " << n;
#endif
    }
}

TEST (FontSetTest, EveryFaceHasGlyphsForPrintableAscii)
{
    // The framework quietly draws a missing glyph from another font, so ask the file itself.
    const auto embedded = FontSet::embeddedFaces();
    for (size_t n = 0; n < faces.size(); ++n)
    {
        const tsr::test::TrueTypeFile file (embedded[n].data, embedded[n].bytes);
        for (std::uint32_t c = 0x20; c < 0x7f; ++c)
            EXPECT_NE (file.glyphFor (c), 0u) << faces[n].file << " lacks '" << (char)c << "'";
        EXPECT_EQ (file.glyphFor (0x10ffff), 0u);
    }
}

TEST (FontSetTest, EveryFaceDrawsAtTheSizeAndOnTheBaselineOfItsFile)
{
    // A font's height is its face's line ascent plus descent (hhea), so at a height of that many
    // pixels one pixel is one font unit: the ascent (where text boxes put the baseline), every
    // glyph's place (the advances before it) and the box around its outline above and below the
    // baseline must come out as the file has them. Windows hands the
    // outlines over hinted at a size of one pixel a unit, which moves a point by a unit or two
    // (wine's hinting puts the top of Exo 2's "2" at 700 instead of 702), hence the tolerance.
    constexpr float tolerance = 2.0f; // font units, here pixels
    const juce::String text = "Tessara Hgjpqy 0123 ([{|}]) @&%? The quick brown fox jumps over the lazy dog.";
    const auto embedded = FontSet::embeddedFaces();
    for (size_t n = 0; n < faces.size(); ++n)
    {
        const tsr::test::TrueTypeFile file (embedded[n].data, embedded[n].bytes);
        const auto lineHeight = file.lineAscent() + file.lineDescent();
        ASSERT_GT (lineHeight, 0) << faces[n].file;
        const auto font = FontSet::font ((int)n, (float)lineHeight);
        EXPECT_NEAR (font.getAscent(), (float)file.lineAscent(), tolerance) << faces[n].file;

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        ASSERT_EQ (glyphs.getNumGlyphs(), text.length()) << faces[n].file;
        // The largest miss of any glyph's place or box edge, and the character it was in.
        float worst = 0.0f;
        juce::String worstAt;
        const auto miss = [&worst, &worstAt] (float got, float wanted, juce::juce_wchar c, const char* what)
        {
            if (std::abs (got - wanted) > worst)
            {
                worst = std::abs (got - wanted);
                worstAt = juce::String::charToString (c) + " " + what + ": " + juce::String (got) +
                          " instead of " + juce::String (wanted);
            }
        };
        int x = 0;
        for (int i = 0; i < text.length(); ++i)
        {
            const auto c = text[i];
            const auto glyph = file.glyphFor ((std::uint32_t)c);
            const auto& placed = glyphs.getGlyph (i);
            miss (placed.getLeft(), (float)x, c, "place");
            const auto box = file.box (glyph);
            if (box.xMax > box.xMin)
            {
                juce::Path outline;
                placed.createPath (outline);
                const auto drawn = outline.getBounds();
                miss (drawn.getX(), (float)(x + box.xMin), c, "left");
                miss (drawn.getRight(), (float)(x + box.xMax), c, "right");
                miss (drawn.getY(), (float)-box.yMax, c, "top");
                miss (drawn.getBottom(), (float)-box.yMin, c, "bottom");
            }
            x += file.advance (glyph);
        }
        EXPECT_NEAR (font.getStringWidthFloat (text), (float)x, tolerance) << faces[n].file;
        EXPECT_LE (worst, tolerance) << faces[n].file << ": " << worstAt;
    }
}

TEST (FontSetTest, FontIsTheFaceAtTheAskedHeight)
{
    for (int n = 0; n < FontSet::size; ++n)
    {
        const auto font = FontSet::font (n, 13.5f);
        EXPECT_FLOAT_EQ (font.getHeight(), 13.5f);
        EXPECT_EQ (font.getTypefacePtr(), FontSet::get().typeface (n)) << "typeface " << n;
        EXPECT_GT (font.getStringWidthFloat ("Tessara"), 10.0f);
    }
    EXPECT_EQ (&FontSet::get(), &FontSet::get());
}

TEST (FontSetTest, UnusableBytesGiveTheDefaultFontAtTheAskedHeight)
{
    static const unsigned char junk[] = "this is not a font, only some text that pretends to be one.";
    static const unsigned char header[] = {0, 1, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0};
    std::array<FontSet::FaceData, FontSet::size> data{};
    data[1] = {junk, sizeof (junk)};
    data[2] = {header, sizeof (header)};
    data[3] = {junk, 0};
    const FontSet set (data);
    for (int n = 0; n < FontSet::size; ++n)
    {
        EXPECT_EQ (set.typeface (n), nullptr) << "typeface " << n;
        const auto font = set.makeFont (n, 17.0f);
        EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
}

TEST (FontSetTest, BrokenFontFilesNeverCrashTheLoader)
{
    // One real face cut short and with bytes overwritten, each given to the loader: every
    // result is either a face or the default font, at the asked height.
    const auto real = FontSet::embeddedFaces()[6];
    const auto* bytes = static_cast<const unsigned char*> (real.data);
    std::vector<std::vector<unsigned char>> broken;
    for (const std::size_t length : {std::size_t (0), std::size_t (4), std::size_t (11), std::size_t (12),
                                     std::size_t (100), std::size_t (1000), real.bytes / 2, real.bytes - 1})
        broken.emplace_back (bytes, bytes + length);
    for (std::size_t at = 0; at < 600; ++at)
    {
        std::vector<unsigned char> copy (bytes, bytes + real.bytes);
        copy[at] ^= 0xa5;
        broken.push_back (std::move (copy));
    }
    for (const auto& file : broken)
    {
        std::array<FontSet::FaceData, FontSet::size> data{};
        data[0] = {file.data(), file.size()};
        const FontSet set (data);
        const auto font = set.makeFont (0, 12.0f);
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
        (void)font.getStringWidthFloat ("Broken? 0123");
    }
}

} // namespace
