#include "EngineTestSupport.h"

namespace tsr::test::engine
{
namespace
{

// How long a pad's chains keep running after its voices end, and the audition bus through
// its pool slot's effects. Times are measured in blocks from the end of the voice.
class PadChainTail : public EngineFixture
{
protected:
    static constexpr int slot = 2;
    static constexpr int slotRow = PadTable::firstSlotRow + slot;
    static constexpr int shortSample = 2400; // 50 ms

    /** A pad whose sample sits in pool slot 2, with chains. */
    void padInSlot (int pad)
    {
        auto sample = sineAsset (shortSample, 300.0);
        sample->bankSlot.store (slot);
        load (pad, sample, true);
        samples.push_back (sample);
    }

    /** A single echo, nothing dry: the delay's output alone. */
    void echoOnly (int row, float milliseconds)
    {
        setParam (row, "dly_on", 1.0f);
        setParam (row, "dly_sync", 0.0f);
        setParam (row, "dly_time", milliseconds);
        setParam (row, "dly_fb", 0.0f);
        setParam (row, "dly_mix", 1.0f);
        setParam (row, "dly_wow", 0.0f);
    }

    struct Timeline
    {
        double lastSound = -1.0;   // seconds after the hit
        double retired = -1.0;     // when the pad left the active list
        double voiceEnded = -1.0;
    };

    Timeline hitAndWatch (int pad, double seconds)
    {
        Timeline t;
        push (EngineCommand::noteOn, pad);
        const int blocks = (int)(seconds * engineRate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            guardedBlock();
            const double at = (b + 1) * blockSize / engineRate;
            if (peak() > 0.001f)
                t.lastSound = at;
            if (t.voiceEnded < 0.0 && engine.activeVoices.load() == 0)
                t.voiceEnded = at;
            if (t.retired < 0.0 && engine.numActivePads() == 0)
                t.retired = at;
        }
        return t;
    }

    std::vector<SampleAsset::Ptr> samples;
};

// A pad with all effects off leaves 0.35 s after its voice; a pad delay keeps it for the
// delay time more; a slot delay feeding a pad delay sounds at the sum of both times, and the
// chains must still be running then.
TEST_F (PadChainTail, ChainsRetireOnlyAfterEveryEchoCouldHaveSounded)
{
    struct Case
    {
        const char* name;
        float slotDelayMs; // 0: off
        float padDelayMs;
        double echoAt; // seconds after the hit the last sound is due, -1 for none after the voice
    };
    constexpr std::array<Case, 3> cases{{{"dry", 0.0f, 0.0f, -1.0},
                                         {"pad delay", 0.0f, 800.0f, 0.8},
                                         {"slot into pad delay", 1000.0f, 1000.0f, 2.0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int r : {0, slotRow})
            pads.resetRowParams (r);
        padInSlot (0);
        if (c.slotDelayMs > 0.0f)
            echoOnly (slotRow, c.slotDelayMs);
        if (c.padDelayMs > 0.0f)
            echoOnly (0, c.padDelayMs);

        const auto t = hitAndWatch (0, 6.0);
        ASSERT_GT (t.voiceEnded, 0.0);
        ASSERT_GT (t.retired, 0.0);
        const double block = blockSize / engineRate;
        if (c.echoAt < 0.0)
        {
            EXPECT_NEAR (t.retired - t.voiceEnded, 0.35, 2.0 * block);
            continue;
        }
        EXPECT_NEAR (t.lastSound, c.echoAt + shortSample / engineRate, 3.0 * block) << "the last echo is heard";
        EXPECT_GT (t.retired, t.lastSound);
        // Retired once silence has lasted the delays' sum and the margin.
        const double tail = (c.slotDelayMs + c.padDelayMs) / 1000.0 + 0.35;
        EXPECT_NEAR (t.retired - t.lastSound, tail, 3.0 * block);
        EXPECT_EQ (pads.row (0).peak.load(), 0.0f);
        EXPECT_EQ (pads.row (0).voiceCount.load(), 0);
        EXPECT_EQ (pads.row (0).playhead.load(), -1.0f);
    }
}

// The slot's chain runs before the pad's: an echo-only slot delay silences the dry hit.
TEST_F (PadChainTail, SlotChainRunsBeforeThePadChain)
{
    padInSlot (0);
    echoOnly (slotRow, 500.0f);
    push (EngineCommand::noteOn, 0);
    guardedBlock();
    EXPECT_LT (peak(), 0.001f) << "the hit goes through the slot's delay first";
    for (int b = 0; b < 50; ++b)
        guardedBlock();
    EXPECT_GT (peak(), 0.05f) << "the echo 0.5 s later";

    // The same sample on another pad without a slot plays dry.
    auto loose = sineAsset (shortSample, 300.0);
    load (1, loose, true);
    push (EngineCommand::noteOn, 1);
    guardedBlock();
    EXPECT_GT (peak(), 0.05f);
}

// The audition plays through its slot's effects and keeps the reverb's tail; without an
// effect, or without a slot, it plays dry and stops with its voice.
TEST_F (PadChainTail, AuditionRunsThroughItsSlotsEffects)
{
    struct Case
    {
        const char* name;
        int bankSlot;
        bool reverb;
        bool tailAfterVoice;
    };
    constexpr std::array<Case, 3> cases{
        {{"slot with reverb", slot, true, true}, {"slot, no effect", slot, false, false}, {"no slot", -1, true, false}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        pads.resetRowParams (slotRow);
        if (c.reverb)
            setParam (slotRow, "rev_on", 1.0f);
        auto sample = sineAsset (4800, 300.0);
        sample->bankSlot.store (c.bankSlot);
        EngineCommand a;
        a.kind = EngineCommand::auditionStart;
        a.asset = sample.get();
        a.end = 4800;
        ASSERT_TRUE (engine.pushCommand (a));

        int blocksAfterVoice = 0;
        float loudestAfterVoice = 0.0f;
        for (int b = 0; b < 40; ++b)
        {
            const bool voiceOver = b > 0 && engine.auditionVoice (0).state == 0 && engine.auditionVoice (1).state == 0;
            guardedBlock();
            if (voiceOver)
            {
                ++blocksAfterVoice;
                loudestAfterVoice = std::max (loudestAfterVoice, peak());
            }
        }
        EXPECT_GT (blocksAfterVoice, 10);
        if (c.tailAfterVoice)
        {
            EXPECT_GT (loudestAfterVoice, 0.001f);
            EXPECT_GT (pads.row (slotRow).peak.load(), 0.0f);
        }
        else
            EXPECT_EQ (loudestAfterVoice, 0.0f);

        // Everything dies away in the end; the slot's meters go back to zero.
        for (int b = 0; b < (int)(12.0 * engineRate / blockSize); ++b)
            block();
        EXPECT_EQ (peak(), 0.0f);
        EXPECT_EQ (pads.row (slotRow).peak.load(), 0.0f);
    }
}

} // namespace
} // namespace tsr::test::engine
