#include "TimeFxMeasures.h"

#include "engine/dsp/ChorusModule.h"
#include "engine/dsp/DelayModule.h"
#include "engine/dsp/ReverbModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tsr::dsp
{
namespace
{
using namespace test::fx;

/** A time-based module with the parameter that picks its mode and how many modes it has. */
struct ModuleKind
{
    const char* name;
    std::function<std::unique_ptr<FxModule>()> make;
    const char* modeId;
    int modes;
};

const std::array<ModuleKind, 3> kinds{{
    {"chorus", [] { return std::make_unique<ChorusModule>(); }, "cho_mode", 6},
    {"delay", [] { return std::make_unique<DelayModule>(); }, "dly_model", 5},
    {"reverb", [] { return std::make_unique<ReverbModule>(); }, "rev_model", 5},
}};

/** Every knob of the three modules at the end of its range that works them hardest. */
ParamRow extremeRow()
{
    ParamRow row;
    row.set ("cho_rate", 10).set ("cho_depth", 1).set ("cho_age", 1).set ("cho_mix", 1);
    row.set ("dly_sync", 0).set ("dly_time", 2000).set ("dly_fb", 1).set ("dly_tone", 1).set ("dly_wow", 1);
    row.set ("dly_pp", 1).set ("dly_mix", 1);
    row.set ("rev_size", 1)
        .set ("rev_decay", 20)
        .set ("rev_damp", 0)
        .set ("rev_width", 1)
        .set ("rev_lcut", 20);
    row.set ("rev_vint", 1).set ("rev_mix", 1);
    return row;
}

// +12 dBFS of noise, in host blocks from one frame to 4096 frames, at every rate the engine
// runs at: nothing is allocated, locked or waited on (the guard ends the test if it is), and
// the output stays finite and bounded. The same blocks run with the modules' defaults and with
// every knob at its hardest end, in every mode.
TEST (TimeFxRealTime, LoudInputInAnyBlockSizeStaysFiniteAndBounded)
{
    constexpr float inputPeak = 3.981f; // +12 dBFS
    constexpr std::array blockSizes{4096, 1, 17, 512, 4096, 333};
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        for (const auto& kind : kinds)
        {
            auto module = kind.make();
            module->prepare (rate, 512);
            for (int mode = 0; mode < kind.modes; ++mode)
            {
                for (auto row : {ParamRow(), extremeRow()})
                {
                    module->reset();
                    row.set (kind.modeId, (float)mode);
                    Signal left = whiteNoise ((int)rate * 2, inputPeak, 21u);
                    Signal right = whiteNoise ((int)rate * 2, inputPeak, 22u);
                    const FxTransport transport{rate, 120.0, 0.0f};
                    {
                        test::AudioThreadGuard guard;
                        int start = 0;
                        for (size_t b = 0; start < (int)left.size(); ++b)
                        {
                            const int n =
                                std::min (blockSizes[b % blockSizes.size()], (int)left.size() - start);
                            module->process (left.data() + start, right.data() + start, n, row.data(),
                                             &transport);
                            start += n;
                        }
                    }
                    ASSERT_TRUE (allFinite (left) && allFinite (right)) << kind.name << " mode " << mode;
                    EXPECT_LT (std::max (peakOf (left), peakOf (right)), 2.0f * inputPeak)
                        << kind.name << " mode " << mode << " at " << rate;
                }
            }
        }
    }
}

} // namespace
} // namespace tsr::dsp
