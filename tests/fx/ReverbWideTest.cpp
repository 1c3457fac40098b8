#include "FxTestSupport.h"

#include "engine/dsp/ReverbModule.h"
#include "engine/dsp/ReverbTank.h"
#include "engine/dsp/WideVectors.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

// The reverb's AVX2 forms without FMA must give the plain forms' bits: the same input goes through a
// wide and a plain instance side by side, block by block, and every sample is compared.
namespace tsr::dsp
{
namespace
{
using namespace test::fx;

using test::bits;

/** Noise bursts between stretches of silence, of widely spread magnitudes. */
std::vector<float> bursts (int frames, std::uint32_t seed)
{
    std::vector<float> x ((size_t)frames, 0.0f);
    for (int i = 0; i < frames; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        if ((i / 1500) % 3 != 2)
            x[(size_t)i] = ((float)(seed >> 8) / 16777216.0f - 0.5f) * std::exp2 ((float)(seed % 9u) - 4.0f);
    }
    return x;
}

// The network alone, fed in blocks of changing length, with settings that change every few
// blocks: line lengths from a few frames to the longest, deep modulation, every model's loop
// (TEXTURAL's in-loop all-passes and drifts, the quantised tank). All four output floats of
// every frame are compared, long enough for the lines' writes to wrap past their guards.
TEST (ReverbWide, TankGivesThePlainBitsInEveryForm)
{
    if (!wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";
    constexpr double sampleRate = 8000.0;
    ReverbTank wide, plain;
    wide.prepare (sampleRate);
    plain.prepare (sampleRate);
    const auto input = bursts (20000, 99u);
    std::vector<float> wideOut (4 * 64), plainOut (4 * 64);

    ReverbTank::Settings s;
    int done = 0;
    for (int block = 0; done < (int)input.size(); ++block)
    {
        if (block % 7 == 0)
        {
            const int form = (block / 7) % 4;
            s.textural = (form & 1) != 0;
            s.quantise = (form & 2) != 0;
            s.vintage = s.quantise ? 0.3f + 0.1f * (float)(form % 3) : 0.0f;
            s.modFrames = 0.5f + 9.0f * (float)((block / 7) % 5);
            for (size_t k = 0; k < (size_t)ReverbTank::numLines; ++k)
            {
                const float spread = (float)((block + 3 * (int)k) % 11) / 10.0f;
                s.length[k] =
                    k == 0 && block % 3 == 0 ? 1.0f : 3.0f + spread * (float)(wide.lineCapacity() - 8);
                s.damp[k] = 0.05f + 0.9f * spread;
                s.feed[k] = (1.0f - s.damp[k]) * (0.5f + 0.49f * (1.0f - spread));
                s.diffuserDelay[k] = 1 + (int)(spread * 90.0f);
            }
        }
        const int n = std::min ({1 + (block * 13) % 64, 64, (int)input.size() - done});
        {
            UnfusedVectorsScope unfused;
            wide.process (input.data() + done, wideOut.data(), n, s);
        }
        {
            NarrowVectorsScope narrow;
            plain.process (input.data() + done, plainOut.data(), n, s);
        }
        for (size_t i = 0; i < (size_t)(4 * n); ++i)
            ASSERT_EQ (bits (wideOut[i]), bits (plainOut[i]))
                << "frame " << done + (int)i / 4 << " lane " << i % 4;
        done += n;
    }
}

// The whole module in every model, with its settings moved between blocks (size, decay, damp,
// pre-delay, width, low cut, vintage, mix), both with the wide forms allowed and turned off; at
// 48 kHz and at 2 kHz, where the input diffusers' delays are a few frames, shorter than the
// groups of eight or four frames the wide and plain loops take them in.
TEST (ReverbWide, ModuleGivesThePlainBitsInEveryModel)
{
    if (!wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";
    constexpr int frames = 24000;
    const auto inputL = bursts (frames, 7u), inputR = bursts (frames, 8u);
    for (const double sampleRate : {48000.0, 2000.0})
        for (int model = ReverbModule::tightRoom; model <= ReverbModule::textural; ++model)
        {
            ReverbModule wide, plain;
            wide.prepare (sampleRate, 512);
            plain.prepare (sampleRate, 512);
            Signal wideL = inputL, wideR = inputR, plainL = inputL, plainR = inputR;
            ParamRow params;
            params.set ("rev_on", 1).set ("rev_model", (float)model);
            int done = 0;
            for (int block = 0; done < frames; ++block)
            {
                const float u = (float)(block % 9) / 8.0f;
                params.set ("rev_size", u)
                    .set ("rev_decay", 0.2f + 12.0f * u * u)
                    .set ("rev_damp", 1.0f - u)
                    .set ("rev_pre", block % 4 == 0 ? 0.0f : 240.0f * u)
                    .set ("rev_width", u)
                    .set ("rev_lcut", 20.0f + 900.0f * u)
                    .set ("rev_vint", block % 3 == 0 ? 0.0f : u)
                    .set ("rev_mix", 0.2f + 0.8f * u);
                const int n = std::min (1 + (block * 97) % 700, frames - done);
                const size_t at = (size_t)done;
                {
                    UnfusedVectorsScope unfused;
                    wide.process (wideL.data() + at, wideR.data() + at, n, params.data(), nullptr);
                }
                {
                    NarrowVectorsScope narrow;
                    plain.process (plainL.data() + at, plainR.data() + at, n, params.data(), nullptr);
                }
                done += n;
            }
            for (size_t i = 0; i < (size_t)frames; ++i)
            {
                ASSERT_EQ (bits (wideL[i]), bits (plainL[i]))
                    << sampleRate << " Hz, model " << model << " frame " << i;
                ASSERT_EQ (bits (wideR[i]), bits (plainR[i]))
                    << sampleRate << " Hz, model " << model << " frame " << i;
            }
        }
}

// The fused forms round every multiply and the add after it once instead of twice, about 6e-8
// of a value per step. The network carries those differences round its lines for the whole
// decay (up to 39 s, thousands of passes at a gain near 1), and a modulated read position,
// length + offset × depth, now rounds once at the scale of the line's length (up to a few
// thousand frames, so 2^-12 of a frame), which moves the read by that much: the tail differs by
// about 1e-5 of the peak, TEXTURAL with its deep drifts (57 frames) and longest decay by 2e-4.
// VINTAGE rounds 2047 × each fed-back value to a whole step: a value that lies at a half step
// in one form may round to the next step in the other, a difference of VINTAGE / 2047 of the
// value (at most 5e-4), which the network then carries on.
TEST (ReverbFusedForm, EveryModelStaysWithinItsStatedBound)
{
    struct Case
    {
        float vintage;
        double boundRooms, boundTextural;
    };
    constexpr Case cases[]{{0.0f, 1.0e-4, 5.0e-4}, {0.6f, 1.5e-3, 1.5e-3}};
    for (const auto& c : cases)
        for (int model = ReverbModule::tightRoom; model <= ReverbModule::textural; ++model)
        {
            const auto row = [model, &c] (float size, float decay, float damp, float pre, float vintage)
            {
                return reverbRow (model, size, decay, damp, pre, vintage * c.vintage, 0.7f)
                    .set ("rev_width", 0.8f)
                    .set ("rev_lcut", 80.0f);
            };
            const double difference = fusedFormDifference<ReverbModule> (
                {row (0.3f, 2.0f, 0.2f, 0.0f, 1.0f), row (0.9f, 12.0f, 0.7f, 40.0f, 0.5f),
                 row (0.6f, 30.0f, 0.0f, 7.0f, 1.0f)});
            std::printf ("reverb model %d, vintage %.1f: fused within %.2g of the peak\n", model, c.vintage,
                         difference);
            EXPECT_LE (difference, model == ReverbModule::textural ? c.boundTextural : c.boundRooms)
                << "model " << model << ", vintage " << c.vintage;
        }
}
} // namespace
} // namespace tsr::dsp
