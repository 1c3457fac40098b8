// The Standard MIDI File writer judged by mido and midicsv (Linux) and by the file's own bytes
// (both platforms): format 1, 960 ticks, two tracks, tempo and time signature at tick 0, note
// times, and an existing file that a failed write leaves alone.

#include "FileJudges.h"
#include "engine/midi/MidiMapping.h"
#include "engine/model/PadTable.h"
#include "engine/model/SequencerModel.h"
#include "processor/MidiFileWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr
{
namespace
{
using test::TempFolder;
using test::ToolRun;

// Prints the file as mido reads it: type, ticks per beat, then one line per message with its
// track and absolute tick.
constexpr const char* midoDump = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('type', f.type, 'ticks', f.ticks_per_beat, 'tracks', len(f.tracks))
for i, track in enumerate(f.tracks):
    t = 0
    for m in track:
        t += m.time
        if m.type == 'set_tempo':
            print(i, t, 'tempo', m.tempo)
        elif m.type == 'time_signature':
            print(i, t, 'sig', m.numerator, m.denominator, m.clocks_per_click, m.notated_32nd_notes_per_beat)
        elif m.type in ('note_on', 'note_off'):
            print(i, t, m.type, m.channel + 1, m.note, m.velocity)
        elif m.type == 'end_of_track':
            print(i, t, 'end')
        else:
            print(i, t, 'other', m.type)
)";

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

bool containsBytes (const juce::MemoryBlock& block, std::initializer_list<int> pattern)
{
    std::vector<char> needle;
    for (int b : pattern)
        needle.push_back ((char)b);
    const auto* data = static_cast<const char*> (block.getData());
    return std::search (data, data + block.getSize(), needle.begin(), needle.end()) != data + block.getSize();
}

class MidiFileWriterTest : public ::testing::Test
{
protected:
    juce::String write (const juce::MidiFile& midi, const juce::String& name = "out.mid")
    {
        file = folder.file (name);
        juce::String error;
        EXPECT_TRUE (writeMidiFile (midi, file, error)) << error;
        return error;
    }

    juce::String mido()
    {
        const auto run = ToolRun::python (folder.file ("dump.py"), midoDump, {file.getFullPathName()});
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return run.output.trim();
    }

    TempFolder folder;
    juce::File file;
};

TEST_F (MidiFileWriterTest, TwoTracksOfNotesAsMidoReadsThem)
{
    const std::vector<MidiExportNote> notes{
        {1, 36, 100, 0.0, 480.0},
        {10, 38, 127, 960.0, 240.0},
        {1, 42, 64, 960.0, 0.0},     // no length: one tick
        {0, 200, 0, -50.0, 120.0},   // clamped: channel 1, note 127, velocity 1, tick 0
        {17, 60, 300, 1920.4, 959.2}, // channel 16, velocity 127, rounded ticks
    };
    write (buildMidiFile (notes, 120.0, 4.0, 3840.0));

    const auto bytes = bytesOf (file);
    ASSERT_GE (bytes.getSize(), 14u);
    EXPECT_TRUE (containsBytes (bytes, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x03, 0xc0}));
    EXPECT_TRUE (containsBytes (bytes, {0xff, 0x51, 0x03, 0x07, 0xa1, 0x20}));          // 500000 us
    EXPECT_TRUE (containsBytes (bytes, {0xff, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60}));    // 4/4

    TSR_NEEDS_LINUX_JUDGES();
    EXPECT_EQ (mido(), juce::String (R"(type 1 ticks 960 tracks 2
0 0 tempo 500000
0 0 sig 4 4 1 96
0 0 end
1 0 note_on 1 36 100
1 0 note_on 1 127 1
1 120 note_off 1 127 0
1 480 note_off 1 36 0
1 960 note_on 10 38 127
1 960 note_on 1 42 64
1 961 note_off 1 42 0
1 1200 note_off 10 38 0
1 1920 note_on 16 60 127
1 2880 note_off 16 60 0
1 3840 end)"));

    const auto csv = ToolRun::of ({"midicsv", file.getFullPathName()});
    ASSERT_EQ (csv.exitCode, 0) << csv.output;
    EXPECT_TRUE (csv.output.startsWith ("0, 0, Header, 1, 2, 960")) << csv.output;
    EXPECT_TRUE (csv.output.contains ("1, 0, Tempo, 500000")) << csv.output;
    EXPECT_TRUE (csv.output.contains ("1, 0, Time_signature, 4, 2, 1, 96")) << csv.output;
    EXPECT_TRUE (csv.output.contains ("2, 3840, End_track")) << csv.output;
}

struct HeaderCase
{
    double bpm;
    double beatsPerBar;
    int tempo;
    int numerator;
    int log2Denominator;
};

constexpr std::array<HeaderCase, 7> headerCases{{
    {120.0, 4.0, 500000, 4, 2},
    {10.0, 3.0, 3000000, 3, 2}, // below 20 BPM counts as 20
    {90.0, 6.0, 666667, 6, 2},
    {140.0, 3.5, 428571, 7, 3},
    {100.0, 2.5, 600000, 5, 3},
    {120.0, 0.0, 500000, 4, 2}, // no bar length: 4/4
    {120.0, -2.0, 500000, 4, 2},
}};

TEST_F (MidiFileWriterTest, TempoAndTimeSignatureBytes)
{
    for (const auto& c : headerCases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " BPM, " + juce::String (c.beatsPerBar) + " beats");
        write (buildMidiFile ({}, c.bpm, c.beatsPerBar, 0.0));
        const auto bytes = bytesOf (file);
        EXPECT_TRUE (containsBytes (bytes, {0xff, 0x51, 0x03, (c.tempo >> 16) & 0xff, (c.tempo >> 8) & 0xff, c.tempo & 0xff}));
        EXPECT_TRUE (containsBytes (bytes, {0xff, 0x58, 0x04, c.numerator, c.log2Denominator, 0x01, 0x60}));
    }
}

// An empty pattern of two 4/4 bars: the note track holds only its end, at tick 7680.
TEST_F (MidiFileWriterTest, EmptyPatternEndsAtItsLength)
{
    PadTable pads;
    MidiMapping mapping;
    SequencerModel sequencer;
    sequencer.getPattern (0).bars.store (2);
    juce::MidiFile midi;
    int leftOut = -1;
    patternToMidiFile (midi, sequencer, mapping, pads, 120.0, &leftOut);
    EXPECT_EQ (leftOut, 0);
    write (midi);

    // The second track: MTrk, length 4, delta 7680 (0xbc 0x00), FF 2F 00.
    EXPECT_TRUE (containsBytes (bytesOf (file), {'M', 'T', 'r', 'k', 0, 0, 0, 5, 0xbc, 0x00, 0xff, 0x2f, 0x00}));

    TSR_NEEDS_LINUX_JUDGES();
    EXPECT_TRUE (mido().endsWith ("1 7680 end"));
}

// Pad 33 is bank C, position 2; with channelSelectsBank it plays on channel 3 with the note of
// pad 1, and pad 321 (bank U, position 2) on channel 16, the last. A pad without a note is left
// out and counted; a muted note is not written at all.
TEST_F (MidiFileWriterTest, PatternNotesTakeThePadsNotesAndChannels)
{
    PadTable pads;
    pads.setNumBanks (21);
    MidiMapping mapping;
    SequencerModel sequencer;
    auto& pattern = sequencer.getPattern (0);
    mapping.setPadNote (1, 50);
    mapping.setPadNote (33, 70);
    mapping.setPadNote (5, -1);
    pattern.addEvent (33, {960, 480, 90, false});
    pattern.addEvent (1, {0, 240, 100, false});
    pattern.addEvent (1, {1920, 240, 80, true});
    pattern.addEvent (5, {480, 120, 100, false});
    pattern.addEvent (321, {2880, 100, 70, false});

    juce::MidiFile midi;
    int leftOut = 0;
    mapping.channelSelectsBank.store (true);
    patternToMidiFile (midi, sequencer, mapping, pads, 120.0, &leftOut);
    EXPECT_EQ (leftOut, 1);
    write (midi, "banks.mid");

    mapping.channelSelectsBank.store (false);
    juce::MidiFile plain;
    mapping.setPadNote (321, -1);
    patternToMidiFile (plain, sequencer, mapping, pads, 120.0, &leftOut);
    EXPECT_EQ (leftOut, 2); // pad 321 now plays its own note, and has none

    TSR_NEEDS_LINUX_JUDGES();
    EXPECT_EQ (mido().fromFirstOccurrenceOf ("0 0 end\n", false, false), juce::String (R"(1 0 note_on 1 50 100
1 240 note_off 1 50 0
1 960 note_on 3 50 90
1 1440 note_off 3 50 0
1 2880 note_on 16 50 70
1 2980 note_off 16 50 0
1 3840 end)"));
    write (plain, "plain.mid");
    EXPECT_TRUE (mido().contains ("1 960 note_on 1 70 90"));
}

TEST_F (MidiFileWriterTest, ExistingFileIsReplaced)
{
    file = folder.file ("take.mid");
    file.replaceWithText (juce::String::repeatedString ("old content ", 1000));
    juce::String error;
    ASSERT_TRUE (writeMidiFile (buildMidiFile ({}, 120.0, 4.0, 0.0), file, error)) << error;
    const auto bytes = bytesOf (file);
    EXPECT_LT (bytes.getSize(), 100u);
    EXPECT_EQ (std::memcmp (bytes.getData(), "MThd", 4), 0);
}

TEST_F (MidiFileWriterTest, MissingFolderIsReported)
{
    const auto target = folder.file ("not there/take.mid");
    juce::String error;
    EXPECT_FALSE (writeMidiFile (buildMidiFile ({}, 120.0, 4.0, 0.0), target, error));
    EXPECT_EQ (error, "Cannot write " + target.getFullPathName());
}

TEST_F (MidiFileWriterTest, FailedWriteLeavesTheOldFileIntact)
{
    file = folder.file ("keep.mid");
    juce::String error;
    ASSERT_TRUE (writeMidiFile (buildMidiFile ({{1, 60, 100, 0.0, 960.0}}, 120.0, 4.0, 0.0), file, error));
    const auto before = bytesOf (file);

    std::vector<MidiExportNote> many;
    for (int i = 0; i < 20000; ++i)
        many.push_back ({1, i % 128, 100, i * 10.0, 5.0});
    {
        test::WriteFailure failure (file, 16 * 1024);
        EXPECT_FALSE (writeMidiFile (buildMidiFile (many, 120.0, 4.0, 0.0), file, error));
    }
#if JUCE_WINDOWS
    EXPECT_EQ (error, "Cannot write " + file.getFullPathName());
#else
    EXPECT_EQ (error, "MIDI export failed.");
#endif
    EXPECT_TRUE (bytesOf (file) == before);
    EXPECT_EQ (test::filesBeside (folder.folder(), "keep.mid").joinIntoString (","), "");
}

} // namespace
} // namespace tsr
