#pragma once

#include <cstddef>

namespace tsr::platform
{

/** How deep a document read from outside (an update feed, a plug-in state block, a profile, the
    installer's records) may nest. JUCE's JSON and XML parsers, and the destructors and writers
    of what they build, recurse once per level, so a crafted text thousands of levels deep
    overflows the stack of the thread reading it. Nothing this program writes comes near this. */
inline constexpr int maxOutsideNesting = 64;

/** True when no array or object in a JSON text nests deeper than `maxDepth`. Brackets inside
    strings do not count; strings are in double or single quotes, as JUCE's parser reads them.
    Only the depth is judged: a text that is otherwise malformed or cut short passes here and
    is refused by the parser. */
bool jsonNestingWithin (const char* text, std::size_t size, int maxDepth = maxOutsideNesting);

/** True when no element of an XML text nests deeper than `maxDepth`, read the way JUCE's
    XmlDocument reads it: comments, CDATA sections, processing instructions, the document type
    and quoted attribute values are skipped as the parser skips them, so a '<' inside them does
    not count. Where the parser would meet an error (and refuse the text in the end, though it
    may descend further first), at an entity other than the five named ones and numeric
    references, and at a text the parser would loop on for ever, the answer is false. */
bool xmlNestingWithin (const char* text, std::size_t size, int maxDepth = maxOutsideNesting);

} // namespace tsr::platform
