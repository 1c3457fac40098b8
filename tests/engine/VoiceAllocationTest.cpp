#include "EngineTestSupport.h"

namespace tsr::test::engine
{
namespace
{

// Pads A01 … A04 hold a long sample. Each case sets the pads' VOICE and CHOKE values and the
// engine's MONO/POLY switch, hits a sequence of pads one block apart and counts the voices
// that still sound unfaded per pad afterwards.
class VoiceAllocation : public EngineFixture
{
protected:
    VoiceAllocation()
    {
        sample = sineAsset (96000);
        for (int p = 0; p < 4; ++p)
            load (p, sample);
    }

    SampleAsset::Ptr sample;
};

struct AllocationCase
{
    const char* what;
    std::array<int, 4> voiceMode; // per pad: 0 GLOBAL, 1 MONO, 2 POLY
    std::array<int, 4> choke;
    bool globalPoly;
    std::array<int, 4> hits; // pads hit in order; -1 ends
    std::array<int, 4> unfaded;
};

constexpr std::array<AllocationCase, 7> allocationCases{{
    {"POLY retriggers overlap", {2, 2, 2, 2}, {0, 0, 0, 0}, true, {0, 0, 0, -1}, {3, 0, 0, 0}},
    {"MONO retrigger fades the previous voice",
     {1, 1, 1, 1},
     {0, 0, 0, 0},
     true,
     {0, 0, 0, -1},
     {1, 0, 0, 0}},
    {"GLOBAL with global poly overlaps", {0, 0, 0, 0}, {0, 0, 0, 0}, true, {0, 0, 1, -1}, {2, 1, 0, 0}},
    {"GLOBAL under global mono share one voice",
     {0, 0, 2, 2},
     {0, 0, 0, 0},
     false,
     {0, 1, 2, -1},
     {0, 1, 1, 0}},
    {"choke group cuts the other pads of the group",
     {2, 2, 2, 2},
     {1, 1, 0, 0},
     true,
     {0, 2, 1, -1},
     {0, 1, 1, 0}},
    {"a choke group does not cut its own pad",
     {2, 2, 2, 2},
     {1, 1, 0, 0},
     true,
     {0, 0, -1, -1},
     {2, 0, 0, 0}},
    {"different choke groups leave each other alone",
     {2, 2, 2, 2},
     {1, 2, 0, 0},
     true,
     {0, 1, -1, -1},
     {1, 1, 0, 0}},
}};

TEST_F (VoiceAllocation, ChokeMonoGlobalAndPoly)
{
    for (const auto& c : allocationCases)
    {
        SCOPED_TRACE (c.what);
        engine.prepare (engineRate, blockSize);
        engine.globalPoly.store (c.globalPoly);
        for (int p = 0; p < 4; ++p)
        {
            setParam (p, "voicemode", (float)c.voiceMode[(size_t)p]);
            setParam (p, "choke", (float)c.choke[(size_t)p]);
        }
        for (const int pad : c.hits)
            if (pad >= 0)
            {
                push (EngineCommand::noteOn, pad);
                block();
            }
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ (unfadedVoicesOf (p), c.unfaded[(size_t)p]) << "pad " << p;
    }
}

// 70 overlapping one-shots: from the 65th start on, each start fades the oldest voice, so
// at most 64 sound unfaded; the faded ones fill the other 32 voices.
TEST_F (VoiceAllocation, AtMostSixtyFourVoicesSoundUnfaded)
{
    setParam (0, "voicemode", 2.0f);
    for (int n = 1; n <= 70; ++n)
    {
        push (EngineCommand::noteOn, 0);
        block (16);
        EXPECT_EQ (unfadedVoices(), std::min (n, 64)) << n;
    }
    // The oldest six went to fading; the voice started first is among them.
    std::uint64_t oldestUnfaded = ~std::uint64_t{0};
    for (int i = 0; i < SamplerEngine::numPadVoices; ++i)
        if (engine.padVoice (i).state == 1)
            oldestUnfaded = std::min (oldestUnfaded, engine.padVoice (i).allocationStamp);
    EXPECT_EQ (oldestUnfaded, 7u);
}

// With all 96 voices busy a new note still starts: it takes the oldest fading voice.
TEST_F (VoiceAllocation, StealsWhenEveryVoiceIsBusy)
{
    setParam (0, "voicemode", 2.0f);
    // 96 starts inside one block: 64 unfaded, 32 fading (a fade lasts 6 ms, longer than
    // the block of 16 frames below).
    for (int n = 0; n < 96; ++n)
        push (EngineCommand::noteOn, 0);
    block (16);
    int busy = 0;
    for (int i = 0; i < SamplerEngine::numPadVoices; ++i)
        busy += engine.padVoice (i).state != 0 ? 1 : 0;
    ASSERT_EQ (busy, 96);

    push (EngineCommand::noteOn, 0);
    block (16);
    const int v = newestVoice();
    ASSERT_GE (v, 0);
    EXPECT_EQ (engine.padVoice (v).allocationStamp, 97u);
    EXPECT_EQ (engine.padVoice (v).state, 1);
    EXPECT_EQ (unfadedVoices(), 64);
}

TEST_F (VoiceAllocation, NoteOnAPadWithoutSampleCountsAHitButStartsNothing)
{
    push (EngineCommand::noteOn, 40, 0.5f);
    block();
    EXPECT_EQ (newestVoice(), -1);
    EXPECT_EQ (pads.row (40).hitCount.load(), 1);
    EXPECT_EQ (engine.lastTriggerPad.load(), 40);
    EXPECT_EQ (engine.lastTriggerVelocity.load(), 64);
    EXPECT_EQ (engine.triggerSerial.load(), 1);
}

// The row's voice count follows the unfaded voices of the row at each note-on.
TEST_F (VoiceAllocation, RowVoiceCount)
{
    setParam (1, "voicemode", 2.0f);
    for (int n = 1; n <= 3; ++n)
    {
        push (EngineCommand::noteOn, 1);
        block();
        EXPECT_EQ (pads.row (1).voiceCount.load(), n);
    }
}

} // namespace
} // namespace tsr::test::engine
