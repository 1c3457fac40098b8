#include "ui/look/FontSet.h"

#include <TsrResources.h>

namespace tsr::ui
{

namespace
{

std::uint32_t bigEndian32 (const unsigned char* p) noexcept
{
    return ((std::uint32_t)p[0] << 24) | ((std::uint32_t)p[1] << 16) | ((std::uint32_t)p[2] << 8) | p[3];
}

// The platform loaders are given only a whole TrueType or OpenType file: a known version tag,
// a table directory inside the data, the tables every face needs, and every table matching
// its checksum. JUCE's Linux loader follows a null face when FreeType rejects a file, so a
// damaged file must never reach it.
bool isWholeFontFile (const FontSet::FaceData& face) noexcept
{
    if (face.data == nullptr || face.bytes < 12)
        return false;
    const auto* p = static_cast<const unsigned char*> (face.data);
    const auto version = bigEndian32 (p);
    if (version != 0x00010000u && version != 0x4f54544fu && version != 0x74727565u)
        return false;
    const std::size_t tables = ((std::size_t)p[4] << 8) | p[5];
    if (tables == 0 || 12 + tables * 16 > face.bytes)
        return false;

    // The tables a scalable face cannot do without, outlines either as TrueType (glyf, loca)
    // or as CFF.
    constexpr std::uint32_t needed[] = {0x636d6170u /* cmap */,
                                        0x68656164u /* head */,
                                        0x68686561u /* hhea */,
                                        0x686d7478u /* hmtx */,
                                        0x6d617870u /* maxp */,
                                        0x6e616d65u /* name */,
                                        0x706f7374u /* post */};
    int found = 0, glyf = 0, loca = 0, cff = 0;
    for (std::size_t i = 0; i < tables; ++i)
    {
        const auto* record = p + 12 + i * 16;
        const auto tag = bigEndian32 (record);
        const std::size_t offset = bigEndian32 (record + 8);
        const std::size_t length = bigEndian32 (record + 12);
        if (offset > face.bytes || length > face.bytes - offset)
            return false;

        // The sum of the table's big-endian 32-bit words, the last one padded with zeros; the
        // head table's checksum adjustment (its third word) counts as zero.
        std::uint32_t sum = 0;
        for (std::size_t at = 0; at < length; at += 4)
        {
            unsigned char word[4] = {};
            for (std::size_t k = 0; k < 4 && at + k < length; ++k)
                word[k] = p[offset + at + k];
            if (tag == 0x68656164u && at == 8)
                continue;
            sum += bigEndian32 (word);
        }
        if (sum != bigEndian32 (record + 4))
            return false;

        for (const auto tagNeeded : needed)
            found += tag == tagNeeded ? 1 : 0;
        glyf += tag == 0x676c7966u ? 1 : 0;
        loca += tag == 0x6c6f6361u ? 1 : 0;
        cff += tag == 0x43464620u ? 1 : 0;
    }
    return found == (int)std::size (needed) && ((glyf == 1 && loca == 1) || cff == 1);
}

juce::Typeface::Ptr makeTypeface (const FontSet::FaceData& face)
{
    if (!isWholeFontFile (face))
        return {};
    auto typeface = juce::Typeface::createSystemTypefaceFor (face.data, face.bytes);
    // A loader that could not read the file still hands back an object, but without a name.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return {};
    return typeface;
}

} // namespace

juce::Typeface::Ptr typefaceFromData (const void* data, std::size_t bytes)
{
    return makeTypeface ({data, bytes});
}

FontSet::FontSet (const std::array<FaceData, size>& facesToLoad)
{
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = makeTypeface (facesToLoad[i]);
}

const FontSet& FontSet::get()
{
    static const FontSet set (embeddedFaces());
    return set;
}

juce::Font FontSet::font (int typeface, float height)
{
    return get().makeFont (typeface, height);
}

std::array<FontSet::FaceData, FontSet::size> FontSet::embeddedFaces() noexcept
{
    using namespace TsrResources;
    return {{{IBMPlexSansCondensedMedium_ttf, (std::size_t)IBMPlexSansCondensedMedium_ttfSize},
             {IBMPlexSansCondensedSemiBold_ttf, (std::size_t)IBMPlexSansCondensedSemiBold_ttfSize},
             {IBMPlexSansCondensedBold_ttf, (std::size_t)IBMPlexSansCondensedBold_ttfSize},
             {IBMPlexMonoMedium_ttf, (std::size_t)IBMPlexMonoMedium_ttfSize},
             {IBMPlexMonoSemiBold_ttf, (std::size_t)IBMPlexMonoSemiBold_ttfSize},
             {ChakraPetchBoldItalic_ttf, (std::size_t)ChakraPetchBoldItalic_ttfSize},
             {ChakraPetchBold_ttf, (std::size_t)ChakraPetchBold_ttfSize},
             {Exo2ExtraBoldItalic_ttf, (std::size_t)Exo2ExtraBoldItalic_ttfSize},
             {ParterreDisplaySemiBoldItalic_ttf, (std::size_t)ParterreDisplaySemiBoldItalic_ttfSize},
             {ArchivoExpandedBlack_ttf, (std::size_t)ArchivoExpandedBlack_ttfSize},
             {ArchivoExtraCondensedExtraBold_ttf, (std::size_t)ArchivoExtraCondensedExtraBold_ttfSize}}};
}

juce::Font FontSet::makeFont (int typeface, float height) const
{
    if (auto face = this->typeface (typeface))
        return juce::Font (face).withHeight (height);
    return juce::Font (height);
}

juce::Typeface::Ptr FontSet::typeface (int n) const noexcept
{
    return faces[(size_t)juce::jlimit (0, size - 1, n)];
}

} // namespace tsr::ui
