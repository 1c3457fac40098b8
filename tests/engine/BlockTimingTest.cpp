#include "EngineTestSupport.h"

namespace tsr::test::engine
{
namespace
{

// Tempo, transport and pattern playback across blocks: the internal transport, the host's
// overriding it, and the notes the pattern sends, seen on MIDI out.
class BlockTiming : public EngineFixture
{
protected:
    BlockTiming()
    {
        load (0, sineAsset (96000));
        engine.midiOut.store (true);
    }

    HostTransport host (double ppq) const
    {
        HostTransport t;
        t.hasInfo = true;
        t.isPlaying = true;
        t.bpm = 120.0;
        t.ppqPosition = ppq;
        return t;
    }

    /** MIDI out of the last block as (frame, on) pairs. */
    std::vector<std::pair<int, bool>> notesOut() const
    {
        std::vector<std::pair<int, bool>> found;
        for (const auto m : midiOut)
            if (m.getMessage().isNoteOnOrOff())
                found.emplace_back (m.samplePosition, m.getMessage().isNoteOn());
        return found;
    }
};

TEST_F (BlockTiming, InternalTransportAdvancesAndWrapsIntoThePatternWhenStopped)
{
    sequencer.getPattern (0);
    push (EngineCommand::sequencerPlay);
    guardedBlock();
    EXPECT_NEAR (engine.positionBeats.load(), 512.0 * 120.0 / 60.0 / 48000.0, 1e-12);
    EXPECT_TRUE (engine.playing.load());

    // 9.5 beats in all (228000 frames), then stop: one bar of 4/4 leaves 1.5.
    for (int f = blockSize; f < 228000; f += 480)
        guardedBlock (std::min (480, 228000 - f));
    EXPECT_NEAR (sequencer.transportPosition.load(), 9.5, 1e-9);
    push (EngineCommand::sequencerStop);
    guardedBlock();
    EXPECT_FALSE (engine.playing.load());
    EXPECT_NEAR (sequencer.transportPosition.load(), 1.5, 1e-9);
    EXPECT_NEAR (engine.positionBeats.load(), 1.5, 1e-9);
}

// While the host plays, its position and tempo rule; the internal position stays put.
TEST_F (BlockTiming, HostTransportOverridesTheInternalOne)
{
    sequencer.getPattern (0);
    engine.internalBpm.store (90.0);
    push (EngineCommand::sequencerPlay);
    guardedBlock();
    const double internal = sequencer.transportPosition.load();

    auto t = host (16.0);
    t.bpm = 150.0;
    guardedBlock (blockSize, t);
    EXPECT_DOUBLE_EQ (engine.currentBpm.load(), 150.0);
    EXPECT_NEAR (engine.positionBeats.load(), 16.0 + 512.0 * 150.0 / 60.0 / 48000.0, 1e-12);
    EXPECT_DOUBLE_EQ (sequencer.transportPosition.load(), internal);

    // A host tempo of 1 or less is not used.
    t.bpm = 1.0;
    guardedBlock (blockSize, t);
    EXPECT_DOUBLE_EQ (engine.currentBpm.load(), 90.0);
}

// A pattern note plays at its exact frame; a host loop back ends the sounding sequencer note
// before the note of the new position starts.
TEST_F (BlockTiming, PatternNotesAtTheirFramesAndALoopBackEndsThem)
{
    auto& pattern = sequencer.getPattern (0);
    pattern.addEvent (0, {0, 2 * ticksPerBeat, 100, false});
    pattern.addEvent (0, {3 * ticksPerBeat + 480, 240, 100, false}); // beat 3.5, an eighth long

    std::vector<std::pair<std::int64_t, bool>> heard;
    std::int64_t frame = 0;
    auto run = [&] (double fromPpq, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            guardedBlock (blockSize, host (fromPpq + b * blockSize / 24000.0));
            for (const auto& [f, on] : notesOut())
                heard.emplace_back (frame + f, on);
            frame += blockSize;
        }
    };

    // Beat 3.5 is frame 84000; its eighth ends 6000 frames later; the bar ends at 96000.
    run (0.0, 187);
    const std::vector<std::pair<std::int64_t, bool>> firstPass{{0, true}, {48000, false}, {84000, true}, {90000, false}};
    EXPECT_EQ (heard, firstPass);

    // Loop back to 0 in the middle of the first note.
    heard.clear();
    frame = 0;
    run (0.0, 10);
    run (0.0, 1);
    ASSERT_GE (heard.size(), 3u);
    EXPECT_EQ (heard[1], std::make_pair (std::int64_t{10 * blockSize}, false)) << "the jump's note-off first";
    EXPECT_EQ (heard[2], std::make_pair (std::int64_t{10 * blockSize}, true));
}

// A stopped host makes the sequencer send the note-offs of its sounding notes at once.
TEST_F (BlockTiming, StoppingTheHostEndsSequencerNotes)
{
    sequencer.getPattern (0).addEvent (0, {0, 4 * ticksPerBeat, 100, false});
    guardedBlock (blockSize, host (0.0));
    ASSERT_EQ (notesOut(), (std::vector<std::pair<int, bool>>{{0, true}}));
    guardedBlock (blockSize, {});
    EXPECT_EQ (notesOut(), (std::vector<std::pair<int, bool>>{{0, false}}));
    EXPECT_FALSE (engine.playing.load());
}

} // namespace
} // namespace tsr::test::engine
