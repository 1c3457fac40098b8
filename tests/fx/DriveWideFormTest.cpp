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

/** Two different channels that visit every part of the curves: a swelling low tone, a sweep
    that stops, silence, a held level (steps below the quotient's threshold) and hot bursts. */
void makeInput (Signal& left, Signal& right, int frames)
{
    left.assign ((size_t)frames, 0.0f);
    right.assign ((size_t)frames, 0.0f);
    std::uint32_t seed = 7;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float)(seed >> 8) / 8388608.0f - 1.0f;
        left[(size_t)i] = (float)(0.6 * std::sin (2.0 * 3.14159265 * 110.0 * t) * std::min (1.0, 3.0 * t)) +
                          (i > frames / 3 ? 0.2f * noise : 0.0f);
        right[(size_t)i] = i < frames * 3 / 4 ? (float)(0.9 * std::sin (2.0 * 3.14159265 * (200.0 + 3000.0 * t) * t))
                                              : 0.0f;
        if (i > frames / 5 && i < frames / 4)
            left[(size_t)i] = 0.0f;
        if (i > frames / 2 && i < frames / 2 + 3000)
            right[(size_t)i] = 0.3f;
        if (i % 9000 < 200)
            left[(size_t)i] *= 4.0f;
    }
}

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
        makeInput (wideLeft, wideRight, 40000);
        Signal narrowLeft = wideLeft, narrowRight = wideRight;
        render (model, wideLeft, wideRight);
        {
            NarrowVectorsScope narrow;
            render (model, narrowLeft, narrowRight);
        }
        for (size_t i = 0; i < wideLeft.size(); ++i)
        {
            ASSERT_EQ (std::bit_cast<std::uint32_t> (wideLeft[i]), std::bit_cast<std::uint32_t> (narrowLeft[i]))
                << "model " << model << ", left, frame " << i;
            ASSERT_EQ (std::bit_cast<std::uint32_t> (wideRight[i]), std::bit_cast<std::uint32_t> (narrowRight[i]))
                << "model " << model << ", right, frame " << i;
        }
    }
}
} // namespace
} // namespace tsr::dsp
