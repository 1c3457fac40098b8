#include "ChorusModule.h"

#include "DspMath.h"
#include "FxParamRead.h"
#include "LinePairCursor.h"
#include "ParabolicSine.h"
#include "PairLanes.h"
#include "UnfusedProduct.h"

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{
namespace
{
constexpr int rowMode = padParamRow ("cho_mode");
constexpr int rowRate = padParamRow ("cho_rate");
constexpr int rowDepth = padParamRow ("cho_depth");
constexpr int rowAge = padParamRow ("cho_age");
constexpr int rowMix = padParamRow ("cho_mix");

/** Per mode: the chip's nominal delay (ms) and stage count, which set its clock and so the
    highest frequency it can pass, and the modulation depth in ms per unit of DEPTH. */
struct ModeShape
{
    float nominalMs;
    float stages; // 0: not a bucket-brigade mode
    float depthScale;
};

constexpr std::array<ModeShape, 6> modeShapes{{
    {8.3f, 0.0f, 0.35f},    // SUBTLE
    {10.0f, 1024.0f, 3.0f}, // DEEP
    {13.6f, 1024.0f, 1.0f}, // THICK: each voice has its own scale
    {4.5f, 1024.0f, 1.9f},  // VIBRATO
    {5.9f, 512.0f, 1.8f},   // VINTAGE
    {5.0f, 0.0f, 0.9f},     // CRISP ST
}};

constexpr int subBlock = 16;

// THICK's four voices: base delay (ms), LFO speed and depth relative to the main ones.
constexpr std::array<float, 4> thickBaseMs{5.1f, 7.3f, 9.7f, 12.2f};
constexpr std::array<float, 4> thickSpeed{1.0f, 0.83f, 1.19f, 0.69f};
constexpr std::array<float, 4> thickDepth{1.0f, 1.3f, 0.9f, 1.4f};

float wrapPhase (float p) noexcept
{
    return p >= 1.0f ? p - 1.0f : p;
}

/** ParamSmoother::advance with its products kept unfused: the rate feeds the LFOs' phases,
    which must keep their bits in the fused loops (see unfusedProduct). */
void advanceRate (ParamSmoother& rate, float target, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        rate.value = target + unfusedProduct (rate.value - target, rate.coefficient);
}

/** The wet path's two stereo low-pass sections in series on the four lanes of one vector, the
    second a frame behind the first: in the step of frame k, lanes 0 and 1 filter frame k's taps
    and lanes 2 and 3 what lanes 0 and 1 gave for frame k − 1. In series the second waits for
    the first; skewed, both tick in one step. Each lane takes its own record's float operations
    in Svf's order, so the outputs are the sections' to the bit. */
struct SkewedWetSections
{
    Lanes ic1, ic2, a1, a2, a3, m0, m1, m2;

    SkewedWetSections (const Svf& firstL, const Svf& firstR, const Svf& secondL, const Svf& secondR) noexcept
    {
        const auto lanes = [&] (float Svf::*member)
        { return Lanes{firstL.*member, firstR.*member, secondL.*member, secondR.*member}; };
        ic1 = lanes (&Svf::ic1eq);
        ic2 = lanes (&Svf::ic2eq);
        a1 = lanes (&Svf::a1);
        a2 = lanes (&Svf::a2);
        a3 = lanes (&Svf::a3);
        m0 = lanes (&Svf::m0);
        m1 = lanes (&Svf::m1);
        m2 = lanes (&Svf::m2);
    }

    void store (Svf& firstL, Svf& firstR, Svf& secondL, Svf& secondR) const noexcept
    {
        firstL.ic1eq = ic1[0];
        firstR.ic1eq = ic1[1];
        secondL.ic1eq = ic1[2];
        secondR.ic1eq = ic1[3];
        firstL.ic2eq = ic2[0];
        firstR.ic2eq = ic2[1];
        secondL.ic2eq = ic2[2];
        secondR.ic2eq = ic2[3];
    }

    /** Both sections' step on x; only the lanes `kept` marks keep their new state. */
    [[gnu::always_inline]] Lanes step (Lanes x, LaneMask kept) noexcept
    {
        const Lanes d = x - ic2;
        const Lanes bp = a1 * ic1 + a2 * d;
        const Lanes lp = ic2 + a2 * ic1 + a3 * d;
        ic1 = kept ? 2.0f * bp - ic1 : ic1;
        ic2 = kept ? 2.0f * lp - ic2 : ic2;
        return m0 * x + m1 * bp + m2 * lp;
    }

    /** The first frame of a block: its taps enter the first section; the second has nothing
        yet. */
    [[gnu::always_inline]] void first (Lanes taps) noexcept
    {
        out = step (__builtin_shufflevector (taps, Lanes{}, 0, 1, 4, 5), LaneMask{-1, -1, 0, 0});
    }

    /** The next frame's taps enter; what the second section gives for the frame before comes
        out (lanes 0 and 1, the others 0). */
    [[gnu::always_inline]] Lanes next (Lanes taps) noexcept
    {
        out = step (__builtin_shufflevector (taps, out, 0, 1, 4, 5), LaneMask{-1, -1, -1, -1});
        return __builtin_shufflevector (out, Lanes{}, 2, 3, 4, 5);
    }

    /** After a block's last frame: the second section's output for it. */
    [[gnu::always_inline]] Lanes last() noexcept
    {
        out = step (__builtin_shufflevector (Lanes{}, out, 0, 1, 4, 5), LaneMask{0, 0, -1, -1});
        return __builtin_shufflevector (out, Lanes{}, 2, 3, 4, 5);
    }

private:
    Lanes out{};
};
} // namespace

void ChorusModule::prepare (double newSampleRate, int /*maxBlock: the module works frame by frame*/)
{
    sampleRate = newSampleRate;
    LinePairCursor::setSize (delay, 16 + (int)(0.03 * sampleRate));

    rate.coefficient = onePoleCoefficient (0.020f, sampleRate);
    depth.coefficient = onePoleCoefficient (0.010f, sampleRate);
    mix.coefficient = onePoleCoefficient (0.004f, sampleRate);
    inputLevelCoef = onePoleCoefficient (0.030f, sampleRate);
    fastCoef = onePoleCoefficient (0.001f, sampleRate);
    slowCoef = onePoleCoefficient (0.040f, sampleRate);
    duckCoef = onePoleCoefficient (0.050f, sampleRate);

    wobbleRate.setup (sampleRate, 2.3f, 789105u);
    wobbleDepth.setup (sampleRate, 3.1f, 24301u);

    // Fourth-order Butterworth high-passes from two sections, and a gentle one for the side.
    thickHp1.setHighpass (150.0f, 0.5412f, sampleRate);
    thickHp2.setHighpass (150.0f, 1.3066f, sampleRate);
    crispHp1.setHighpass (300.0f, 0.5412f, sampleRate);
    crispHp2.setHighpass (300.0f, 1.3066f, sampleRate);
    sideHp.setHighpass (200.0f, 0.7071f, sampleRate);

    reset();
}

void ChorusModule::reset()
{
    delay.clear();
    for (auto* f : {&wetA1, &wetA2, &wetB1, &wetB2, &thickHp1, &thickHp2, &crispHp1, &crispHp2, &sideHp})
        f->reset();

    phase = 0.0f;
    voicePhase = {0.0f, 0.25f, 0.5f, 0.75f};
    fastLevel = 0.0f;
    slowLevel = 0.0f;
    duck = 0.0f;
    inputLevel = 0.0f;
    started = false;
}

void ChorusModule::setWetCutoff (float cutoff) noexcept
{
    // One prewarped gain serves all four sections: they share the cutoff.
    const float g = Svf::prewarp (cutoff, sampleRate);
    for (auto* f : {&wetA1, &wetB1})
    {
        f->setCoefficients (g, 1.8518518f);
        f->setMix (0.0f, 0.0f, 1.0f);
    }
    for (auto* f : {&wetA2, &wetB2})
    {
        f->setCoefficients (g, 0.76335883f);
        f->setMix (0.0f, 0.0f, 1.0f);
    }
}

/** What every frame of one block shares. */
struct ChorusModule::Block
{
    float rateTarget;
    float depthTarget;
    float mixTarget;
    float grit;
    float depthScale;
};

int ChorusModule::startBlock (const float* padParams, Block& b) noexcept
{
    const int mode = paramChoice (padParams[rowMode], crispStereo);
    const float rateTarget = readParam (padParams, rowRate, 0.02f, 12.0f);
    const float depthTarget = readParam (padParams, rowDepth, 0.0f, 1.0f);
    float age = readParam (padParams, rowAge, 0.0f, 1.0f);
    const float mixTarget = mode == vibrato ? 1.0f : readParam (padParams, rowMix, 0.0f, 1.0f);

    if (!started)
    {
        rate.value = rateTarget;
        depth.value = depthTarget;
        mix.value = mixTarget;
        started = true;
    }

    const auto& shape = modeShapes[(size_t)mode];
    const bool bucketBrigade = shape.stages > 0.0f;
    float grit = 0.0f;
    float baseCutoff = 0.0f;
    if (bucketBrigade)
    {
        if (mode == vintage)
            age = 0.35f + 0.65f * age; // an old chip is never quite clean
        grit = age * age * 0.0025f;
        baseCutoff = 10500.0f - 5500.0f * age;
    }
    else
    {
        baseCutoff = 18000.0f - (mode == subtle ? 6000.0f : 4000.0f) * age;
    }

    // Half the chip's clock: stages / (4 × nominal delay). The cutoff holds for the whole
    // block, so its tangent is taken once.
    const float clockLimit = bucketBrigade ? 250.0f / shape.nominalMs * shape.stages : 1.0e6f;
    setWetCutoff (std::min ({baseCutoff, clockLimit, 0.45f * (float)sampleRate}));

    b = Block{rateTarget, depthTarget, mixTarget, grit, shape.depthScale};
    return mode;
}

void ChorusModule::process (float* left, float* right, int n, const float* padParams,
                            const FxTransport* /*the chorus runs free of the tempo*/)
{
    Block b;
    const int mode = startBlock (padParams, b);
    const bool fused = useFusedVectors();
    switch (mode)
    {
        case subtle: fused ? runFused<subtle> (left, right, n, b) : run<subtle> (left, right, n, b); break;
        case deep: fused ? runFused<deep> (left, right, n, b) : run<deep> (left, right, n, b); break;
        case thick: fused ? runFused<thick> (left, right, n, b) : run<thick> (left, right, n, b); break;
        case vibrato: fused ? runFused<vibrato> (left, right, n, b) : run<vibrato> (left, right, n, b); break;
        case vintage: fused ? runFused<vintage> (left, right, n, b) : run<vintage> (left, right, n, b); break;
        default: fused ? runFused<crispStereo> (left, right, n, b) : run<crispStereo> (left, right, n, b); break;
    }
}

bool ChorusModule::processPair (FxModule& partnerModule, const FxPairSide& a, const FxPairSide& b, int n)
{
    // Only SUBTLE's loop is mostly per-frame scalar work the two sides can share lanes for;
    // the other modes run apart.
    if (paramChoice (a.padParams[rowMode], crispStereo) != subtle ||
        paramChoice (b.padParams[rowMode], crispStereo) != subtle)
        return false;

    auto& partner = static_cast<ChorusModule&> (partnerModule);
    Block blockA, blockB;
    startBlock (a.padParams, blockA);
    partner.startBlock (b.padParams, blockB);
    const PairRun runA{a.left, a.right, &blockA}, runB{b.left, b.right, &blockB};
    if (useFusedVectors())
        runSubtlePairFused (partner, runA, runB, n);
    else
        runSubtlePair (partner, runA, runB, n);
    return true;
}

template <int Mode>
void ChorusModule::run (float* left, float* right, int n, const Block& b) noexcept
{
    runAs<Mode> (left, right, n, b);
}

template <int Mode>
void ChorusModule::runFused (float* left, float* right, int n, const Block& b) noexcept
{
    runAs<Mode> (left, right, n, b);
}

template <int Mode>
[[gnu::always_inline]] inline void ChorusModule::runAs (float* left, float* right, int n, const Block& b) noexcept
{
    constexpr bool bucketBrigade = modeShapes[(size_t)Mode].stages > 0.0f;
    const float r = (float)sampleRate;
    const float framesPerMs = 0.001f * r;
    // The running state in locals for the block: as members, every step would go through
    // memory, since the compiler cannot tell them apart from the samples written.
    LinePairCursor line (delay);
    float lfoPhase = phase, level = inputLevel, fast = fastLevel, slow = slowLevel, ducking = duck;
    std::array<float, 4> voices = voicePhase;
    ParamSmoother mixNow = mix;
    PinkNoise hiss = noise;
    RandomDrift rateWobble = wobbleRate, depthWobble = wobbleDepth;
    Svf thick1 = thickHp1, thick2 = thickHp2, crisp1 = crispHp1, crisp2 = crispHp2, side = sideHp;
    const float levelCoefficient = inputLevelCoef, fastCoefficient = fastCoef, slowCoefficient = slowCoef,
                duckCoefficient = duckCoef;
    // Two taps of the one line, in milliseconds, read on two lanes.
    const auto taps = [&line, framesPerMs] (float msL, float msR)
    { return line.read (msL * framesPerMs, msR * framesPerMs); };
    SkewedWetSections wetSections (wetA1, wetB1, wetA2, wetB2);

    // What a frame of the dry input and its wet sections' output leave in the outputs.
    const auto mixFrame = [&] (int i, Lanes wet)
    {
        const float dryL = left[i];
        const float dryR = right[i];
        const float wetL = wet[0];
        const float wetR = wet[1];
        const float y = mixNow.next (b.mixTarget);

        if constexpr (Mode == subtle)
        {
            // Only the side moves, so the mono sum stays exactly dry.
            const float e = 0.7f * side.tick (0.5f * (wetL - wetR)) * y;
            left[i] = dryL + e;
            right[i] = dryR - e;
        }
        else if constexpr (Mode == deep || Mode == vintage)
        {
            const float norm = 1.0f / (1.0f + 0.6f * y);
            const Lanes out = (pairLanes (dryL, dryR) + y * wet) * norm;
            left[i] = out[0];
            right[i] = out[1];
        }
        else if constexpr (Mode == thick)
        {
            const Lanes out = pairLanes (dryL, dryR) + 0.7f * y * wet;
            left[i] = out[0];
            right[i] = out[1];
        }
        else if constexpr (Mode == vibrato)
        {
            left[i] = wetL;
            right[i] = wetR;
        }
        else
        {
            // CRISP ST steps back while an attack is louder than the recent level.
            const float magnitude = std::abs (0.5f * (dryL + dryR));
            fast = magnitude + (fast - magnitude) * fastCoefficient;
            slow = magnitude + (slow - magnitude) * slowCoefficient;
            float d = std::clamp ((fast / (slow + 1.0e-5f) - 1.2f) * 1.2f, 0.0f, 1.0f);
            if (d > ducking)
                ducking = d;
            else
                d = ducking = d + (ducking - d) * duckCoefficient;
            const float wetMid = (wetL + wetR) * (0.2f - 0.13f * d);
            const float wetSide = (wetL - wetR) * (0.5f - 0.325f * d);
            left[i] = dryL + (wetSide + wetMid) * y;
            right[i] = dryR + (wetMid - wetSide) * y;
        }
    };

    // The rate and depth smoothers' steps do not depend on the frames, so each sub-block's
    // values are worked out one sub-block ahead: their chain of steps then runs beside the
    // frames before them instead of holding up the sub-block's first frame.
    ParamSmoother rateNow = rate, depthNow = depth;
    advanceRate (rateNow, b.rateTarget, std::min (subBlock, n));
    depthNow.advance (b.depthTarget, std::min (subBlock, n));
    std::array<Lanes, subBlock> wets;
    for (int start = 0; start < n; start += subBlock)
    {
        const int count = std::min (subBlock, n - start);
        const float delta = rateNow.value / r;
        const float dep = depthNow.value;
        const int nextCount = std::min (subBlock, n - start - count);
        advanceRate (rateNow, b.rateTarget, nextCount);
        depthNow.advance (b.depthTarget, nextCount);

        for (int i = start; i < start + count; ++i)
        {
            float speed = 1.0f, wobbleA = 7.2f, wobbleB = 1.0f;
            if constexpr (Mode == vintage)
            {
                speed = 1.0f + unfusedProduct (0.15f, rateWobble.next());
                const float w = depthWobble.next();
                wobbleA = 7.2f + 1.8f * w;
                wobbleB = 1.0f + 0.25f * w;
            }
            // The phases' steps stay unfused: a running sum keeps the plain form's bits.
            lfoPhase = wrapPhase (lfoPhase + unfusedProduct (speed, delta));

            const float dryL = left[i];
            const float dryR = right[i];
            const float mid = 0.5f * (dryL + dryR);
            const float magnitude = std::abs (mid);
            level = magnitude + (level - magnitude) * levelCoefficient;

            float s = mid;
            if constexpr (Mode == thick)
                s = thick2.tick (thick1.tick (mid));
            else if constexpr (Mode == crispStereo)
                s = crisp2.tick (crisp1.tick (mid));

            if constexpr (bucketBrigade)
                s = 1.2f * fastTanh (s / 1.2f) +
                    hiss.next() * b.grit * std::sqrt (std::min (3.0f * level, 1.0f));

            line.write (s);

            Lanes tap;
            if constexpr (Mode == deep)
            {
                tap = Lanes{};
                for (int v = 0; v < 3; ++v)
                {
                    const float pL = wrapPhase (lfoPhase + (float)v / 3.0f);
                    const float pR = wrapPhase (pL + 1.0f / 6.0f);
                    tap += taps (7.0f + parabolicSine (pL) * b.depthScale * dep,
                                 7.0f + parabolicSine (pR) * b.depthScale * dep);
                }
                tap *= 0.45f;
            }
            else if constexpr (Mode == thick)
            {
                std::array<float, 4> ms{};
                for (size_t v = 0; v < ms.size(); ++v)
                {
                    voices[v] = wrapPhase (voices[v] + unfusedProduct (delta, thickSpeed[v]));
                    ms[v] = thickBaseMs[v] + parabolicSine (voices[v]) * dep * thickDepth[v];
                }
                const Lanes evenVoices = taps (ms[0], ms[2]);
                const Lanes oddVoices = taps (ms[1], ms[3]);
                const float even = evenVoices[0] + evenVoices[1];
                const float odd = oddVoices[0] + oddVoices[1];
                tap = pairLanes (0.5f * (0.85f * even + 0.35f * odd), 0.5f * (0.85f * odd + 0.35f * even));
            }
            else if constexpr (Mode == vintage)
            {
                // A triangle bent towards a sine, as the chip's LFO drifts in speed and depth.
                const float t = std::abs (lfoPhase - 0.5f);
                const float v =
                    (1.5f - (2.0f * t - 0.5f) * (4.0f * t - 1.0f)) * (t * dep * wobbleA - 1.8f * dep * wobbleB);
                tap = taps (3.6f + v, 3.6f - v);
            }
            else
            {
                const float l = parabolicSine (lfoPhase) * dep * b.depthScale;
                const float baseL = Mode == subtle ? 5.3f : Mode == vibrato ? 2.6f : 3.0f;
                const float baseR = Mode == subtle ? 7.9f : Mode == vibrato ? 2.6f : 4.1f;
                tap = taps (baseL + l, baseR - l);
            }

            // The wet sections run a frame late (SkewedWetSections): this frame's taps go in,
            // the frame before comes out.
            if (i == 0)
                wetSections.first (tap);
            else
                wets[(size_t)(i - start)] = wetSections.next (tap);
        }

        // The frames before are mixed in a loop of their own: beside the taps and the wet
        // sections, the mix's filter and smoother had no registers left and went through
        // memory every frame. Each frame's dry input was read above before any is written.
        for (int i = std::max (start, 1); i < start + count; ++i)
            mixFrame (i - 1, wets[(size_t)(i - start)]);
    }
    if (n > 0)
        mixFrame (n - 1, wetSections.last());

    wetSections.store (wetA1, wetB1, wetA2, wetB2);
    line.store (delay);
    rate = rateNow;
    depth = depthNow;
    phase = lfoPhase;
    inputLevel = level;
    fastLevel = fast;
    slowLevel = slow;
    duck = ducking;
    voicePhase = voices;
    mix = mixNow;
    noise = hiss;
    wobbleRate = rateWobble;
    wobbleDepth = depthWobble;
    thickHp1 = thick1;
    thickHp2 = thick2;
    crispHp1 = crisp1;
    crispHp2 = crisp2;
    sideHp = side;
}

namespace
{

/** wrapPhase on every lane. */
[[gnu::always_inline]] inline Lanes wrapPhaseLanes (Lanes p) noexcept
{
    return p >= 1.0f ? p - 1.0f : p;
}
} // namespace

// SUBTLE's frames of two modules at once: what runAs<subtle> does per frame in scalars (the
// phase, the input level, the mix and the side filter) runs with this module on lane 0 and the
// partner on lane 1, each lane in runAs's operations and order; the four taps come in one
// Hermite read, and each side keeps its own wet sections. So each side's bits are its own.
[[gnu::always_inline]] inline void ChorusModule::runSubtlePairAs (ChorusModule& partner, const PairRun& a,
                                                                  const PairRun& b, int n) noexcept
{
    ChorusModule& first = *this;
    const float r = (float)sampleRate; // the same rate on both sides: a pair shares its host
    const Lanes framesPerMs = splatLanes (0.001f * (float)first.sampleRate);
    const Lanes framesPerMsB = splatLanes (0.001f * (float)partner.sampleRate);
    const Lanes perMs = Lanes{framesPerMs[0], framesPerMs[0], framesPerMsB[0], framesPerMsB[0]};
    LinePairCursor lineA (first.delay), lineB (partner.delay);
    Lanes lfoPhase{first.phase, partner.phase, 0.0f, 0.0f};
    Lanes level{first.inputLevel, partner.inputLevel, 0.0f, 0.0f};
    const Lanes levelCoefficient{first.inputLevelCoef, partner.inputLevelCoef, 0.0f, 0.0f};
    Lanes mixValue{first.mix.value, partner.mix.value, 0.0f, 0.0f};
    const Lanes mixCoefficient{first.mix.coefficient, partner.mix.coefficient, 0.0f, 0.0f};
    const Lanes mixTarget{a.block->mixTarget, b.block->mixTarget, 0.0f, 0.0f};
    const Lanes depthScale{a.block->depthScale, b.block->depthScale, 0.0f, 0.0f};
    SvfPair side (first.sideHp, partner.sideHp);
    SkewedWetSections wetA (first.wetA1, first.wetB1, first.wetA2, first.wetB2);
    SkewedWetSections wetB (partner.wetA1, partner.wetB1, partner.wetA2, partner.wetB2);

    // What frame i of both sides' dry inputs and their wet sections' outputs leave in the outputs.
    // The frame's dry input comes from the step before, which read it.
    Lanes lastDryL{}, lastDryR{};
    const auto mixFrame = [&] (int i, Lanes wetOfA, Lanes wetOfB)
    {
        const Lanes dryL = lastDryL, dryR = lastDryR;
        const Lanes wetL = __builtin_shufflevector (wetOfA, wetOfB, 0, 4, 2, 6);
        const Lanes wetR = __builtin_shufflevector (wetOfA, wetOfB, 1, 5, 3, 7);
        mixValue = mixTarget + (mixValue - mixTarget) * mixCoefficient;
        const Lanes e = 0.7f * side.tick (0.5f * (wetL - wetR)) * mixValue;
        const Lanes outL = dryL + e;
        const Lanes outR = dryR - e;
        a.left[i] = outL[0];
        b.left[i] = outL[1];
        a.right[i] = outR[0];
        b.right[i] = outR[1];
    };

    ParamSmoother rateA = first.rate, depthA = first.depth, rateB = partner.rate, depthB = partner.depth;
    advanceRate (rateA, a.block->rateTarget, std::min (subBlock, n));
    depthA.advance (a.block->depthTarget, std::min (subBlock, n));
    advanceRate (rateB, b.block->rateTarget, std::min (subBlock, n));
    depthB.advance (b.block->depthTarget, std::min (subBlock, n));
    for (int start = 0; start < n; start += subBlock)
    {
        const int count = std::min (subBlock, n - start);
        const Lanes delta{rateA.value / r, rateB.value / (float)partner.sampleRate, 0.0f, 0.0f};
        const Lanes dep{depthA.value, depthB.value, 0.0f, 0.0f};
        const int nextCount = std::min (subBlock, n - start - count);
        advanceRate (rateA, a.block->rateTarget, nextCount);
        depthA.advance (a.block->depthTarget, nextCount);
        advanceRate (rateB, b.block->rateTarget, nextCount);
        depthB.advance (b.block->depthTarget, nextCount);

        for (int i = start; i < start + count; ++i)
        {
            // speed is 1 in SUBTLE: unfusedProduct (1, delta) is delta.
            lfoPhase = wrapPhaseLanes (lfoPhase + delta);

            const Lanes dryL{a.left[i], b.left[i], 0.0f, 0.0f};
            const Lanes dryR{a.right[i], b.right[i], 0.0f, 0.0f};
            const Lanes mid = 0.5f * (dryL + dryR);
            const Lanes magnitude = absLanes (mid);
            level = magnitude + (level - magnitude) * levelCoefficient;
            lineA.write (mid[0]);
            lineB.write (mid[1]);

            const Lanes l = parabolicSineLanes (lfoPhase) * dep * depthScale;
            const Lanes msL = 5.3f + l, msR = 7.9f - l;
            const Lanes ms = __builtin_shufflevector (msL, msR, 0, 4, 1, 5) * perMs;
            const Lanes taps = LinePairCursor::readTwo (lineA, lineB, ms);
            const Lanes tapA = __builtin_shufflevector (taps, Lanes{}, 0, 1, 4, 5);
            const Lanes tapB = __builtin_shufflevector (taps, Lanes{}, 2, 3, 4, 5);

            if (i == 0)
            {
                wetA.first (tapA);
                wetB.first (tapB);
            }
            else
            {
                const Lanes wetOfA = wetA.next (tapA);
                mixFrame (i - 1, wetOfA, wetB.next (tapB));
            }
            lastDryL = dryL;
            lastDryR = dryR;
        }
    }
    if (n > 0)
    {
        const Lanes wetOfA = wetA.last();
        mixFrame (n - 1, wetOfA, wetB.last());
    }

    wetA.store (first.wetA1, first.wetB1, first.wetA2, first.wetB2);
    wetB.store (partner.wetA1, partner.wetB1, partner.wetA2, partner.wetB2);
    lineA.store (first.delay);
    lineB.store (partner.delay);
    side.store (first.sideHp, partner.sideHp);
    first.rate = rateA;
    first.depth = depthA;
    partner.rate = rateB;
    partner.depth = depthB;
    first.phase = lfoPhase[0];
    partner.phase = lfoPhase[1];
    first.inputLevel = level[0];
    partner.inputLevel = level[1];
    first.mix.value = mixValue[0];
    partner.mix.value = mixValue[1];
}

// Defined after the body, so that the body is inlined into each.
void ChorusModule::runSubtlePair (ChorusModule& partner, const PairRun& a, const PairRun& b, int n) noexcept
{
    runSubtlePairAs (partner, a, b, n);
}

void ChorusModule::runSubtlePairFused (ChorusModule& partner, const PairRun& a, const PairRun& b,
                                       int n) noexcept
{
    runSubtlePairAs (partner, a, b, n);
}

} // namespace tsr::dsp
