// The REC and OVERDUB lamp: dark unless armed, steady while the sequencer runs, else blinking
// 300 ms on and 300 ms off by the system millisecond clock.
#include "EditorTestSupport.h"

#include <array>

namespace
{
using tsr::test::EditorFixture;

using RecordLampTest = EditorFixture;

// The lamp's answer is checked against three inputs: the flag passed in, the engine's playing
// state and the fixture's system clock.
TEST_F (RecordLampTest, LampStates)
{
    struct Case
    {
        bool armed, running;
        juce::uint32 time;
        bool lit;
    };
    // The running rows use 300 and 450 because a blinking lamp would be dark then, so only a
    // steady light passes. 299 / 300 gives 0, an even count and lit; 300 / 300 gives 1, odd and
    // dark.
    constexpr std::array<Case, 10> cases{{
        {false, false, 0, false},
        {false, true, 0, false},
        {true, true, 300, true},
        {true, true, 450, true},
        {true, false, 0, true},
        {true, false, 299, true},
        {true, false, 300, false},
        {true, false, 599, false},
        {true, false, 600, true},
        {true, false, 3000000, true}, // 10000 periods
    }};
    auto& e = open();
    for (const auto& c : cases)
    {
        std::atomic<bool> armed{c.armed};
        processor->samplerEngine.playing.store (c.running);
        machine.system = c.time;
        EXPECT_EQ (e.recordLampLit (armed), c.lit) << c.armed << c.running << " at " << c.time;
    }
    processor->samplerEngine.playing.store (false);
}

TEST_F (RecordLampTest, RecAndOverdubKeysFollowTheirArmFlags)
{
    auto& e = open();
    // Time 0 lies in the lit half of the blink, so the arm flag alone decides both answers below.
    machine.system = 0;
    processor->sequencerModel.recordMode.store (true);
    EXPECT_TRUE (e.recordLampLit (processor->sequencerModel.recordMode));
    EXPECT_FALSE (e.recordLampLit (processor->sequencerModel.overdubMode));
    processor->sequencerModel.recordMode.store (false);
}

} // namespace
