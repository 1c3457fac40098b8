/*
 * Finds the glyph index of a character by walking the raw big-endian bytes of a font file. The
 * constructor goes through the table directory to the cmap and settles on one subtable; glyphFor
 * then searches that subtable on each call and changes nothing. The bytes are not copied, so the
 * caller's buffer must outlive the object.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace tsr::test
{

/** Looks a character up in the Unicode cmap of a TrueType file, independently of the font
    loaders under test: the glyph index, or 0 when the face has no glyph for it (or the file
    has no usable cmap). Reads subtables of format 4 and 12 of platform 3 (Windows) or 0
    (Unicode). */
class TrueTypeCmap
{
public:
    TrueTypeCmap (const void* data, std::size_t bytes)
        : p (static_cast<const unsigned char*> (data)), size (bytes)
    {
        if (size < 12)
            return;
        // Directory records are 16 bytes from byte 12, with the tag first and the table's offset 8
        // bytes in. A directory cut short ends the search, and glyphFor then gives 0.
        const auto tables = u16 (4);
        for (std::size_t i = 0; i < tables; ++i)
        {
            const auto record = 12 + i * 16;
            if (record + 16 > size)
                return;
            if (p[record] == 'c' && p[record + 1] == 'm' && p[record + 2] == 'a' && p[record + 3] == 'p')
                cmap = u32 (record + 8);
        }
        if (cmap == 0 || cmap + 4 > size)
            return;
        const auto subtables = u16 (cmap + 2);
        for (std::size_t i = 0; i < subtables; ++i)
        {
            const auto record = cmap + 4 + i * 8;
            if (record + 8 > size)
                return;
            const auto platform = u16 (record);
            const auto offset = cmap + u32 (record + 4);
            if ((platform != 0 && platform != 3) || offset + 2 > size)
                continue;
            const auto format = u16 (offset);
            // Format 12 replaces a format 4 found earlier, since it also reaches characters above
            // 0xffff; the first format 12 is kept.
            if (format == 12 && (subtable == 0 || subtableFormat == 4))
            {
                subtable = offset;
                subtableFormat = 12;
            }
            else if (format == 4 && subtable == 0)
            {
                subtable = offset;
                subtableFormat = 4;
            }
        }
    }

    std::uint32_t glyphFor (std::uint32_t character) const
    {
        if (subtableFormat == 12)
        {
            const auto groups = u32 (subtable + 12);
            for (std::size_t i = 0; i < groups; ++i)
            {
                // The bounds check also ends the loop when the group count is larger than the file
                // can hold. For a group 0x41 to 0x5A starting at glyph 36, 0x43 gives 36 + 2 = 38.
                const auto g = subtable + 16 + i * 12;
                if (g + 12 > size)
                    return 0;
                if (character >= u32 (g) && character <= u32 (g + 4))
                    return u32 (g + 8) + (character - u32 (g));
            }
            return 0;
        }
        if (subtableFormat == 4 && character <= 0xffff)
        {
            const std::size_t segments = u16 (subtable + 6) / 2;
            const auto ends = subtable + 14;
            // Two padding bytes follow the end codes: with 2 segments, ends lie at +14, starts at
            // +20, deltas at +24 and ranges at +28.
            const auto starts = ends + segments * 2 + 2;
            const auto deltas = starts + segments * 2;
            const auto ranges = deltas + segments * 2;
            if (ranges + segments * 2 > size)
                return 0;
            for (std::size_t i = 0; i < segments; ++i)
            {
                if (character > u16 (ends + i * 2) || character < u16 (starts + i * 2))
                    continue;
                const auto delta = u16 (deltas + i * 2);
                const auto rangeOffset = u16 (ranges + i * 2);
                // The sum wraps at 16 bits, which lets a delta act as negative: 65 + 65507 = 65572
                // gives glyph 36.
                if (rangeOffset == 0)
                    return (character + delta) & 0xffffu;
                const auto at = ranges + i * 2 + rangeOffset + (character - u16 (starts + i * 2)) * 2;
                if (at + 2 > size)
                    return 0;
                const auto glyph = u16 (at);
                return glyph == 0 ? 0 : (glyph + delta) & 0xffffu;
            }
        }
        return 0;
    }

private:
    // Reads past the end give 0, so a cut header looks like an empty one.
    std::uint32_t u16 (std::size_t at) const
    {
        return at + 2 <= size ? (std::uint32_t) (p[at] << 8 | p[at + 1]) : 0;
    }
    std::uint32_t u32 (std::size_t at) const { return at + 4 <= size ? (u16 (at) << 16 | u16 (at + 2)) : 0; }

    const unsigned char* p;
    std::size_t size;
    std::size_t cmap = 0;
    std::size_t subtable = 0;
    int subtableFormat = 0;
};

} // namespace tsr::test
