#include "LofiModule.h"

#include "DspMath.h"
#include "FxParamRead.h"
#include "PairLanes.h"

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{
namespace
{
constexpr int rateRow = padParamRow ("lof_rate");
constexpr int bitsRow = padParamRow ("lof_bits");
constexpr int jitterRow = padParamRow ("lof_jit");
constexpr int antiAliasRow = padParamRow ("lof_aa");
constexpr int lawRow = padParamRow ("lof_law");
constexpr int mixRow = padParamRow ("lof_mix");

/** One converter value: v in [-1, 1] on a grid of `steps` per unit, rounded half away from
    zero, either evenly (linear) or on the mu-law curve that keeps quiet signals finer. */
[[gnu::always_inline]] inline float quantise (float v, float steps, bool muLaw) noexcept
{
    if (!muLaw)
        return roundHalfAway (steps * v) / steps;

    constexpr float log256 = 5.5451774f; // log1p (255)
    const float compressed = std::copysign (std::log1p (255.0f * std::abs (v)) / log256, v);
    const float q = roundHalfAway (compressed * steps) / steps;
    return std::copysign ((std::pow (256.0f, std::abs (q)) - 1.0f) / 255.0f, q);
}
/** A frame without a converter tick; a tick's share of the frame after it is never negative. */
constexpr float noTick = -1.0f;
} // namespace

void LofiModule::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    jitter.setup (sampleRate, 0.004f, 4337u);
    mixCoefficient = onePoleCoefficient (0.004f, sampleRate);
    reset();
}

void LofiModule::reset()
{
    phase = 1.0; // the first frame takes a converter sample at once
    for (auto& channel : channels)
    {
        channel.antiAliasA.reset();
        channel.antiAliasB.reset();
        channel.current = 0.0f;
        channel.previous = 0.0f;
    }
    started = false;
}

void LofiModule::process (float* left, float* right, int n, const float* padParams, const FxTransport*)
{
    Block b;
    const double converterRate = readParam (padParams, rateRow, 500.0f, 96000.0f);
    b.steps = std::exp2 (readParam (padParams, bitsRow, 1.0f, 24.0f) - 1.0f);
    b.jitterDepth = 0.03f * readParam (padParams, jitterRow, 0.0f, 1.0f);
    b.antiAlias = paramIsOn (padParams[antiAliasRow]);
    b.muLaw = paramIsOn (padParams[lawRow]);
    b.mixTarget = readParam (padParams, mixRow, 0.0f, 1.0f);

    if (!started)
    {
        mix = b.mixTarget;
        started = true;
    }

    b.ticksPerFrame = converterRate / sampleRate;

    if (b.antiAlias)
    {
        // A fourth-order Butterworth pair below both the converter's and the host's Nyquist.
        const float g = Svf::prewarp ((float)std::min (0.45 * sampleRate, 0.45 * converterRate), sampleRate);
        for (auto& channel : channels)
        {
            channel.antiAliasA.setCoefficients (g, 1.8477458f);
            channel.antiAliasA.setMix (0.0f, 0.0f, 1.0f);
            channel.antiAliasB.setCoefficients (g, 0.76534516f);
            channel.antiAliasB.setMix (0.0f, 0.0f, 1.0f);
        }
    }

    // The clock runs ahead of the frames, a stretch at a time, in the plain form only: its phase
    // adds up every frame's advance, so a rounding apart would move later ticks between frames.
    // Both channels on the lanes of one vector; only the quantiser goes lane by lane.
    auto& [cl, cr] = channels;
    ConverterLanes lanes{SvfPair (cl.antiAliasA, cr.antiAliasA), SvfPair (cl.antiAliasB, cr.antiAliasB),
                         pairLanes (cl.current, cr.current), pairLanes (cl.previous, cr.previous)};
    const bool fused = useFusedVectors();
    for (int start = 0; start < n; start += clockStretch)
    {
        const int count = std::min (clockStretch, n - start);
        float afterTick[clockStretch];
        runClock (count, b, afterTick);
        if (fused)
            runFused (left + start, right + start, count, b, afterTick, lanes);
        else
            run (left + start, right + start, count, b, afterTick, lanes);
    }
    lanes.antiAliasA.store (cl.antiAliasA, cr.antiAliasA);
    lanes.antiAliasB.store (cl.antiAliasB, cr.antiAliasB);
    cl.current = lanes.current[0];
    cr.current = lanes.current[1];
    cl.previous = lanes.previous[0];
    cr.previous = lanes.previous[1];
}

void LofiModule::runClock (int count, const Block& b, float* afterTick) noexcept
{
    // A clock slower than the frames (with its jitter, which stays within 3 %) passes 1 at most
    // once a frame; its tick is then taken without a branch, which on a signal would be
    // mispredicted often. Subtracting 1 is exact either way.
    if (b.ticksPerFrame * 1.04 < 1.0)
        runClockAs<true> (count, b, afterTick);
    else
        runClockAs<false> (count, b, afterTick);
}

template <bool AtMostOneTick>
void LofiModule::runClockAs (int count, const Block& b, float* afterTick) noexcept
{
    // The clock's state in locals: as members, every step would go through memory, since the
    // compiler cannot tell them apart from the shares written.
    double at = phase;
    RandomDrift wander = jitter;
    for (int i = 0; i < count; ++i)
    {
        const double advance = (1.0 + (double)(b.jitterDepth * wander.next())) * b.ticksPerFrame;
        at += advance;

        // The frame covers the clock interval [at - advance, at); a tick at its start (at
        // exactly 1 before the advance) holds for the whole frame.
        if constexpr (AtMostOneTick)
        {
            const bool tick = at > 1.0;
            at = tick ? at - 1.0 : at;
            const float share = (float)std::min (at / advance, 1.0);
            afterTick[i] = tick ? share : noTick;
        }
        else
        {
            afterTick[i] = noTick;
            if (at > 1.0)
            {
                while (at > 1.0)
                    at -= 1.0;
                afterTick[i] = (float)std::min (at / advance, 1.0);
            }
        }
    }
    phase = at;
    jitter = wander;
}

void LofiModule::run (float* left, float* right, int n, const Block& b, const float* afterTick,
                      ConverterLanes& lanes) noexcept
{
    runAs (left, right, n, b, afterTick, lanes);
}

TSR_FUSED_VECTORS void LofiModule::runFused (float* left, float* right, int n, const Block& b,
                                             const float* afterTick, ConverterLanes& lanes) noexcept
{
    runAs (left, right, n, b, afterTick, lanes);
}

[[gnu::always_inline]] inline void LofiModule::runAs (float* left, float* right, int n, const Block& b,
                                                      const float* afterTick, ConverterLanes& lanes) noexcept
{
    const float mixTarget = b.mixTarget, mixCoef = mixCoefficient;
    const bool antiAlias = b.antiAlias;
    float mixNow = mix; // a local: as a member it would go through memory with every sample written

    SvfPair antiAliasA = lanes.antiAliasA, antiAliasB = lanes.antiAliasB;
    Lanes current = lanes.current, previous = lanes.previous;
    const auto hold = [steps = b.steps, muLaw = b.muLaw] (float s)
    { return quantise (std::clamp (s, -1.0f, 1.0f), steps, muLaw); };

    for (int i = 0; i < n; ++i)
    {
        mixNow = mixTarget + (mixNow - mixTarget) * mixCoef;

        const Lanes x = pairLanes (left[i], right[i]);
        const Lanes s = antiAlias ? antiAliasB.tickLowpass (antiAliasA.tickLowpass (x)) : x;

        Lanes y = current;
        if (afterTick[i] != noTick)
        {
            previous = current;
            current = pairLanes (hold (s[0]), hold (s[1]));
            y = previous + (current - previous) * afterTick[i];
        }
        const Lanes out = x + (y - x) * mixNow;
        left[i] = out[0];
        right[i] = out[1];
    }

    mix = mixNow;
    lanes = {antiAliasA, antiAliasB, current, previous};
}

} // namespace tsr::dsp
