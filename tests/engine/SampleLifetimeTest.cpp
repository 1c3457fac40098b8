#include "EngineTestSupport.h"

#include "engine/sample/AssetPool.h"

namespace tsr::test::engine
{
namespace
{

// Samples that the audio thread can reach stay alive however long a command waits, and the
// audio thread never frees one: every sample here counts its destruction, and every block
// runs under the audio-thread guard, which ends the test if a block frees memory.
class SampleLifetime : public EngineFixture
{
protected:
    void releaseBetweenBlocks (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            guardedBlock();
            engine.releaseUnusedAssets();
        }
    }

    std::atomic<int> destroyed{0};
};

// The audition's sample is held only by the pool when its command is queued. The host then
// stops calling the audio callback for ten seconds, well past the pool's 3-second idle
// release; when blocks resume, the audition plays. Once it has ended, the engine lets go and
// the pool frees the sample on the message thread.
TEST_F (SampleLifetime, QueuedAuditionOutlivesThePoolsIdleRelease)
{
    AssetPool pool;
    double now = 100.0;
    pool.setClockForTesting ([&] { return now; });
    {
        auto asset = sineAsset (24000, 440.0, &destroyed);
        pool.addAsset (asset);
        EngineCommand c;
        c.kind = EngineCommand::auditionStart;
        c.asset = asset.get();
        c.start = 0;
        c.end = 24000;
        ASSERT_TRUE (engine.pushCommand (c));
    }

    for (int second = 0; second < 10; ++second)
    {
        now += 1.0;
        pool.timerCallback();
        engine.releaseUnusedAssets();
    }
    EXPECT_EQ (destroyed.load(), 0);

    guardedBlock();
    EXPECT_GE (engine.auditionPlayhead.load(), 0.0f);
    EXPECT_GT (peak(), 0.05f);

    // 24000 frames are 47 blocks; the pool keeps ticking meanwhile.
    for (int b = 0; b < 60; ++b)
    {
        now += 0.5;
        pool.timerCallback();
        releaseBetweenBlocks (1);
        if (engine.auditionVoice (0).state != 0)
        {
            EXPECT_EQ (destroyed.load(), 0);
        }
    }
    EXPECT_EQ (engine.auditionVoice (0).state, 0);
    EXPECT_EQ (engine.numKeptAssets(), 0);
    EXPECT_EQ (destroyed.load(), 1) << "the pool let go once nothing else held it";
}

// Pads A01 and A02 sound when the message thread replaces A01's sample and clears A02. The
// test drops its own references too, so the voices hold the last ones the pads knew of.
// The voices play on to their ends and drop them on the audio thread; the samples are freed
// between blocks, on the message thread.
TEST_F (SampleLifetime, ReplacingAndClearingPadsWhileTheirVoicesSound)
{
    {
        auto first = sineAsset (9600, 440.0, &destroyed);
        auto second = sineAsset (9600, 660.0, &destroyed);
        load (0, first);
        load (1, second, true);
    }
    push (EngineCommand::noteOn, 0);
    push (EngineCommand::noteOn, 1);
    releaseBetweenBlocks (2);
    ASSERT_EQ (engine.activeVoices.load(), 2);

    auto replacement = sineAsset (9600, 880.0, &destroyed);
    pads.setPadSample (0, replacement, 0, 0);
    EXPECT_TRUE (engine.ensurePadChains (0).isEmpty());
    pads.clearPad (1);
    EXPECT_EQ (destroyed.load(), 0);

    guardedBlock();
    EXPECT_EQ (engine.activeVoices.load(), 2) << "both still play their old samples";
    EXPECT_GT (peak(), 0.05f);

    releaseBetweenBlocks (30); // 0.2 s of sample in blocks of 512 frames
    EXPECT_EQ (engine.activeVoices.load(), 0);
    EXPECT_EQ (destroyed.load(), 2);
    EXPECT_EQ (engine.numKeptAssets(), 1) << "the replacement is still on pad A01";

    pads.clearPad (0);
    replacement = nullptr;
    releaseBetweenBlocks (2);
    EXPECT_EQ (destroyed.load(), 3);
}

// The message thread puts a sample on a pad and a note starts it before the engine has ever
// been asked to keep anything; the pad is then cleared. The voice now holds the only
// reference outside the pad table's hand-over, and it must not be the last: with or without
// keeper passes while the voice plays, the sample goes on the message thread.
TEST_F (SampleLifetime, PadClearedBeforeTheEngineKeptItsSample)
{
    for (const bool passesWhilePlaying : {false, true})
    {
        SCOPED_TRACE (passesWhilePlaying ? "keeper passes while the voice plays" : "no keeper pass");
        destroyed = 0;
        pads.setPadSample (0, sineAsset (9600, 440.0, &destroyed), 0, 0);
        push (EngineCommand::noteOn, 0);
        guardedBlock();
        ASSERT_EQ (engine.activeVoices.load(), 1);

        pads.clearPad (0);
        for (int b = 0; b < 30; ++b) // the voice plays to its end and lets go on the audio thread
        {
            guardedBlock();
            if (passesWhilePlaying)
                engine.releaseUnusedAssets();
        }
        EXPECT_EQ (engine.activeVoices.load(), 0);
        if (!passesWhilePlaying)
        {
            EXPECT_EQ (destroyed.load(), 0) << "only the table's hand-over holds it now";
        }

        releaseBetweenBlocks (2);
        EXPECT_EQ (destroyed.load(), 1);
        EXPECT_EQ (engine.numKeptAssets(), 0);
    }
}

// Stolen, panicked and reset voices drop their samples on the audio thread too; none of
// those drops may be the last reference.
TEST_F (SampleLifetime, StolenAndPanickedVoicesNeverFreeTheirSample)
{
    setParam (0, "voicemode", 1.0f); // MONO: each hit fades the previous voice
    for (int n = 0; n < 8; ++n)
    {
        {
            auto asset = sineAsset (48000, 300.0 + 50.0 * n, &destroyed);
            load (0, asset);
        }
        push (EngineCommand::noteOn, 0);
        releaseBetweenBlocks (1);
        pads.clearPad (0);
    }
    push (EngineCommand::panic);
    releaseBetweenBlocks (3);
    EXPECT_EQ (engine.activeVoices.load(), 0);
    EXPECT_EQ (destroyed.load(), 8);
    EXPECT_EQ (engine.numKeptAssets(), 0);
}

// An armed count-in carries its sample across blocks; the sample stays until the count-in is
// cancelled, then goes.
TEST_F (SampleLifetime, CountInKeepsItsSampleUntilCancelled)
{
    {
        auto asset = sineAsset (4800, 440.0, &destroyed);
        EngineCommand c;
        c.kind = EngineCommand::countInAudition;
        c.asset = asset.get();
        c.end = 4800;
        c.count = 4;
        ASSERT_TRUE (engine.pushCommand (c));
    }
    releaseBetweenBlocks (5);
    EXPECT_EQ (destroyed.load(), 0);
    EXPECT_EQ (engine.numKeptAssets(), 1);

    push (EngineCommand::auditionStop);
    releaseBetweenBlocks (3);
    EXPECT_EQ (destroyed.load(), 1);
}

// No block runs: the standalone program has no audio device, or the host stopped calling the
// plug-in. A sample swapped off a pad then goes at the next keeper pass, on the message thread,
// both when no block has run since prepare and when blocks ran and stopped. One that a voice
// still sounds, or that a queued command names, stays until blocks run again and let it go.
TEST_F (SampleLifetime, SwappedSamplesGoWhileNoBlocksRun)
{
    std::atomic<int> idleGone{0}, endedGone{0}, soundingGone{0}, queuedGone{0};
    pads.setPadSample (0, sineAsset (4800, 440.0, &idleGone), 0, 0);
    engine.releaseUnusedAssets();
    pads.setPadSample (0, sineAsset (4800, 550.0), 0, 0);
    engine.releaseUnusedAssets();
    EXPECT_EQ (idleGone.load(), 1) << "no block since prepare";

    load (1, sineAsset (960, 330.0, &endedGone));      // two blocks long
    load (2, sineAsset (48000, 220.0, &soundingGone)); // a second long
    push (EngineCommand::noteOn, 1);
    push (EngineCommand::noteOn, 2);
    releaseBetweenBlocks (4);
    ASSERT_EQ (engine.activeVoices.load(), 1) << "A02's note has ended, A03's sounds on";

    // The host stops calling; the message thread goes on.
    pads.setPadSample (1, sineAsset (960, 335.0), 0, 0);
    pads.setPadSample (2, sineAsset (960, 225.0), 0, 0);
    {
        auto queued = sineAsset (2400, 880.0, &queuedGone);
        EngineCommand c;
        c.kind = EngineCommand::auditionStart;
        c.asset = queued.get();
        c.end = 2400;
        ASSERT_TRUE (engine.pushCommand (c));
    }
    for (int pass = 0; pass < 3; ++pass)
        engine.releaseUnusedAssets();
    EXPECT_EQ (endedGone.load(), 1) << "swapped off A02 with no voice on it";
    EXPECT_EQ (soundingGone.load(), 0) << "A03's voice still holds it";
    EXPECT_EQ (queuedGone.load(), 0) << "the audition command still waits";

    // Blocks resume: the audition plays, and once both voices have ended the samples go.
    push (EngineCommand::auditionStop);
    releaseBetweenBlocks (1);
    push (EngineCommand::panic);
    releaseBetweenBlocks (3);
    EXPECT_EQ (engine.activeVoices.load(), 0);
    EXPECT_EQ (soundingGone.load(), 1);
    EXPECT_EQ (queuedGone.load(), 1);
}

// Prepare resets the voices on the message thread; whatever they held is let go there.
TEST_F (SampleLifetime, PrepareLetsGoOfWhatTheVoicesHeld)
{
    {
        auto asset = sineAsset (48000, 440.0, &destroyed);
        load (3, asset);
    }
    push (EngineCommand::noteOn, 3);
    releaseBetweenBlocks (1);
    pads.clearPad (3);
    releaseBetweenBlocks (1);
    EXPECT_EQ (destroyed.load(), 0) << "the voice still plays it";

    engine.prepare (engineRate, blockSize);
    EXPECT_EQ (destroyed.load(), 1);
}

} // namespace
} // namespace tsr::test::engine
