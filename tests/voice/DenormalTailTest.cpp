#include "VoiceTestSupport.h"

#include "support/FloatMode.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
using namespace test::voice;

// A note whose sample falls to digital silence after a tenth of a second: the converter
// filters of VINTAGE and LO-FI, the DC blocker and the stretch grains decay on that
// silence for seconds. With the caller's flush-to-zero and denormals-are-zero off, no block
// may touch a subnormal number (the processor's sticky denormal flag stays clear) and no
// output sample may be subnormal; with them on the samples are the same.
TEST (DenormalTail, AVoiceNeverTouchesASubnormalOnSilence)
{
    const auto asset = makeAsset (3 * (int)engineRate, 2, engineRate,
                                  [] (int channel, int i)
                                  { return i < 4800 ? 0.8f * (float)std::sin (0.05 * i + channel) : 0.0f; });
    for (int engine = 0; engine < 3; ++engine)
        for (const float timeMode : {0.0f, 1.0f})
        {
            const auto params = padParams().set ("engine", (float)engine).set ("timemode", timeMode);
            const auto run = [&] (bool flushToZero, int& blocksWithSubnormals, int& subnormalSamples)
            {
                Voice voice;
                voice.prepare (engineRate);
                voice.start (triggerFor (asset), params.data(), defaultClock);
                test::fx::Signal out;
                std::array<float, 256> left{}, right{};
                while (voice.state != 0)
                {
                    left.fill (0.0f);
                    right.fill (0.0f);
                    bool raised = false;
                    {
                        test::ScopedFlushToZero mode (flushToZero);
                        test::DenormalFlag::clear();
                        voice.render (left.data(), right.data(), 256, params.data(), defaultClock);
                        raised = test::DenormalFlag::raised();
                    }
                    blocksWithSubnormals += raised ? 1 : 0;
                    for (const float x : left)
                        subnormalSamples += std::fpclassify (x) == FP_SUBNORMAL ? 1 : 0;
                    out.insert (out.end(), left.begin(), left.end());
                }
                return out;
            };
            int blocksOff = 0, samplesOff = 0, blocksOn = 0, samplesOn = 0;
            const auto off = run (false, blocksOff, samplesOff);
            const auto on = run (true, blocksOn, samplesOn);
            EXPECT_GT (off.size(), 2 * (size_t)engineRate) << "engine " << engine;
            EXPECT_EQ (blocksOff, 0) << "engine " << engine << ", time mode " << timeMode;
            EXPECT_EQ (samplesOff + samplesOn, 0) << "engine " << engine << ", time mode " << timeMode;
            EXPECT_TRUE (off == on) << "engine " << engine << ", time mode " << timeMode;
        }
}

} // namespace
} // namespace tsr
