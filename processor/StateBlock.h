#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

/** What a plug-in state block holds: the project tree, or why there is none. The block is the
    framework's XML-in-binary layout: the magic "VC2!", the length of the text (32 bits, little
    endian), the XML text in UTF-8, a zero byte. */
struct StateBlockReading
{
    enum class Refusal
    {
        none,
        notAStateBlock, // too short, another magic, or a length of 0 or less
        nestedTooDeep,  // more element levels than any project has, or markup the parser would misread
        notXml
    };

    juce::ValueTree tree;
    Refusal refusal = Refusal::none;
};

/** Reads a state block that came from outside (a host's project, a shared preset). A length
    beyond the data reads the bytes present. A text nested deeper than the outside limit is
    refused before it is parsed: the parser recurses once per level, so a crafted block of a
    few hundred kilobytes would otherwise overflow the stack of the thread reading it. */
StateBlockReading readStateBlock (const void* data, int sizeInBytes);

} // namespace tsr
