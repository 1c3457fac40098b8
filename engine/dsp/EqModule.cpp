#include "EqModule.h"

#include "FxParamRead.h"

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{
namespace
{
constexpr int coefficientInterval = 16;

constexpr std::array<int, 7> controlRows{padParamRow ("eq_lg"), padParamRow ("eq_lf"), padParamRow ("eq_mg"),
                                         padParamRow ("eq_mf"), padParamRow ("eq_mq"), padParamRow ("eq_hg"),
                                         padParamRow ("eq_hf")};

// Shelf dampings: Q 0.55 for the low shelf, Q 0.6 for the high shelf.
constexpr float lowShelfDamping = 1.8181818f;
constexpr float highShelfDamping = 1.6666666f;
} // namespace

void EqModule::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    for (auto& smoother : smoothers)
        smoother.setRampTime (sampleRate, 0.03f);
    reset();
}

void EqModule::reset()
{
    for (auto& channel : filters)
        for (auto& filter : channel)
            filter.reset();
    primed = false;
    coefficientsValid = false;
}

void EqModule::updateCoefficients() noexcept
{
    auto& low = filters[0][lowShelf];
    auto& mid = filters[0][midBell];
    auto& high = filters[0][highShelf];

    auto amplitude = [this] (int control)
    { return std::pow (10.0f, smoothers[(size_t)control].value / 40.0f); };
    auto prewarped = [this] (int control)
    { return Svf::prewarp (std::exp2 (smoothers[(size_t)control].value), sampleRate); };

    low.setLowShelf (prewarped (lowFreq), lowShelfDamping, amplitude (lowGain));

    // The bell narrows as its gain grows, the same for a boost and a cut.
    const float effectiveQ = smoothers[midQ].value * (0.6f + 0.07f * std::abs (smoothers[midGain].value));
    mid.setBell (prewarped (midFreq), effectiveQ, amplitude (midGain));

    high.setHighShelf (prewarped (highFreq), highShelfDamping, amplitude (highGain));

    for (int band = 0; band < numBands; ++band)
        filters[1][(size_t)band].copyCoefficients (filters[0][(size_t)band]);
}

void EqModule::process (float* left, float* right, int n, const float* padParams, const FxTransport*)
{
    std::array<float, numControls> targets{};
    for (int c = 0; c < numControls; ++c)
        targets[(size_t)c] = readParamInRange (padParams, controlRows[(size_t)c]);
    for (int c : {lowFreq, midFreq, highFreq})
        targets[(size_t)c] = std::log2 (targets[(size_t)c]);

    if (!primed)
    {
        for (int c = 0; c < numControls; ++c)
            smoothers[(size_t)c].value = targets[(size_t)c];
        primed = true;
    }

    float* channels[]{left, right};
    for (int start = 0; start < n; start += coefficientInterval)
    {
        const int count = std::min (coefficientInterval, n - start);
        std::array<float, numControls> smoothed{};
        for (int c = 0; c < numControls; ++c)
            smoothed[(size_t)c] = smoothers[(size_t)c].advance (targets[(size_t)c], count);
        // Once the controls rest, the powers and tangents of the set-up are not recomputed.
        if (!coefficientsValid || smoothed != coefficientsFrom)
        {
            updateCoefficients();
            coefficientsFrom = smoothed;
            coefficientsValid = true;
        }

        tickBothChannels (channels[0] + start, channels[1] + start, count);
    }
}

void EqModule::tickBothChannels (float* left, float* right, int count) noexcept
{
    // Svf::tick of the three bands with both channels in the lanes of one vector: the two
    // channels share their coefficients, and each lane takes the same operations in the same
    // order as one channel's tick, so the result is the same to the bit.
    using Lanes = float __attribute__ ((vector_size (16)));
    struct Stage
    {
        Lanes ic1, ic2;
        float a1, a2, a3, m0, m1, m2;
    };
    std::array<Stage, numBands> bands;
    for (size_t b = 0; b < (size_t)numBands; ++b)
    {
        const auto& l = filters[0][b];
        const auto& r = filters[1][b];
        bands[b] = {Lanes{l.ic1eq, r.ic1eq, 0.0f, 0.0f}, Lanes{l.ic2eq, r.ic2eq, 0.0f, 0.0f}, l.a1, l.a2, l.a3,
                    l.m0, l.m1, l.m2};
    }

    for (int i = 0; i < count; ++i)
    {
        Lanes x{left[i], right[i], 0.0f, 0.0f};
        for (auto& f : bands)
        {
            const Lanes d = x - f.ic2;
            const Lanes bp = f.a1 * f.ic1 + f.a2 * d;
            const Lanes lp = f.ic2 + f.a2 * f.ic1 + f.a3 * d;
            f.ic1 = 2.0f * bp - f.ic1;
            f.ic2 = 2.0f * lp - f.ic2;
            x = f.m0 * x + f.m1 * bp + f.m2 * lp;
        }
        left[i] = x[0];
        right[i] = x[1];
    }

    for (size_t b = 0; b < (size_t)numBands; ++b)
        for (size_t ch = 0; ch < 2; ++ch)
        {
            filters[ch][b].ic1eq = bands[b].ic1[ch];
            filters[ch][b].ic2eq = bands[b].ic2[ch];
        }
}

} // namespace tsr::dsp
