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

/** The linear quantise of every lane, after the clamp to [-1, 1]: roundLanes rounds as
    roundHalfAway does, to the bit. */
[[gnu::always_inline]] inline Lanes quantiseLinear (Lanes s, Lanes steps) noexcept
{
    const Lanes v = s < -1.0f ? splatLanes (-1.0f) : (1.0f < s ? splatLanes (1.0f) : s);
    return roundLanes (steps * v) / steps;
}

/** A frame of the held values: where `share` is a tick's, the lanes take the new value `held`
    and ramp from the value before it by the share of the frame after the tick; elsewhere they
    keep the current value. */
[[gnu::always_inline]] inline Lanes holdLinear (Lanes held, Lanes share, Lanes& current, Lanes& previous) noexcept
{
    const LaneMask ticked = share != noTick;
    previous = ticked ? current : previous;
    current = ticked ? held : current;
    const Lanes ramp = previous + (current - previous) * share;
    return ticked ? ramp : current;
}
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

LofiModule::Block LofiModule::makeBlock (const float* padParams) const noexcept
{
    Block b;
    b.converterRate = readParam (padParams, rateRow, 500.0f, 96000.0f);
    b.steps = std::exp2 (readParam (padParams, bitsRow, 1.0f, 24.0f) - 1.0f);
    b.jitterDepth = 0.03f * readParam (padParams, jitterRow, 0.0f, 1.0f);
    b.antiAlias = paramIsOn (padParams[antiAliasRow]);
    b.muLaw = paramIsOn (padParams[lawRow]);
    b.mixTarget = readParam (padParams, mixRow, 0.0f, 1.0f);
    b.ticksPerFrame = b.converterRate / sampleRate;
    return b;
}

void LofiModule::beginBlock (const Block& b) noexcept
{
    if (!started)
    {
        mix = b.mixTarget;
        started = true;
    }

    if (b.antiAlias)
    {
        // A fourth-order Butterworth pair below both the converter's and the host's Nyquist.
        const float g = Svf::prewarp ((float)std::min (0.45 * sampleRate, 0.45 * b.converterRate), sampleRate);
        for (auto& channel : channels)
        {
            channel.antiAliasA.setCoefficients (g, 1.8477458f);
            channel.antiAliasA.setMix (0.0f, 0.0f, 1.0f);
            channel.antiAliasB.setCoefficients (g, 0.76534516f);
            channel.antiAliasB.setMix (0.0f, 0.0f, 1.0f);
        }
    }
}

LofiModule::ConverterLanes LofiModule::loadLanes() const noexcept
{
    const auto& [cl, cr] = channels;
    return {SvfPair (cl.antiAliasA, cr.antiAliasA), SvfPair (cl.antiAliasB, cr.antiAliasB),
            pairLanes (cl.current, cr.current), pairLanes (cl.previous, cr.previous)};
}

void LofiModule::storeLanes (const ConverterLanes& lanes) noexcept
{
    auto& [cl, cr] = channels;
    lanes.antiAliasA.store (cl.antiAliasA, cr.antiAliasA);
    lanes.antiAliasB.store (cl.antiAliasB, cr.antiAliasB);
    cl.current = lanes.current[0];
    cr.current = lanes.current[1];
    cl.previous = lanes.previous[0];
    cr.previous = lanes.previous[1];
}

void LofiModule::runStretch (float* left, float* right, int count, const Block& b, const float* afterTick,
                             ConverterLanes& lanes, bool fused) noexcept
{
    if (fused)
        runFused (left, right, count, b, afterTick, lanes);
    else
        run (left, right, count, b, afterTick, lanes);
}

void LofiModule::process (float* left, float* right, int n, const float* padParams, const FxTransport*)
{
    const Block b = makeBlock (padParams);
    beginBlock (b);

    // The clock runs ahead of the frames, a stretch at a time, in the plain form only: its phase
    // adds up every frame's advance, so a rounding apart would move later ticks between frames.
    // Both channels on the lanes of one vector; only the quantiser goes lane by lane.
    ConverterLanes lanes = loadLanes();
    const bool fused = useFusedVectors();
    for (int start = 0; start < n; start += clockStretch)
    {
        const int count = std::min (clockStretch, n - start);
        float afterTick[clockStretch];
        runClock (count, b, afterTick);
        runStretch (left + start, right + start, count, b, afterTick, lanes, fused);
    }
    storeLanes (lanes);
}

/** A converter clock's phase and wander in locals for a stretch: as members, every step would
    go through memory, since the compiler cannot tell them apart from the shares written. */
struct LofiModule::Clock
{
    double at;
    RandomDrift wander;
    const Block& block;
    float* afterTick;

    Clock (const LofiModule& m, const Block& b, float* shares) noexcept
        : at (m.phase), wander (m.jitter), block (b), afterTick (shares)
    {
    }

    /** A clock slower than the frames (with its jitter, which stays within 3 %) passes 1 at
        most once a frame; its tick is then taken without a branch, which on a signal would be
        mispredicted often. Subtracting 1 is exact either way. */
    bool atMostOneTick() const noexcept { return block.ticksPerFrame * 1.04 < 1.0; }

    template <bool AtMostOneTick>
    [[gnu::always_inline]] void step (int i) noexcept
    {
        const double advance = (1.0 + (double)(block.jitterDepth * wander.next())) * block.ticksPerFrame;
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

    template <bool AtMostOneTick>
    void run (int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            step<AtMostOneTick> (i);
    }

    void store (LofiModule& m) const noexcept
    {
        m.phase = at;
        m.jitter = wander;
    }
};

void LofiModule::runClock (int count, const Block& b, float* afterTick) noexcept
{
    Clock clock (*this, b, afterTick);
    if (clock.atMostOneTick())
        clock.run<true> (count);
    else
        clock.run<false> (count);
    clock.store (*this);
}

void LofiModule::runClocks (LofiModule& a, LofiModule& b, int count, const Block& blockA, const Block& blockB,
                            float* afterTickA, float* afterTickB) noexcept
{
    // Two clocks' recursions in one loop, so that neither waits for its own last step alone.
    Clock clockA (a, blockA, afterTickA), clockB (b, blockB, afterTickB);
    if (clockA.atMostOneTick() && clockB.atMostOneTick())
        for (int i = 0; i < count; ++i)
        {
            clockA.step<true> (i);
            clockB.step<true> (i);
        }
    else
        for (Clock* clock : {&clockA, &clockB})
            if (clock->atMostOneTick())
                clock->run<true> (count);
            else
                clock->run<false> (count);
    clockA.store (a);
    clockB.store (b);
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

/** Two modules' converter state on the lanes of vectors: a's channels on lanes 0 and 1, b's on
    2 and 3. */
struct LofiModule::PairedLanes
{
    SvfQuad antiAliasA, antiAliasB;
    Lanes current, previous, mixNow, mixTarget, mixCoef, steps;
    bool antiAlias;

    PairedLanes (const LofiModule& a, const LofiModule& b, const Block& ba, const Block& bb) noexcept
    {
        const auto& [al, ar] = a.channels;
        const auto& [bl, br] = b.channels;
        antiAliasA = SvfQuad (al.antiAliasA, ar.antiAliasA, bl.antiAliasA, br.antiAliasA);
        antiAliasB = SvfQuad (al.antiAliasB, ar.antiAliasB, bl.antiAliasB, br.antiAliasB);
        current = Lanes{al.current, ar.current, bl.current, br.current};
        previous = Lanes{al.previous, ar.previous, bl.previous, br.previous};
        mixNow = Lanes{a.mix, a.mix, b.mix, b.mix};
        mixTarget = Lanes{ba.mixTarget, ba.mixTarget, bb.mixTarget, bb.mixTarget};
        mixCoef = Lanes{a.mixCoefficient, a.mixCoefficient, b.mixCoefficient, b.mixCoefficient};
        steps = Lanes{ba.steps, ba.steps, bb.steps, bb.steps};
        antiAlias = ba.antiAlias;
    }

    void store (LofiModule& a, LofiModule& b) const noexcept
    {
        Channel* channels[]{&a.channels[0], &a.channels[1], &b.channels[0], &b.channels[1]};
        for (int lane = 0; lane < 4; ++lane)
        {
            Channel& c = *channels[lane];
            c.current = current[lane];
            c.previous = previous[lane];
        }
        antiAliasA.store (a.channels[0].antiAliasA, a.channels[1].antiAliasA, b.channels[0].antiAliasA,
                          b.channels[1].antiAliasA);
        antiAliasB.store (a.channels[0].antiAliasB, a.channels[1].antiAliasB, b.channels[0].antiAliasB,
                          b.channels[1].antiAliasB);
        a.mix = mixNow[0];
        b.mix = mixNow[2];
    }
};

bool LofiModule::processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n)
{
    auto& other = static_cast<LofiModule&> (partner);
    const Block blockA = makeBlock (a.padParams);
    const Block blockB = other.makeBlock (b.padParams);
    if (&other == this)
        return false;
    beginBlock (blockA);
    other.beginBlock (blockB);
    const bool fused = useFusedVectors();
    if (blockA.muLaw || blockB.muLaw || blockA.antiAlias != blockB.antiAlias)
    {
        // The converters run each alone, their clocks, whose recursions have one shape, still
        // side by side.
        ConverterLanes lanesA = loadLanes(), lanesB = other.loadLanes();
        for (int start = 0; start < n; start += clockStretch)
        {
            const int count = std::min (clockStretch, n - start);
            float afterTickA[clockStretch], afterTickB[clockStretch];
            runClocks (*this, other, count, blockA, blockB, afterTickA, afterTickB);
            runStretch (a.left + start, a.right + start, count, blockA, afterTickA, lanesA, fused);
            other.runStretch (b.left + start, b.right + start, count, blockB, afterTickB, lanesB, fused);
        }
        storeLanes (lanesA);
        other.storeLanes (lanesB);
        return true;
    }

    PairedLanes lanes (*this, other, blockA, blockB);
    for (int start = 0; start < n; start += clockStretch)
    {
        const int count = std::min (clockStretch, n - start);
        float afterTickA[clockStretch], afterTickB[clockStretch];
        runClocks (*this, other, count, blockA, blockB, afterTickA, afterTickB);
        if (fused)
            runPairFused (lanes, a, b, start, count, afterTickA, afterTickB);
        else
            runPair (lanes, a, b, start, count, afterTickA, afterTickB);
    }
    lanes.store (*this, other);
    return true;
}

// runAs's steps on both chains' lanes: each lane takes its channel's operations in the same
// order, so the bits are those it gets alone. A frame where either clock ticks holds the new
// values of the lanes whose clock ticked; the others keep theirs.
[[gnu::always_inline]] inline void LofiModule::runPairAs (PairedLanes& lanes, const FxPairSide& a, const FxPairSide& b,
                                                          int start, int n, const float* afterTickA,
                                                          const float* afterTickB) noexcept
{
    PairedLanes g = lanes;
    float* const la = a.left + start;
    float* const ra = a.right + start;
    float* const lb = b.left + start;
    float* const rb = b.right + start;
    for (int i = 0; i < n; ++i)
    {
        g.mixNow = g.mixTarget + (g.mixNow - g.mixTarget) * g.mixCoef;

        const Lanes x{la[i], ra[i], lb[i], rb[i]};
        const Lanes s = g.antiAlias ? g.antiAliasB.tickLowpass (g.antiAliasA.tickLowpass (x)) : x;

        const Lanes share{afterTickA[i], afterTickA[i], afterTickB[i], afterTickB[i]};
        Lanes y = g.current;
        if (afterTickA[i] != noTick || afterTickB[i] != noTick)
            y = holdLinear (quantiseLinear (s, g.steps), share, g.current, g.previous);
        const Lanes out = x + (y - x) * g.mixNow;
        la[i] = out[0];
        ra[i] = out[1];
        lb[i] = out[2];
        rb[i] = out[3];
    }
    lanes = g;
}

void LofiModule::runPair (PairedLanes& lanes, const FxPairSide& a, const FxPairSide& b, int start, int n,
                          const float* afterTickA, const float* afterTickB) noexcept
{
    runPairAs (lanes, a, b, start, n, afterTickA, afterTickB);
}

TSR_FUSED_VECTORS void LofiModule::runPairFused (PairedLanes& lanes, const FxPairSide& a, const FxPairSide& b, int start,
                                                 int n, const float* afterTickA, const float* afterTickB) noexcept
{
    runPairAs (lanes, a, b, start, n, afterTickA, afterTickB);
}

} // namespace tsr::dsp
