#include "FxTestSupport.h"

#include "engine/dsp/DriveModule.h"
#include "engine/dsp/FilterModule.h"
#include "engine/dsp/FxChain.h"
#include "engine/dsp/FxModule.h"
#include "engine/dsp/FxOversampler.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tsr::dsp
{
namespace
{

// The chain runs Filter, EQ, Compressor, Drive, Color, Exciter, Lo-fi, Chorus, Delay and
// Reverb; each slot is switched by its own row of the pad parameter table.
TEST (FxModuleInterface, SlotsAreSwitchedByTheirEnableRows)
{
    struct Case
    {
        FxSlot slot;
        int row;
        const char* id;
    };
    constexpr std::array cases{
        Case{FxSlot::filter, 31, "flt_on"}, Case{FxSlot::eq, 37, "eq_on"},
        Case{FxSlot::comp, 45, "cmp_on"},   Case{FxSlot::drive, 54, "drv_on"},
        Case{FxSlot::color, 61, "col_on"},  Case{FxSlot::exciter, 78, "exc_on"},
        Case{FxSlot::lofi, 83, "lof_on"},   Case{FxSlot::chorus, 90, "cho_on"},
        Case{FxSlot::delay, 96, "dly_on"},  Case{FxSlot::reverb, 106, "rev_on"},
    };
    static_assert (cases.size() == numFxSlots);
    for (const auto& c : cases)
    {
        EXPECT_EQ (fxEnableRow (c.slot), c.row) << c.id;
        EXPECT_EQ (std::string (padParamTable[(size_t)c.row].id), c.id);
        EXPECT_EQ (padParamTable[(size_t)c.row].group, (int)c.slot) << c.id;
    }
    static_assert (padParamRow ("no_such_param") == -1);
}

TEST (FxModuleInterface, ChoicesRoundHalfAwayFromZeroAndClamp)
{
    struct Case
    {
        float value;
        int lastChoice;
        int expected;
    };
    constexpr std::array cases{Case{1.5f, 4, 2},  Case{2.49f, 4, 2},
                               Case{0.5f, 2, 1},  Case{-0.4f, 2, 0},
                               Case{-0.6f, 2, 0}, Case{7.0f, 4, 4},
                               Case{3.5f, 3, 3},  Case{std::numeric_limits<float>::quiet_NaN(), 2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ (paramChoice (c.value, c.lastChoice), c.expected) << c.value;

    constexpr std::array<std::pair<float, bool>, 4> switches{
        {{0.5f, true}, {0.49f, false}, {1.0f, true}, {-1.0f, false}}};
    for (const auto& [value, on] : switches)
        EXPECT_EQ (paramIsOn (value), on) << value;
}

// The meter of a pad's chain reads gain reduction from every slot: a loud tone driven hard
// into every module moves only the compressor's reading.
TEST (FxModuleInterface, OnlyTheCompressorReportsGainReduction)
{
    dsp::FxChain chain (0);
    chain.prepare (48000.0, 512);
    const auto params =
        test::fx::ParamRow().set ("cmp_in", 1.0f).set ("drv_amt", 24.0f).set ("flt_drive", 1.0f);
    for (int slot = 0; slot < numFxSlots; ++slot)
    {
        auto& module = chain.module ((FxSlot)slot);
        auto left = test::fx::sine (200.0, 48000.0, 24000, 0.9f), right = left;
        test::fx::processStereo (module, left, right, params);
        if ((FxSlot)slot == FxSlot::comp)
            EXPECT_GT (module.getGainReduction(), 3.0f);
        else
            EXPECT_EQ (module.getGainReduction(), 0.0f) << "slot " << slot;
    }
}

// The oversampler of the filter and drive modules works at four times the rate, is sized for
// at least 4096 frames whatever the host asks for, and processes without touching the heap.
TEST (FxModuleInterface, OversamplerRunsFourTimesAndPreallocates)
{
    auto oversampler = makeFxOversampler (64);
    EXPECT_EQ (oversampler->getOversamplingFactor(), 4u);
    EXPECT_GT (oversampler->getLatencyInSamples(), 1.0f);

    std::vector<float> left (4096, 0.25f), right (4096, -0.25f);
    float* channels[]{left.data(), right.data()};
    juce::dsp::AudioBlock<float> block (channels, 2, left.size());
    test::runOnAudioThread (
        [&]
        {
            auto up = oversampler->processSamplesUp (block);
            EXPECT_EQ (up.getNumSamples(), 4 * left.size());
            oversampler->processSamplesDown (block);
        });
}

// A block longer than the oversampler was prepared for is taken in prepared-size pieces, the
// same as if the caller had split it.
template <typename Module>
void expectOversizedBlockSplit (const test::fx::ParamRow& params)
{
    const auto input = test::fx::sine (220.0, 48000.0, 10000, 0.8f);
    Module whole, split;
    whole.prepare (48000.0, 256);
    split.prepare (48000.0, 256);
    const auto once = test::fx::processMono (whole, input, params, 10000);
    const auto pieces = test::fx::processMono (split, input, params, minPreparedBlock);
    EXPECT_EQ (once, pieces);
}

TEST (FxModuleInterface, OversizedBlocksAreSplitNotOverrun)
{
    expectOversizedBlockSplit<FilterModule> (
        test::fx::ParamRow().set ("flt_cut", 800.0f).set ("flt_dmode", 2.0f));
    expectOversizedBlockSplit<DriveModule> (
        test::fx::ParamRow().set ("drv_model", 1.0f).set ("drv_amt", 20.0f));
}
} // namespace
} // namespace tsr::dsp
