#include "CompTestSupport.h"

#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/DspMath.h"
#include "engine/dsp/FollowerCoefficient.h"
#include "engine/dsp/OnePoleLowpass.h"
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tsr::dsp
{
namespace
{
using namespace test::fx;

/** GLUE written out step by step, one channel after the other, at the release scale of
    250 ms: the detector input is the previous gain-stage output, emphasised against its
    1800 Hz low-pass; the optical cell's four stages set the divisor of the gain stage. */
class GlueByTheSteps
{
public:
    GlueByTheSteps (float amount, float emphasis) : emphasis (emphasis)
    {
        sensitivity = amount >= 0.001f ? std::pow (10.0f, 4.0f * amount - 1.0f) : 0.0f;
        knee = amount >= 0.001f ? std::pow (10.0f, 2.0f * amount - 0.5f) : 0.0f;
        for (auto& lowpass : emphasisLowpass)
            lowpass.setCutoff (1800.0f, compRate);
        for (auto& blocker : dcBlockers)
            blocker.R = (float)std::exp (-2.0 * 3.14159265358979323846 * 8.0 / compRate);
    }

    void process (float& left, float& right)
    {
        mix = 1.0f + (mix - 1.0f) * onePoleCoefficient (0.004f, compRate);
        makeup = 1.0f + (makeup - 1.0f) * onePoleCoefficient (0.006f, compRate);

        float d = 0.0f;
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const float h = detectorInput[ch];
            const float e = h + 3.0f * emphasis * (h - emphasisLowpass[ch].lowPass (h));
            d = std::max (d, std::abs (e));
        }
        const float light = d * d * sensitivity / (d * knee + 0.05f);
        const auto follow = [] (float& x, float y, float attack, float release)
        { x += (y - x) * (y > x ? attack : release); };
        follow (fast, light, share (0.0008), share (0.008));
        follow (medium, fast, share (0.010), share (0.060));
        follow (slow, fast, share (0.6), share (1.2) / (3.0f * memory + 1.0f));
        follow (memory, slow, share (5.0), share (15.0));
        memory = std::min (memory, 1.5f);

        const float den = 1.5f * medium + slow + 1.0f;
        float* io[2]{&left, &right};
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const float x = *io[ch];
            const float y = 1.0f / den * x;
            detectorInput[ch] = y;
            const float wet = dcBlockers[ch].process ((0.05f * y + 1.0f) * y) * makeup;
            *io[ch] = x + (wet - x) * mix;
        }
    }

private:
    static float share (double seconds) { return followerCoefficient (seconds, compRate); }

    float emphasis, sensitivity, knee;
    float mix = 1.0f, makeup = 1.0f;
    float fast = 0.0f, medium = 0.0f, slow = 0.0f, memory = 0.0f;
    std::array<float, 2> detectorInput{};
    std::array<OnePoleLowpass, 2> emphasisLowpass;
    std::array<DcBlocker, 2> dcBlockers;
};

// Without emphasis the module takes a shorter detector (the gain times the larger input
// magnitude); with it, or in a block whose samples are too large for that, the full one. Every
// case matches the steps to the bit (in the unfused forms, which round as the steps do): loud and quiet
// stretches, a block with one sample of 1e7, and block sizes that split the stretches anywhere.
TEST (CompGlueDetector, MatchesTheStepsToTheBit)
{
    constexpr int frames = 12000;
    Signal left ((size_t)frames), right ((size_t)frames);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float level = (i / 1500) % 2 == 0 ? 0.9f : 0.02f;
        left[i] = level * std::sin (0.031f * (float)i);
        right[i] = -0.6f * level * std::sin (0.047f * (float)i + 1.0f);
    }
    left[7000] = 1.0e7f;

    constexpr std::array<float, 2> emphases{0.0f, 0.5f};
    constexpr std::array<int, 3> blocks{1, 97, 512};
    for (const float emphasis : emphases)
        for (const int block : blocks)
        {
            GlueByTheSteps steps (0.8f, emphasis);
            auto comp = preparedComp();
            const auto row = compRow ({CompModule::glue, 0, 0.8f, emphasis});
            const FxTransport transport{compRate, 120.0, 0.0f};
            Signal l = left, r = right;
            UnfusedVectorsScope unfused; // the steps are rounded as two operations each
            for (int start = 0; start < frames; start += block)
                comp->process (l.data() + start, r.data() + start, std::min (block, frames - start),
                               row.data(), &transport);
            Signal expectedL = left, expectedR = right;
            for (size_t i = 0; i < expectedL.size(); ++i)
                steps.process (expectedL[i], expectedR[i]);
            for (size_t i = 0; i < l.size(); ++i)
            {
                ASSERT_EQ (std::bit_cast<std::uint32_t> (l[i]), std::bit_cast<std::uint32_t> (expectedL[i]))
                    << "emphasis " << emphasis << ", block " << block << ", frame " << i;
                ASSERT_EQ (std::bit_cast<std::uint32_t> (r[i]), std::bit_cast<std::uint32_t> (expectedR[i]))
                    << "emphasis " << emphasis << ", block " << block << ", frame " << i;
            }
        }
}
} // namespace
} // namespace tsr::dsp
