/*
 * Feeds XML text through fromXml to readState, then checks the public fields, the bindings() list
 * or the XML that writeState produces. Reading starts from the defaults, so what an element leaves
 * out does not survive from earlier use of the mapping. Tables of small elements cover notes and
 * bindings, and a round trip ties reading and writing together.
 */
#include "MidiTestSupport.h"
#include "engine/model/PadParamRules.h"
#include "support/ChildOutput.h"

#include <gtest/gtest.h>

// The "MidiMap" element: six options, the notes of bank A ("padNotes") and of all 416 pads
// ("padNotesAll"), and one "Binding" child per slot in use, naming parameters by id.

namespace tsr
{
namespace
{
using namespace test;

// Text that does not parse gives an invalid tree, which readState takes as a request for the
// default mapping.
juce::ValueTree fromXml (const juce::String& text)
{
    const auto xml = juce::parseXML (text);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// notesFrom (36, 3) gives "36,37,38", without spaces, just as writeState joins the notes.
juce::String notesFrom (int firstNote, int count)
{
    juce::StringArray notes;
    for (int i = 0; i < count; ++i)
        notes.add (juce::String (firstNote + i));
    return notes.joinIntoString (",");
}

// Returns the caller's own mapping so that a call such as writeState can be chained.
MidiMapping& read (MidiMapping& mapping, const juce::String& xml)
{
    mapping.readState (fromXml (xml));
    return mapping;
}

TEST (MidiMapState, AFreshMappingWritesTheDefaultNotesAndNoBinding)
{
    const auto state = MidiMapping().writeState();

    EXPECT_EQ (state.getType().toString(), "MidiMap");
    EXPECT_EQ (state.getNumChildren(), 0);

    // The order matters because it becomes the order of the XML attributes, and the round-trip
    // test compares whole texts.
    const char* order[]{"inputChannel", "playMode", "keysPad",  "channelSelectsBank",
                        "followBank",   "midiThru", "padNotes", "padNotesAll"};
    ASSERT_EQ (state.getNumProperties(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (state.getPropertyName (i).toString(), order[i]);

    const auto xml = state.createXml();
    EXPECT_EQ (xml->getStringAttribute ("inputChannel"), "-1");
    EXPECT_EQ (xml->getStringAttribute ("playMode"), "0");
    EXPECT_EQ (xml->getStringAttribute ("keysPad"), "-1");
    EXPECT_EQ (xml->getStringAttribute ("padNotes"), notesFrom (36, 16));

    const auto all = juce::StringArray::fromTokens (xml->getStringAttribute ("padNotesAll"), ",", {});
    ASSERT_EQ (all.size(), 416);
    // Pad 91 gets the highest MIDI note, 36 + 91 = 127. From pad 92 on no note is left, and the
    // pads are written as -1 instead of being omitted.
    for (int pad = 0; pad < 416; ++pad)
        EXPECT_EQ (all[pad], juce::String (pad < 92 ? 36 + pad : -1)) << pad;
}

TEST (MidiMapState, WritingWhatWasReadGivesIdenticalXml)
{
    MidiMapping original;
    original.inputChannel = 9;
    original.playMode = 2;
    original.keysPad = 300;
    original.channelSelectsBank = true;
    original.midiThru = true;
    // The three calls give the lists different shapes. Note 100 was pad 64's, so pads 3 and 64
    // swap; note 5 was free; pad 7 ends with none.
    original.setPadNote (3, 100);
    original.setPadNote (200, 5);
    original.setPadNote (7, -1);
    original.addBinding (padParamBinding (Source::controlChange, -1, 74, paramIndexForId ("flt_cut")));
    original.addBinding (
        padParamBinding (Source::note, 4, 61, paramIndexForId ("reverse"), 415, Mode::relative));
    original.addBinding (
        {Source::controlChange, 15, 21, Mode::relativeTwosComplement, {TargetKind::hostParam, 13, -1}});
    original.addBinding (actionBinding (Source::programChange, 0, 0, MidiMapping::Action::bankSelect, 25));
    original.addBinding (actionBinding (Source::note, -1, 127, MidiMapping::Action::selectPreviousPad));
    original.removeBinding ({TargetKind::hostParam, 13, -1}); // leaves a hole at slot 2
    original.addBinding ({Source::controlChange, 0, 1, Mode::absolute, {TargetKind::hostParam, 0, -1}});

    const auto first = original.writeState().toXmlString();
    MidiMapping copy;
    // Comparing texts instead of values also catches a change of order or number format.
    const auto second = read (copy, first).writeState().toXmlString();

    EXPECT_EQ (second, first);
    // Five bindings were added, one was removed and one more added, which leaves five.
    EXPECT_EQ (copy.bindings().size(), 5u);
}

struct NoteCase
{
    int pad;
    int note;
};

// The attributes are pasted into the element as they stand. The expected list samples a few pads,
// while the check for duplicates covers all of them.
struct NotesCase
{
    const char* what;
    const char* attributes;
    std::vector<NoteCase> expected;
};

// Bank A comes from padNotes, or from the defaults when it is missing; the first 16 entries of
// padNotesAll are not used. A pad without an entry in the long list takes its bank A note plus 16
// per bank: with 40 on pad 0, pad 87 gets 127 and pad 88 none. Out-of-range values are treated
// differently: 200 becomes 127 in padNotes but none in padNotesAll. Text counts as 0 in both.
const NotesCase notesCases[]{
    {"bank A alone continues bank by bank",
     R"(padNotes="40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55")",
     {{0, 40}, {16, 56}, {32, 72}, {87, 127}, {88, -1}, {415, -1}}},
    {"a duplicate is removed", R"(padNotes="36,36")", {{0, 36}, {1, -1}, {2, 38}, {16, 52}}},
    {"bank A clamps", R"(padNotes="200,-5,abc,7")", {{0, 127}, {1, -1}, {2, 0}, {3, 7}, {4, 40}}},
    {"the long list makes out-of-range none and text 0",
     R"(padNotes="1,2" padNotesAll="0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,200,-3,x,90")",
     {{0, 1}, {1, 2}, {16, -1}, {17, -1}, {18, 0}, {19, 90}, {20, 40 + 16}, {32, 1 + 32}}},
    {"a later pad loses a note an earlier one holds",
     R"(padNotesAll="9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,36,37")",
     {{0, 36}, {16, -1}, {17, -1}, {18, 38 + 16}}},
    {"no notes at all keep the defaults", "", {{0, 36}, {91, 127}, {92, -1}}},
};

TEST (MidiMapState, PadNotesAreReadLenientlyAndNeverTwice)
{
    for (const auto& c : notesCases)
    {
        MidiMapping mapping;
        read (mapping, juce::String ("<MidiMap ") + c.attributes + "/>");
        for (const auto& n : c.expected)
            EXPECT_EQ (mapping.padNotes[(size_t)n.pad].load(), n.note) << c.what << ", pad " << n.pad;

        // Counts the holders of each note. The increment comes before the comparison, so the
        // second pad with the same note fails and is reported with that note.
        std::array<int, 128> holders{};
        for (const auto& note : mapping.padNotes)
        {
            if (note.load() >= 0)
            {
                EXPECT_EQ (++holders[(size_t)note.load()], 1) << c.what << ", note " << note.load();
            }
        }
    }
}

TEST (MidiMapState, OptionsTakeDefaultsAndClamps)
{
    MidiMapping mapping;
    // The element's own name is not checked. "true" and "1" both switch an option on, and a word
    // such as "maybe" counts as off.
    read (mapping, R"(<Anything inputChannel="99" playMode="-3" keysPad="1000" channelSelectsBank="true"
                      followBank="1" midiThru="maybe"/>)");
    EXPECT_EQ (mapping.inputChannel.load(), 15);
    EXPECT_EQ (mapping.playMode.load(), 0);
    EXPECT_EQ (mapping.keysPad.load(), 415);
    EXPECT_TRUE (mapping.channelSelectsBank.load());
    EXPECT_TRUE (mapping.followBank.load());
    EXPECT_FALSE (mapping.midiThru.load());

    // Read into the same mapping on purpose: channelSelectsBank was on and is missing here, so it
    // must fall back to off.
    read (mapping, R"(<MidiMap inputChannel="-7" playMode="2" keysPad="-9"/>)");
    EXPECT_EQ (mapping.inputChannel.load(), -1);
    EXPECT_EQ (mapping.playMode.load(), 2);
    EXPECT_EQ (mapping.keysPad.load(), -1);
    EXPECT_FALSE (mapping.channelSelectsBank.load());
}

struct BindingCase
{
    const char* what;
    const char* element;
    std::optional<MidiMapping::Binding> expected;
};

// An empty expectation means that the element is dropped. Numbers are clamped to the nearest valid
// value: source 9 becomes 3, channel 40 becomes 15, mode 7 becomes 2 and action 99 becomes 11. Ids
// are not corrected, and each is looked up only among the parameters of its own kind. A missing
// source or kind also makes the element unusable.
const BindingCase bindingCases[]{
    {"a pad parameter by id",
     R"(<Binding source="1" channel="3" number="74" mode="1" kind="1" param="flt_cut" pad="5"/>)",
     MidiMapping::Binding{Source::controlChange, 3, 74, Mode::relative, {TargetKind::padParam, 33, 5}}},
    {"no channel is any channel, no pad the selected pad",
     R"(<Binding source="2" number="60" kind="1" param="volume"/>)",
     MidiMapping::Binding{Source::note, -1, 60, Mode::absolute, {TargetKind::padParam, 0, -1}}},
    {"a host parameter by id", R"(<Binding source="1" number="7" kind="2" param="macro_3" pad="-1"/>)",
     MidiMapping::Binding{Source::controlChange, -1, 7, Mode::absolute, {TargetKind::hostParam, 8, -1}}},
    {"an action", R"(<Binding source="3" channel="0" number="4" kind="3" action="3" pad="2"/>)",
     MidiMapping::Binding{Source::programChange, 0, 4, Mode::absolute, {TargetKind::action, 3, 2}}},
    {"values are clamped",
     R"(<Binding source="9" channel="40" number="300" mode="7" kind="3" action="99" pad="900"/>)",
     MidiMapping::Binding{
         Source::programChange, 15, 127, Mode::relativeTwosComplement, {TargetKind::action, 11, 415}}},
    {"an unknown pad parameter id", R"(<Binding source="1" number="7" kind="1" param="cutoff"/>)",
     std::nullopt},
    {"ids are case-sensitive", R"(<Binding source="1" number="7" kind="1" param="FLT_CUT"/>)", std::nullopt},
    {"a host id is no pad parameter", R"(<Binding source="1" number="7" kind="1" param="macro_1"/>)",
     std::nullopt},
    {"a pad parameter is no host parameter", R"(<Binding source="1" number="7" kind="2" param="volume"/>)",
     std::nullopt},
    {"a parameter kind without param", R"(<Binding source="1" number="7" kind="2" action="3"/>)",
     std::nullopt},
    {"no source", R"(<Binding number="7" kind="1" param="volume"/>)", std::nullopt},
    {"no kind", R"(<Binding source="1" number="7" param="volume"/>)", std::nullopt},
    {"another element type", R"(<Bindings source="1" number="7" kind="1" param="volume"/>)", std::nullopt},
};

TEST (MidiMapState, BindingsAreReadByIdAndUnusableOnesDropped)
{
    for (const auto& c : bindingCases)
    {
        MidiMapping mapping;
        read (mapping, juce::String ("<MidiMap>") + c.element + "</MidiMap>");
        const auto list = mapping.bindings();

        if (!c.expected)
        {
            EXPECT_TRUE (list.empty()) << c.what;
            continue;
        }

        ASSERT_EQ (list.size(), 1u) << c.what;
        // Only the binding is compared; the slot number in the pair's first half is left open.
        EXPECT_EQ (list[0].second, *c.expected) << c.what;
    }
}

TEST (MidiMapState, OfTwoBindingsOfOneTargetTheLaterWins)
{
    MidiMapping mapping;
    read (mapping, R"(<MidiMap>
                        <Binding source="1" number="10" kind="1" param="volume" pad="3"/>
                        <Binding source="1" number="11" kind="1" param="pan" pad="3"/>
                        <Binding source="2" number="12" kind="1" param="volume" pad="3"/>
                      </MidiMap>)");
    const auto list = mapping.bindings();
    ASSERT_EQ (list.size(), 2u);
    // The third element replaces the first in place, so number 12 comes before 11. Sharing pad 3
    // is no conflict, since volume and pan are different targets.
    EXPECT_EQ (list[0].second.number, 12);
    EXPECT_EQ (list[1].second.number, 11);
}

TEST (MidiMapState, AnInvalidTreeLeavesTheDefaultMapping)
{
    MidiMapping mapping;
    // The mapping is changed first, so a readState that simply returned on an invalid tree would
    // fail. The learn is checked separately because it is not part of the written state.
    mapping.inputChannel = 3;
    mapping.setPadNote (0, 90);
    mapping.addBinding (padParamBinding (Source::controlChange, -1, 1, 0));
    mapping.startBulkPadNoteLearn (0);

    mapping.readState (juce::ValueTree());

    EXPECT_EQ (mapping.writeState().toXmlString(), MidiMapping().writeState().toXmlString());
    EXPECT_FALSE (mapping.isLearning());
}

#if !JUCE_WINDOWS
TEST (MidiMapState, XmllintFindsTheWrittenElementWellFormed)
{
    MidiMapping mapping;
    mapping.addBinding (padParamBinding (Source::controlChange, -1, 74, 33));
    mapping.addBinding (actionBinding (Source::note, 2, 60, MidiMapping::Action::sequencerPlayStop));

    // The temporary file is deleted when this object goes out of scope, so it has to outlive the
    // xmllint run.
    juce::TemporaryFile file (".xml");
    ASSERT_TRUE (mapping.writeState().createXml()->writeTo (file.getFile()));

    juce::ChildProcess xmllint;
    // "--noout" stops xmllint from printing the document. Only the error stream is captured, so
    // output there means a complaint.
    ASSERT_TRUE (xmllint.start (juce::StringArray{"xmllint", "--noout", file.getFile().getFullPathName()},
                                juce::ChildProcess::wantStdErr));
    // The output is read before the exit code is asked for, and it also serves as the failure text
    // for both expectations.
    const auto complaints = test::readAllOutput (xmllint);
    EXPECT_EQ (xmllint.getExitCode(), 0u) << complaints;
    EXPECT_TRUE (complaints.isEmpty()) << complaints;
}
#endif

} // namespace
} // namespace tsr
