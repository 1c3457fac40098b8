#include "EngineTestSupport.h"

#include <cmath>
#include <limits>

namespace tsr::test::engine
{
namespace
{

// The engine adds to what the output holds, so a block with nothing playing runs whatever a
// test puts in the buffers through the output stage alone.
class OutputStage : public EngineFixture
{
protected:
    void runWith (float value, int frames = blockSize)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        std::fill_n (left.begin(), frames, value);
        std::fill_n (right.begin(), frames, -value);
        engine.process (left.data(), right.data(), 0, frames, midiOut, {});
    }
};

TEST (ClipGuard, CurveKeepsTheKneeAndBendsTowardsOne)
{
    constexpr std::array<std::pair<float, float>, 7> cases{
        {{0.5f, 0.5f}, {0.891f, 0.891f}, {0.95f, 0.94484f}, {1.0f, 0.97401f}, {1.5f, 1.0f}, {-1.2f, -0.99925f},
         {-0.3f, -0.3f}}};
    for (const auto& [in, out] : cases)
        EXPECT_NEAR (SamplerEngine::clipGuardCurve (in), out, 2e-5f) << in;

    // Slope 1 at the knee, rising everywhere above it.
    EXPECT_NEAR ((SamplerEngine::clipGuardCurve (0.8911f) - 0.891f) / 0.0001f, 1.0f, 0.01f);
    float previous = 0.891f;
    for (float x = 0.9f; x < 4.0f; x += 0.01f)
    {
        const float y = SamplerEngine::clipGuardCurve (x);
        EXPECT_GT (y, previous - 1e-7f) << x;
        EXPECT_LE (y, 1.0f) << x;
        previous = y;
    }
}

// What reaches the host, and whether the block counts as clipped, for each kind of sample.
TEST_F (OutputStage, SanitisesGuardsAndReportsClips)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float in;
        bool guard;
        float out;
        bool clips;
    };
    constexpr float big = 2000000.0f;
    const std::array<Case, 9> cases{{{0.5f, true, 0.5f, false},
                                     {0.95f, true, 0.94484f, false},
                                     {1.0f, true, 0.97401f, false},
                                     {1.2f, true, 0.99925f, true},
                                     {1.2f, false, 1.2f, true},
                                     {nan, true, 0.0f, false},
                                     {inf, false, 0.0f, false},
                                     {big, false, 0.0f, false},
                                     {999999.0f, true, 1.0f, true}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.in << (c.guard ? " guarded" : " unguarded"));
        engine.clipGuard.store (c.guard);
        engine.clipped.store (false);
        runWith (c.in);
        for (int f : {0, 1, blockSize / 2, blockSize - 1})
        {
            EXPECT_NEAR (left[(size_t)f], c.out, 2e-5f);
            EXPECT_NEAR (right[(size_t)f], -c.out, 2e-5f);
        }
        EXPECT_EQ (engine.clipped.load(), c.clips);
    }

    // Only the editor clears the latch.
    engine.clipped.store (false);
    runWith (1.5f);
    runWith (0.1f);
    EXPECT_TRUE (engine.clipped.load());
}

// A change of the master gain spreads linearly over the next block, ending exactly on it.
TEST_F (OutputStage, MasterGainRampsOverOneBlock)
{
    engine.clipGuard.store (false);
    engine.masterGain.store (0.0f);
    runWith (0.5f);
    for (int f = 0; f < blockSize; ++f)
        ASSERT_NEAR (left[(size_t)f], 0.5f * (1.0f - (float)(f + 1) / blockSize), 1e-5f) << f;
    EXPECT_EQ (left[blockSize - 1], 0.0f);

    runWith (0.5f);
    EXPECT_EQ (peak(), 0.0f);

    engine.masterGain.store (1.0f);
    runWith (0.5f, 128);
    EXPECT_NEAR (left[0], 0.5f / 128.0f, 1e-6f);
    EXPECT_NEAR (left[127], 0.5f, 1e-6f);
}

// Held peaks fall by 20 dB a second: 0.97574 per 512-frame block at 48 kHz.
TEST_F (OutputStage, MetersHoldPeaksAndFallTwentyDecibelsASecond)
{
    runWith (0.5f);
    EXPECT_FLOAT_EQ (engine.meterLeft.load(), 0.5f);
    EXPECT_FLOAT_EQ (engine.meterRight.load(), 0.5f);

    float expected = 0.5f;
    for (int b = 0; b < 10; ++b)
    {
        runWith (0.0f);
        expected *= 0.97574f;
        EXPECT_NEAR (engine.meterLeft.load(), expected, 1e-5f);
    }
    for (int b = 0; b < 84; ++b) // 94 blocks in all: a second and 0.3 %
        runWith (0.0f);
    EXPECT_NEAR (engine.meterLeft.load() / 0.5f, 0.1f, 0.003f);

    runWith (0.2f);
    EXPECT_FLOAT_EQ (engine.meterRight.load(), 0.2f) << "a louder block replaces the hold";
}

// Without a right buffer the engine renders stereo and folds it into the left one; the
// meters show the stereo values.
TEST_F (OutputStage, MonoOutputIsTheFoldOfTheStereoRender)
{
    const auto asset = sineAsset (48000);
    load (0, asset);
    setParam (0, "pan", 1.0f);
    push (EngineCommand::noteOn, 0);
    block();
    const auto stereoLeft = left;
    const auto stereoRight = right;
    const float stereoMeter = std::max (engine.meterLeft.load(), engine.meterRight.load());

    // The same note again, on a fresh engine, into one buffer.
    PadTable monoPads;
    SequencerModel monoSequencer;
    MidiMapping monoMapping;
    defaultPadNotes (monoMapping);
    SamplerEngine mono (monoPads, monoSequencer, monoMapping);
    mono.prepare (engineRate, blockSize);
    monoPads.setPadSample (0, asset, 0, 0);
    monoPads.setParam (0, paramIndexForId ("pan"), 1.0f);
    EngineCommand c;
    c.kind = EngineCommand::noteOn;
    c.pad = 0;
    c.velocity = 1.0f;
    mono.pushCommand (c);
    std::vector<float> out (blockSize, 0.0f);
    mono.process (out.data(), nullptr, 0, blockSize, midiOut, {});

    float loudest = 0.0f;
    for (int f = 0; f < blockSize; ++f)
    {
        ASSERT_NEAR (out[(size_t)f], 0.5f * (stereoLeft[(size_t)f] + stereoRight[(size_t)f]), 1e-6f) << f;
        loudest = std::max (loudest, std::abs (stereoLeft[(size_t)f] - stereoRight[(size_t)f]));
    }
    EXPECT_GT (loudest, 0.05f) << "panned, so the fold differs from either side";
    EXPECT_FLOAT_EQ (std::max (mono.meterLeft.load(), mono.meterRight.load()), stereoMeter);
}

} // namespace
} // namespace tsr::test::engine
