#include "FxTestSupport.h"

#include "engine/dsp/FilterModule.h"
#include "engine/dsp/FxChain.h"

#include <gtest/gtest.h>

#include <limits>

namespace tsr::test::fx
{
namespace
{

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr std::array nonFinite{nan, inf, -inf};

// Every parameter of every module, set to a value that is not finite while a tone plays,
// leaves the output finite: a broken row never reaches a module's state. Each module runs
// from a fresh reset, a block with the row intact and then blocks with the broken value.
TEST (NonFiniteParams, NoModuleLetsABrokenParameterIntoItsOutput)
{
    dsp::FxChain chain (3);
    chain.prepare (48000.0, 512);
    const dsp::FxTransport transport{48000.0, 120.0, 0.0f};
    const auto tone = sine (440.0, 48000.0, 512, 0.5f);

    for (int slot = 0; slot < dsp::numFxSlots; ++slot)
    {
        auto& module = chain.module ((dsp::FxSlot)slot);
        for (int row = 0; row < numPadParams; ++row)
        {
            if (padParamTable[(size_t)row].group != slot)
                continue;
            for (const float value : nonFinite)
            {
                ParamRow params;
                module.reset();
                Signal left = tone, right = tone;
                bool finite = true;
                {
                    AudioThreadGuard guard;
                    module.process (left.data(), right.data(), 512, params.data(), &transport);
                    params.values[(size_t)row] = value;
                    for (int block = 0; block < 8; ++block)
                    {
                        std::copy (tone.begin(), tone.end(), left.begin());
                        std::copy (tone.begin(), tone.end(), right.begin());
                        module.process (left.data(), right.data(), 512, params.data(), &transport);
                        finite = finite && allFinite (left) && allFinite (right);
                    }
                }
                EXPECT_TRUE (finite) << padParamTable[(size_t)row].id << " = " << value;
            }
        }
    }
}

// The filter reads a cutoff, resonance or drive that is not a number as the low end of its
// range, exactly; a filter offset that is not finite leaves the cutoff unmoved.
TEST (NonFiniteParams, TheFilterReadsABrokenValueAsItsLowEnd)
{
    const auto input = sine (300.0, 48000.0, 9600, 0.5f);
    const auto base = ParamRow().set ("flt_cut", 2000.0f).set ("flt_res", 0.6f).set ("flt_drive", 0.5f);
    const auto run = [&] (const ParamRow& row, float offset = 0.0f)
    {
        dsp::FilterModule filter;
        filter.prepare (48000.0, 512);
        return processMono (filter, input, row, 512, 48000.0, offset);
    };
    for (const char* id : {"flt_cut", "flt_res", "flt_drive"})
    {
        auto low = base;
        low.set (id, padParamTable[(size_t)dsp::padParamRow (id)].min);
        auto broken = base;
        broken.set (id, nan);
        EXPECT_EQ (run (broken), run (low)) << id;
    }
    const auto unmoved = run (base);
    for (const float offset : nonFinite)
        EXPECT_EQ (run (base, offset), unmoved) << offset;
}

} // namespace
} // namespace tsr::test::fx
