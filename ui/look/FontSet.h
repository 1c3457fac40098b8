#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>

namespace tsr::ui
{

/** The eleven typefaces embedded in the program, in a fixed order that painters select by
    index: 0-2 IBM Plex Sans Condensed Medium, SemiBold, Bold; 3-4 IBM Plex Mono Medium,
    SemiBold; 5 Chakra Petch Bold Italic; 6 Chakra Petch Bold; 7 Exo 2 ExtraBold Italic; 8 the
    Playfair Display SemiBold Italic instance (named Parterre Display); 9 Archivo Expanded
    Black; 10 Archivo ExtraCondensed ExtraBold.

    The typefaces are made from memory, no file is written. A face whose bytes cannot be used
    keeps an empty handle and its text is drawn in the framework's default font instead. */
class FontSet
{
public:
    static constexpr int size = 11;

    /** The bytes of one TrueType file. */
    struct FaceData
    {
        const void* data = nullptr;
        std::size_t bytes = 0;
    };

    /** Makes the typefaces from the given files, in index order. */
    explicit FontSet (const std::array<FaceData, size>& faces);

    /** The process-wide set of the embedded faces, made on the first call (thread-safe) and
        released when the program exits. */
    static const FontSet& get();

    /** Typeface n of the process-wide set at a height in pixels. */
    static juce::Font font (int typeface, float height);

    /** The embedded TrueType files in index order. */
    static std::array<FaceData, size> embeddedFaces() noexcept;

    /** Typeface n (clamped to 0..10) at a height in pixels; the default font at that height
        when the face could not be made. */
    juce::Font makeFont (int typeface, float height) const;

    /** The handle of typeface n; empty when the face could not be made. */
    juce::Typeface::Ptr typeface (int n) const noexcept;

private:
    std::array<juce::Typeface::Ptr, size> faces;
};

/** A typeface made from the bytes of one embedded font file; empty when the bytes are not a
    whole TrueType or OpenType file or the system's loader cannot read them. */
juce::Typeface::Ptr typefaceFromData (const void* data, std::size_t bytes);

} // namespace tsr::ui
