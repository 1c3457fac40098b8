// The whole road on the real processor: a note drawn in the grid and then dragged to a new
// place plays at its new tick in the next pass of the pattern, stepped offline through the
// processor's own block; the grid keeps no copy, so the engine hears the edit as it lands.

#include "SeqTestSupport.h"

namespace tsr::test
{
namespace
{

using SeqEditHeard = SeqFixture;

constexpr double rate = 48000.0;
constexpr int block = 480;
constexpr int framesPerTick = 25; // 120 BPM: 24000 frames a beat, 960 ticks

/** Runs the processor for frames from a start frame; the absolute frames of its note-ons of a
    MIDI note. One MIDI buffer serves every block, as a host's does. */
std::vector<int> noteOnsOver (TSRProcessor& processor, juce::MidiBuffer& midi, int& frame, int frames,
                              int note)
{
    std::vector<int> found;
    for (const int end = frame + frames; frame < end; frame += block)
    {
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
        for (const auto m : midi)
            if (m.getMessage().isNoteOn() && m.getMessage().getNoteNumber() == note)
                found.push_back (frame + m.samplePosition);
    }
    return found;
}

TEST_F (SeqEditHeard, AMovedNoteIsHeardAtItsNewTickInTheNextPass)
{
    processor.prepareToPlay (rate, block);
    processor.samplerEngine.midiOut.store (true);
    processor.midiMapping.padNotes[0].store (36);

    click (at (1.0, 0));
    ASSERT_EQ (lane (0), (std::vector<std::pair<int, int>>{{960, 240}}));

    EngineCommand play;
    play.kind = EngineCommand::sequencerPlay;
    ASSERT_TRUE (processor.samplerEngine.pushCommand (play));
    const int bar = 4 * 960 * framesPerTick;
    int frame = 0;
    juce::MidiBuffer midi;
    // The first block also carries the press's preview of the pad, at frame 0.
    EXPECT_EQ (noteOnsOver (processor, midi, frame, bar, 36), std::vector<int> ({0, 960 * framesPerTick}));

    // Dragged from beat 1 to beat 2.5 while the pattern plays on.
    press (at (1.1, 0));
    dragTo (at (2.6, 0));
    release (at (2.6, 0));
    ASSERT_EQ (lane (0), (std::vector<std::pair<int, int>>{{2400, 240}}));
    EXPECT_EQ (undoSteps(), juce::StringArray ({"Move notes", "Add note"}));
    // The press's preview sounds at the start of the next block, the note at its new tick.
    EXPECT_EQ (noteOnsOver (processor, midi, frame, bar, 36),
               std::vector<int> ({bar, bar + 2400 * framesPerTick}));

    // Undone, the next pass plays it where it was.
    processor.getUndoManager().undo();
    EXPECT_EQ (noteOnsOver (processor, midi, frame, bar, 36),
               std::vector<int> ({2 * bar + 960 * framesPerTick}));
    processor.releaseResources();
}

} // namespace
} // namespace tsr::test
