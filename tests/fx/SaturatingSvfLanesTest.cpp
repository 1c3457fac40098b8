#include "engine/dsp/SaturatingSvfLanes.h"

#include "FilterBoundSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace tsr::dsp
{
namespace
{
using namespace test::bound;
/** The step as it was before the integrator was carried divided by 2.2: the reference. */
void stepAsBefore (SvfPair& f, Lanes in, Lanes& bp, Lanes& lp)
{
    const Lanes d = in - f.ic2eq;
    bp = f.a1 * f.ic1eq + f.a2 * d;
    lp = f.ic2eq + f.a2 * f.ic1eq + f.a3 * d;
    f.ic2eq = 2.0f * lp - f.ic2eq;
    f.ic1eq = 2.2f * fastTanhLanes ((2.0f * bp - f.ic1eq) * (1.0f / 2.2f));
}

/** The same step in double, fastTanh's rational function included. */
struct ExactStep
{
    double ic1eq[2]{}, ic2eq[2]{};

    void step (size_t ch, double in, double g, double k, double& bp, double& lp)
    {
        const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double d = in - ic2eq[ch];
        bp = a1 * ic1eq[ch] + a2 * d;
        lp = ic2eq[ch] + a2 * ic1eq[ch] + a3 * d;
        ic2eq[ch] = 2.0 * lp - ic2eq[ch];
        ic1eq[ch] = 2.2 * exactTanh ((2.0 * bp - ic1eq[ch]) / 2.2);
    }
};

struct Setting
{
    double cutoff;
    float resonance;
};

struct Programme
{
    const char* name;
    std::function<Setting (int)> setting;
    std::function<Lanes (int)> input;
};

const std::vector<Programme>& programmes()
{
    static const std::vector<Programme> table{
        {"loud noise, full resonance, a sweep every 10 ms",
         [] (int i) {
             return Setting{sweep (i, 1920), 1.0f};
         },
         [] (int i) { return pair (4.0f * noise (i, 0), 4.0f * noise (i, 1)); }},
        {"a sine at the resonance, full resonance, slow sweep",
         [] (int i) {
             return Setting{sweep (i, second), 1.0f};
         },
         [] (int i)
         {
             const float x = 0.5f * (float)std::sin (2.0 * 3.14159265358979 * 1000.0 * i / fs4);
             return pair (x, -x);
         }},
        {"cutoff and resonance jumping every stretch",
         [] (int i) {
             return Setting{16.0 * std::pow (1400.0, 0.5 * (noise (i, 7) + 1.0f)),
                            0.5f * (noise (i, 8) + 1.0f)};
         },
         [] (int i) { return pair (noise (i, 0), 0.3f * noise (i, 1)); }},
        {"a quiet signal at the lowest cutoffs",
         [] (int i) {
             return Setting{16.0 + 84.0 * (double)i / second, 0.6f};
         },
         [] (int i) { return pair (1.0e-3f * noise (i, 0), 1.0e-3f * noise (i, 1)); }},
        {"a loud burst into silence, full resonance",
         [] (int i) {
             return Setting{sweep (i, 48000), 1.0f};
         },
         [] (int i)
         { return i < second / 8 ? pair (2.0f * noise (i, 0), 2.0f * noise (i, 1)) : pair (0.0f, 0.0f); }},
    };
    return table;
}

// Carried divided by 2.2, the saturating state-variable filter is the same filter as before,
// rounded differently. Over every programme its band-pass, low-pass and high-pass outputs stay
// within 1e-5 of the programme's peak output from the old form (the largest difference seen is
// 3.6e-6, on a quiet signal at the lowest cutoffs; 1.2e-6 at full resonance). The new form is as
// close to the filter worked in double as the old one.
TEST (SaturatingSvfLanes, StaysWithinItsBoundOfTheFormBefore)
{
    for (const auto& p : programmes())
    {
        Svf left, right;
        SvfPair before (left, right);
        ExactStep exact;
        double peak = 0.0, largest = 0.0, fromExact = 0.0, beforeFromExact = 0.0;
        for (int start = 0; start < second; start += stretch)
        {
            const Setting s = p.setting (start);
            const float g = Svf::prewarp ((float)s.cutoff, fs4);
            const float k = 2.0f * std::pow (10.0f, -1.7f * s.resonance);
            left.setCoefficients (g, k);
            right.copyCoefficients (left);
            before.a1 = splatLanes (left.a1);
            before.a2 = splatLanes (left.a2);
            before.a3 = splatLanes (left.a3);

            SaturatingSvfLanes after (left, right);
            for (int i = start; i < start + stretch; ++i)
            {
                const Lanes in = p.input (i);
                Lanes bpA, lpA, bpB, lpB;
                after.tick (in, bpA, lpA);
                stepAsBefore (before, in, bpB, lpB);
                const Lanes hpA = in - k * bpA - lpA, hpB = in - k * bpB - lpB;
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    double bp, lp;
                    exact.step (ch, in[ch], g, k, bp, lp);
                    const double hp = in[ch] - k * bp - lp;
                    const double got[]{bpA[ch], lpA[ch], hpA[ch]}, was[]{bpB[ch], lpB[ch], hpB[ch]},
                        truth[]{bp, lp, hp};
                    for (size_t o = 0; o < 3; ++o)
                    {
                        peak = std::max (peak, std::abs (was[o]));
                        largest = std::max (largest, std::abs (got[o] - was[o]));
                        fromExact = std::max (fromExact, std::abs (got[o] - truth[o]));
                        beforeFromExact = std::max (beforeFromExact, std::abs (was[o] - truth[o]));
                    }
                }
            }
            after.store (left, right);
            // The old form carried its own states; the records only take the new form's.
        }
        ASSERT_GT (peak, 0.0) << p.name;
        EXPECT_LE (largest, 1.0e-5 * peak) << p.name;
        EXPECT_LE (fromExact, 2.0 * beforeFromExact + 1.0e-6 * peak) << p.name;
        std::printf ("%-55s difference %.2g, from double %.2g (before %.2g) of the peak\n", p.name,
                     largest / peak, fromExact / peak, beforeFromExact / peak);
    }
}

// Loaded from two records and stored back untouched, the states come back as they were,
// within the rounding of the division by 2.2 and back.
TEST (SaturatingSvfLanes, StoresTheStatesItLoads)
{
    Svf left, right;
    left.ic1eq = 0.75f;
    left.ic2eq = -0.25f;
    right.ic1eq = -1.5f;
    right.ic2eq = 0.125f;
    SaturatingSvfLanes (left, right).store (left, right);
    EXPECT_NEAR (left.ic1eq, 0.75f, 1.0e-7f);
    EXPECT_NEAR (right.ic1eq, -1.5f, 2.0e-7f);
    EXPECT_EQ (left.ic2eq, -0.25f);
    EXPECT_EQ (right.ic2eq, 0.125f);
}

} // namespace
} // namespace tsr::dsp
