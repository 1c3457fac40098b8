#include "EngineTestSupport.h"

#include <limits>

namespace tsr::test::engine
{
namespace
{

using EngineLifecycle = EngineFixture;

TEST_F (EngineLifecycle, NewEngineRendersSilenceAndPlaysPadsWithoutChainsStraightOut)
{
    for (int b = 0; b < 4; ++b)
    {
        guardedBlock();
        EXPECT_EQ (peak(), 0.0f);
    }
    EXPECT_EQ (engine.numChains(), 0);

    load (0, sineAsset (48000));
    push (EngineCommand::noteOn, 0);
    guardedBlock();
    EXPECT_GT (peak(), 0.05f);
    EXPECT_EQ (engine.activeVoices.load(), 1);
    EXPECT_EQ (engine.numActivePads(), 0) << "no chain, so no active pad";
}

TEST_F (EngineLifecycle, PrepareWithoutARateRunsAt44100)
{
    constexpr std::array<std::pair<double, double>, 4> rates{
        {{0.0, 44100.0}, {-1.0, 44100.0}, {96000.0, 96000.0}, {48000.0, 48000.0}}};
    for (const auto& [given, used] : rates)
    {
        engine.prepare (given, 256);
        EXPECT_EQ (engine.sampleRate(), used) << given;
    }
}

// Pads are clamped, and a pad gets one pair of chains however often it is asked: the slot
// chain (id pad + 416) and the pad chain (id pad).
TEST_F (EngineLifecycle, EnsurePadChainsCreatesOnePairPerPad)
{
    constexpr std::array<std::pair<int, int>, 4> cases{{{3, 3}, {3, 3}, {-5, 0}, {999, 415}}};
    int expectedChains = 0;
    std::array<bool, PadTable::numPads> made{};
    for (const auto& [asked, pad] : cases)
    {
        EXPECT_TRUE (engine.ensurePadChains (asked).isEmpty());
        if (!made[(size_t)pad])
            expectedChains += 2;
        made[(size_t)pad] = true;
        EXPECT_NE (engine.padChain (pad), nullptr);
        EXPECT_NE (engine.slotChainOfPad (pad), nullptr);
        EXPECT_EQ (engine.numChains(), expectedChains);
    }
    EXPECT_EQ (engine.padChain (1), nullptr);
}

// A pad whose chains cannot be had keeps playing, dry, and the caller gets a sentence.
TEST_F (EngineLifecycle, ChainsWithoutMemoryLeaveThePadPlayingDry)
{
    load (17, sineAsset (48000));
    engine.failChainAllocationForTesting (true);
    const auto error = engine.ensurePadChains (17);
    EXPECT_EQ (error, "Not enough memory for the effects of pad B02: it plays without effects.");
    EXPECT_EQ (engine.padChain (17), nullptr);
    EXPECT_EQ (engine.numChains(), 0);

    push (EngineCommand::noteOn, 17);
    guardedBlock();
    EXPECT_GT (peak(), 0.05f);

    engine.failChainAllocationForTesting (false);
    EXPECT_TRUE (engine.ensurePadChains (17).isEmpty());
    EXPECT_NE (engine.padChain (17), nullptr);
}

// A note on a pad with chains runs through them; a second prepare at a new rate re-prepares
// every chain made so far, which leaves them inactive, and forgets the active pads.
TEST_F (EngineLifecycle, SecondPrepareReshapesEveryChain)
{
    load (0, sineAsset (48000), true);
    push (EngineCommand::noteOn, 0);
    guardedBlock();
    EXPECT_GT (peak(), 0.05f);
    ASSERT_TRUE (engine.padChain (0)->active);
    EXPECT_EQ (engine.numActivePads(), 1);

    engine.prepare (96000.0, 128);
    EXPECT_FALSE (engine.padChain (0)->active);
    EXPECT_EQ (engine.numActivePads(), 0);
    EXPECT_EQ (engine.activeVoices.load(), 1) << "published until the next block";
    guardedBlock();
    EXPECT_EQ (engine.activeVoices.load(), 0);
}

// The host prepares again while pads sound (a new rate, or a stop and start): the voices go
// quiet, and so does what the pad rows show of them, at once, even if no block follows.
// Pad A01 plays through its chains (level and compressor), pad A02 straight out.
TEST_F (EngineLifecycle, PrepareClearsWhatThePadRowsShowOfTheirVoices)
{
    load (0, sineAsset (48000), true);
    load (1, sineAsset (48000));
    setParam (0, "cmp_on", 1.0f);
    push (EngineCommand::noteOn, 0);
    push (EngineCommand::noteOn, 1);
    guardedBlock();
    guardedBlock();
    for (const int pad : {0, 1})
    {
        EXPECT_GE (pads.row (pad).playhead.load(), 0.0f) << pad;
        EXPECT_EQ (pads.row (pad).voiceCount.load(), 1) << pad;
    }
    EXPECT_GT (pads.row (0).peak.load(), 0.05f);

    engine.prepare (engineRate, blockSize);
    for (const int pad : {0, 1})
    {
        SCOPED_TRACE (pad);
        EXPECT_EQ (pads.row (pad).playhead.load(), -1.0f);
        EXPECT_EQ (pads.row (pad).voiceCount.load(), 0);
        EXPECT_EQ (pads.row (pad).peak.load(), 0.0f);
        EXPECT_EQ (pads.row (pad).gainReduction.load(), 0.0f);
    }
}

// NOTE REPEAT holds a pressed pad and plays it on every eighth (every 12000 frames at 120
// BPM and 48 kHz). A prepare lets go of the hold: when blocks resume, the pad does not go on
// repeating by itself.
TEST_F (EngineLifecycle, PrepareStopsEveryNoteRepeatHold)
{
    load (0, sineAsset (4800));
    engine.noteRepeat.store (true);
    push (EngineCommand::noteOn, 0);
    for (int b = 0; b < 100; ++b) // 51200 frames
        guardedBlock();
    ASSERT_GE (pads.row (0).hitCount.load(), 4) << "the press and its repeats";

    engine.prepare (engineRate, blockSize);
    const int hits = pads.row (0).hitCount.load();
    for (int b = 0; b < 100; ++b)
        guardedBlock();
    EXPECT_EQ (pads.row (0).hitCount.load(), hits);
    EXPECT_EQ (engine.activeVoices.load(), 0);
}

// Reading the snapshot of a row outside 0 … 543 gives the clamped row's values and never
// runs past the tables.
TEST_F (EngineLifecycle, SnapshotOfAnOutOfRangeRowReadsTheClampedRow)
{
    const int volume = paramIndexForId ("volume");
    setParam (0, "volume", -6.0f);
    setParam (543, "volume", 6.0f);

    constexpr std::array<std::pair<int, float>, 4> rows{{{-3, -6.0f}, {0, -6.0f}, {543, 6.0f}, {600, 6.0f}}};
    block();
    for (const auto& [row, expected] : rows)
        EXPECT_EQ (engine.snapshotParams (row)[volume], expected) << row;
}

// The block counter runs on 64 bits: past 2^31 and 2^32 blocks the snapshots are still
// taken afresh each block.
TEST_F (EngineLifecycle, BlockCounterKeepsCountingPastThirtyTwoBits)
{
    const int volume = paramIndexForId ("volume");
    for (const std::uint64_t start : {(std::uint64_t)std::numeric_limits<std::int32_t>::max() - 1,
                                      (std::uint64_t)std::numeric_limits<std::uint32_t>::max() - 1})
    {
        engine.setBlockCountForTesting (start);
        for (int b = 0; b < 4; ++b)
        {
            setParam (5, "volume", -(float)b);
            block();
            EXPECT_EQ (engine.snapshotParams (5)[volume], -(float)b);
        }
        EXPECT_EQ (engine.blockCount(), start + 4);
    }
}

TEST_F (EngineLifecycle, MonoOutputIsTheFoldOfTheStereoRender)
{
    load (0, sineAsset (48000));
    setParam (0, "pan", -1.0f);
    push (EngineCommand::noteOn, 0);
    block();
    const std::vector<float> stereoLeft (left.begin(), left.begin() + blockSize);

    engine.prepare (engineRate, blockSize);
    push (EngineCommand::noteOn, 0);
    std::fill (left.begin(), left.end(), 0.0f);
    engine.process (left.data(), nullptr, 0, blockSize, midiOut, {});
    float worst = 0.0f;
    for (int i = 0; i < blockSize; ++i)
        worst = std::max (worst, std::abs (left[(size_t)i] - 0.5f * stereoLeft[(size_t)i]));
    EXPECT_GT (*std::max_element (stereoLeft.begin(), stereoLeft.end()), 0.05f);
    EXPECT_LT (worst, 1e-6f);
}

} // namespace
} // namespace tsr::test::engine
