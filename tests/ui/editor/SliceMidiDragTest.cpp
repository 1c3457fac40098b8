// DRAG MIDI: the slices as a MIDI file, read back by mido (Debian's python3), with the notes of
// their pads, CH = BANK channels, the tempo and the end tick the slices give; pads without a
// note left out and counted; the file in the user's own temporary folder, an older one
// replaced, and a write that fails said instead of dragging anything. Nothing in the project
// changes.
#include "SliceTestSupport.h"
#include "platform/PlatformPaths.h"
#include "platform/PrivateFiles.h"
#include "processor/FileJudges.h"
#include "support/TempFolder.h"

#if !JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
using tsr::test::SliceFixture;

// One line per note: channel (from 1), note, start tick, end tick; then the tempo and the
// notes track's end.
constexpr const char* midoNotes = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
for m in f.tracks[0]:
    if m.type == 'set_tempo':
        print('tempo', m.tempo)
t = 0
starts = {}
for m in f.tracks[1]:
    t += m.time
    if m.type == 'note_on' and m.velocity > 0:
        starts[(m.channel, m.note)] = t
    elif m.type in ('note_off', 'note_on'):
        print(m.channel + 1, m.note, starts.pop((m.channel, m.note)), t)
    elif m.type == 'end_of_track':
        print('end', t)
)";

// Every test writes below a temporary folder instead of the real one. A test puts slices on pads,
// stores notes for pads, calls dragMidiOut and then compares the status text, the file handed to
// the desktop and what mido reads back from it.
class SliceMidiDragTest : public SliceFixture
{
protected:
    // The temp member is built before this body runs, so its folder can already be asked for.
    SliceMidiDragTest() { tsr::platform::setFolderRootForTesting (temp.folder()); }
    // The body runs before the members are destroyed, so the override is gone before the folder it
    // points into.
    ~SliceMidiDragTest() override { tsr::platform::setFolderRootForTesting ({}); }

    // Slice i goes on pads[i]. The shorter of the two lists ends the loop, so slices beyond the
    // list stay off the pads.
    void slicesOnPads (const std::vector<int>& pads)
    {
        const auto slices = editor->currentSlices();
        for (size_t i = 0; i < slices.size() && i < pads.size(); ++i)
            processor->padEdits.setPadSample (pads[i], asset, slices[i].first, slices[i].second, (int)i, "Load", true);
    }

    juce::File expectedFile() { return temp.file ("Temp").getChildFile ("ovrix Tessara").getChildFile ("sine slices.mid"); }

    // The trim takes off the newline after the last printed line, which is why the expected texts
    // end without one.
    juce::String readBack()
    {
        const auto run = tsr::test::ToolRun::python (temp.file ("notes.py"), midoNotes,
                                                     {expectedFile().getFullPathName()});
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return run.output.trim();
    }

    tsr::test::TempFolder temp;
};

// At 48 kHz and 120 BPM, 24000 frames last half a second, which is one beat or 960 ticks. The
// tempo is given in microseconds per beat: 60000000 / 120 = 500000.
TEST_F (SliceMidiDragTest, NotesOfThePadsAtTheSliceTimes)
{
    show (96000, {24000, 48000, 72000}, 120.0);
    slicesOnPads ({2, 4, 6, 20});
    // With 16 pads to a bank, pad 20 lies in the second one. Its note still comes out on channel
    // 1, as this test does not turn channelSelectsBank on.
    processor->padTable.setNumBanks (2);
    auto& notes = processor->midiMapping.padNotes;
    const std::array<std::pair<int, int>, 4> padNotes{{{2, 40}, {4, 44}, {6, 47}, {20, 60}}};
    for (const auto& [pad, note] : padNotes)
        notes[(size_t)pad].store (note);
    // Counted after the slices are on their pads, so that only steps made by the drag itself could
    // change the number.
    const auto steps = undoSteps().size();

    editor->dragMidiOut();
    ASSERT_EQ (machine.filesDraggedOut.size(), 1u);
    EXPECT_EQ (machine.filesDraggedOut[0], juce::StringArray (expectedFile().getFullPathName()));
    EXPECT_EQ (editor->getStatusText(), "4 pieces as MIDI at 120.00 BPM. Drop it on a DAW track that plays ovrix "
                                        "Tessara.");
    TSR_NEEDS_LINUX_JUDGES();
    EXPECT_EQ (readBack(), "tempo 500000\n"
                           "1 40 0 960\n"
                           "1 44 960 1920\n"
                           "1 47 1920 2880\n"
                           "1 60 2880 3840\n"
                           "end 3840");
    EXPECT_EQ (undoSteps().size(), steps) << "the project is not changed";
}

// With this setting the bank gives the channel and the position in the bank gives the note. Pad 34
// is 2 * 16 + 2, so it goes out on channel 3 with the note of pad 2.
TEST_F (SliceMidiDragTest, ChannelIsTheBankWhenChannelSelectsBank)
{
    processor->padTable.setNumBanks (3);
    show (96000, {48000}, 90.0);
    slicesOnPads ({1, 34});
    processor->midiMapping.channelSelectsBank.store (true);
    processor->midiMapping.padNotes[1].store (37);
    processor->midiMapping.padNotes[2].store (50); // pad 34 is C03: bank C, position 2
    // The pad's own entry must not be used: 50 is expected in the file, not 99.
    processor->midiMapping.padNotes[34].store (99);
    editor->dragMidiOut();
    // 48000 frames at 90 BPM: 1.5 beats, 1440 ticks.
    TSR_NEEDS_LINUX_JUDGES();
    EXPECT_EQ (readBack(), "tempo 666667\n"
                           "1 37 0 1440\n"
                           "3 50 1440 2880\n"
                           "end 2880");
}

// A slice left out keeps its time. The third note starts at 1920, where its slice starts, and does
// not move up to 960 to close the gap.
TEST_F (SliceMidiDragTest, PadsWithoutANoteAreLeftOutAndCounted)
{
    show (72000, {24000, 48000}, 120.0);
    slicesOnPads ({0, 1, 2});
    processor->midiMapping.padNotes[0].store (36);
    processor->midiMapping.padNotes[1].store (-1);
    processor->midiMapping.padNotes[2].store (38);
    editor->dragMidiOut();
    TSR_NEEDS_LINUX_JUDGES();
    EXPECT_EQ (readBack(), "tempo 500000\n"
                           "1 36 0 960\n"
                           "1 38 1920 2880\n"
                           "end 2880");
    EXPECT_EQ (editor->getStatusText(), "2 pieces as MIDI at 120.00 BPM - 1 on a pad without a MIDI note left out. "
                                        "Drop it on a DAW track that plays ovrix Tessara.");
}

TEST_F (SliceMidiDragTest, SlicesNotOnPadsTakeTheFreePadsTheyWouldGetAndNothingIsAssigned)
{
    show (96000, {48000}, 120.0);
    // The search for free pads begins at the selected pad, so the two slices take the notes of
    // pads 8 and 9. Each lasts 48000 frames, two beats or 1920 ticks.
    services.selected = 8;
    processor->midiMapping.padNotes[8].store (70);
    processor->midiMapping.padNotes[9].store (71);
    editor->dragMidiOut();
    TSR_NEEDS_LINUX_JUDGES();
    EXPECT_EQ (readBack(), "tempo 500000\n"
                           "1 70 0 1920\n"
                           "1 71 1920 3840\n"
                           "end 3840");
    EXPECT_EQ (editor->getStatusText(), "2 pieces as MIDI at 120.00 BPM - 2 of them are not on pads yet (TO SEQ or "
                                        "ALL SLICES TO PADS puts them there). Drop it on a DAW track that plays "
                                        "ovrix Tessara.");
    // A first value of -1 shows that the pads were only borrowed for their notes and hold no slice
    // afterwards.
    EXPECT_EQ (padPlays (8)[0], -1);
    EXPECT_EQ (padPlays (9)[0], -1);
}

TEST_F (SliceMidiDragTest, AnOlderFileIsReplacedAndAFailedWriteDragsNothing)
{
    show (96000, {48000}, 120.0);
    slicesOnPads ({0, 1});
    // The folder has to be a private one, since the drag refuses to write into a folder that
    // others can reach.
    ASSERT_TRUE (tsr::platform::createPrivateFolder (expectedFile().getParentDirectory()));
    ASSERT_TRUE (expectedFile().replaceWithText ("stale"));
    editor->dragMidiOut();
    TSR_NEEDS_LINUX_JUDGES();
    EXPECT_TRUE (readBack().startsWith ("tempo 500000"));
    ASSERT_EQ (machine.filesDraggedOut.size(), 1u);

    // A folder where the file should go cannot be written over: said, and nothing dragged.
    ASSERT_TRUE (expectedFile().deleteFile());
    // Creating the child also creates its missing parents, so the path of the MIDI file itself
    // becomes a folder with something in it. The old file had to be deleted first to make room for
    // that.
    ASSERT_TRUE (expectedFile().getChildFile ("inside").create().wasOk());
    editor->dragMidiOut();
    EXPECT_EQ (editor->getStatusText(), "Cannot write " + expectedFile().getFullPathName());
    // Still the one drag from the first half of the test.
    EXPECT_EQ (machine.filesDraggedOut.size(), 1u);
}

TEST_F (SliceMidiDragTest, AFolderOthersCanReachIsNotWrittenInto)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "the folder's access list is the platform layer's own test";
#else
    show (96000, {48000}, 120.0);
    slicesOnPads ({0, 1});
    ASSERT_TRUE (expectedFile().getParentDirectory().createDirectory());
    // The mode is set outright because the one a new folder gets depends on the umask. 0755 lets
    // the group and others read and enter the folder, and that alone is enough for the drag to
    // refuse it.
    ASSERT_EQ (::chmod (expectedFile().getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0);
    editor->dragMidiOut();
    EXPECT_EQ (editor->getStatusText(), "Cannot write " + expectedFile().getFullPathName());
    EXPECT_FALSE (expectedFile().exists());
    EXPECT_TRUE (machine.filesDraggedOut.empty());
#endif
}

TEST_F (SliceMidiDragTest, TheFileLiesInTheUsersOwnTemporaryFolder)
{
    show (96000, {48000}, 120.0);
    EXPECT_EQ (editor->midiDragFile(), expectedFile());
    // The path is worked out at each call, so it follows the root at once. Only the path is asked
    // for here, and no drag is started, so nothing is written to the real folder.
    tsr::platform::setFolderRootForTesting ({});
    EXPECT_TRUE (editor->midiDragFile().isAChildOf (tsr::platform::userTempFolder()));
}

} // namespace
