#include "ChainTestSupport.h"

#include "engine/dsp/DelayModule.h"
#include "engine/dsp/DriveModule.h"
#include "engine/dsp/EqModule.h"
#include "engine/dsp/ReverbModule.h"
#include "engine/model/Xorshift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

namespace tsr::test::fx
{
namespace
{

// The fade law: each slot's ramp moves towards its target by a one-pole of 2 ms, one step per
// frame and before it is applied, so k frames after a switch on the wet share is 1 − c^k.
const double rampCoef = std::exp (-1.0 / (0.002 * chainRate));

struct FadeCase
{
    const char* name;
    dsp::FxSlot slot;
    ParamRow row;
    std::function<std::unique_ptr<dsp::FxModule>()> make;
};

void PrintTo (const FadeCase& c, std::ostream* os)
{
    *os << c.name;
}

// A 100 Hz tone plays throughout; one slot is switched on at block 20 and off at block 60.
//
//   blocks  0 … 19   20 … 21 …   60 … 61   62 …        80 …
//           dry      fade in →    fade out  skipped     dry
//                    wet
// The same module built fresh and fed the tone from block 20 on is what the slot must sound
// like, mixed with the dry tone by the ramp; from block 62 the ramp is below 0.0001 and the
// output is the input itself.
class FxChainFade : public ::testing::TestWithParam<FadeCase>
{
protected:
    static constexpr int onBlock = 20, offBlock = 60, endBlock = 80;
    static constexpr int onFrame = onBlock * chainBlock, offFrame = offBlock * chainBlock;
    static constexpr int frames = endBlock * chainBlock;

    Signal dry = sine (100.0, chainRate, frames, 0.5f);

    /** The switched slot run by hand from the switch on, as the chain's module would hear it. */
    Signal wetFromSwitchOn()
    {
        auto module = GetParam().make();
        module->prepare (chainRate, dsp::minPreparedBlock);
        Signal left (dry.begin() + onFrame, dry.end()), right = left;
        processStereo (*module, left, right, GetParam().row, chainBlock, chainRate);
        Signal wet ((size_t)onFrame, 0.0f);
        wet.insert (wet.end(), left.begin(), left.end());
        return wet;
    }

    Signal throughSwitchedChain (dsp::FxChain& chain)
    {
        // Only the enable flips: a module fading out still hears its own settings.
        ParamRow off = GetParam().row;
        off.values[(size_t)dsp::fxEnableRow (GetParam().slot)] = 0.0f;
        Signal left = dry, right = dry;
        runChain (chain, left, right, 0, onFrame, off);
        runChain (chain, left, right, onFrame, offFrame - onFrame, GetParam().row);
        runChain (chain, left, right, offFrame, frames - offFrame, off);
        return left;
    }
};

TEST_P (FxChainFade, SwitchingFollowsTheRampWithoutClicks)
{
    dsp::FxChain chain (0);
    chain.prepare (chainRate, chainBlock);
    const Signal out = throughSwitchedChain (chain);
    const Signal wet = wetFromSwitchOn();

    // Within two blocks of a switch the ramp has passed 0.9999 (or 0.0001); from the next
    // block start the slot runs in place, or not at all.
    float largestDifference = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        const float d = dry[(size_t)i], w = wet[(size_t)i];
        const bool switchedOn = i >= onFrame && i < offFrame;
        const int sinceSwitch = i - (switchedOn ? onFrame : offFrame) + 1;
        double expected = switchedOn ? w : d;
        if (i >= onFrame && sinceSwitch <= 2 * chainBlock)
        {
            const double falling = std::pow (rampCoef, sinceSwitch);
            expected = d + (w - d) * (switchedOn ? 1.0 - falling : falling);
        }
        ASSERT_NEAR (out[(size_t)i], expected, 1.0e-4 * (1.0 + std::abs (expected))) << "frame " << i;
        largestDifference = std::max (largestDifference, std::abs (w - d));
    }

    // Skipped after the fade: the input itself, bit for bit.
    for (int i = offFrame + 2 * chainBlock; i < frames; ++i)
        ASSERT_EQ (out[(size_t)i], dry[(size_t)i]) << "frame " << i;
    EXPECT_FALSE (chain.hasRun (GetParam().slot));

    // A jump no larger than the signals' own steps plus one ramp step of their difference,
    // where a hard switch would jump by up to the whole difference.
    const float bound = largestStep (dry, 0, frames) + largestStep (wet, onFrame + 1, frames - onFrame - 1) +
                        largestDifference * (float)(1.0 - rampCoef);
    for (const int at : {onFrame, offFrame})
    {
        const float step = largestStep (out, at - 8, 2 * chainBlock);
        std::printf ("%-6s switched %s: largest step %.4f, bound %.4f, wet-dry difference up to %.4f\n",
                     GetParam().name, at == onFrame ? "on " : "off", step, bound, largestDifference);
        EXPECT_LE (step, bound * 1.001f) << "switch at frame " << at;
    }
    EXPECT_GT (largestDifference, 0.5f) << "the switched slot must change the sound plainly";
}

const ParamRow eqRow = ParamRow().set ("eq_on", 1.0f).set ("eq_lg", 15.0f).set ("eq_lf", 200.0f);
const ParamRow driveRow = ParamRow().set ("drv_on", 1.0f).set ("drv_model", 3.0f).set ("drv_amt", 30.0f);
const ParamRow reverbRow = ParamRow().set ("rev_on", 1.0f).set ("rev_mix", 1.0f).set ("rev_pre", 0.0f);

INSTANTIATE_TEST_SUITE_P (Slots, FxChainFade,
                          ::testing::Values (FadeCase{"Eq", dsp::FxSlot::eq, eqRow,
                                                      [] { return std::make_unique<dsp::EqModule>(); }},
                                             FadeCase{"Drive", dsp::FxSlot::drive, driveRow,
                                                      [] { return std::make_unique<dsp::DriveModule>(); }},
                                             FadeCase{"Reverb", dsp::FxSlot::reverb, reverbRow,
                                                      [] { return std::make_unique<dsp::ReverbModule>(); }}),
                          [] (const auto& info) { return std::string (info.param.name); });

// An echo is waiting in the delay line when the delay is switched off; once faded out the
// module is reset, so switching it on again over silence brings no echo back.
TEST (FxChainSwitching, SwitchedOnAgainStartsClean)
{
    const ParamRow on = ParamRow()
                            .set ("dly_on", 1.0f)
                            .set ("dly_model", (float)dsp::DelayModule::clean)
                            .set ("dly_sync", 0.0f)
                            .set ("dly_time", 250.0f)
                            .set ("dly_fb", 0.9f)
                            .set ("dly_mix", 0.5f);
    const ParamRow off;
    constexpr int second = 48000;
    Signal left = impulse (3 * second, 1.0f), right = left;

    dsp::FxChain chain (0);
    chain.prepare (chainRate, chainBlock);
    runChain (chain, left, right, 0, 10 * chainBlock, on);
    EXPECT_TRUE (chain.hasRun (dsp::FxSlot::delay));
    runChain (chain, left, right, 10 * chainBlock, 10 * chainBlock, off);
    EXPECT_FALSE (chain.hasRun (dsp::FxSlot::delay));
    EXPECT_FALSE (chain.isActive (off.data()));
    runChain (chain, left, right, 20 * chainBlock, 3 * second - 20 * chainBlock, on);

    EXPECT_EQ (peakOf (left, 20 * chainBlock), 0.0f);
    EXPECT_EQ (peakOf (right, 20 * chainBlock), 0.0f);
}

// Snapped ramps run an enabled slot in place from the first frame; every slot off leaves the
// buffer untouched. A not-a-number enable leaves its slot running.
TEST (FxChainSwitching, SnappedRampsAndIdleChain)
{
    const Signal noise = []
    {
        Signal s (4096);
        std::uint32_t x = 0x1234567u;
        for (auto& v : s)
            v = 0.5f * dsp::xorshiftBipolar (dsp::xorshiftNext (x));
        return s;
    }();

    {
        dsp::FxChain chain (0);
        chain.prepare (chainRate, chainBlock);
        const ParamRow off;
        Signal left = noise, right = noise;
        runChain (chain, left, right, 0, 4096, off);
        EXPECT_EQ (left, noise);
        EXPECT_EQ (right, noise);
        EXPECT_FALSE (chain.isActive (off.data()));
    }

    for (const float enable : {1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        const ParamRow row = ParamRow (eqRow).set ("eq_on", enable);
        dsp::FxChain chain (0);
        chain.prepare (chainRate, chainBlock);
        chain.snapRamps (row.data());
        Signal left = noise, right = noise;
        runChain (chain, left, right, 0, 4096, row);

        dsp::EqModule eq;
        eq.prepare (chainRate, dsp::minPreparedBlock);
        Signal handLeft = noise, handRight = noise;
        processStereo (eq, handLeft, handRight, row, chainBlock, chainRate);
        if (std::isnan (enable))
            EXPECT_NE (left, noise) << "a not-a-number enable still runs its slot";
        else
            EXPECT_EQ (left, handLeft) << "enable " << enable;
    }
}

} // namespace
} // namespace tsr::test::fx
