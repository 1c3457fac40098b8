// The model part of the project tree: what a save writes, what a load makes of it.

#include "processor/ProjectState.h"

#include "engine/model/PadParamRules.h"
#include "support/CanonicalXml.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tsr
{
namespace
{

/** A model as the processor holds it. */
struct Model
{
    // Members are built in the order they stand. The engine and the context are given the ones
    // above them, so both have to stay below what they use.
    PadTable pads;
    SequencerModel sequencer;
    MidiMapping mapping;
    SliceStore slices;
    SamplerEngine engine{pads, sequencer, mapping};
    ProjectState::Context context{pads, sequencer, mapping, slices, engine};

    juce::ValueTree save() { return ProjectState::save (context); }

    // Takes XML text, so a load goes through the same parsing as a stored project. The result
    // lists the sample files still to be loaded. Warnings go to the caller's array, which is
    // emptied between loads where one test makes several.
    std::vector<ProjectState::PendingLoad> load (const juce::String& xml, juce::StringArray& warnings)
    {
        return ProjectState::load (juce::ValueTree::fromXml (xml), context, warnings);
    }
};

/** A full path on this platform (a drive letter on Windows) for a file that need not exist. */
juce::String fullPath (const juce::String& name)
{
    // Only the text of a path is built and nothing is created on disk. It has to be a full path,
    // because a load does not queue relative ones.
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tessara-state").getChildFile (name).getFullPathName();
}

// Joins the properties as name=value in the order the tree holds them, so a comparison with this
// text checks names, values and order at once.
juce::String attributesOf (const juce::ValueTree& tree)
{
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString() + "=" + tree.getProperty (tree.getPropertyName (i)).toString());
    return names.joinIntoString (" ");
}

TEST (ProjectState, NewProjectWritesDefaults)
{
    Model m;
    const auto root = m.save();
    EXPECT_TRUE (root.hasType ("TSRTessara"));
    EXPECT_EQ (attributesOf (root), "formatVersion=3 app=1.6.5");

    juce::StringArray types;
    for (const auto& child : root)
        types.add (child.getType().toString());
    EXPECT_EQ (types.joinIntoString (","), "Global,Pads,Sequencer,MidiMap,Slices");

    const auto global = root.getChildWithName ("Global");
    EXPECT_EQ (attributesOf (global),
               "numBanks=2 activeBank=0 selectedPad=0 fullLevel=0 sixteenLevels=0 sixteenMode=0 sixteenPad=0 "
               "instrument=0 instrumentPad=0 instrumentOct=0 noteRepeatDiv=5 midiOut=0 internalBpm=120.0 "
               "variationTarget=0 metronome=0");
    // Bank tunings are children of Global, and a new project has none to write.
    EXPECT_EQ (global.getNumChildren(), 0);
    EXPECT_EQ (root.getChildWithName ("Pads").getNumChildren(), 0);
    const auto sequencer = root.getChildWithName ("Sequencer");
    EXPECT_EQ (attributesOf (sequencer), "bars=1 division=2 recQuantize=0 pattern=0");
    EXPECT_EQ (sequencer.getNumChildren(), 0);
}

// A pad is written when anything about it differs from an empty pad; in every bank, also
// beyond the bank count (lowering the count must not lose pads).
TEST (ProjectState, PadsAreWrittenWhenTheyDifferFromEmpty)
{
    Model m;
    {
        // Pad records are changed directly here, so the table's lock is held. The block ends it
        // before the setters and the save below.
        const juce::ScopedLock sl (m.pads.getLock());
        m.pads.pad (3).colour = 0xff3366cc;
        m.pads.pad (5).label = "Kick";
        m.pads.pad (300).filePath = fullPath ("far.wav"); // bank S, beyond the two banks in use
        m.pads.pad (300).savedRegionStart = 10;
        m.pads.pad (300).savedRegionEnd = 500;
    }
    m.pads.setParam (7, paramIndexForId ("pan"), 0.25f);
    auto order = ChainOrder{};
    // Swapping the first and last slots turns the written order 0,1,...,9 into 9,1,...,8,0, which
    // is what pad 9 is expected to show.
    std::swap (order.slots[0], order.slots[9]);
    m.pads.setChainOrder (9, order);

    const auto pads = m.save().getChildWithName ("Pads");
    // Pads 3, 5, 7, 9 and 300 each differ in another way: colour, label, parameter, effect order
    // and file. They are written in rising pad number, so child 4 is pad 300.
    ASSERT_EQ (pads.getNumChildren(), 5);
    // A record without label or file leaves those attributes out, while unset slice and region
    // values are written as -1 and the effect order is written even when it is the default.
    EXPECT_EQ (attributesOf (pads.getChild (0)),
               "g=3 colour=ff3366cc slice=-1 rs=-1 re=-1 ls=-1 le=-1 fx=0,1,2,3,4,5,6,7,8,9");
    EXPECT_EQ (pads.getChild (1).getProperty ("label").toString(), "Kick");
    EXPECT_EQ (pads.getChild (2).getProperty ("g").toString(), "7");
    EXPECT_EQ (pads.getChild (2).getChild (0).getProperty ("id").toString(), "pan");
    EXPECT_EQ (pads.getChild (3).getProperty ("fx").toString(), "9,1,2,3,4,5,6,7,8,0");
    EXPECT_EQ (attributesOf (pads.getChild (4)),
               "g=300 file=" + fullPath ("far.wav") + " slice=-1 rs=10 re=500 ls=-1 le=-1 fx=0,1,2,3,4,5,6,7,8,9");

    Model back;
    juce::StringArray warnings;
    const auto loads = back.load (m.save().toXmlString(), warnings);
    EXPECT_TRUE (warnings.isEmpty());
    ASSERT_EQ (loads.size(), 1u);
    // Loading the tree reads no audio. Pad 300 comes back as a pending load and is marked as
    // loading, with its saved region already in the record.
    EXPECT_EQ (loads[0].pad, 300);
    EXPECT_EQ (loads[0].path, fullPath ("far.wav"));
    EXPECT_EQ (back.pads.pad (300).state, LoadState::loading);
    EXPECT_EQ (back.pads.pad (300).savedRegionEnd, 500);
    EXPECT_EQ (back.pads.pad (3).colour, 0xff3366ccu);
    EXPECT_EQ (back.pads.chainOrder (9), order);
    EXPECT_FLOAT_EQ (back.pads.param (7, paramIndexForId ("pan")), 0.25f);
}

// What a load makes of odd input: values clamped, bad orders ignored, unknown ids warned of
// once, relative paths not loaded.
TEST (ProjectState, LoadClampsAndSkipsWhatItCannotUse)
{
    Model m;
    juce::StringArray warnings;
    // Bank 3 gets 2 semitones and 50 cents, which makes 2.5. Bank 26 is one past the last, as
    // banks count from 0 to 25, and pad 416 is one past the last pad. The fx list names 9 twice
    // and 8 not at all, so it is no valid order.
    const auto loads = m.load (R"(<TSRTessara formatVersion="3">
        <Global internalBpm="500" instrumentOct="-20" keyTune="20,-1.5,x" numBanks="40" sixteenMode="7">
          <BankTune bank="3" st="2" ct="50"/><BankTune bank="26" st="5"/>
        </Global>
        <Pads>
          <Pad g="1" fx="0,1,2,3,4,5,6,7,9,9"><P id="nope" v="1"/><P id="nada" v="2"/><P id="pan" v="9"/></Pad>
          <Pad g="416" label="lost"/>
          <Pad g="2" file="relative/kick.wav"/>
        </Pads>
      </TSRTessara>)",
                               warnings);
    // Two parameter ids are unknown, yet the list holds one warning. The exact comparison also
    // shows that clamped values, the bad order and the relative path add none.
    EXPECT_EQ (warnings, juce::StringArray (ProjectState::unknownSettingsWarning));
    EXPECT_TRUE (loads.empty());
    // The pad with the relative path is marked as missing its file instead of being queued, which
    // is why the list of loads is empty.
    EXPECT_EQ (m.pads.pad (2).state, LoadState::fileMissing);
    EXPECT_EQ (m.engine.internalBpm.load(), 300.0);
    EXPECT_EQ (m.engine.instrumentOct.load(), -10);
    EXPECT_EQ (m.engine.sixteenMode.load(), 1);
    // Each entry of the list is read by itself: 20 is clamped to 12, -1.5 is kept, and x reads as
    // 0 without spoiling its neighbours.
    EXPECT_EQ (m.engine.keyTune[0].load(), 12.0f);
    EXPECT_EQ (m.engine.keyTune[1].load(), -1.5f);
    EXPECT_EQ (m.engine.keyTune[2].load(), 0.0f);
    EXPECT_EQ (m.pads.getNumBanks(), 26);
    EXPECT_FLOAT_EQ (m.pads.bankTune (3), 2.5f);
    EXPECT_EQ (m.pads.chainOrder (1), ChainOrder{});
    // The expected value comes from the clamp function itself, so a change of the pan range does
    // not break this check.
    EXPECT_FLOAT_EQ (m.pads.param (1, paramIndexForId ("pan")), clampParamValue (paramIndexForId ("pan"), 9.0f));

    // An attribute that is there but is no number reads as 0 and is clamped.
    warnings.clear();
    // Zero lies below both lower limits, so the tempo becomes 30 and the bank count 1. The
    // metronome simply reads as off.
    m.load (R"(<TSRTessara formatVersion="3"><Global internalBpm="fast" numBanks="x" metronome="maybe"/></TSRTessara>)",
            warnings);
    EXPECT_EQ (m.engine.internalBpm.load(), 30.0);
    EXPECT_EQ (m.pads.getNumBanks(), 1);
    EXPECT_FALSE (m.engine.metronome.load());

    // A newer format still loads what it knows; another root type changes nothing.
    warnings.clear();
    m.load (R"(<TSRTessara formatVersion="4"><Global numBanks="3"/></TSRTessara>)", warnings);
    EXPECT_EQ (warnings, juce::StringArray (ProjectState::newerWarning));
    EXPECT_EQ (m.pads.getNumBanks(), 3);
    warnings.clear();
    // The bank count of 3 comes from the load before. Were the foreign root read, it would become
    // 9.
    EXPECT_TRUE (m.load (R"(<Other><Global numBanks="9"/></Other>)", warnings).empty());
    EXPECT_EQ (warnings, juce::StringArray (ProjectState::unrecognisedWarning));
    EXPECT_EQ (m.pads.getNumBanks(), 3);
}

TEST (ProjectState, LaneTextsAndLegacySteps)
{
    SequencerModel sequencer;
    auto& pattern = sequencer.getPattern (0);
    // The later event is added first to show that the text is ordered by start. The trailing m
    // stands for the flag that is true.
    pattern.addEvent (4, {480, 240, 127, true});
    pattern.addEvent (4, {0, 240, 100, false});
    EXPECT_EQ (laneNotesText (pattern, 4), "0:240:100,480:240:127m");

    // Reading replaces the lane, so the event at 480 is gone. The zeros in 10:0:0 are raised to 1,
    // and the entry 5, which lacks its other fields, is dropped.
    readLaneNotes (pattern, 4, "0:240:100,10:0:0,5");
    EXPECT_EQ (laneNotesText (pattern, 4), "0:240:100,10:1:1");
    readLaneNotes (pattern, 4, "");
    EXPECT_FALSE (pattern.laneHasEvents (4));

    // A step is 240 long here, so step 4 starts at 960, and the factor 0.75 gives a length of 180.
    // The entry without a step number and the one that is no number are skipped.
    readLegacySteps (sequencer, 6, "0:100,4:127m,:5,x", 0.75f);
    EXPECT_EQ (laneNotesText (pattern, 6), "0:180:100,960:180:127m");

    juce::ValueTree parent ("Sequencer");
    writeLanes (parent, pattern);
    // Lane 4 was emptied above and lanes without events are not written, so lane 6 is the sole
    // child.
    ASSERT_EQ (parent.getNumChildren(), 1);
    EXPECT_EQ (attributesOf (parent.getChild (0)), "pad=6 notes=0:180:100,960:180:127m");
}

// A reset tree (only a version and a MIDI map) leaves an empty model with the given map.
TEST (ProjectState, ResetTreeEmptiesTheModel)
{
    Model m;
    m.pads.setParam (0, 0, 3.0f);
    m.pads.setNumBanks (5);
    m.pads.setBankTune (1, 2.0f, 0.0f);
    m.sequencer.getPattern (2).addEvent (0, {0, 10, 10, false});
    m.sequencer.selectPattern (2, true);
    m.mapping.padNotes[0].store (60);

    Model other;
    // The note differs from the 60 stored in the model, so the last check can tell the given map
    // from the old one.
    other.mapping.padNotes[0].store (48);
    juce::ValueTree reset ("TSRTessara");
    reset.setProperty ("formatVersion", 3, nullptr);
    reset.appendChild (other.mapping.writeState(), nullptr);

    juce::StringArray warnings;
    EXPECT_TRUE (ProjectState::load (reset, m.context, warnings).empty());
    EXPECT_TRUE (warnings.isEmpty());
    EXPECT_EQ (m.pads.param (0, 0), padParamTable[0].defaultValue);
    EXPECT_EQ (m.pads.getNumBanks(), 2);
    EXPECT_EQ (m.pads.bankTune (1), 0.0f);
    EXPECT_EQ (m.sequencer.current.load(), 0);
    EXPECT_FALSE (m.sequencer.getPattern (2).hasEvents());
    EXPECT_EQ (m.mapping.padNotes[0].load(), 48);
}

// Save, load into a fresh model, save again: the same document, judged by xmllint's
// canonical form, for a model that uses every part of the tree.
TEST (ProjectState, SaveLoadSaveGivesTheSameCanonicalDocument)
{
    Model m;
    m.pads.setNumBanks (3);
    m.pads.setActiveBank (1);
    m.pads.setSelectedPad (20);
    m.pads.setBankTune (2, -3.0f, 25.0f);
    m.engine.keyTune[5].store (1.5f);
    m.engine.metronome.store (true);
    m.engine.internalBpm.store (93.5);
    // With sixteen pads to a bank, 0, 17 and 40 lie in the three banks in use and 400 lies far
    // beyond them, so the round trip covers both cases.
    for (int p : {0, 17, 40, 400})
    {
        m.pads.setParam (p, paramIndexForId ("pan"), 0.1f * (float)(p % 7));
        m.pads.setParam (p, paramIndexForId ("rev_on"), 1.0f);
        const juce::ScopedLock sl (m.pads.getLock());
        // The ampersand and the angle brackets must be escaped in the XML and come back unchanged.
        m.pads.pad (p).label = "Pad " + juce::String (p) + " & <co>";
        m.pads.pad (p).filePath = fullPath ("pad" + juce::String (p) + ".wav");
        m.pads.pad (p).colour = 0x80ff00u + (juce::uint32)p;
        m.pads.pad (p).savedRegionStart = p;
        m.pads.pad (p).savedRegionEnd = p + 100;
    }
    m.sequencer.getPattern (0).addEvent (0, {0, 240, 100, false});
    m.sequencer.getPattern (3).bars.store (2);
    m.sequencer.getPattern (3).addEvent (17, {960, 120, 64, true});
    m.sequencer.division.store (4);
    m.mapping.padNotes[3].store (20); // a note no other pad uses
    // One file gets only a tuning and another only markers, so both kinds of slice entry have to
    // survive the round trip.
    m.slices.setTune (fullPath ("pad0.wav"), 2.0f, 5.0f);
    m.slices[fullPath ("pad17.wav")].markers = {100, 2000};

    const auto first = m.save().toXmlString();
    Model back;
    juce::StringArray warnings;
    EXPECT_EQ (back.load (first, warnings).size(), 4u);
    EXPECT_TRUE (warnings.isEmpty());
    // None of the four files has been loaded at this point. The second save therefore has to take
    // paths and regions from the pad records, not from sample data.
    const auto second = back.save().toXmlString();

    test::TempFolder folder;
    auto canonical = [&] (const juce::String& xml, const char* name) { return test::canonicalXml (xml, folder.file (name)); };
    const auto a = canonical (first, "first.xml");
    // Two empty texts would also be equal, so the first is checked for real content before the
    // comparison.
    EXPECT_TRUE (a.contains ("Pattern")) << a;
    EXPECT_EQ (a, canonical (second, "second.xml"));
}

// A host may save on its own thread while the message thread edits pads and slices; run
// under ThreadSanitizer this shows the reads are guarded.
TEST (ProjectStateThreading, SavingWhileTheMessageThreadEdits)
{
    Model m;
    std::atomic<bool> done{false};
    std::atomic<int> saves{0};
    // The thread uses the model and both atomics by reference, so it must be joined before they go
    // out of scope.
    std::thread host (
        [&]
        {
            while (!done.load())
            {
                const auto tree = ProjectState::save (m.context);
                EXPECT_TRUE (tree.getChildWithName ("Pads").isValid());
                saves.fetch_add (1);
            }
        });

    // Runs at least 2000 rounds and goes on until five saves are done, so the edits overlap with
    // saving even when the other thread starts late.
    for (int i = 0; i < 2000 || saves.load() < 5; ++i)
    {
        const int p = i % 32;
        {
            const juce::ScopedLock sl (m.pads.getLock());
            m.pads.pad (p).label = "L" + juce::String (i);
            // Every third round empties the path, so a save meets pads both with and without a
            // file while the strings are being replaced.
            m.pads.pad (p).filePath = i % 3 == 0 ? juce::String() : "/x/" + juce::String (i) + ".wav";
        }
        m.pads.setParam (p, i % numPadParams, (float)(i % 5));
        m.slices.setTune ("/x/" + juce::String (i % 50) + ".wav", (float)(i % 7), 0.0f);
        {
            // Adding a marker can move the vector's storage, and a save may be reading it, so the
            // lookup and the change happen under one lock. The 40 paths are among the 50 tuned
            // above, so both edits reach the same entries.
            const juce::ScopedLock sl (m.slices.getLock());
            m.slices["/x/" + juce::String (i % 40) + ".wav"].markers.push_back (i);
        }
        m.sequencer.getPattern (i % 4).addEvent (p, {i % 960, 10, 100, false});
        if (i % 100 == 0)
            m.pads.clearPad (p);
    }
    // The flag must be set before the join, because the host thread leaves its loop only when it
    // sees it.
    done.store (true);
    host.join();
    EXPECT_GE (saves.load(), 5);
}

} // namespace
} // namespace tsr
