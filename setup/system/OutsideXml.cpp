#include "OutsideXml.h"

#include "platform/TextNesting.h"

namespace ovrix::setup
{
namespace
{
OutsideXml tooLarge (juce::int64 maxBytes)
{
    return {nullptr, "it is larger than " + juce::String (maxBytes) + " bytes"};
}
} // namespace

OutsideXml readOutsideXml (const juce::File& file, const juce::String& rootTag, juce::int64 maxBytes)
{
    if (! file.existsAsFile())
        return { nullptr, "it is missing" };

    juce::MemoryBlock bytes;

    // Read no further than just past the limit, however large the file is.
    if (juce::FileInputStream in (file); in.openedOk())
        in.readIntoMemoryBlock (bytes, maxBytes + 1);
    else
        return { nullptr, "it cannot be read" };

    if (static_cast<juce::int64> (bytes.getSize()) > maxBytes)
        return tooLarge (maxBytes);

    return parseOutsideXml (
        juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize())), rootTag,
        maxBytes);
}

OutsideXml parseOutsideXml (const juce::String& text, const juce::String& rootTag, juce::int64 maxBytes)
{
    if (text.getNumBytesAsUTF8() > static_cast<size_t> (maxBytes))
        return tooLarge (maxBytes);

    // Nothing the installer writes declares a document type, and JUCE's handling of one
    // opens the files it names.
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return { nullptr, "it declares a document type" };

    // The depth check also refuses markup JUCE's parser would misread (entities it does not
    // know, text it would loop on): nothing the installer writes holds either.
    if (! tsr::platform::xmlNestingWithin (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return { nullptr, "it nests deeper than " + juce::String (tsr::platform::maxOutsideNesting)
                              + " levels or is not well-formed XML" };

    // Parsed from memory, so the parser has no folder to open other files from.
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();

    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return { nullptr, "it is not complete XML" };

    // The parser takes a text cut short for a whole one ("<ovrixIns" reads as an empty
    // element), so the text must end where its root element closes.
    const auto end = text.trimEnd();

    if (! end.endsWith ("</" + xml->getTagName() + ">")
        && ! (end.endsWith ("/>") && xml->getNumChildElements() == 0 && xml->getAllSubText().isEmpty()))
        return { nullptr, "it is not complete XML" };

    if (rootTag.isNotEmpty() && ! xml->hasTagName (rootTag))
        return { nullptr, "its root element is not " + rootTag };

    return { std::move (xml), {} };
}

} // namespace ovrix::setup
