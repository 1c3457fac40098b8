#include "CompModule.h"

#include "DspMath.h"
#include "FollowerCoefficient.h"
#include "FxParamRead.h"
#include "PairLanes.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace tsr::dsp
{
namespace
{
constexpr int modelRow = padParamRow ("cmp_model");
constexpr int amountRow = padParamRow ("cmp_in");
constexpr int makeupRow = padParamRow ("cmp_out");
constexpr int attackRow = padParamRow ("cmp_att");
constexpr int releaseRow = padParamRow ("cmp_rel");
constexpr int ratioRow = padParamRow ("cmp_ratio");
constexpr int emphasisRow = padParamRow ("cmp_emph");
constexpr int mixRow = padParamRow ("cmp_mix");

constexpr int allRatio = 4;

/** x follows y, with the attack share while y is above x and the release share otherwise. */
inline void follow (float& x, float y, float attack, float release) noexcept
{
    x += (y - x) * (y > x ? attack : release);
}

inline float toDecibels (float gain, float floor) noexcept
{
    return 20.0f * std::log10 (std::max (gain, floor));
}

/** 0 dB, the gain of every sample below the threshold, is exactly 1 without the power. */
inline float fromDecibels (float db) noexcept
{
    return db == 0.0f ? 1.0f : std::pow (10.0f, db / 20.0f);
}

inline float shareMs (float ms, double rate) noexcept
{
    return followerCoefficient (0.001 * (double)ms, rate);
}
} // namespace

void CompModule::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    const auto share = [this] (double seconds) { return followerCoefficient (seconds, sampleRate); };
    share0m8 = share (0.0008);
    share8m = share (0.008);
    share10m = share (0.010);
    share600m = share (0.6);
    share5s = share (5.0);
    share5m = share (0.005);
    share20m = share (0.020);
    share0m3 = share (0.0003);
    share12m = share (0.012);
    share60m = share (0.060);
    share4m = share (0.004);
    setGlueScale (1.0f);

    const auto limit = [this] (float hz) { return std::min (hz, (float)(0.495 * sampleRate)); };
    constexpr float halfQ = 0.5f;
    for (int ch = 0; ch < 2; ++ch)
    {
        contourLow[(size_t)ch].setLowpass (limit (800.0f), halfQ, sampleRate);
        contourHigh[(size_t)ch].setHighpass (limit (5000.0f), halfQ, sampleRate);
        contourLowMid[(size_t)ch].setLowpass (limit (2000.0f), halfQ, sampleRate);
        dcBlockers[(size_t)ch].R = (float)std::exp (-2.0 * 3.14159265358979323846 * 8.0 / sampleRate);
    }

    mixCoefficient = onePoleCoefficient (0.004f, sampleRate);
    makeupCoefficient = onePoleCoefficient (0.006f, sampleRate);
    reset();
}

void CompModule::setGlueScale (float scale) noexcept
{
    glueScale = scale;
    glueMediumRelease = followerCoefficient (0.06 * scale, sampleRate);
    glueSlowRelease = followerCoefficient (1.2 * scale, sampleRate);
    glueMemoryRelease = followerCoefficient (15.0 * scale, sampleRate);
}

void CompModule::clearModelState() noexcept
{
    // The new model starts from 0 dB: every envelope and gain state goes, the GLUE cell
    // and the CRISP onset envelopes included.
    glueFast = glueMedium = glueSlow = glueMemory = 0.0f;
    peakEnv = meanSquare = levelEnv = 0.0f;
    crispFast = crispSlow = onset = 0.0f;
    holdCounter = 0;
    reduction = 0.0f;
    gainState = 0.0f;
}

void CompModule::reset()
{
    clearModelState();
    detectorInput = {};
    meter = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        emphasisLowpass[(size_t)ch].reset();
        detectorLowpass[(size_t)ch].reset();
        toneLowpass[(size_t)ch].reset();
        contourLow[(size_t)ch].reset();
        contourHigh[(size_t)ch].reset();
        contourLowMid[(size_t)ch].reset();
        dcBlockers[(size_t)ch].reset();
    }
    mixValue = makeupValue = 0.0f;
    primed = false;
}

CompModule::Block CompModule::beginBlock (const float* p) noexcept
{
    Block b;
    b.model = paramChoice (p[modelRow], 4);
    b.ratio = paramChoice (p[ratioRow], 4);
    b.amount = readParam (p, amountRow, 0.0f, 1.0f);
    b.emphasis = readParam (p, emphasisRow, 0.0f, 1.0f);
    b.mix = readParam (p, mixRow, 0.0f, 1.0f);
    b.attackMs = readParam (p, attackRow, 0.02f, 30.0f);
    b.releaseMs = readParam (p, releaseRow, 30.0f, 1200.0f);
    b.makeup = fromDecibels (readParam (p, makeupRow, -12.0f, 24.0f));

    const float limit = (float)(0.49 * sampleRate);
    float detectorCutoff = 30.0f;
    if (b.model == punch)
        detectorCutoff = 70.0f;
    else if (b.model == crisp)
        detectorCutoff = 90.0f;
    else if (b.model == density)
        detectorCutoff = 40.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        emphasisLowpass[(size_t)ch].setCutoff (std::min (1800.0f, limit), sampleRate);
        detectorLowpass[(size_t)ch].setCutoff (std::min (detectorCutoff, limit), sampleRate);
    }

    if (!primed)
    {
        mixValue = b.mix;
        makeupValue = b.makeup;
        primed = true;
    }

    if (b.model != lastModel)
    {
        clearModelState();
        lastModel = b.model;
    }

    meter = 0.0f;
    return b;
}

void CompModule::process (float* left, float* right, int n, const float* p, const FxTransport*)
{
    const Block b = beginBlock (p);
    if (useFusedVectors())
        runModelFused (left, right, n, b);
    else
        runModel (left, right, n, b);
}

bool CompModule::processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n)
{
    auto& other = static_cast<CompModule&> (partner);
    const bool glues =
        paramChoice (a.padParams[modelRow], 4) == glue && paramChoice (b.padParams[modelRow], 4) == glue;
    const bool fused = useFusedVectors();
    if (&other == this || !(glues || fused))
        return false;

    const Block blockA = beginBlock (a.padParams);
    const Block blockB = other.beginBlock (b.padParams);
    const bool plainA = blockA.model == glue && beginGlue (a.left, a.right, n, blockA);
    const bool plainB = blockB.model == glue && other.beginGlue (b.left, b.right, n, blockB);
    if (glues && plainA == plainB)
    {
        if (fused)
            runGluePairFused (*this, other, a, b, n, blockA, blockB, plainA);
        else
            runGluePair (*this, other, a, b, n, blockA, blockB, plainA);
    }
    else if (fused)
        runModelsTogetherFused (*this, other, a, b, n, blockA, blockB, plainA, plainB);
    else
    {
        // GLUE with one detector each: the set-up is done, so each side runs its own loop as
        // process would.
        runModel (a.left, a.right, n, blockA);
        other.runModel (b.left, b.right, n, blockB);
    }
    return true;
}

[[gnu::always_inline]] inline bool CompModule::glueIsBounded (const float* left, const float* right,
                                                              int n) const noexcept
{
    // Up to 1e6 a detector level squared, times the largest sensitivity (1000), stays far
    // from overflow, and every filter in the loop averages its inputs, so nothing grows.
    constexpr float bound = 1.0e6f;
    const auto within = [] (float x) { return std::abs (x) <= bound; };
    if (!(within (detectorInput[0]) && within (detectorInput[1]) && within (emphasisLowpass[0].state) &&
          within (emphasisLowpass[1].state) && std::isfinite (glueFast) && std::isfinite (glueMedium) &&
          std::isfinite (glueSlow) && std::isfinite (glueMemory)))
        return false;
    // Every sample is tested, four at a time (a NaN fails the comparison).
    IntLanes inside = IntLanes{} - 1;
    int i = 0;
    for (; i + 4 <= n; i += 4)
        inside &= (absLanes (loadLanes (left + i)) <= bound) & (absLanes (loadLanes (right + i)) <= bound);
    bool result = _mm_movemask_ps ((__m128)inside) == 15;
    for (; i < n; ++i)
        result = result && within (left[i]) && within (right[i]);
    return result;
}

namespace
{
/** A value of each chain on both lanes of its own: a's on lanes 0 and 1, b's on 2 and 3. */
inline Lanes sideLanes (float a, float b) noexcept
{
    return Lanes{a, a, b, b};
}

/** Each chain's left lane on both of its lanes. */
inline Lanes leftOfEach (Lanes x) noexcept
{
    return __builtin_shufflevector (x, x, 0, 0, 2, 2);
}

/** Each chain's left and right lanes swapped. */
inline Lanes swapChannels (Lanes x) noexcept
{
    return __builtin_shufflevector (x, x, 1, 0, 3, 2);
}

/** std::max (a, b) on every lane: b only where a < b. */
inline Lanes maxOf (Lanes a, Lanes b) noexcept
{
    return a < b ? b : a;
}

/** follow on every lane. */
inline void followLanes (Lanes& x, Lanes y, Lanes attack, Lanes release) noexcept
{
    x += (y - x) * (y > x ? attack : release);
}

/** std::max (std::max (0, e left), e right) of each chain, on both of its lanes. */
inline Lanes largerFromZero (Lanes e) noexcept
{
    return leftOfEach (maxOf (maxOf (Lanes{}, e), swapChannels (e)));
}

/** OnePoleLowpass::lowPass on every lane, each with its own state and gain. */
[[gnu::always_inline]] inline Lanes lowPassLanes (Lanes x, Lanes& state, Lanes gain) noexcept
{
    const Lanes v = gain * (x - state);
    const Lanes y = v + state;
    state += 2.0f * v;
    return y;
}

/** The detector's emphasis of h on every lane: h plus emphasis3 (three times the setting) times
    what the emphasis low-pass leaves out. */
[[gnu::always_inline]] inline Lanes emphasised (Lanes h, Lanes& state, Lanes gain, Lanes emphasis3) noexcept
{
    return h + emphasis3 * (h - lowPassLanes (h, state, gain));
}

/** scale × fastTanh (x / scale) on every lane, the product rounded on its own: fastTanh takes its
    limits on branches, so in the one-channel form no fused multiply-add can take the product in
    with the blend after it, and the lanes keep that form's bits. The empty statement hides the
    product's origin from the compiler and costs no instruction. */
[[gnu::always_inline]] inline Lanes scaledTanhLanes (Lanes x, float scale) noexcept
{
    Lanes y = scale * fastTanhLanes (x / scale);
    asm ("" : "+x"(y));
    return y;
}

/** x + (wet − x) × mix on every lane: the dry sample blended towards the wet one. */
inline Lanes blendLanes (Lanes x, Lanes wet, float mix) noexcept
{
    return x + (wet - x) * mix;
}

/** One module's model over n frames: its steps (CompModule::Steps) frame after frame. */
template <typename Steps>
[[gnu::always_inline]] inline void runAlone (Steps&& steps, float* left, float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        steps.step (i, left, right);
    steps.finish (n);
}
} // namespace

/** The running state of PUNCH, DENSITY, CRISP and CHARACTER for one block, in locals: as members,
    every step would go through memory, since the compiler cannot tell them apart from the samples
    written. Both channels of a filter run on lanes 0 and 1 of one vector, every lane with the
    float operations of the one-channel filter in their order, so each channel keeps its bits;
    the CRISP contour's low band sits on lanes 0 and 1 beside its high band on 2 and 3, both fed
    the same frame. What lanes 2 and 3 of the others compute is never read back. */
struct CompModule::ModelLanes
{
    float mixNow, makeupNow, mixCoef, makeupCoef, mixTarget, makeupTarget;
    float levelEnv, peakEnv, meanSquare, crispFast, crispSlow, onset, reduction, gainState, meter;
    int holdCounter;
    Lanes emphasis3;
    Lanes detectorIn, detectorState, detectorGain, emphasisState, emphasisGain;
    Lanes dcIn, dcOut, dcPole, toneState, toneGain;
    SvfQuad contour;
    SvfPair contourLowMid;

    ModelLanes (const CompModule& m, const Block& b) noexcept
        : mixNow (m.mixValue), makeupNow (m.makeupValue), mixCoef (m.mixCoefficient),
          makeupCoef (m.makeupCoefficient), mixTarget (b.mix), makeupTarget (b.makeup), levelEnv (m.levelEnv),
          peakEnv (m.peakEnv), meanSquare (m.meanSquare), crispFast (m.crispFast), crispSlow (m.crispSlow),
          onset (m.onset), reduction (m.reduction), gainState (m.gainState), meter (m.meter),
          holdCounter (m.holdCounter), emphasis3 (splatLanes (3.0f * b.emphasis)),
          contour (m.contourLow[0], m.contourLow[1], m.contourHigh[0], m.contourHigh[1]),
          contourLowMid (m.contourLowMid[0], m.contourLowMid[1])
    {
        const auto channels = [] (const auto& pair, auto field)
        { return pairLanes (pair[0].*field, pair[1].*field); };
        detectorIn = pairLanes (m.detectorInput[0], m.detectorInput[1]);
        detectorState = channels (m.detectorLowpass, &OnePoleLowpass::state);
        detectorGain = channels (m.detectorLowpass, &OnePoleLowpass::gain);
        emphasisState = channels (m.emphasisLowpass, &OnePoleLowpass::state);
        emphasisGain = channels (m.emphasisLowpass, &OnePoleLowpass::gain);
        dcIn = channels (m.dcBlockers, &DcBlocker::x1);
        dcOut = channels (m.dcBlockers, &DcBlocker::y1);
        dcPole = channels (m.dcBlockers, &DcBlocker::R);
        toneState = channels (m.toneLowpass, &OnePoleLowpass::state);
        toneGain = channels (m.toneLowpass, &OnePoleLowpass::gain);
    }

    void store (CompModule& m) const noexcept
    {
        m.mixValue = mixNow;
        m.makeupValue = makeupNow;
        m.levelEnv = levelEnv;
        m.peakEnv = peakEnv;
        m.meanSquare = meanSquare;
        m.crispFast = crispFast;
        m.crispSlow = crispSlow;
        m.onset = onset;
        m.reduction = reduction;
        m.gainState = gainState;
        m.meter = meter;
        m.holdCounter = holdCounter;
        m.detectorInput = {detectorIn[0], detectorIn[1]};
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto c = (size_t)ch;
            m.detectorLowpass[c].state = detectorState[ch];
            m.emphasisLowpass[c].state = emphasisState[ch];
            m.dcBlockers[c].x1 = dcIn[ch];
            m.dcBlockers[c].y1 = dcOut[ch];
            m.toneLowpass[c].state = toneState[ch];
            m.toneLowpass[c].gain = toneGain[ch];
        }
        contour.store (m.contourLow[0], m.contourLow[1], m.contourHigh[0], m.contourHigh[1]);
        contourLowMid.store (m.contourLowMid[0], m.contourLowMid[1]);
    }

    /** Advances the mix and make-up smoothers; returns the smoothed make-up gain. */
    [[gnu::always_inline]] float advanceSmoothers() noexcept
    {
        mixNow = mixTarget + (mixNow - mixTarget) * mixCoef;
        makeupNow = makeupTarget + (makeupNow - makeupTarget) * makeupCoef;
        return makeupNow;
    }

    /** The linked detector level of one frame: each channel high-passed and emphasised, the
        larger magnitude of the two (0 at least). */
    [[gnu::always_inline]] float detect (Lanes s) noexcept
    {
        const Lanes h = s - lowPassLanes (s, detectorState, detectorGain);
        return largerFromZero (absLanes (emphasised (h, emphasisState, emphasisGain, emphasis3)))[0];
    }

    /** The DC blocker of both channels. */
    [[gnu::always_inline]] Lanes blockDc (Lanes z) noexcept
    {
        const Lanes y = z - dcIn + dcPole * dcOut;
        dcIn = z;
        dcOut = y;
        return y;
    }

    /** The gain stage of a feedback model: y = gain × x becomes the next detector input, and
        (harmonic × y + 1) × y, through the DC blocker, goes on to the model's shaping. */
    [[gnu::always_inline]] Lanes gainStage (Lanes x, float gain, float harmonic) noexcept
    {
        const Lanes y = gain * x;
        detectorIn = y;
        return blockDc ((harmonic * y + 1.0f) * y);
    }
};

/** The GLUE loop's running state and constants, each chain's on its own lanes. */
struct CompModule::GlueLanes
{
    Lanes fast, medium, slow, memory;
    Lanes mixNow, makeupNow, mixCoef, makeupCoef, mixTarget, makeupTarget;
    Lanes fastAttack, fastRelease, mediumAttack, mediumRelease, slowAttack, slowRelease, memoryAttack,
        memoryRelease;
    Lanes emphasis, sensitivity, knee;
    Lanes detectorIn, emphasisState, emphasisGain, dcIn, dcOut, dcPole;

    // Never inlined: its powers' arguments would otherwise round with or without a fused
    // multiply-add depending on the loop it lands in, and a side's bits would depend on its partner.
    [[gnu::noinline]] GlueLanes (const CompModule& a, const CompModule& b, const Block& ba, const Block& bb) noexcept
    {
        const auto side = [&] (auto member) { return sideLanes (a.*member, b.*member); };
        const auto channels = [] (const auto& ma, const auto& mb, auto field)
        { return Lanes{ma[0].*field, ma[1].*field, mb[0].*field, mb[1].*field}; };
        fast = side (&CompModule::glueFast);
        medium = side (&CompModule::glueMedium);
        slow = side (&CompModule::glueSlow);
        memory = side (&CompModule::glueMemory);
        mixNow = side (&CompModule::mixValue);
        makeupNow = side (&CompModule::makeupValue);
        mixCoef = side (&CompModule::mixCoefficient);
        makeupCoef = side (&CompModule::makeupCoefficient);
        mixTarget = sideLanes (ba.mix, bb.mix);
        makeupTarget = sideLanes (ba.makeup, bb.makeup);
        fastAttack = side (&CompModule::share0m8);
        fastRelease = side (&CompModule::share8m);
        mediumAttack = side (&CompModule::share10m);
        mediumRelease = side (&CompModule::glueMediumRelease);
        slowAttack = side (&CompModule::share600m);
        slowRelease = side (&CompModule::glueSlowRelease);
        memoryAttack = side (&CompModule::share5s);
        memoryRelease = side (&CompModule::glueMemoryRelease);
        emphasis = sideLanes (3.0f * ba.emphasis, 3.0f * bb.emphasis);
        const auto sensitivityOf = [] (const Block& x)
        { return x.amount >= 0.001f ? std::pow (10.0f, 4.0f * x.amount - 1.0f) : 0.0f; };
        const auto kneeOf = [] (const Block& x)
        { return x.amount >= 0.001f ? std::pow (10.0f, 2.0f * x.amount - 0.5f) : 0.0f; };
        sensitivity = sideLanes (sensitivityOf (ba), sensitivityOf (bb));
        knee = sideLanes (kneeOf (ba), kneeOf (bb));
        detectorIn = Lanes{a.detectorInput[0], a.detectorInput[1], b.detectorInput[0], b.detectorInput[1]};
        emphasisState = channels (a.emphasisLowpass, b.emphasisLowpass, &OnePoleLowpass::state);
        emphasisGain = channels (a.emphasisLowpass, b.emphasisLowpass, &OnePoleLowpass::gain);
        dcIn = channels (a.dcBlockers, b.dcBlockers, &DcBlocker::x1);
        dcOut = channels (a.dcBlockers, b.dcBlockers, &DcBlocker::y1);
        dcPole = channels (a.dcBlockers, b.dcBlockers, &DcBlocker::R);
    }

    /** Two modules' frames, a's on lanes 0 and 1 and b's on 2 and 3. */
    template <bool PlainDetector>
    void run (const FxPairSide& sideA, const FxPairSide& sideB, int n, Lanes& den, Lanes& largestDen) noexcept;
    /** Frame i of one module (not Paired: its frames on lanes 2 and 3 again) or of two, which
        holds the detector level d, the divisor den and its largest. */
    template <bool PlainDetector, bool Paired>
    void frame (int i, float* la, float* ra, float* lb, float* rb, Lanes& d, Lanes& den,
                Lanes& largestDen) noexcept;

    /** After n frames: lanes `first` (0 or 2) back into module m, with its reduction and meter
        from the last and the largest divisor. */
    void finish (CompModule& m, int first, int n, Lanes den, Lanes largestDen) const noexcept
    {
        store (m, first);
        if (n > 0)
        {
            m.reduction = -toDecibels (1.0f / den[first], 1.0e-9f);
            m.meter = std::max (m.meter, -toDecibels (1.0f / largestDen[first], 1.0e-9f));
        }
    }

    /** Lanes `first` (0 or 2) and the one after it back into module m. */
    void store (CompModule& m, int first) const noexcept
    {
        const auto at = [first] (Lanes v, int k) { return v[first + k]; };
        m.glueFast = at (fast, 0);
        m.glueMedium = at (medium, 0);
        m.glueSlow = at (slow, 0);
        m.glueMemory = at (memory, 0);
        m.mixValue = at (mixNow, 0);
        m.makeupValue = at (makeupNow, 0);
        m.detectorInput = {at (detectorIn, 0), at (detectorIn, 1)};
        for (int ch = 0; ch < 2; ++ch)
        {
            m.emphasisLowpass[(size_t)ch].state = at (emphasisState, ch);
            m.dcBlockers[(size_t)ch].x1 = at (dcIn, ch);
            m.dcBlockers[(size_t)ch].y1 = at (dcOut, ch);
        }
    }
};

// The reduction only feeds the meter here, so its decibels are worked out once per block: the
// largest divisor gives the block's deepest reduction, the last one the current value. Both
// channels of a chain run on two lanes of one vector, the detector's values on both of them,
// and a second chain on the other two lanes: every lane takes the steps of one channel on its
// own, in the same order, so a chain's bits are the same alone or beside another. The running
// state sits in locals for the block: as members, every step would go through memory, since
// the compiler cannot tell them apart from the samples written.
template <bool PlainDetector>
[[gnu::always_inline]] inline void CompModule::GlueLanes::run (const FxPairSide& sideA, const FxPairSide& sideB,
                                                               int n, Lanes& den, Lanes& largestDen) noexcept
{
    float* const la = sideA.left;
    float* const ra = sideA.right;
    float* const lb = sideB.left;
    float* const rb = sideB.right;
    Lanes d = largerFromZero (absLanes (detectorIn));
    for (int i = 0; i < n; ++i)
        frame<PlainDetector, true> (i, la, ra, lb, rb, d, den, largestDen);
}

template <bool PlainDetector, bool Paired>
[[gnu::always_inline]] inline void CompModule::GlueLanes::frame (int i, float* la, float* ra, float* lb, float* rb,
                                                                 Lanes& d, Lanes& den, Lanes& largestDen) noexcept
{
    GlueLanes& g = *this;
    g.mixNow = g.mixTarget + (g.mixNow - g.mixTarget) * g.mixCoef;
    g.makeupNow = g.makeupTarget + (g.makeupNow - g.makeupTarget) * g.makeupCoef;

    const Lanes e = emphasised (g.detectorIn, g.emphasisState, g.emphasisGain, g.emphasis);
    if constexpr (!PlainDetector)
        d = largerFromZero (absLanes (e));

    const Lanes light = d * d * g.sensitivity / (d * g.knee + 0.05f);
    followLanes (g.fast, light, g.fastAttack, g.fastRelease);
    followLanes (g.medium, g.fast, g.mediumAttack, g.mediumRelease);
    followLanes (g.slow, g.fast, g.slowAttack, g.slowRelease / (3.0f * g.memory + 1.0f));
    followLanes (g.memory, g.slow, g.memoryAttack, g.memoryRelease);
    g.memory = 1.5f < g.memory ? splatLanes (1.5f) : g.memory;

    den = 1.5f * g.medium + g.slow + 1.0f;
    const Lanes x = Paired ? Lanes{la[i], ra[i], lb[i], rb[i]} : Lanes{la[i], ra[i], la[i], ra[i]};
    const Lanes gain = 1.0f / den;
    const Lanes y = gain * x;
    if constexpr (PlainDetector)
    {
        const Lanes magnitude = absLanes (x);
        d = gain * leftOfEach (maxOf (magnitude, swapChannels (magnitude)));
    }
    g.detectorIn = y;
    const Lanes z = (0.05f * y + 1.0f) * y;
    const Lanes blocked = z - g.dcIn + g.dcPole * g.dcOut;
    g.dcIn = z;
    g.dcOut = blocked;
    const Lanes out = x + (blocked * g.makeupNow - x) * g.mixNow;
    la[i] = out[0];
    ra[i] = out[1];
    if constexpr (Paired)
    {
        lb[i] = out[2];
        rb[i] = out[3];
    }
    largestDen = maxOf (largestDen, den);
}

template <bool PlainDetector>
[[gnu::always_inline]] inline void CompModule::runGlueAs (CompModule& a, CompModule& b, const FxPairSide& sideA,
                                                          const FxPairSide& sideB, int n, const Block& blockA,
                                                          const Block& blockB) noexcept
{
    GlueLanes g (a, b, blockA, blockB);
    Lanes den = splatLanes (1.0f), largestDen{};
    g.run<PlainDetector> (sideA, sideB, n, den, largestDen);
    g.finish (a, 0, n, den, largestDen);
    g.finish (b, 2, n, den, largestDen);
}

[[gnu::always_inline]] inline bool CompModule::beginGlue (const float* left, const float* right, int n,
                                                          const Block& b) noexcept
{
    const float scale = std::clamp (0.004f * b.releaseMs, 0.4f, 3.0f);
    if (std::abs (scale - glueScale) > 0.001f)
        setGlueScale (scale);

    // With no emphasis the detector is the larger magnitude of the two gain-stage outputs,
    // which is the gain times the larger input magnitude: the emphasis term adds exactly 0
    // while every value stays finite, and rounding a product keeps the order of its factors'
    // magnitudes. That keeps the emphasis filter off the loop from one sample's gain to the
    // next; a block with a value that could overflow takes the full detector instead.
    return b.emphasis == 0.0f && glueIsBounded (left, right, n);
}

/** GLUE over one module, its frames on lanes 2 and 3 again. */
template <bool PlainDetector>
struct CompModule::Steps<CompModule::glue, PlainDetector>
{
    static constexpr int kind = PlainDetector ? 0 : 1;

    [[gnu::always_inline]] Steps (CompModule& module, const Block& b) noexcept
        : c (module), g (module, module, b, b), d (largerFromZero (absLanes (g.detectorIn)))
    {
    }

    [[gnu::always_inline]] void step (int i, float* left, float* right) noexcept
    {
        g.frame<PlainDetector, false> (i, left, right, left, right, d, den, largestDen);
    }

    void finish (int n) noexcept { g.finish (c, 0, n, den, largestDen); }

    CompModule& c;
    GlueLanes g;
    Lanes d, den = splatLanes (1.0f), largestDen{};
};

/** What the steps of PUNCH, DENSITY, CRISP and CHARACTER share: the module, its running state
    in locals, and the state stored back at the end. */
struct CompModule::ModelSteps
{
    [[gnu::always_inline]] ModelSteps (CompModule& module, const Block& b) noexcept : c (module), m (module, b) {}

    void finish (int) noexcept { m.store (c); }

    CompModule& c;
    ModelLanes m;
};

template <>
struct CompModule::Steps<CompModule::punch> : ModelSteps
{
    static constexpr int kind = 2;
    static constexpr float slopes[]{3.0f, 7.0f, 11.0f, 19.0f, 13.0f};

    [[gnu::always_inline]] Steps (CompModule& module, const Block& block) noexcept
        : ModelSteps (module, block), b (block), all (b.ratio == allRatio), drive (fromDecibels (36.0f * b.amount - 6.0f)),
          compensation (std::pow (drive, -0.6f)), kneeHalf (all ? 2.0f : 3.0f), threshold (all ? -15.0f : -12.0f),
          harmonics (all ? 0.25f : 0.08f), detectorScale (all ? 1.6f : 1.0f), slope (slopes[b.ratio]),
          attack (shareMs (b.attackMs, c.sampleRate)), quiet (levelSurelyBelow (threshold - kneeHalf))
    {
    }

    [[gnu::always_inline]] void step (int i, float* left, float* right) noexcept
    {
        // The recovery slows as the reduction deepens.
        if ((i & 15) == 0)
            release = shareMs (b.releaseMs * (1.0f + 0.05f * m.reduction), c.sampleRate);

        const float makeup = m.advanceSmoothers();
        const float d = m.detect (m.detectorIn);
        follow (m.levelEnv, d * detectorScale, c.share5m, release); // the body
        follow (m.peakEnv, m.levelEnv, attack, release);
        const float over = m.peakEnv < quiet ? -kneeHalf : toDecibels (m.peakEnv, 1.0e-9f) - threshold;

        float r = 0.0f;
        if (over >= kneeHalf)
            r = over * slope;
        else if (over > -kneeHalf)
            r = slope * (over + kneeHalf) * (over + kneeHalf) / (4.0f * kneeHalf);
        m.reduction = std::min (r, 40.0f);

        const float h = std::min (0.05f * m.reduction, 1.0f) * harmonics;
        const Lanes x = stereoLanes (left[i], right[i]);
        const Lanes z = m.gainStage (x, drive * fromDecibels (-m.reduction), h);
        const Lanes out = blendLanes (x, scaledTanhLanes (z * compensation * makeup, 1.1f), m.mixNow);
        left[i] = out[0];
        right[i] = out[1];
        m.meter = std::max (m.meter, m.reduction);
    }

    const Block& b;
    const bool all;
    const float drive, compensation, kneeHalf, threshold, harmonics, detectorScale, slope, attack, quiet;
    float release = 0.0f;
};

template <>
struct CompModule::Steps<CompModule::density> : ModelSteps
{
    static constexpr int kind = 3;
    static constexpr float ratios[]{2.0f, 3.0f, 4.0f, 6.0f, 3.0f};

    [[gnu::always_inline]] Steps (CompModule& module, const Block& b) noexcept
        : ModelSteps (module, b), threshold (-6.0f - 34.0f * b.amount), maxLift (6.0f * std::min (2.0f * b.amount, 1.0f)),
          liftSlope (b.ratio == allRatio ? 0.5f : 0.625f), ratio (ratios[b.ratio]),
          attack (shareMs (b.attackMs + 8.0f, c.sampleRate)), release (shareMs (b.releaseMs, c.sampleRate))
    {
    }

    [[gnu::always_inline]] void step (int i, float* left, float* right) noexcept
    {
        const float makeup = m.advanceSmoothers();
        const Lanes x = stereoLanes (left[i], right[i]);
        const float d = m.detect (x);
        m.meanSquare += (d * d - m.meanSquare) * c.share20m;
        const float level = 10.0f * std::log10 (std::max (2.0f * m.meanSquare, 1.0e-12f));
        const float over = level - threshold;

        float t = 0.0f;
        if (over >= 5.0f)
            t = over / ratio - over;
        else if (over > -5.0f)
            t = -(1.0f - 1.0f / ratio) * (over + 5.0f) * (over + 5.0f) / 20.0f;
        // Below the threshold quiet material is lifted; the lift fades in from −55 to −45 dB
        // so that silence and noise stay where they are.
        if (over < 0.0f && level > -55.0f)
            t = std::min ((liftSlope - 1.0f) * over, maxLift) * std::clamp (level / 10.0f + 5.5f, 0.0f, 1.0f);

        m.gainState += (t - m.gainState) * (t < m.gainState ? attack : release);
        const float g = fromDecibels (m.gainState) * makeup;
        const Lanes out = blendLanes (x, x * g, m.mixNow);
        left[i] = out[0];
        right[i] = out[1];
        m.reduction = -m.gainState;
        m.meter = std::max (m.meter, m.reduction);
    }

    const float threshold, maxLift, liftSlope, ratio, attack, release;
};

template <>
struct CompModule::Steps<CompModule::crisp> : ModelSteps
{
    static constexpr int kind = 4;
    static constexpr float ratios[]{3.0f, 4.0f, 6.0f, 8.0f, 5.0f};

    [[gnu::always_inline]] Steps (CompModule& module, const Block& b) noexcept
        : ModelSteps (module, b), threshold (-4.0f - 30.0f * b.amount), slope (1.0f - 1.0f / ratios[b.ratio]),
          attack (shareMs (std::max (b.attackMs, 1.0f), c.sampleRate)), release (shareMs (b.releaseMs, c.sampleRate)),
          lowMidLift (0.6f * b.amount), upperMidLift (0.45f * b.amount), quiet (levelSurelyBelow (threshold - 3.0f)),
          holdLength ((int)(((double)b.attackMs / 1000.0 + 0.005) * c.sampleRate))
    {
    }

    [[gnu::always_inline]] void step (int i, float* left, float* right) noexcept
    {
        const float makeup = m.advanceSmoothers();
        const Lanes x = stereoLanes (left[i], right[i]);

        // Onsets: a fast envelope running ahead of a slow one.
        const float r = std::max (std::abs (x[0]), std::abs (x[1]));
        follow (m.crispFast, r, c.share0m3, c.share8m);
        follow (m.crispSlow, r, c.share12m, c.share60m);
        const float o = onsetFromRatio ((m.crispFast + 1.0e-6f) / (m.crispSlow + 1.0e-6f));
        m.onset = o > m.onset ? o : m.onset + (o - m.onset) * c.share4m;
        if (o > 0.5f)
            m.holdCounter = holdLength;

        const float d = m.detect (x);
        follow (m.levelEnv, d, c.share5m, release);
        const float envelope = m.levelEnv + 1.0e-9f;
        const float over = envelope < quiet ? -3.0f : toDecibels (envelope, 1.0e-9f) - threshold;
        float t = 0.0f;
        if (over >= 3.0f)
            t = -slope * over;
        else if (over > -3.0f)
            t = -slope * (over + 3.0f) * (over + 3.0f) / 12.0f;

        if (m.holdCounter > 0)
        {
            // Let the transient through: the gain may only recover while the hold runs.
            --m.holdCounter;
            if (t > m.gainState)
                m.gainState += (t - m.gainState) * release;
        }
        else
        {
            m.gainState += (t - m.gainState) * (t < m.gainState ? attack : release);
        }

        const float g = fromDecibels (m.gainState) * makeup;
        const float lowMidGain = 1.0f + lowMidLift * m.onset;
        const float upperMidGain = 1.0f + upperMidLift * m.onset;
        const Lanes bands = m.contour.tick (x);
        const Lanes lo = bands, hi = upperPair (bands);
        const Lanes mid = x - lo - hi;
        const Lanes lowMid = m.contourLowMid.tick (mid);
        const Lanes upperMid = mid - lowMid;
        const Lanes wet = (lo + hi + lowMidGain * lowMid + upperMidGain * upperMid) * g;
        const Lanes out = blendLanes (x, wet, m.mixNow);
        left[i] = out[0];
        right[i] = out[1];
        m.reduction = -m.gainState;
        m.meter = std::max (m.meter, m.reduction);
    }

    const float threshold, slope, attack, release, lowMidLift, upperMidLift, quiet;
    const int holdLength;
};

template <>
struct CompModule::Steps<CompModule::character> : ModelSteps
{
    static constexpr int kind = 5;

    [[gnu::always_inline]] Steps (CompModule& module, const Block& block) noexcept
        : ModelSteps (module, block), b (block), threshold (-4.0f - 30.0f * b.amount),
          attack (shareMs (std::max (b.attackMs, 0.3f), c.sampleRate)), quiet (levelSurelyBelow (threshold - 3.0f))
    {
    }

    [[gnu::always_inline]] void step (int i, float* left, float* right) noexcept
    {
        if ((i & 15) == 0)
        {
            // Deeper reduction: slower recovery and a darker top.
            const double sampleRate = c.sampleRate;
            release = shareMs (b.releaseMs * (1.0f + 0.04f * m.reduction), sampleRate);
            float cutoff = std::min ((float)(0.45 * sampleRate),
                                     20000.0f * std::pow (0.5f, std::min (m.reduction / 12.0f, 1.2f)));
            cutoff = cutoff < 1.0f ? 1.0f : std::min (cutoff, (float)(0.49 * sampleRate));
            OnePoleLowpass tone;
            tone.setCutoff (cutoff, sampleRate);
            m.toneGain = splatLanes (tone.gain);
        }

        const float makeup = m.advanceSmoothers();
        const float d = m.detect (m.detectorIn);
        follow (m.peakEnv, d, attack, release);
        const float envelope = m.peakEnv + 1.0e-9f;
        const float over = envelope < quiet ? -3.0f : toDecibels (envelope, 1.0e-9f) - threshold;
        const float r = over > -3.0f ? 0.8f * (over + 3.0f) * (over + 3.0f) / (over + 15.0f) : 0.0f;
        m.reduction = std::min (r, 30.0f);

        const float harmonic = 0.1f * std::min (m.reduction / 12.0f, 1.0f);
        const Lanes x = stereoLanes (left[i], right[i]);
        const Lanes z = m.gainStage (x, fromDecibels (-m.reduction), harmonic);
        const Lanes tone = lowPassLanes (scaledTanhLanes (z, 1.05f), m.toneState, m.toneGain);
        const Lanes out = blendLanes (x, tone * makeup, m.mixNow);
        left[i] = out[0];
        right[i] = out[1];
        m.meter = std::max (m.meter, m.reduction);
    }

    const Block& b;
    const float threshold, attack, quiet;
    float release = 0.0f;
};

template <typename Body>
[[gnu::always_inline]] inline void CompModule::withSteps (CompModule& module, const Block& block, bool plainDetector,
                                                          Body&& body) noexcept
{
    switch (block.model)
    {
        case glue:
            if (plainDetector)
                body (Steps<glue, true> (module, block));
            else
                body (Steps<glue, false> (module, block));
            break;
        case punch:
            body (Steps<punch> (module, block));
            break;
        case density:
            body (Steps<density> (module, block));
            break;
        case crisp:
            body (Steps<crisp> (module, block));
            break;
        default:
            body (Steps<character> (module, block));
            break;
    }
}

[[gnu::always_inline]] inline void CompModule::runModelAs (float* left, float* right, int n,
                                                           const Block& b) noexcept
{
    const bool plainDetector = b.model == glue && beginGlue (left, right, n, b);
    withSteps (*this, b, plainDetector,
               [&] (auto&& steps) __attribute__ ((always_inline)) { runAlone (steps, left, right, n); });
}

// Defined after every step they inline: an instance taken before its always_inline was seen
// would be called instead, and the fused form would run unfused code.
void CompModule::runModel (float* left, float* right, int n, const Block& b) noexcept
{
    runModelAs (left, right, n, b);
}

TSR_FUSED_VECTORS void CompModule::runModelFused (float* left, float* right, int n, const Block& b) noexcept
{
    runModelAs (left, right, n, b);
}

TSR_FUSED_VECTORS void CompModule::runModelsTogetherFused (CompModule& a, CompModule& b, const FxPairSide& sideA,
                                                           const FxPairSide& sideB, int n, const Block& blockA,
                                                           const Block& blockB, bool plainA, bool plainB) noexcept
{
    // One loop serves both orders of two models: the sides go in the order of their kinds.
    const auto kindOf = [] (const Block& block, bool plain) { return block.model == glue ? (plain ? 0 : 1) : block.model + 1; };
    if (kindOf (blockA, plainA) > kindOf (blockB, plainB))
    {
        runModelsTogetherFused (b, a, sideB, sideA, n, blockB, blockA, plainB, plainA);
        return;
    }
    float* const la = sideA.left;
    float* const ra = sideA.right;
    float* const lb = sideB.left;
    float* const rb = sideB.right;
    withSteps (a, blockA, plainA,
               [&] (auto&& stepsA) __attribute__ ((always_inline))
               {
                   withSteps (b, blockB, plainB,
                              [&] (auto&& stepsB) __attribute__ ((always_inline))
                              {
                                  constexpr int kindA = std::decay_t<decltype (stepsA)>::kind;
                                  constexpr int kindB = std::decay_t<decltype (stepsB)>::kind;
                                  // GLUE beside GLUE of the same detector shares one loop's lanes.
                                  if constexpr (kindA <= kindB && !(kindA == kindB && kindA <= 1))
                                  {
                                      for (int i = 0; i < n; ++i)
                                      {
                                          stepsA.step (i, la, ra);
                                          stepsB.step (i, lb, rb);
                                      }
                                      stepsA.finish (n);
                                      stepsB.finish (n);
                                  }
                              });
               });
}

void CompModule::runGluePair (CompModule& a, CompModule& b, const FxPairSide& sideA, const FxPairSide& sideB, int n,
                              const Block& blockA, const Block& blockB, bool plainDetector) noexcept
{
    if (plainDetector)
        runGlueAs<true> (a, b, sideA, sideB, n, blockA, blockB);
    else
        runGlueAs<false> (a, b, sideA, sideB, n, blockA, blockB);
}

TSR_FUSED_VECTORS void CompModule::runGluePairFused (CompModule& a, CompModule& b, const FxPairSide& sideA,
                                                     const FxPairSide& sideB, int n, const Block& blockA,
                                                     const Block& blockB, bool plainDetector) noexcept
{
    if (plainDetector)
        runGlueAs<true> (a, b, sideA, sideB, n, blockA, blockB);
    else
        runGlueAs<false> (a, b, sideA, sideB, n, blockA, blockB);
}

} // namespace tsr::dsp
