#include "FxTestSupport.h"

#include "engine/dsp/DriveModule.h"
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tsr::dsp
{
namespace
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
} // namespace
} // namespace tsr::dsp
