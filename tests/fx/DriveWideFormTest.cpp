#include "FxTestSupport.h"

#include "engine/dsp/DriveModule.h"
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tsr::dsp
{
namespace drive_wide_form_test
{
using namespace test::fx;

constexpr double rate = 48000.0;

/** One model through blocks of changing sizes, its drive, response, tone and mix moving
    from block to block. */
void render (int model, Signal& left, Signal& right)
{
    DriveModule module;
    module.prepare (rate, 512);
    const FxTransport transport{rate, 120.0, 0.0f};
    constexpr std::array<int, 6> sizes{512, 1, 37, 256, 7, 128};
    ParamRow row;
    row.set ("drv_model", (float)model).set ("drv_out", -3.0f);
    int block = 0;
    for (int start = 0; start < (int)left.size(); ++block)
    {
        const int n = std::min (sizes[(size_t)block % sizes.size()], (int)left.size() - start);
        row.set ("drv_amt", (float)((block * 7) % 37))
            .set ("drv_bias", (float)(block % 5) * 0.25f)
            .set ("drv_tone", (float)(block % 3) - 1.0f)
            .set ("drv_mix", block % 4 == 0 ? 0.5f : 1.0f);
        module.process (left.data() + start, right.data() + start, n, row.data(), &transport);
        start += n;
    }
}

// The drive's antiderivatives come in a 256-bit form where the processor has AVX2. Both
// forms run on the same input, and every sample of every model must be the same to the bit.
TEST (DriveWideForm, GivesTheNarrowFormsBitsForEveryModel)
{
    if (!wideVectorsAvailable())
        GTEST_SKIP() << "this processor has no AVX2";
    allowWideVectors (true);
    UnfusedVectorsScope unfused;
    for (int model = 0; model <= 4; ++model)
    {
        Signal wideLeft, wideRight;
        wideFormInput (wideLeft, wideRight, 40000);
        Signal narrowLeft = wideLeft, narrowRight = wideRight;
        render (model, wideLeft, wideRight);
        {
            NarrowVectorsScope narrow;
            render (model, narrowLeft, narrowRight);
        }
        expectSameBits (wideLeft, narrowLeft, "model " + std::to_string (model) + ", left");
        expectSameBits (wideRight, narrowRight, "model " + std::to_string (model) + ", right");
    }
}

// With FMA, WARMTH, CRISP and DIST round every multiply and the add after it once in their
// float filters, followers and DC blocker. Each such step moves a state by at most half a
// float step (6e-8 of its size), and the DC blocker's 7 Hz pole at four times the rate
// remembers some 4400 samples, where these differences add up like a random walk:
// √4400 × 6e-8 ≈ 4e-6 of the level. THICK and MULTIBAND fuse only their double
// antiderivatives, whose difference of a double step, divided by a curve step of at least
// 1e-5, stays some thousand times below a float step: at most a last bit turns, which the
// filters after the curve carry on, but no more than a few float steps. The oversampler's
// fused sections add their own rounding on the way up (every model but MULTIBAND) and down
// (every model), within 5e-7 of the peak each way; THICK's 30 Hz filter then carries the way
// up's difference on as long as the DC blocker does, to some 2e-6.
TEST (DriveFusedForm, EveryModelStaysWithinItsStatedBound)
{
    constexpr std::array<double, 5> bounds{5.0e-6, 5.0e-6, 5.0e-6, 5.0e-6, 1.0e-6};
    for (int model = 0; model <= 4; ++model)
    {
        const auto row = [model] (float amount, float response, float tone, float mix)
        {
            return ParamRow()
                .set ("drv_model", (float)model)
                .set ("drv_amt", amount)
                .set ("drv_bias", response)
                .set ("drv_tone", tone)
                .set ("drv_out", -3.0f)
                .set ("drv_mix", mix);
        };
        const double difference = fusedFormDifference<DriveModule> (
            {row (18.0f, 0.0f, 0.0f, 1.0f), row (36.0f, 0.5f, -1.0f, 0.6f), row (4.0f, 1.0f, 0.7f, 1.0f),
             row (27.0f, 0.25f, 1.0f, 1.0f)});
        std::printf ("drive model %d: fused within %.3g of the peak\n", model, difference);
        EXPECT_LE (difference, bounds[(size_t)model]) << "model " << model;
    }
}
} // namespace drive_wide_form_test
} // namespace tsr::dsp
