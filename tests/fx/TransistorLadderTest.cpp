#include "engine/dsp/TransistorLadder.h"

#include "FilterBoundSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace tsr::dsp
{
namespace transistor_ladder_test
{
using namespace test::bound;

/** The ladder worked stage after stage, each stage waiting on the one before: the form the
    parallel one replaced, kept here as its reference. */
struct StageByStageLadder
{
    std::array<Lanes, 4> state{};

    void process (float* const* samples, int count, float G, float feedback, float compensation,
                  float inputGain, float outputGain, const Lanes* input)
    {
        const float oneMinusG = 1.0f - G;
        const std::array w{G * G * G * oneMinusG, G * G * oneMinusG, G * oneMinusG, oneMinusG};
        const float inverseDivisor = 1.0f / (1.0f + feedback * G * G * G * G);
        for (int i = 0; i < count; ++i)
        {
            const Lanes S = w[0] * state[0] + w[1] * state[1] + w[2] * state[2] + w[3] * state[3];
            const Lanes u = (inputGain * input[i] * compensation - feedback * S) * inverseDivisor;
            Lanes y = 1.25f * fastTanhLanes (0.8f * u);
            for (auto& st : state)
            {
                const Lanes in = y;
                y = G * in + oneMinusG * st;
                st += 2.0f * G * (in - st);
            }
            y = y * outputGain;
            samples[0][i] = y[0];
            samples[1][i] = y[1];
        }
    }
};

/** The stage-by-stage ladder in double precision, fastTanh's rational function included: how
    close the float forms come to the filter they both round. */
struct ExactLadder
{
    std::array<std::array<double, 4>, 2> state{};

    double process (size_t channel, double x, double G, double k, double comp, double f, double e)
    {
        auto& s = state[channel];
        const double S =
            G * G * G * (1.0 - G) * s[0] + G * G * (1.0 - G) * s[1] + G * (1.0 - G) * s[2] + (1.0 - G) * s[3];
        double y = 1.25 * exactTanh (0.8 * (f * x * comp - k * S) / (1.0 + k * G * G * G * G));
        for (auto& st : s)
        {
            const double in = y;
            y = G * in + (1.0 - G) * st;
            st += 2.0 * G * (in - st);
        }
        return y * e;
    }
};

/** Settings of one stretch: cutoff in Hz, resonance 0 to 1, drive 0 to 1 (as in WARM). */
struct Setting
{
    double cutoff;
    float resonance;
    float drive;
};

/** A programme: the setting of each stretch and both channels' input, sample by sample. */
struct Programme
{
    const char* name;
    int length;
    std::function<Setting (int)> setting;
    std::function<Lanes (int)> input;
};

struct Outputs
{
    std::vector<float> parallel, stageByStage; // left and right interleaved
    std::vector<double> exact;
};

Outputs run (const Programme& p)
{
    TransistorLadder ladder;
    StageByStageLadder reference;
    ExactLadder exact;
    Outputs out;
    std::vector<Lanes> input ((size_t)stretch);
    float left[stretch], right[stretch];
    float* samples[]{left, right};
    for (int start = 0; start < p.length; start += stretch)
    {
        const Setting s = p.setting (start);
        const float g = (float)std::tan (3.14159265358979 * s.cutoff / fs4);
        const float G = g / (1.0f + g);
        const float P = std::pow (10.0f, 2.3f * s.resonance);
        const float k = (P - 1.0f) / (0.25f * P + 1.0f);
        const float f = std::exp (2.763102f * s.drive);
        const float e = std::pow (f, -0.8f);
        for (int i = 0; i < stretch; ++i)
            input[(size_t)i] = p.input (start + i);

        ladder.process (samples, stretch, TransistorLadder::coefficientsFor (G, k, 1.0f + 0.5f * k, f, e),
                        [&] (int i) { return input[(size_t)i]; });
        for (int i = 0; i < stretch; ++i)
            out.parallel.insert (out.parallel.end(), {left[i], right[i]});

        reference.process (samples, stretch, G, k, 1.0f + 0.5f * k, f, e, input.data());
        for (int i = 0; i < stretch; ++i)
            out.stageByStage.insert (out.stageByStage.end(), {left[i], right[i]});
        for (int i = 0; i < stretch; ++i)
            for (size_t ch = 0; ch < 2; ++ch)
                out.exact.push_back (exact.process (ch, input[(size_t)i][ch], G, k, 1.0f + 0.5f * k, f, e));
    }
    return out;
}

const std::vector<Programme>& programmes()
{
    static const std::vector<Programme> table{
        {"loud noise, full resonance and drive, a sweep every 10 ms", second,
         [] (int i) {
             return Setting{sweep (i, 1920), 1.0f, 1.0f};
         },
         [] (int i) { return pair (4.0f * noise (i, 0), 4.0f * noise (i, 1)); }},
        {"a sine at the resonance, full resonance, slow sweep", second,
         [] (int i) {
             return Setting{sweep (i, second), 1.0f, 0.0f};
         },
         [] (int i)
         {
             const float x = 0.5f * (float)std::sin (2.0 * 3.14159265358979 * 1000.0 * i / fs4);
             return pair (x, -x);
         }},
        {"cutoff and resonance jumping every stretch", second,
         [] (int i)
         {
             return Setting{16.0 * std::pow (1400.0, 0.5 * (noise (i, 7) + 1.0f)),
                            0.5f * (noise (i, 8) + 1.0f), 0.5f * (noise (i, 9) + 1.0f)};
         },
         [] (int i) { return pair (noise (i, 0), 0.3f * noise (i, 1)); }},
        {"a quiet signal at the lowest cutoffs", second,
         [] (int i) {
             return Setting{16.0 + 84.0 * (double)i / second, 0.6f, 0.0f};
         },
         [] (int i) { return pair (1.0e-3f * noise (i, 0), 1.0e-3f * noise (i, 1)); }},
        {"a step held at 16 Hz", second,
         [] (int) {
             return Setting{16.0, 0.0f, 0.3f};
         },
         [] (int i) { return i < 64 ? pair (0.0f, 0.0f) : pair (0.5f, -0.25f); }},
        {"a loud burst into silence, full resonance", second,
         [] (int i) {
             return Setting{sweep (i, 48000), 1.0f, 0.5f};
         },
         [] (int i)
         { return i < second / 8 ? pair (2.0f * noise (i, 0), 2.0f * noise (i, 1)) : pair (0.0f, 0.0f); }},
    };
    return table;
}

// Worked in parallel, the ladder is the same filter as worked stage by stage, only rounded
// differently. Over every programme, whatever the settings do, the two stay within 1e-6 of the
// programme's peak output (the largest difference seen is 7.1e-7 of the peak, on a quiet signal
// at the lowest cutoffs; at most 5e-7 elsewhere). Both are as close to the ladder worked in
// double: within 2e-6 of the peak, except where a state at the lowest cutoffs stops short of its
// input because its steps fall under half a float step (a DC step at 16 Hz: 2.5e-4 in both).
TEST (TransistorLadder, ParallelFormStaysWithinItsBoundOfTheStageByStageForm)
{
    for (const auto& p : programmes())
    {
        const auto out = run (p);
        double peak = 0.0, largest = 0.0, fromExact = 0.0, stageFromExact = 0.0;
        for (size_t i = 0; i < out.parallel.size(); ++i)
        {
            peak = std::max (peak, std::abs (out.exact[i]));
            largest = std::max (largest, (double)std::abs (out.parallel[i] - out.stageByStage[i]));
            fromExact = std::max (fromExact, std::abs (out.parallel[i] - out.exact[i]));
            stageFromExact = std::max (stageFromExact, std::abs (out.stageByStage[i] - out.exact[i]));
        }
        ASSERT_GT (peak, 0.0) << p.name;
        EXPECT_LE (largest, 1.0e-6 * peak) << p.name;
        EXPECT_LE (fromExact, 3.0e-4 * peak) << p.name;
        EXPECT_LE (stageFromExact, 3.0e-4 * peak) << p.name;
        std::printf ("%-58s difference %.2g, from double %.2g (stage by stage %.2g) of the peak\n", p.name,
                     largest / peak, fromExact / peak, stageFromExact / peak);
    }
}

// Silence in, silence out, to the bit, with the states all zero.
TEST (TransistorLadder, SilenceStaysSilent)
{
    const Programme silence{"silence", second,
                            [] (int i) {
                                return Setting{sweep (i, 1920), 1.0f, 1.0f};
                            },
                            [] (int) { return pair (0.0f, 0.0f); }};
    const auto out = run (silence);
    for (size_t i = 0; i < out.parallel.size(); ++i)
        ASSERT_EQ (out.parallel[i], 0.0f) << i;
}

} // namespace transistor_ladder_test
} // namespace tsr::dsp
