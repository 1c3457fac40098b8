/*
 * forEachBrokenText derives damaged texts from goodMap and passes them to checkReading, which
 * loads each into a new MidiMapping and tests the result. What the text names is collected
 * separately from the parsed XML, so the reader is not checked against itself. Text that does not
 * parse is read as an invalid tree and must meet the same conditions.
 */
#include "MidiTestSupport.h"
#include "engine/midi/HostParamIds.h"
#include "engine/model/PadParamTable.h"
#include "support/BrokenXml.h"

#include <gtest/gtest.h>

#include <bitset>

// A "MidiMap" element broken at every byte: reading never crashes, keeps every value in its
// range, gives no note to two pads, and binds nothing that a "Binding" element of the broken
// text does not name.

namespace tsr
{
namespace
{
using namespace test;

// The three bindings cover each source, mode and target kind once. In padNotesAll the first 16
// entries stand for bank A, so 60, 61, 127 and -1 belong to pads 16..19.
const std::string goodMap =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<MidiMap inputChannel="2" playMode="1" keysPad="17" channelSelectsBank="1" followBank="0" midiThru="1" )"
    R"(padNotes="40,41,42,43" padNotesAll="40,41,42,43,0,0,0,0,0,0,0,0,0,0,0,0,60,61,127,-1">)"
    R"(<Binding source="1" channel="-1" number="74" mode="0" kind="1" param="flt_cut" pad="-1"/>)"
    R"(<Binding source="2" channel="9" number="36" mode="1" kind="2" param="macro_8" pad="-1"/>)"
    R"(<Binding source="3" channel="0" number="5" mode="2" kind="3" action="3" pad="12"/>)"
    R"(</MidiMap>)";

// What the broken text names: the "param" texts and the action numbers of its "Binding"
// elements, read straight from the parsed XML.
struct Named
{
    juce::StringArray params;
    int bindingElements = 0;
};

// Looks at direct children only and ignores the root's tag. Without XML the result is empty, so
// the checks then allow no binding. An element without "param" adds an empty string.
Named namedIn (const juce::XmlElement* xml)
{
    Named named;
    if (xml == nullptr)
        return named;
    for (const auto* child : xml->getChildIterator())
    {
        if (!child->hasTagName ("Binding"))
            continue;
        ++named.bindingElements;
        named.params.add (child->getStringAttribute ("param"));
    }
    return named;
}

// A failed ASSERT leaves this function only, so the texts that follow are still tried.
void checkReading (const std::string& text)
{
    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int)text.size()));
    MidiMapping mapping;
    mapping.readState (xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree());

    ASSERT_TRUE (mapping.inputChannel >= -1 && mapping.inputChannel <= 15) << text;
    ASSERT_TRUE (mapping.playMode >= 0 && mapping.playMode <= 2) << text;
    ASSERT_TRUE (mapping.keysPad >= -1 && mapping.keysPad <= 415) << text;

    // One bit per note. -1 is skipped because many pads may have no note, and the range check has
    // to come before the note is used as an index.
    std::bitset<128> taken;
    for (const auto& padNote : mapping.padNotes)
    {
        const int note = padNote.load();
        ASSERT_TRUE (note >= -1 && note <= 127) << text;
        if (note >= 0)
        {
            ASSERT_FALSE (taken[(size_t)note]) << "note " << note << " twice from\n" << text;
            taken.set ((size_t)note);
        }
    }

    const auto named = namedIn (xml.get());
    const auto list = mapping.bindings();
    // Fewer bindings than elements is fine: unusable elements are dropped, and a later one
    // replaces an earlier one with the same target.
    ASSERT_LE ((int)list.size(), named.bindingElements) << text;

    for (const auto& [slot, b] : list)
    {
        ASSERT_NE (b.source, MidiMapping::Source::none) << text;
        ASSERT_TRUE (b.channel >= -1 && b.channel <= 15) << text;
        ASSERT_TRUE (b.number >= 0 && b.number <= 127) << text;
        ASSERT_TRUE (b.target.pad >= -1 && b.target.pad <= 415) << text;

        switch (b.target.kind)
        {
            case MidiMapping::TargetKind::padParam:
                // The bound index is turned back into its id, which must occur in the text with
                // the same case. A damaged id must therefore drop the binding rather than select
                // some other parameter.
                ASSERT_TRUE (named.params.contains (padParamTable[(size_t)b.target.index].id, false)) << text;
                break;
            case MidiMapping::TargetKind::hostParam:
                ASSERT_TRUE (named.params.contains (hostParamIds[(size_t)b.target.index], false)) << text;
                break;
            case MidiMapping::TargetKind::action:
                // Actions are stored as numbers and clamped when read, so there is no name to
                // compare, only a range.
                ASSERT_TRUE (b.target.index >= 0 && b.target.index <= 11) << text;
                break;
            default:
                FAIL() << "a binding without a target from\n" << text;
        }
    }
}

// Guards the starting text: if goodMap itself could not be read, the broken variants would mostly
// test the default mapping.
TEST (MidiMapFuzz, TheUnbrokenMapReadsAsWritten)
{
    MidiMapping mapping;
    mapping.readState (juce::ValueTree::fromXml (*juce::parseXML (goodMap)));
    EXPECT_EQ (mapping.bindings().size(), 3u);
    EXPECT_EQ (mapping.padNotes[18].load(), 127);
}

TEST (MidiMapFuzz, BrokenXmlNeverCrashesNorBindsWhatItDoesNotName)
{
    // Characters that matter to XML syntax, to number parsing and to the comma-separated note
    // lists.
    forEachBrokenText (goodMap, R"("<>/=09-_x, )", checkReading);
}

TEST (MidiMapFuzz, BrokenBytesNeverCrash)
{
    // Bytes that are no UTF-8 and a control byte, at every position.
    forEachBrokenText (goodMap, "\xff\xc3\x80\x01", checkReading);
}

} // namespace
} // namespace tsr
