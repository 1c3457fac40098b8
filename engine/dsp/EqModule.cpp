#include "EqModule.h"

#include "FxParamRead.h"
#include "PairLanes.h"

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
    const bool fused = useFusedVectors();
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

        if (fused)
            tickBothChannelsFused (channels[0] + start, channels[1] + start, count);
        else
            tickBothChannels (channels[0] + start, channels[1] + start, count);
    }
}

void EqModule::tickBothChannels (float* left, float* right, int count) noexcept
{
    tickBothChannelsAs (left, right, count);
}

TSR_FUSED_VECTORS void EqModule::tickBothChannelsFused (float* left, float* right, int count) noexcept
{
    tickBothChannelsAs (left, right, count);
}

[[gnu::always_inline]] inline void EqModule::tickBothChannelsAs (float* left, float* right, int count) noexcept
{
    // Svf::tick of the three bands with both channels in the lanes of one vector: each lane
    // takes the same operations in the same order as one channel's tick, so the result is the
    // same to the bit.
    std::array<SvfPair, numBands> bands{SvfPair (filters[0][0], filters[1][0]), SvfPair (filters[0][1], filters[1][1]),
                                        SvfPair (filters[0][2], filters[1][2])};
    for (int i = 0; i < count; ++i)
    {
        Lanes x = pairLanes (left[i], right[i]);
        for (auto& band : bands)
            x = band.tick (x);
        left[i] = x[0];
        right[i] = x[1];
    }

    for (size_t b = 0; b < (size_t)numBands; ++b)
        bands[b].store (filters[0][b], filters[1][b]);
}

} // namespace tsr::dsp
