#include "EqModule.h"

#include "FxParamRead.h"
#include "PairLanes.h"
#include "WideLanes.h"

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

EqModule::Targets EqModule::readTargets (const float* padParams) noexcept
{
    Targets targets{};
    for (int c = 0; c < numControls; ++c)
        targets[(size_t)c] = readParamInRange (padParams, controlRows[(size_t)c]);
    for (int c : {lowFreq, midFreq, highFreq})
        targets[(size_t)c] = std::log2 (targets[(size_t)c]);
    return targets;
}

EqModule::Targets EqModule::beginBlock (const float* padParams) noexcept
{
    const Targets targets = readTargets (padParams);
    if (!primed)
    {
        for (int c = 0; c < numControls; ++c)
            smoothers[(size_t)c].value = targets[(size_t)c];
        primed = true;
    }
    return targets;
}

bool EqModule::resting (const Targets& targets) const noexcept
{
    // Controls at rest, where a glide's step leaves each value as it is (at its target, or one
    // rounding from it, where it stays), keep the set-up in use: the whole block runs on it, in
    // one pass. One step of each glide leaves the values as the block's steps would.
    bool result = coefficientsValid;
    for (int c = 0; c < numControls && result; ++c)
    {
        ParamSmoother step = smoothers[(size_t)c];
        result = step.next (targets[(size_t)c]) == smoothers[(size_t)c].value &&
                 coefficientsFrom[(size_t)c] == smoothers[(size_t)c].value;
    }
    return result;
}

void EqModule::stepResting (const Targets& targets) noexcept
{
    for (int c = 0; c < numControls; ++c)
        smoothers[(size_t)c].next (targets[(size_t)c]);
}

void EqModule::process (float* left, float* right, int n, const float* padParams, const FxTransport*)
{
    const Targets targets = beginBlock (padParams);
    const VectorForm form = vectorForm();
    if (resting (targets))
    {
        stepResting (targets);
        // Without FMA in either form: on a chain this short, a fused multiply-add that waits
        // for its addend takes longer than the add alone, and the pipelined loop runs slower
        // fused than unfused.
        if (form == VectorForm::plain)
            tickBothChannels (left, right, n);
        else
            tickPipelinedWide (left, right, n);
        return;
    }

    // Gliding: the coefficients follow every 16 frames.
    for (int start = 0; start < n; start += coefficientInterval)
    {
        const int count = std::min (coefficientInterval, n - start);
        Targets smoothed{};
        for (int c = 0; c < numControls; ++c)
            smoothed[(size_t)c] = smoothers[(size_t)c].advance (targets[(size_t)c], count);
        // Once the controls rest, the powers and tangents of the set-up are not recomputed.
        if (!coefficientsValid || smoothed != coefficientsFrom)
        {
            updateCoefficients();
            coefficientsFrom = smoothed;
            coefficientsValid = true;
        }

        if (form == VectorForm::fused)
            tickBothChannelsFused (left + start, right + start, count);
        else
            tickBothChannels (left + start, right + start, count);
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

[[gnu::always_inline]] inline void EqModule::tickBothChannelsAs (float* left, float* right,
                                                                 int count) noexcept
{
    // Svf::tick of the three bands with both channels in the lanes of one vector: each lane
    // takes the same operations in the same order as one channel's tick, so the result is the
    // same to the bit.
    std::array<SvfPair, numBands> bands{SvfPair (filters[0][0], filters[1][0]),
                                        SvfPair (filters[0][1], filters[1][1]),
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

bool EqModule::processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n)
{
    auto& other = static_cast<EqModule&> (partner);
    if (&other == this || vectorForm() == VectorForm::plain)
        return false;
    // A module's first block glides (its set-up is not yet made), so both are primed here.
    const Targets targetsA = readTargets (a.padParams);
    const Targets targetsB = readTargets (b.padParams);
    if (!primed || !other.primed || !resting (targetsA) || !other.resting (targetsB))
        return false;
    stepResting (targetsA);
    other.stepResting (targetsB);
    tickPipelinedPairWide (*this, other, a, b, n);
    return true;
}

/** The three bands of both channels of one module on six lanes of one 256-bit register, each
    band a frame behind the one before it, so a frame's bands no longer wait for each other:
    every lane takes tickBothChannels' operations for its band and channel, the same bits.
    Lanes 2b and 2b + 1 carry band b of the left and right channel; lanes 6 and 7 stay 0. */
struct EqModule::Pipeline
{
    WideLanes ic1, ic2, a1, a2, a3, m0, m1, m2;
    WideLanes previous{};
    float* left;
    float* right;

    TSR_WIDE_VECTORS Pipeline (const EqModule& module, float* leftFrames, float* rightFrames) noexcept
        : left (leftFrames), right (rightFrames)
    {
        enum Field
        {
            state1,
            state2,
            coefficient1,
            coefficient2,
            coefficient3,
            mix0,
            mix1,
            mix2,
            numFields
        };
        float fields[numFields][8]{};
        for (int b = 0; b < numBands; ++b)
            for (int ch = 0; ch < 2; ++ch)
            {
                const Svf& f = module.filters[(size_t)ch][(size_t)b];
                const float values[numFields]{f.ic1eq, f.ic2eq, f.a1, f.a2, f.a3, f.m0, f.m1, f.m2};
                for (int k = 0; k < numFields; ++k)
                    fields[k][2 * b + ch] = values[k];
            }
        ic1 = loadWide (fields[state1]);
        ic2 = loadWide (fields[state2]);
        a1 = loadWide (fields[coefficient1]);
        a2 = loadWide (fields[coefficient2]);
        a3 = loadWide (fields[coefficient3]);
        m0 = loadWide (fields[mix0]);
        m1 = loadWide (fields[mix1]);
        m2 = loadWide (fields[mix2]);
    }

    /** Step s of a chunk of `count` frames: the low shelf takes frame s, the bell frame s − 1
        and the high shelf frame s − 2; a band without a frame in a step (at the two ends)
        keeps its state. */
    [[gnu::always_inline]] TSR_WIDE_VECTORS void step (int step, int count) noexcept
    {
        const bool inside = step >= 2 && step < count;
        const WideLanes fresh{step < count ? left[step] : 0.0f, step < count ? right[step] : 0.0f};
        const WideLanes x = __builtin_shuffle (fresh, previous, WideInts{0, 1, 8, 9, 10, 11, 6, 7});
        WideLanes n1 = ic1, n2 = ic2, bp, lp;
        Svf::stepIntegrators (x, n1, n2, a1, a2, a3, bp, lp);
        if (inside)
        {
            ic1 = n1;
            ic2 = n2;
        }
        else
        {
            // Band b has frame step − b, if that is one of the chunk's.
            const int first = 2 * std::max (0, step - count + 1), last = std::min (2 * step + 2, 6);
            const WideInts lane{0, 1, 2, 3, 4, 5, 6, 7};
            const WideInts active = (lane >= first) & (lane < last);
            ic1 = active ? n1 : ic1;
            ic2 = active ? n2 : ic2;
        }
        previous = m0 * x + m1 * bp + m2 * lp;
        if (step >= 2)
        {
            left[step - 2] = previous[4];
            right[step - 2] = previous[5];
        }
    }

    void store (EqModule& module) const noexcept
    {
        for (int b = 0; b < numBands; ++b)
            for (int ch = 0; ch < 2; ++ch)
            {
                module.filters[(size_t)ch][(size_t)b].ic1eq = ic1[2 * b + ch];
                module.filters[(size_t)ch][(size_t)b].ic2eq = ic2[2 * b + ch];
            }
    }
};

TSR_WIDE_VECTORS void EqModule::tickPipelinedWide (float* left, float* right, int count) noexcept
{
    Pipeline bands (*this, left, right);
    for (int step = 0; step < count + 2; ++step)
        bands.step (step, count);
    bands.store (*this);
}

TSR_WIDE_VECTORS void EqModule::tickPipelinedPairWide (EqModule& a, EqModule& b, const FxPairSide& sideA,
                                                       const FxPairSide& sideB, int count) noexcept
{
    // Two chains' recursions side by side in one loop: neither waits for the other, so the
    // processor runs one's steps while the other's wait for their results.
    Pipeline bandsA (a, sideA.left, sideA.right), bandsB (b, sideB.left, sideB.right);
    for (int step = 0; step < count + 2; ++step)
    {
        bandsA.step (step, count);
        bandsB.step (step, count);
    }
    bandsA.store (a);
    bandsB.store (b);
}

} // namespace tsr::dsp
