#include "DelayModule.h"

#include "DspMath.h"
#include "FollowerCoefficient.h"
#include "FxParamRead.h"
#include "LinePairCursor.h"
#include "ParabolicSine.h"
#include "PairLanes.h"
#include "SkewedSvfChain.h"

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{
namespace
{
constexpr int rowModel = padParamRow ("dly_model");
constexpr int rowSync = padParamRow ("dly_sync");
constexpr int rowTime = padParamRow ("dly_time");
constexpr int rowDiv = padParamRow ("dly_div");
constexpr int rowFeedback = padParamRow ("dly_fb");
constexpr int rowTone = padParamRow ("dly_tone");
constexpr int rowWow = padParamRow ("dly_wow");
constexpr int rowPingPong = padParamRow ("dly_pp");
constexpr int rowMix = padParamRow ("dly_mix");

/** Per model: loop gain at full FEEDBACK, low cut inside the loop (Hz), tone cutoff at TONE 0
    and its rise over the knob's travel, and wow and flutter depths in ms at full WOW. */
struct ModelShape
{
    float loopGain;
    float highPass;
    float toneBase;
    float toneRange;
    float wowMs;
    float flutterMs;
};

constexpr std::array<ModelShape, 5> modelShapes{{
    {1.05f, 60.0f, 1500.0f, 12.0f, 0.9f, 0.06f}, // CHARACTER
    {1.0f, 90.0f, 1500.0f, 12.0f, 0.3f, 0.0f},   // WARM
    {0.98f, 20.0f, 3000.0f, 7.33f, 0.0f, 0.0f},  // CLEAN
    {0.98f, 180.0f, 2000.0f, 8.0f, 0.0f, 0.0f},  // RHYTHMIC
    {0.98f, 80.0f, 1500.0f, 12.0f, 0.3f, 0.0f},  // DIFFUSED
}};

constexpr float flutterHz = 6.8f;

/** Transparent below full scale, then a soft knee that never passes 1.5; on both lanes. */
Lanes limit (Lanes s) noexcept
{
    const Lanes a = absLanes (s);
    if (a[0] <= 1.0f && a[1] <= 1.0f)
        return s; // the usual case, without the knee's division
    const Lanes soft = copySignLanes (1.0f + 0.5f * fastTanhLanes (2.0f * a - 2.0f), s);
    return a <= 1.0f ? s : soft;
}
} // namespace

void DelayModule::prepare (double newSampleRate, int /*maxBlock: the module works frame by frame*/)
{
    sampleRate = newSampleRate;
    for (auto& line : lines)
        LinePairCursor::setSize (line, 72 + (int)(2.5 * sampleRate));
    for (auto& path : paths)
    {
        path.diffA.line.setSize (20 + (int)(0.02 * sampleRate));
        path.diffB.line.setSize (20 + (int)(0.02 * sampleRate));
    }

    mix.coefficient = onePoleCoefficient (0.004f, sampleRate);
    feedback.coefficient = onePoleCoefficient (0.010f, sampleRate);
    levelCoef = onePoleCoefficient (0.050f, sampleRate);
    drift.setup (sampleRate, 1.1f, 909735u);
    duckAttack = followerCoefficient (0.005, sampleRate);
    duckRelease = followerCoefficient (0.120, sampleRate);
    xfadeStep = (float)(25.0 / sampleRate);

    reset();
}

void DelayModule::reset()
{
    for (auto& line : lines)
        line.clear();
    for (auto& path : paths)
    {
        for (auto* f : {&path.hp, &path.toneA, &path.toneB, &path.bump})
            f->reset();
        path.diffA.line.clear();
        path.diffB.line.clear();
    }

    timeNow = -1.0f;
    xfade = 1.0f;
    flutterPhase = 0.0f;
    duckEnv = 0.0f;
    level = 0.0f;
    started = false;
}

void DelayModule::setUpPaths (int model, float toneCutoff, float highPass) noexcept
{
    const float r = (float)sampleRate;
    const float hpGain = Svf::prewarp (std::min (0.495f * r, highPass), sampleRate);
    const float toneGain = Svf::prewarp (toneCutoff, sampleRate);
    const float bumpGain = Svf::prewarp (std::min (0.495f * r, 110.0f), sampleRate);

    // Left and right diffusers differ so the two sides smear differently.
    constexpr std::array<std::array<double, 2>, 2> diffuserSeconds{{{0.0073, 0.0119}, {0.0089, 0.0131}}};

    for (size_t c = 0; c < paths.size(); ++c)
    {
        auto& p = paths[c];
        p.hp.setCoefficients (hpGain, 1.4285715f);
        p.hp.setMix (1.0f, -p.hp.k, -1.0f);
        p.toneA.setCoefficients (toneGain, 1.8518518f);
        p.toneA.setMix (0.0f, 0.0f, 1.0f);
        p.toneB.setCoefficients (toneGain, model == clean ? 1.4142271f : 1.4285715f);
        p.toneB.setMix (0.0f, 0.0f, 1.0f);
        p.bump.setCoefficients (bumpGain, 1.3103943f);
        p.bump.setMix (1.0f, 0.24701f, 0.0f); // the input plus a little band-pass: a head bump

        p.diffA.gain = 0.6f;
        p.diffB.gain = 0.6f;
        p.diffA.delay = (int)(diffuserSeconds[c][0] * sampleRate);
        p.diffB.delay = (int)(diffuserSeconds[c][1] * sampleRate);
        p.diffDelay = p.diffA.delay + p.diffB.delay;
    }
}

/** What every frame of one block shares. */
struct DelayModule::Block
{
    float target;
    float glide;
    float wowFrames;
    float flutterFrames;
    float flutterStep;
    float feedbackTarget;
    float mixTarget;
    bool pingPong;
};

int DelayModule::startBlock (const float* padParams, const FxTransport* transport, Block& block) noexcept
{
    const int model = paramChoice (padParams[rowModel], diffused);
    const auto& shape = modelShapes[(size_t)model];
    const bool glides = model == character || model == warm || model == diffused;
    const float tone = readParam (padParams, rowTone, 0.0f, 1.0f);
    const float wow = glides ? readParam (padParams, rowWow, 0.0f, 1.0f) : 0.0f;
    const float feedbackTarget = readParam (padParams, rowFeedback, 0.0f, 1.0f) * shape.loopGain;
    const float mixTarget = readParam (padParams, rowMix, 0.0f, 1.0f);
    const bool pingPong = paramIsOn (padParams[rowPingPong]);

    double seconds = 0.0;
    if (paramIsOn (padParams[rowSync]))
    {
        const double bpm = transport != nullptr ? transport->bpm : 120.0;
        seconds =
            divisionBeats[(size_t)paramChoice (padParams[rowDiv], 11)] * 60.0 / (bpm >= 20.0 ? bpm : 20.0);
    }
    else
    {
        seconds = (double)padParams[rowTime] / 1000.0;
    }
    seconds = !(seconds >= 0.001) ? 0.001 : std::min (seconds, 2.45);
    if (model == warm)
        seconds = std::min (seconds, 1.2);

    const double r = sampleRate;
    const float target = (float)std::max (r * seconds, 8.0);

    if (!started || timeNow < 0.0f)
    {
        timeNow = timeFrom = timeTo = target;
        xfade = 1.0f;
        mix.value = mixTarget;
        feedback.value = feedbackTarget;
        started = true;
    }

    // A bucket brigade darkens as it is clocked slower for a longer delay: 1024 Hz at 1 s.
    float toneCutoff = std::min (0.45f * (float)r, shape.toneBase * std::pow (shape.toneRange, tone));
    if (model == warm)
        toneCutoff = std::min (toneCutoff, (float)(1024.0 / seconds));
    setUpPaths (model, toneCutoff, shape.highPass);

    block = Block{target,
                  (float)(1.0 - std::exp ((model == character ? -4.0 : -12.5) / r)),
                  shape.wowMs * 0.001f * wow * (float)r,
                  shape.flutterMs * 0.001f * wow * (float)r,
                  (float)(flutterHz / r),
                  feedbackTarget,
                  mixTarget,
                  pingPong};

    return model;
}

void DelayModule::process (float* left, float* right, int n, const float* padParams,
                           const FxTransport* transport)
{
    Block b;
    switch (startBlock (padParams, transport, b))
    {
        case character: runIn<character> (left, right, n, b); break;
        case warm: runIn<warm> (left, right, n, b); break;
        case clean: runIn<clean> (left, right, n, b); break;
        case rhythmic: runIn<rhythmic> (left, right, n, b); break;
        default: runIn<diffused> (left, right, n, b); break;
    }
}

bool DelayModule::processPair (FxModule& partnerModule, const FxPairSide& a, const FxPairSide& b, int n)
{
    // Only CHARACTER's frames, in a wide form, share a loop: its per-frame glide, drift, flutter,
    // smoothers and reads take the two sides on the lanes of one vector. The other models and
    // the plain form run apart.
    const VectorForm form = vectorForm();
    if (form == VectorForm::plain || paramChoice (a.padParams[rowModel], diffused) != character ||
        paramChoice (b.padParams[rowModel], diffused) != character)
        return false;

    auto& partner = static_cast<DelayModule&> (partnerModule);
    Block blockA, blockB;
    startBlock (a.padParams, a.transport, blockA);
    partner.startBlock (b.padParams, b.transport, blockB);
    const PairRun runA{a.left, a.right, &blockA}, runB{b.left, b.right, &blockB};
    if (form == VectorForm::fused)
        runCharacterPairFused (partner, runA, runB, n);
    else
        runCharacterPairWide (partner, runA, runB, n);
    return true;
}

template <int Model>
void DelayModule::runIn (float* left, float* right, int n, const Block& b) noexcept
{
    switch (vectorForm())
    {
        case VectorForm::fused: runFused<Model> (left, right, n, b); break;
        case VectorForm::wide: runWide<Model> (left, right, n, b); break;
        default: run<Model> (left, right, n, b); break;
    }
}

/** The running state of one block's frames in locals, and the two halves of a frame: what
    comes before the loop's filters (the line read, the input mixed with the feedback, the
    output) and what the model does after them to what is written. As members, every step would
    go through memory, since the compiler cannot tell them apart from the samples written. */
template <int Model>
struct DelayModule::Frames
{
    static constexpr bool glides = Model == character || Model == warm || Model == diffused;

    DelayModule& owner;
    const Block& b;
    LinePairCursor line;
    float levelNow, phase, now, from, to, fade, duck;
    RandomDrift wander;
    PinkNoise hiss;
    ParamSmoother feedbackNow, mixNow;
    const float levelCoefficient, fadeStep, duckAttackShare, duckReleaseShare;

    Frames (DelayModule& m, const Block& block) noexcept
        : owner (m), b (block), line (m.lines[0], m.lines[1]), levelNow (m.level), phase (m.flutterPhase),
          now (m.timeNow), from (m.timeFrom), to (m.timeTo), fade (m.xfade), duck (m.duckEnv), wander (m.drift),
          hiss (m.noise), feedbackNow (m.feedback), mixNow (m.mix), levelCoefficient (m.levelCoef),
          fadeStep (m.xfadeStep), duckAttackShare (m.duckAttack), duckReleaseShare (m.duckRelease)
    {
    }

    void store() const noexcept
    {
        line.store (owner.lines[0], owner.lines[1]);
        owner.level = levelNow;
        owner.flutterPhase = phase;
        owner.timeNow = now;
        owner.timeFrom = from;
        owner.timeTo = to;
        owner.xfade = fade;
        owner.duckEnv = duck;
        owner.drift = wander;
        owner.noise = hiss;
        owner.feedback = feedbackNow;
        owner.mix = mixNow;
    }

    /** Frame i up to the loop's filters: reads the line, writes the output and gives the
        filters' input. */
    [[gnu::always_inline]] Lanes enter (float* left, float* right, int i) noexcept
    {
        const auto& [pathL, pathR] = owner.paths;
        const float dryL = left[i];
        const float dryR = right[i];
        const float a = 0.5f * (std::abs (dryL) + std::abs (dryR));
        levelNow = a + (levelNow - a) * levelCoefficient;

        Lanes wet;
        if constexpr (glides)
        {
            phase += b.flutterStep;
            if (phase >= 1.0f)
                phase -= 1.0f;
            now += (b.target - now) * b.glide;
            const float w = wander.next();
            const float d = std::max (now + w * b.wowFrames + parabolicSine (phase) * b.flutterFrames, 8.0f);
            from = to = now;
            if constexpr (Model == diffused)
            {
                // Read early by the diffusers' own delay, so they smear the echo without
                // lengthening it.
                const auto early = [d] (const FeedbackPath& p)
                { return std::max (d - std::min ((float)p.diffDelay, 0.5f * d), 8.0f); };
                wet = line.read (early (pathL), early (pathR));
            }
            else
            {
                wet = line.read (d);
            }
        }
        else
        {
            if (fade >= 1.0f && std::abs (b.target - from) > 0.5f)
            {
                to = b.target;
                fade = 0.0f;
            }
            if (fade >= 1.0f)
            {
                wet = line.read (from);
            }
            else
            {
                // A new time fades in over the old one: no pitch bend, no click.
                fade = std::min (fade + fadeStep, 1.0f);
                const float s = fade * fade * (3.0f - 2.0f * fade);
                wet = line.read (to) * s + line.read (from) * (1.0f - s);
                if (fade >= 1.0f)
                    from = to;
            }
            now = from;
        }

        const float fb = feedbackNow.next (b.feedbackTarget);
        // With ping-pong the mono input enters on the left and every repeat crosses to the
        // other side.
        const Lanes in = b.pingPong ? pairLanes (0.5f * (dryL + dryR) + fb * wet[1], fb * wet[0])
                                    : pairLanes (dryL, dryR) + fb * wet;

        float duckGain = 1.0f;
        if constexpr (Model == rhythmic)
        {
            duck += (a - duck) * (a > duck ? duckAttackShare : duckReleaseShare);
            duckGain = std::exp (-1.0361633f * std::clamp (6.0f * duck, 0.0f, 1.0f)); // down to -9 dB
        }

        const float m = mixNow.next (b.mixTarget);
        const float dryGain = std::min (2.0f * (1.0f - m), 1.0f);
        const float wetGain = std::min (2.0f * m, 1.0f) * duckGain;
        const Lanes out = dryGain * pairLanes (dryL, dryR) + wetGain * wet;
        left[i] = out[0];
        right[i] = out[1];
        return in;
    }

    /** What the model writes for the loop filters' output y (the head bump's, for CHARACTER)
        of a frame whose input level was `level`. */
    [[gnu::always_inline]] Lanes written (Lanes y, float level) noexcept
    {
        auto& [pathL, pathR] = owner.paths;
        if constexpr (Model == character)
            return 0.9f * fastTanhLanes (1.0333334f * y);
        else if constexpr (Model == warm)
        {
            const float hissL = hiss.next();
            const float hissR = hiss.next();
            return 1.1f * fastTanhLanes (0.9090909f * y) +
                   0.0012f * pairLanes (hissL, hissR) * std::sqrt (std::min (3.0f * level, 1.0f));
        }
        else if constexpr (Model == diffused)
            return limit (pairLanes (pathL.diffB.process (pathL.diffA.process (y[0])),
                                     pathR.diffB.process (pathR.diffA.process (y[1]))));
        else
            return limit (y);
    }
};

template <int Model>
void DelayModule::run (float* left, float* right, int n, const Block& b) noexcept
{
    Frames<Model> frames (*this, b);
    auto& [pathL, pathR] = paths;
    SvfPair hp (pathL.hp, pathR.hp), toneA (pathL.toneA, pathR.toneA), toneB (pathL.toneB, pathR.toneB),
        bump (pathL.bump, pathR.bump);
    for (int i = 0; i < n; ++i)
    {
        // The loop's tone filters, then what the model does to a line input before it is written.
        Lanes y = toneB.tick (toneA.tick (hp.tick (frames.enter (left, right, i))));
        if constexpr (Model == character)
            y = bump.tick (y);
        const Lanes w = frames.written (y, frames.levelNow);
        frames.line.write (w[0], w[1]);
    }
    frames.store();
    hp.store (pathL.hp, pathR.hp);
    toneA.store (pathL.toneA, pathR.toneA);
    toneB.store (pathL.toneB, pathR.toneB);
    bump.store (pathL.bump, pathR.bump);
}

template <int Model>
void DelayModule::runWide (float* left, float* right, int n, const Block& b) noexcept
{
    runSkewedAs<Model> (left, right, n, b);
}

template <int Model>
void DelayModule::runFused (float* left, float* right, int n, const Block& b) noexcept
{
    runSkewedAs<Model> (left, right, n, b);
}

// The loop's filters as one skewed chain: a frame's input enters it in the frame's own step
// and comes out of the last filter two or three steps later, when it is written. The line is
// read at least 8 frames back, so what a read needs was written long before.
template <int Model>
[[gnu::always_inline]] inline void DelayModule::runSkewedAs (float* left, float* right, int n, const Block& b) noexcept
{
    constexpr int stages = Model == character ? 4 : 3;
    Frames<Model> frames (*this, b);
    auto& [pathL, pathR] = paths;
    const SkewedSvfChain::Records records{{{&pathL.hp, &pathR.hp},
                                           {&pathL.toneA, &pathR.toneA},
                                           {&pathL.toneB, &pathR.toneB},
                                           {&pathL.bump, &pathR.bump}}};
    SkewedSvfChain chain (records, stages);
    LinePairCursor writer = frames.line;
    std::array<float, 4> levels{}; // the input level of the frames still in the chain
    // CHARACTER's saturation keeps no state, so two frames that leave the chain one after the
    // other share one vector (lanes 0 and 1, 2 and 3); the first is written a frame later than
    // it could be, still long before a read needs it.
    constexpr bool inPairs = Model == character;
    Lanes waiting{};

    for (int j = 0; j < n + stages - 1; ++j)
    {
        Lanes in{};
        if (j < n)
        {
            in = frames.enter (left, right, j);
            frames.line.skip();
            levels[(size_t)j & 3] = frames.levelNow;
        }
        if (j >= stages - 1 && j < n)
            chain.stepInside (in);
        else
            chain.step (in, j, n); // filling or draining

        if (const int leaving = j - (stages - 1); leaving >= 0)
        {
            const Lanes y = chain.output (stages - 1);
            if constexpr (inPairs)
            {
                if ((leaving & 1) == 0)
                {
                    waiting = y;
                }
                else
                {
                    const Lanes w = frames.written (__builtin_shufflevector (waiting, y, 0, 1, 4, 5), 0.0f);
                    writer.write (w[0], w[1]);
                    writer.write (w[2], w[3]);
                }
            }
            else
            {
                const Lanes w = frames.written (y, levels[(size_t)leaving & 3]);
                writer.write (w[0], w[1]);
            }
        }
    }
    if (inPairs && (n & 1) != 0)
    {
        const Lanes w = frames.written (waiting, 0.0f);
        writer.write (w[0], w[1]);
    }
    frames.store();
    chain.store (records, stages);
}

namespace
{
/** Lane 0 of a and of b. */
[[gnu::always_inline]] inline Lanes firstLanes (Lanes a, Lanes b) noexcept
{
    return __builtin_shufflevector (a, b, 0, 4, 2, 6);
}

/** Lane 1 of a and of b. */
[[gnu::always_inline]] inline Lanes secondLanes (Lanes a, Lanes b) noexcept
{
    return __builtin_shufflevector (a, b, 1, 5, 3, 7);
}
} // namespace

// CHARACTER's frames of two modules at once. What Frames::enter does per frame in scalars (the
// level, the flutter phase, the glide, the drift, the smoothers and the gains) runs with this
// module on lane 0 and the partner on lane 1, each lane in enter's operations and order; both
// sides' taps come in one Hermite read; each side keeps its own skewed chain and writes as
// runSkewedAs does. So each side's bits are its own.
[[gnu::always_inline]] inline void DelayModule::runCharacterPairAs (DelayModule& partner, const PairRun& a,
                                                                    const PairRun& b, int n) noexcept
{
    constexpr int stages = 4;
    DelayModule& first = *this;
    const Block& ba = *a.block;
    const Block& bb = *b.block;
    const auto both = [] (float x, float y) { return Lanes{x, y, 0.0f, 0.0f}; };

    LinePairCursor readerA (first.lines[0], first.lines[1]), readerB (partner.lines[0], partner.lines[1]);
    LinePairCursor writerA = readerA, writerB = readerB;
    Lanes level = both (first.level, partner.level);
    const Lanes levelCoefficient = both (first.levelCoef, partner.levelCoef);
    Lanes phase = both (first.flutterPhase, partner.flutterPhase);
    const Lanes flutterStep = both (ba.flutterStep, bb.flutterStep);
    Lanes now = both (first.timeNow, partner.timeNow);
    const Lanes target = both (ba.target, bb.target), glide = both (ba.glide, bb.glide);
    const Lanes wowFrames = both (ba.wowFrames, bb.wowFrames),
                flutterFrames = both (ba.flutterFrames, bb.flutterFrames);
    RandomDrift& driftA = first.drift;
    RandomDrift& driftB = partner.drift;
    std::uint32_t seedA = driftA.seed, seedB = driftB.seed;
    int counterA = driftA.counter, counterB = driftB.counter;
    float targetA = driftA.target, targetB = driftB.target;
    Lanes stage1 = both (driftA.stage1, driftB.stage1), stage2 = both (driftA.stage2, driftB.stage2);
    const Lanes driftCoefficient = both (driftA.coefficient, driftB.coefficient);
    Lanes feedbackValue = both (first.feedback.value, partner.feedback.value);
    const Lanes feedbackCoefficient = both (first.feedback.coefficient, partner.feedback.coefficient);
    const Lanes feedbackTarget = both (ba.feedbackTarget, bb.feedbackTarget);
    Lanes mixValue = both (first.mix.value, partner.mix.value);
    const Lanes mixCoefficient = both (first.mix.coefficient, partner.mix.coefficient);
    const Lanes mixTarget = both (ba.mixTarget, bb.mixTarget);
    const LaneMask pingPong{ba.pingPong ? -1 : 0, bb.pingPong ? -1 : 0, 0, 0};

    const auto records = [] (DelayModule& m)
    {
        auto& [pathL, pathR] = m.paths;
        return SkewedSvfChain::Records{{{&pathL.hp, &pathR.hp},
                                        {&pathL.toneA, &pathR.toneA},
                                        {&pathL.toneB, &pathR.toneB},
                                        {&pathL.bump, &pathR.bump}}};
    };
    const SkewedSvfChain::Records recordsA = records (first), recordsB = records (partner);
    SkewedSvfChain chainA (recordsA, stages), chainB (recordsB, stages);
    Lanes waitingA{}, waitingB{};

    for (int j = 0; j < n + stages - 1; ++j)
    {
        Lanes inA{}, inB{};
        if (j < n)
        {
            const Lanes dryL = both (a.left[j], b.left[j]);
            const Lanes dryR = both (a.right[j], b.right[j]);
            const Lanes magnitude = 0.5f * (absLanes (dryL) + absLanes (dryR));
            level = magnitude + (level - magnitude) * levelCoefficient;

            phase += flutterStep;
            phase = phase >= 1.0f ? phase - 1.0f : phase;
            now += (target - now) * glide;
            // RandomDrift::next on each side's lane.
            if (--counterA <= 0)
            {
                counterA = driftA.period;
                targetA = xorshiftBipolar (xorshiftNext (seedA));
            }
            if (--counterB <= 0)
            {
                counterB = driftB.period;
                targetB = xorshiftBipolar (xorshiftNext (seedB));
            }
            const Lanes driftTarget = both (targetA, targetB);
            stage1 = driftTarget + unfusedProduct (stage1 - driftTarget, driftCoefficient);
            stage2 = stage1 + unfusedProduct (stage2 - stage1, driftCoefficient);
            const Lanes w = stage2;
            const Lanes reach = now + w * wowFrames + parabolicSineLanes (phase) * flutterFrames;
            const Lanes d = reach < 8.0f ? Lanes{} + 8.0f : reach;
            const Lanes wet4 =
                LinePairCursor::readTwo (readerA, readerB, __builtin_shufflevector (d, d, 0, 0, 1, 1));
            const Lanes wetL = __builtin_shufflevector (wet4, wet4, 0, 2, 0, 2);
            const Lanes wetR = __builtin_shufflevector (wet4, wet4, 1, 3, 1, 3);

            feedbackValue = feedbackTarget + (feedbackValue - feedbackTarget) * feedbackCoefficient;
            const Lanes fb = feedbackValue;
            // With ping-pong the mono input enters on the left and every repeat crosses over.
            // Both ways are taken and one kept per lane; the crossed way's products come from a
            // copy of fb the compiler cannot see through, so it does not share them with the
            // straight way, whose adds they would then no longer fuse with, as enter's do.
            Lanes fbCrossed = fb;
            asm("" : "+x"(fbCrossed));
            const Lanes crossedL = 0.5f * (dryL + dryR) + fbCrossed * wetR;
            const Lanes crossedR = fbCrossed * wetL;
            const Lanes straightL = dryL + fb * wetL;
            const Lanes straightR = dryR + fb * wetR;
            const Lanes inL = pingPong ? crossedL : straightL;
            const Lanes inR = pingPong ? crossedR : straightR;

            mixValue = mixTarget + (mixValue - mixTarget) * mixCoefficient;
            const Lanes m = mixValue;
            const Lanes one = Lanes{} + 1.0f;
            const Lanes dryGain = minLanes (2.0f * (1.0f - m), one);
            const Lanes wetGain = minLanes (2.0f * m, one);
            const Lanes outL = dryGain * dryL + wetGain * wetL;
            const Lanes outR = dryGain * dryR + wetGain * wetR;
            a.left[j] = outL[0];
            a.right[j] = outR[0];
            b.left[j] = outL[1];
            b.right[j] = outR[1];
            inA = firstLanes (inL, inR);
            inB = secondLanes (inL, inR);
            readerA.skip();
            readerB.skip();
        }
        if (j >= stages - 1 && j < n)
        {
            chainA.stepInside (inA);
            chainB.stepInside (inB);
        }
        else
        {
            chainA.step (inA, j, n);
            chainB.step (inB, j, n);
        }

        if (const int leaving = j - (stages - 1); leaving >= 0)
        {
            const Lanes yA = chainA.output (stages - 1);
            const Lanes yB = chainB.output (stages - 1);
            if ((leaving & 1) == 0)
            {
                waitingA = yA;
                waitingB = yB;
            }
            else
            {
                // Frames::written of CHARACTER, on each side's two frames.
                const Lanes wA =
                    0.9f * fastTanhLanes (1.0333334f * __builtin_shufflevector (waitingA, yA, 0, 1, 4, 5));
                const Lanes wB =
                    0.9f * fastTanhLanes (1.0333334f * __builtin_shufflevector (waitingB, yB, 0, 1, 4, 5));
                writerA.write (wA[0], wA[1]);
                writerA.write (wA[2], wA[3]);
                writerB.write (wB[0], wB[1]);
                writerB.write (wB[2], wB[3]);
            }
        }
    }
    if ((n & 1) != 0)
    {
        const Lanes wA = 0.9f * fastTanhLanes (1.0333334f * waitingA);
        const Lanes wB = 0.9f * fastTanhLanes (1.0333334f * waitingB);
        writerA.write (wA[0], wA[1]);
        writerB.write (wB[0], wB[1]);
    }

    readerA.store (first.lines[0], first.lines[1]);
    readerB.store (partner.lines[0], partner.lines[1]);
    chainA.store (recordsA, stages);
    chainB.store (recordsB, stages);
    first.level = level[0];
    partner.level = level[1];
    first.flutterPhase = phase[0];
    partner.flutterPhase = phase[1];
    first.timeNow = first.timeFrom = first.timeTo = now[0];
    partner.timeNow = partner.timeFrom = partner.timeTo = now[1];
    driftA.seed = seedA;
    driftB.seed = seedB;
    driftA.counter = counterA;
    driftB.counter = counterB;
    driftA.target = targetA;
    driftB.target = targetB;
    driftA.stage1 = stage1[0];
    driftB.stage1 = stage1[1];
    driftA.stage2 = stage2[0];
    driftB.stage2 = stage2[1];
    first.feedback.value = feedbackValue[0];
    partner.feedback.value = feedbackValue[1];
    first.mix.value = mixValue[0];
    partner.mix.value = mixValue[1];
}

// Defined after the body, so that the body is inlined into each.
void DelayModule::runCharacterPairWide (DelayModule& partner, const PairRun& a, const PairRun& b,
                                        int n) noexcept
{
    runCharacterPairAs (partner, a, b, n);
}

void DelayModule::runCharacterPairFused (DelayModule& partner, const PairRun& a, const PairRun& b,
                                         int n) noexcept
{
    runCharacterPairAs (partner, a, b, n);
}

} // namespace tsr::dsp
