#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The installer reads XML files that lie in folders other people can write to: install.xml
// in the program folder and, outside Windows, the registry substitute's and the links'
// files. A crafted or damaged file must give a refusal, never a crash: JUCE's parser and
// the tree it builds recurse once per level, so a deep file would overflow the stack; and
// its document type handling reads other files and expands entities into entities.

namespace ovrix::setup
{

/** The largest XML file the installer reads: far above what it writes itself (a few
    kilobytes), far below what would take noticeable memory or time. */
inline constexpr juce::int64 maxOutsideXmlBytes = 1 << 20;

struct OutsideXml
{
    std::unique_ptr<juce::XmlElement> xml; // null when refused
    juce::String refusal;                  // why, as the end of a sentence; empty when read
};

/** Parses the file when it exists, is at most `maxBytes` long, nests no deeper than the
    platform's limit for outside documents, carries no document type declaration and is
    well-formed XML whose root has the given tag (any tag when empty). */
OutsideXml readOutsideXml (const juce::File& file, const juce::String& rootTag = {},
                           juce::int64 maxBytes = maxOutsideXmlBytes);

/** The same for a text already in memory. */
OutsideXml parseOutsideXml (const juce::String& text, const juce::String& rootTag = {},
                            juce::int64 maxBytes = maxOutsideXmlBytes);

} // namespace ovrix::setup
