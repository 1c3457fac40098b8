/*
 * Checks longestDelay against a table of expected times in seconds. Each case is written into a
 * fresh ParamRow and passed with its tempo; no chain is built, since the function is static and
 * takes nothing else. Besides ordinary settings the table covers rounding of choice values, the
 * upper limits and input that is not a number.
 */
#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace tsr::test::fx
{
namespace
{

// Compares false with every number, so a plain test such as bpm < 20 would not catch it. The cases
// that use it pin down the definite value each such input must fall back to.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// How long after silence a chain must keep running so that a pending echo or pre-delay is
// still heard: the delay's time (synced beats × 60 / tempo, the tempo at least 20; WARM at
// most 1.2 s; everything at most 2.5 s) and the reverb's pre-delay, whichever is longer.
TEST (FxChainTail, LongestDelay)
{
    struct Case
    {
        const char* what;
        // The choices model, sync and division are passed as floats, which is why fractional
        // values can occur. The fields time and preDelay are in milliseconds, while the expected
        // result is in seconds.
        float delayOn, model, sync, time, division, reverbOn, preDelay, decay;
        double bpm, seconds;
    };
    // Some rows worked through: 1/8D is 0.75 beat, and 0.75 × 60 / 120 = 0.375 s. 1/16T is a sixth
    // of a beat, and at 90 bpm that is 1/9 s. Division 10.6 becomes 11, four beats, which last 1.2
    // s at 200 bpm. 1 BAR at 10 bpm is reckoned at 20 bpm as 12 s and then cut to 2.5 s.
    constexpr std::array cases{
        Case{"all off", 0, 0, 1, 375, 7, 0, 10, 1.8f, 120, 0.0},
        Case{"1 BAR at 10 bpm reads 20 bpm, capped", 1, 0, 1, 375, 11, 0, 10, 1.8f, 10, 2.5},
        Case{"WARM free 2000 ms", 1, 1, 0, 2000, 7, 0, 10, 1.8f, 120, 1.2},
        Case{"CHARACTER free 2000 ms", 1, 0, 0, 2000, 7, 0, 10, 1.8f, 120, 2.0},
        Case{"reverb pre-delay only", 0, 0, 1, 375, 7, 1, 250, 1.8f, 120, 0.25},
        Case{"reverb decay does not count", 0, 0, 1, 375, 7, 1, 0, 20.0f, 120, 0.0},
        Case{"1/8D at 120 bpm", 1, 2, 1, 375, 7, 0, 10, 1.8f, 120, 0.375},
        Case{"1/16T at 90 bpm", 1, 2, 1, 375, 1, 0, 10, 1.8f, 90, 1.0 / 9.0},
        Case{"1/4 at 60 bpm", 1, 2, 1, 375, 8, 0, 10, 1.8f, 60, 1.0},
        Case{"division 10.6 rounds to 1 BAR", 1, 2, 1, 375, 10.6f, 0, 10, 1.8f, 200, 1.2},
        Case{"division above the list reads 1 BAR", 1, 2, 1, 375, 40, 0, 10, 1.8f, 200, 1.2},
        Case{"model 0.6 rounds to WARM", 1, 0.6f, 1, 375, 11, 0, 10, 1.8f, 60, 1.2},
        Case{"model 1.5 rounds to CLEAN", 1, 1.5f, 1, 375, 11, 0, 10, 1.8f, 60, 2.5},
        Case{"delay shorter than pre-delay", 1, 2, 0, 100, 7, 1, 250, 1.8f, 120, 0.25},
        Case{"delay longer than pre-delay", 1, 2, 0, 900, 7, 1, 250, 1.8f, 120, 0.9},
        Case{"delay off, its time ignored", 0, 2, 0, 900, 7, 1, 40, 1.8f, 120, 0.04},
        Case{"tempo not a number reads 20 bpm", 1, 2, 1, 375, 5, 0, 10, 1.8f, notANumber, 1.5},
        Case{"enable not a number is off", notANumber, 2, 0, 900, 7, 0, 10, 1.8f, 120, 0.0},
        Case{"free time not a number reads the minimum", 1, 2, 0, notANumber, 7, 0, 10, 1.8f, 120, 0.001},
        Case{"pre-delay beyond its range is held to 250 ms", 0, 2, 0, 900, 7, 1, 1.0e9f, 1.8f, 120, 0.25},
    };

    for (const auto& c : cases)
    {
        const ParamRow row = ParamRow()
                                 .set ("dly_on", c.delayOn)
                                 .set ("dly_model", c.model)
                                 .set ("dly_sync", c.sync)
                                 .set ("dly_time", c.time)
                                 .set ("dly_div", c.division)
                                 .set ("rev_on", c.reverbOn)
                                 .set ("rev_pre", c.preDelay)
                                 .set ("rev_decay", c.decay);
        // The margin of a microsecond absorbs the rounding of float parameters. A result that is
        // not a number fails too, as it lies within no margin.
        EXPECT_NEAR (dsp::FxChain::longestDelay (row.data(), c.bpm), c.seconds, 1.0e-6) << c.what;
    }
}

} // namespace
} // namespace tsr::test::fx
