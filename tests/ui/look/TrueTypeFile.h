/*
 * Answers glyph, line height, advance and outline box queries from the raw big-endian bytes of a
 * font file. The constructor notes where six tables start and picks a cmap subtable; the queries
 * then read through those offsets and change nothing. An offset of 0 stands for a table that was
 * not found, and the number readers give 0 past the end of the file. The bytes are not copied, so
 * the caller's buffer must outlive the object.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace tsr::test
{

/** Reads what a test needs straight from the tables of a TrueType file, independently of the
    font loaders under test: the glyph of a character in the Unicode cmap (subtables of format
    4 and 12 of platform 3, Windows, or 0, Unicode), the line's ascent and descent (hhea), and
    a glyph's advance (hmtx) and outline box (glyf). A missing or cut table reads as zeros. */
class TrueTypeFile
{
public:
    /** The box around every point of a glyph's outline, in font units, y up; all zero for a
        glyph without outline. */
    struct Box
    {
        int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    };

    TrueTypeFile (const void* data, std::size_t bytes)
        : p (static_cast<const unsigned char*> (data)), size (bytes)
    {
        if (size < 12)
            return;
        const auto tables = u16 (4);
        for (std::size_t i = 0; i < tables; ++i)
        {
            const auto record = 12 + i * 16;
            // Returning here skips findCmapSubtable, so glyphFor gives 0, while tables already
            // noted keep their offsets.
            if (record + 16 > size)
                return;
            const auto offset = u32 (record + 8);
            const auto tag = u32 (record);
            // Each tag is compared as one 32-bit number; should a tag occur twice, the later
            // record wins.
            for (auto* table : {&cmap, &head, &hhea, &hmtx, &loca, &glyf})
                if (tag == table->tag)
                    table->offset = offset;
        }
        // Needs the cmap offset, so it has to follow the directory walk.
        findCmapSubtable();
    }

    // Searches the one subtable chosen at construction; with none chosen, both branches are passed
    // over and the result is 0.
    std::uint32_t glyphFor (std::uint32_t character) const
    {
        if (subtableFormat == 12)
        {
            const auto groups = u32 (subtable + 12);
            for (std::size_t i = 0; i < groups; ++i)
            {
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
            const auto starts = ends + segments * 2 + 2;
            const auto deltas = starts + segments * 2;
            const auto ranges = deltas + segments * 2;
            // The range offsets are the last of the four arrays, so this one check covers the
            // reads of all of them in the loop below.
            if (ranges + segments * 2 > size)
                return 0;
            for (std::size_t i = 0; i < segments; ++i)
            {
                if (character > u16 (ends + i * 2) || character < u16 (starts + i * 2))
                    continue;
                const auto delta = u16 (deltas + i * 2);
                const auto rangeOffset = u16 (ranges + i * 2);
                if (rangeOffset == 0)
                    return (character + delta) & 0xffffu;
                // A range offset counts bytes from its own entry, not from the start of the
                // subtable. With an offset of 4, the segment's third character is read 4 + 2 * 2 =
                // 8 bytes past that entry.
                const auto at = ranges + i * 2 + rangeOffset + (character - u16 (starts + i * 2)) * 2;
                if (at + 2 > size)
                    return 0;
                const auto glyph = u16 (at);
                // Glyph 0 means no glyph and must stay 0; adding the delta would turn it into a
                // real index.
                return glyph == 0 ? 0 : (glyph + delta) & 0xffffu;
            }
        }
        return 0;
    }

    /** The line's ascent above and descent below the baseline, both positive, as hhea has them. */
    int lineAscent() const { return hhea.offset != 0 ? s16 (hhea.offset + 4) : 0; }
    // hhea stores the descent as a negative number below the baseline, so -250 comes back as 250.
    int lineDescent() const { return hhea.offset != 0 ? -s16 (hhea.offset + 6) : 0; }

    int advance (std::uint32_t glyph) const
    {
        if (hhea.offset == 0 || hmtx.offset == 0)
            return 0;
        // Glyphs past the last full metric share its advance.
        const auto metrics = u16 (hhea.offset + 34);
        // Without this, metrics - 1 would wrap round to a huge unsigned index.
        if (metrics == 0)
            return 0;
        // Full metrics are 4 bytes, advance first. With 3 of them, glyph 7 reads entry 2, at byte
        // 8.
        return (int)u16 (hmtx.offset + 4 * (glyph < metrics ? glyph : metrics - 1));
    }

    // Takes the box from the glyph's own header instead of working it out from the points.
    Box box (std::uint32_t glyph) const
    {
        if (head.offset == 0 || loca.offset == 0 || glyf.offset == 0)
            return {};
        const bool longOffsets = s16 (head.offset + 50) != 0;
        // Short loca entries hold half the byte offset, so an entry of 100 means byte 200; long
        // entries hold it whole.
        const auto start = longOffsets ? u32 (loca.offset + 4 * glyph) : 2 * u16 (loca.offset + 2 * glyph);
        const auto end =
            longOffsets ? u32 (loca.offset + 4 * glyph + 4) : 2 * u16 (loca.offset + 2 * glyph + 2);
        // Equal neighbouring offsets mark a glyph without outline, such as a space. Reading on
        // would return the box of the glyph stored next.
        if (end <= start)
            return {};
        const auto at = glyf.offset + start;
        return {s16 (at + 2), s16 (at + 4), s16 (at + 6), s16 (at + 8)};
    }

private:
    struct Table
    {
        std::uint32_t tag;
        std::size_t offset = 0;
    };

    // Packs the letters first byte highest, the order in which u32 reads a tag from the file. The
    // array of 5 admits a four-letter literal with its closing null.
    static constexpr std::uint32_t tagOf (const char (&name)[5])
    {
        return (std::uint32_t)name[0] << 24 | (std::uint32_t)name[1] << 16 | (std::uint32_t)name[2] << 8 |
               (std::uint32_t)name[3];
    }

    // Picks one subtable for glyphFor: the first of format 12 if there is one, otherwise the first
    // of format 4. A subtable of another platform, or one that starts past the end, is passed over
    // without ending the search.
    void findCmapSubtable()
    {
        if (cmap.offset == 0 || cmap.offset + 4 > size)
            return;
        const auto subtables = u16 (cmap.offset + 2);
        for (std::size_t i = 0; i < subtables; ++i)
        {
            const auto record = cmap.offset + 4 + i * 8;
            if (record + 8 > size)
                return;
            const auto platform = u16 (record);
            const auto offset = cmap.offset + u32 (record + 4);
            if ((platform != 0 && platform != 3) || offset + 2 > size)
                continue;
            const auto format = u16 (offset);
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

    std::uint32_t u16 (std::size_t at) const
    {
        return at + 2 <= size ? (std::uint32_t) (p[at] << 8 | p[at + 1]) : 0;
    }
    std::uint32_t u32 (std::size_t at) const { return at + 4 <= size ? (u16 (at) << 16 | u16 (at + 2)) : 0; }
    // The cast through 16 bits restores the sign: 0xFF06 reads as -250.
    int s16 (std::size_t at) const { return (int)(std::int16_t)u16 (at); }

    const unsigned char* p;
    std::size_t size;
    Table cmap{tagOf ("cmap")}, head{tagOf ("head")}, hhea{tagOf ("hhea")}, hmtx{tagOf ("hmtx")},
        loca{tagOf ("loca")}, glyf{tagOf ("glyf")};
    std::size_t subtable = 0;
    int subtableFormat = 0;
};

} // namespace tsr::test
