#include "ReverbModule.h"

#include "DspMath.h"
#include "FollowerCoefficient.h"
#include "FxParamRead.h"
#include "WideLanes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>
#include <type_traits>

namespace tsr::dsp
{
namespace
{
constexpr int rowModel = padParamRow ("rev_model");
constexpr int rowSize = padParamRow ("rev_size");
constexpr int rowDecay = padParamRow ("rev_decay");
constexpr int rowDamp = padParamRow ("rev_damp");
constexpr int rowPre = padParamRow ("rev_pre");
constexpr int rowWidth = padParamRow ("rev_width");
constexpr int rowLowCut = padParamRow ("rev_lcut");
constexpr int rowVintage = padParamRow ("rev_vint");
constexpr int rowMix = padParamRow ("rev_mix");

using LineTable = std::array<float, ReverbModule::numLines>;

// Relative line lengths: mutually prime-ish so the echoes of the lines never line up.
constexpr LineTable linesA{13.1f, 17.3f, 21.7f, 25.9f, 30.1f, 34.7f, 39.5f, 44.3f};
constexpr LineTable linesB{9.7f, 12.3f, 15.1f, 18.7f, 22.3f, 26.9f, 31.3f, 36.1f};
constexpr LineTable linesC{29.3f, 37.1f, 44.9f, 53.3f, 61.7f, 70.9f, 79.3f, 89.9f};
constexpr LineTable linesD{41.3f, 52.9f, 63.7f, 77.1f, 89.3f, 103.9f, 117.1f, 131.3f};

struct Reflection
{
    float ms, gain, pan, sign;
};

constexpr std::array<Reflection, 12> room12{{{3.1f, 0.9f, -0.7f, 1},
                                             {4.7f, 0.82f, 0.8f, 1},
                                             {7.9f, 0.7f, -0.3f, -1},
                                             {9.4f, 0.66f, 0.5f, 1},
                                             {12.3f, 0.58f, -0.9f, 1},
                                             {14.6f, 0.52f, 0.9f, -1},
                                             {17.9f, 0.45f, -0.4f, 1},
                                             {20.6f, 0.4f, 0.3f, 1},
                                             {24.1f, 0.33f, -0.8f, -1},
                                             {27.3f, 0.29f, 0.7f, 1},
                                             {31.2f, 0.24f, -0.2f, 1},
                                             {34.9f, 0.2f, 0.6f, -1}}};

constexpr std::array<Reflection, 10> room10{{{8.3f, 0.85f, -0.6f, 1},
                                             {13.9f, 0.74f, 0.7f, 1},
                                             {21.1f, 0.62f, -0.9f, -1},
                                             {27.7f, 0.55f, 0.4f, 1},
                                             {36.4f, 0.46f, -0.3f, 1},
                                             {44.8f, 0.4f, 0.9f, -1},
                                             {55.3f, 0.32f, -0.7f, 1},
                                             {64.1f, 0.27f, 0.5f, 1},
                                             {76.9f, 0.21f, -0.5f, -1},
                                             {89.6f, 0.17f, 0.8f, 1}}};

constexpr std::array<Reflection, 16> room16{{{1.9f, 0.62f, -0.8f, 1},
                                             {2.7f, 0.6f, 0.8f, -1},
                                             {3.6f, 0.58f, -0.4f, 1},
                                             {4.4f, 0.55f, 0.5f, 1},
                                             {5.6f, 0.52f, -0.9f, -1},
                                             {6.8f, 0.5f, 0.9f, 1},
                                             {8.1f, 0.47f, -0.2f, 1},
                                             {9.7f, 0.44f, 0.3f, -1},
                                             {11.2f, 0.41f, -0.7f, 1},
                                             {12.9f, 0.38f, 0.6f, 1},
                                             {14.8f, 0.35f, -0.5f, -1},
                                             {16.7f, 0.32f, 0.4f, 1},
                                             {18.9f, 0.29f, -0.6f, 1},
                                             {21.0f, 0.26f, 0.7f, -1},
                                             {23.2f, 0.23f, -0.3f, 1},
                                             {25.1f, 0.2f, 0.2f, 1}}};

/** One model's network. Terms marked "per damp" grow with DAMP (HYBRID only), "per size"
    with the smoothed SIZE. */
struct ModelShape
{
    const LineTable* lines;
    float scalePerSize, scaleBase; // seconds per line-table unit
    std::array<float, 4> diffuserSeconds;
    std::array<float, 4> diffuserSecondsPerDamp;
    float diffuserGain, diffuserGainPerDamp;
    float modDepth, vintageModCut; // seconds
    float tankLevel;
    float duckDepth;
    std::span<const Reflection> reflections;
    float spreadBase, spreadPerSize;
    float erLevel, erLevelPerDamp;
};

constexpr std::array<float, 4> roomDiffusers{0.003339f, 0.002513f, 0.008911f, 0.006517f};
constexpr std::array<float, 4> noDampTerm{};

const std::array<ModelShape, 5> modelShapes{{
    {&linesA, 0.00095f, 0.00045f, roomDiffusers, noDampTerm, 0.62f, 0.0f, 0.00025f, 0.000175f, 0.1925f,
     0.455f, room12, 0.6f, 0.8f, 1.44f, 0.0f},
    {&linesB,
     0.00095f,
     0.00045f,
     {0.006201f, 0.004667f, 0.016549f, 0.012103f},
     noDampTerm,
     0.75f,
     0.0f,
     0.0003f,
     0.00021f,
     0.35f,
     0.175f,
     {},
     0.0f,
     0.0f,
     0.0f,
     0.0f},
    {&linesC,
     0.00095f,
     0.00055f,
     {0.003816f, 0.002872f, 0.010184f, 0.007448f},
     {0.002385f, 0.001795f, 0.006365f, 0.004655f},
     0.6f,
     0.15f,
     0.00025f,
     0.000175f,
     0.315f,
     0.245f,
     room10,
     0.7f,
     0.6f,
     1.28f,
     -0.832f},
    {&linesA, 0.0006f, 0.0003f, roomDiffusers, noDampTerm, 0.7f, 0.0f, 0.00015f, 0.000105f, 0.21f, 0.49f,
     room16, 0.5f, 0.7f, 0.96f, 0.0f},
    {&linesD,
     0.0008f,
     0.0006f,
     {0.006678f, 0.005026f, 0.017822f, 0.013034f},
     noDampTerm,
     0.72f,
     0.0f,
     0.0012f,
     0.00084f,
     0.35f,
     0.07f,
     {},
     0.0f,
     0.0f,
     0.0f,
     0.0f},
}};

// TEXTURAL's in-loop diffusers, one per line.
constexpr LineTable texturalDiffuserSeconds{0.0023f, 0.0031f, 0.0037f, 0.0043f,
                                            0.0053f, 0.0061f, 0.0073f, 0.0089f};

/** Moves a level follower towards |x|, fast on the way up, slower on the way down. */
[[gnu::always_inline]] inline void follow (float& level, float target, float attack, float release) noexcept
{
    level += (target - level) * (target > level ? attack : release);
}

/** Samples repeated past the end of the lines read several frames at a time: the eleven
    points of eight neighbouring Hermite reads. */
constexpr int readGuard = 12;

/** DelayLine::read's whole frames and fraction of a delay: held inside [2, length - 5], a
    delay that is not a number reading as 2. */
void splitDelay (float delay, const GuardedDelayLine& line, int& whole, float& fraction) noexcept
{
    const float d = !(delay >= 2.0f) ? 2.0f : std::min (delay, (float)(line.mask - 4));
    whole = (int)d;
    fraction = d - (float)whole;
}

/** DelayLine::read of a fixed delay for four frames in a row, the first of them `back`
    frames before the line's last write: every frame's four Hermite points lie in the run
    of seven samples from the oldest point of the first, which the guard keeps in one piece. */
[[gnu::always_inline]] inline FloatLanes readFour (const GuardedDelayLine& line, int back, int whole,
                                                   FloatLanes fraction) noexcept
{
    const float* p = line.from (line.writeIndex - back - whole - 2);
    return hermite4Lanes (loadLanes (p + 3), loadLanes (p + 2), loadLanes (p + 1), loadLanes (p), fraction);
}

/** Three filters in series, one per lane of a vector: in each step the first takes a new
    frame while the second and third take what the one before gave in the step before, so a
    frame comes out two steps after it went in. Every lane is Svf::tick in its operations. */
struct SeriesFilterLanes
{
    FloatLanes ic1, ic2, a1, a2, a3, m0, m1, m2;

    SeriesFilterLanes (const Svf& a, const Svf& b, const Svf& c) noexcept
        : ic1{a.ic1eq, b.ic1eq, c.ic1eq, 0.0f}, ic2{a.ic2eq, b.ic2eq, c.ic2eq, 0.0f},
          a1{a.a1, b.a1, c.a1, 0.0f}, a2{a.a2, b.a2, c.a2, 0.0f}, a3{a.a3, b.a3, c.a3, 0.0f},
          m0{a.m0, b.m0, c.m0, 0.0f}, m1{a.m1, b.m1, c.m1, 0.0f}, m2{a.m2, b.m2, c.m2, 0.0f}
    {
    }

    /** One step; lanes whose mask is 0 keep their states (their filter has no frame yet). */
    template <bool masked>
    [[gnu::always_inline]] FloatLanes tick (FloatLanes x, IntLanes active) noexcept
    {
        // Every product rounds on its own: in a loop compiled with FMA, which products the
        // compiler joins with their adds differs from one inlined copy of the step to another,
        // and two modules' steps in one loop must each round as the module's own loop does.
        const FloatLanes d = x - ic2;
        const FloatLanes bp = unfusedProduct (a1, ic1) + unfusedProduct (a2, d);
        const FloatLanes lp = ic2 + unfusedProduct (a2, ic1) + unfusedProduct (a3, d);
        const FloatLanes next1 = 2.0f * bp - ic1;
        const FloatLanes next2 = 2.0f * lp - ic2;
        ic1 = masked ? (active ? next1 : ic1) : next1;
        ic2 = masked ? (active ? next2 : ic2) : next2;
        return unfusedProduct (m0, x) + unfusedProduct (m1, bp) + unfusedProduct (m2, lp);
    }

    void store (Svf& a, Svf& b, Svf& c) const noexcept
    {
        a.ic1eq = ic1[0];
        b.ic1eq = ic1[1];
        c.ic1eq = ic1[2];
        a.ic2eq = ic2[0];
        b.ic2eq = ic2[1];
        c.ic2eq = ic2[2];
    }
};

/** io[i] = c.tick (b.tick (a.tick (io[i]))) for `count` frames, a step at a time, so the
    steps of two runs can share one loop. */
struct SeriesFilterRun
{
    SeriesFilterLanes lanes;
    float* io;
    FloatLanes previous{};

    SeriesFilterRun (float* samples, const Svf& a, const Svf& b, const Svf& c) noexcept
        : lanes (a, b, c), io (samples)
    {
    }

    /** Steps run 0 … count + 1 in turn. */
    [[gnu::always_inline]] void step (int step, int count) noexcept
    {
        const FloatLanes x =
            __builtin_shuffle (splatLanes (step < count ? io[step] : 0.0f), previous, IntLanes{0, 4, 5, 6});
        if (step >= 2 && step < count)
            previous = lanes.tick<false> (x, IntLanes{});
        else
            previous =
                lanes.tick<true> (x, IntLanes{step < count ? -1 : 0, step >= 1 && step <= count ? -1 : 0,
                                              step >= 2 ? -1 : 0, 0});
        if (step >= 2)
            io[step - 2] = previous[2];
    }
};

/** The output side of a group of frames, one per lane: the network's and the reflections'
    sides and middle, ducked and mixed with the dry input in outL and outR. For four lanes or,
    in the wide forms, eight. */
template <typename Vector>
[[gnu::always_inline]] inline void
mixOutputLanes (const Vector& tankL, const Vector& tankR, const Vector& eL, const Vector& eR, const Vector& y,
                const Vector& duckGain, const Vector& t, float width, Vector& outL, Vector& outR) noexcept
{
    const Vector side = 0.5f * ((tankL * t + eL) - (tankR * t + eR)) * width;
    const Vector mid = 0.5f * ((tankL + tankR) * t + eL + eR);
    const Vector one = Vector{} + 1.0f;
    const Vector twiceY = 2.0f * y, twiceRest = 2.0f * (1.0f - y);
    const Vector wet = (one < twiceY ? one : twiceY) * duckGain;
    const Vector dry = one < twiceRest ? one : twiceRest;
    outL = (mid + side) * wet + dry * outL;
    outR = (mid - side) * wet + dry * outR;
}
} // namespace

void ReverbModule::prepare (double newSampleRate, int /*maxBlock: the module works in its own chunks*/)
{
    sampleRate = newSampleRate;
    lastSetUp = {}; // the set-up depends on the rate and the lines' sizes: no block's key matches
    const double r = sampleRate;

    tank.prepare (r);
    preLine.setSize (16 + (int)(0.26 * r), readGuard);
    erLine.setSize (16 + (int)(0.13 * r), readGuard);
    for (auto& d : inputDiffusers)
        d.setSize (20 + (int)(0.03 * r), readGuard);

    mix.coefficient = onePoleCoefficient (0.004f, r);
    size.coefficient = onePoleCoefficient (0.030f, r);
    duckRelease = followerCoefficient (0.025, r);
    fastAttack = followerCoefficient (0.0004, r);
    fastRelease = followerCoefficient (0.010, r);
    slowAttack = followerCoefficient (0.015, r);
    slowRelease = followerCoefficient (0.080, r);

    reset();
}

void ReverbModule::reset()
{
    tank.clear();
    preLine.clear();
    erLine.clear();
    for (auto& d : inputDiffusers)
        d.clear();
    lowCut.reset();
    bandA.reset();
    bandB.reset();
    erSmoothL = 0.0f;
    erSmoothR = 0.0f;
    fastLevel = 0.0f;
    slowLevel = 0.0f;
    duck = 0.0f;
    started = false;
}

void ReverbModule::process (float* left, float* right, int n, const float* padParams,
                            const FxTransport* /*the reverb runs free of the tempo*/)
{
    if (n <= 0)
        return;
    const ChunkSettings settings = beginBlock (padParams, n);
    runChunks (left, right, n, settings);
}

bool ReverbModule::processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n)
{
    auto& other = static_cast<ReverbModule&> (partner);
    if (n <= 0)
        return true;
    const ChunkSettings settingsA = beginBlock (a.padParams, n);
    const ChunkSettings settingsB = other.beginBlock (b.padParams, n);
    if (chunkLimit != other.chunkLimit)
    {
        runChunks (a.left, a.right, n, settingsA);
        other.runChunks (b.left, b.right, n, settingsB);
        return true;
    }
    const bool fused = useFusedVectors();
    for (int start = 0; start < n; start += chunkLimit)
    {
        const int count = std::min (chunkLimit, n - start);
        const std::array<ChunkSide, 2> sides{{{this, a.left + start, a.right + start, &settingsA},
                                              {&other, b.left + start, b.right + start, &settingsB}}};
        if (fused)
            processChunkPairFused (sides, count);
        else
            processChunkPair (sides, count);
    }
    return true;
}

void ReverbModule::runChunks (float* left, float* right, int n, const ChunkSettings& settings) noexcept
{
    const bool fused = useFusedVectors();
    for (int start = 0; start < n; start += chunkLimit)
    {
        const ChunkSide side{this, left + start, right + start, &settings};
        const int count = std::min (chunkLimit, n - start);
        if (fused)
            processChunkFused (side, count);
        else
            processChunk (side, count);
    }
}

ReverbModule::ChunkSettings ReverbModule::beginBlock (const float* padParams, int n) noexcept
{
    const int model = paramChoice (padParams[rowModel], textural);
    const auto& shape = modelShapes[(size_t)model];
    const float sizeTarget = readParam (padParams, rowSize, 0.0f, 1.0f);
    double decay = readParam (padParams, rowDecay, 0.1f, 30.0f);
    const float damp = readParam (padParams, rowDamp, 0.0f, 1.0f);
    const float width = readParam (padParams, rowWidth, 0.0f, 1.0f);
    const float vintage = readParam (padParams, rowVintage, 0.0f, 1.0f);
    const float mixTarget = readParam (padParams, rowMix, 0.0f, 1.0f);
    const double r = sampleRate;
    const float rf = (float)r;
    const float preDelay = rf * readParam (padParams, rowPre, 0.0f, 250.0f) / 1000.0f;

    if (!started)
    {
        mix.value = mixTarget;
        size.value = sizeTarget;
        started = true;
    }
    const float g = size.next (sizeTarget);
    size.advance (sizeTarget, n - 1);

    // The lines' gains, the filters' coefficients and the taps depend on the block's settings
    // alone: while they stay as they were, to the bit, so does the set-up, and it is kept.
    const float lowCutHz = readParam (padParams, rowLowCut, 20.0f, 1000.0f);
    const SetUpKey key{model, {g, (float)decay, damp, width, vintage, preDelay, lowCutHz}};
    if (!(key == lastSetUp))
    {
        // Each model's view of the decay knob: a small room cannot ring longer than its size
        // allows, an ambience stays short, a texture lingers.
        if (model == tightRoom)
        {
            const double ceiling = 1.6 * g + 0.8;
            decay = 1.0 / std::sqrt (1.0 / (ceiling * ceiling) + 1.0 / (decay * decay));
        }
        else if (model == shortAmbience)
            decay = std::max (0.35 * decay, 0.12);
        else if (model == textural)
            decay *= 1.3;
        const double decayHigh = std::max ((1.0 - 0.85 * damp) * decay, 0.08);

        const float scale = shape.scalePerSize * g + shape.scaleBase;
        auto& ts = tankSettings;
        ts.textural = model == textural;
        for (int i = 0; i < numLines; ++i)
        {
            const auto k = (size_t)i;
            ts.length[k] = std::min (scale * (*shape.lines)[k] * rf, (float)(tank.lineCapacity() - 64));
            double loop = ts.length[k];
            if (ts.textural)
            {
                ts.diffuserDelay[k] = (int)(r * texturalDiffuserSeconds[k]);
                loop += ts.diffuserDelay[k];
            }
            // -60 dB after the decay time; the damping pole makes the highs reach it after decayHigh.
            const double gain = std::pow (10.0, -3.0 * loop / (r * decay));
            const double u = std::pow (10.0, -3.0 * loop / (r * decayHigh)) / gain;
            ts.damp[k] = (float)((1.0 - u) / (1.0 + u));
            ts.feed[k] = (1.0f - ts.damp[k]) * (float)gain;
        }
        ts.modFrames = (shape.modDepth - vintage * shape.vintageModCut) * rf;
        ts.vintage = vintage;
        ts.quantise = vintage > 0.01f;

        lowCut.setHighpass (lowCutHz, 0.7f, r);
        const float band = std::min (0.45f * rf, (model == plate ? 13000.0f : 16000.0f) - 9000.0f * vintage -
                                                     (model == hybrid ? 5000.0f * damp : 0.0f));
        bandA.setLowpass (band, 0.54f, r);
        bandB.setLowpass (band, 1.31f, r);

        constexpr float pi = 3.14159265358979f;
        const float erCutoff = std::min ({0.45f * rf, 14000.0f * std::pow (0.25f, damp), 0.49f * rf});
        const float erWarp = std::tan (pi * erCutoff / rf);
        const float erCoef = erWarp / (1.0f + erWarp);

        inputDiffuserGain = shape.diffuserGain + shape.diffuserGainPerDamp * damp;
        for (size_t k = 0; k < inputDiffusers.size(); ++k)
            inputDiffuserDelays[k] =
                (int)(r * (double)(shape.diffuserSeconds[k] + shape.diffuserSecondsPerDamp[k] * damp));

        // A stretch of frames is written to the pre-delay and early-reflection lines before any
        // of it is read back, so no write may reach what an earlier frame of it still reads.
        chunkLimit = maxChunk;
        preDelayed = preDelay > 1.0f;
        if (preDelayed)
        {
            splitDelay (preDelay, preLine, preTap.whole, preTap.fraction);
            chunkLimit = std::min (chunkLimit, preLine.size - preTap.whole - 1);
        }

        numEarlyTaps = (int)shape.reflections.size();
        if (numEarlyTaps > 0)
        {
            const float level = (shape.erLevel + shape.erLevelPerDamp * damp) / std::sqrt ((float)numEarlyTaps);
            const float spread = shape.spreadBase + shape.spreadPerSize * g;
            const float panWidth = 0.2f + 0.3f * width;
            for (int k = 0; k < numEarlyTaps; ++k)
            {
                const auto& ref = shape.reflections[(size_t)k];
                const float p = ref.pan * panWidth;
                const float gain = ref.sign * ref.gain * level * std::sqrt (2.0f);
                auto& tap = earlyTaps[(size_t)k];
                splitDelay (std::min (spread * ref.ms / 1000.0f * rf, (float)(erLine.mask + 1 - 8)), erLine,
                            tap.whole, tap.fraction);
                tap.gainLeft = std::sqrt (0.5f - p) * gain;
                tap.gainRight = std::sqrt (0.5f + p) * gain;
                chunkLimit = std::min (chunkLimit, erLine.size - tap.whole - 1);
            }
        }
        erCoefficient = erCoef;
        lastSetUp = key;
    }

    return {shape.duckDepth, width, shape.tankLevel, mixTarget, erCoefficient};
}

TSR_WIDE_VECTORS void ReverbModule::earlyReflectionsWide (int count, float* erL, float* erR) const noexcept
{
    earlyReflectionsAs (count, erL, erR);
}

TSR_FUSED_VECTORS void ReverbModule::earlyReflectionsFused (int count, float* erL, float* erR) const noexcept
{
    earlyReflectionsAs (count, erL, erR);
}

[[gnu::always_inline]] TSR_WIDE_VECTORS inline void
ReverbModule::earlyReflectionsAs (int count, float* erL, float* erR) const noexcept
{
    for (int i = 0; i < count; i += 8)
    {
        WideLanes sumL{}, sumR{};
        for (int k = 0; k < numEarlyTaps; ++k)
        {
            // readFour's reads for eight frames: the eleven points from the first frame's oldest.
            const auto& tap = earlyTaps[(size_t)k];
            const float* p = erLine.from (erLine.writeIndex - (count - 1 - i) - tap.whole - 2);
            const WideLanes v = hermiteWide (loadWide (p + 3), loadWide (p + 2), loadWide (p + 1),
                                             loadWide (p), splatWide (tap.fraction));
            sumL += v * tap.gainLeft;
            sumR += v * tap.gainRight;
        }
        storeWide (erL + i, sumL);
        storeWide (erR + i, sumR);
    }
}

// The four diffusers in series: each on four (or eight) frames at a time when its delay reaches
// back past them (a delay of 0 reads the oldest sample, a whole line back), else frame by frame.
// The line's place and buffer sit in locals: the samples stored through float pointers could
// otherwise be taken to change them.
[[gnu::always_inline]] inline void ReverbModule::diffuseFour (size_t k, float* input, int count) noexcept
{
    auto& line = inputDiffusers[k];
    const int delay = inputDiffuserDelays[k];
    const float gain = inputDiffuserGain;
    if (delay >= 4 || delay == 0)
        for (int i = 0; i < count; i += 4)
        {
            const FloatLanes z = loadLanes (line.from (line.writeIndex - delay));
            const FloatLanes v = loadLanes (input + i) + gain * z;
            line.writeLanes (v, std::min (4, count - i));
            storeLanes (input + i, z - gain * v);
        }
    else
        for (int i = 0; i < count; ++i)
        {
            const float z = line.buffer[(size_t)((line.writeIndex - delay) & line.mask)];
            const float v = input[i] + gain * z;
            line.write (v);
            input[i] = z - gain * v;
        }
}

TSR_WIDE_VECTORS void ReverbModule::diffuseWide (float* input, int count) noexcept
{
    diffuseAs (input, count);
}

TSR_FUSED_VECTORS void ReverbModule::diffuseFused (float* input, int count) noexcept
{
    diffuseAs (input, count);
}

[[gnu::always_inline]] TSR_WIDE_VECTORS inline void ReverbModule::diffuseAs (float* input, int count) noexcept
{
    const float gain = inputDiffuserGain;
    for (size_t k = 0; k < inputDiffusers.size(); ++k)
    {
        const int delay = inputDiffuserDelays[k];
        if (delay < 8 && delay != 0)
        {
            diffuseFour (k, input, count);
            continue;
        }
        // Eight frames at a time, each lane through the four-frame loop's operations.
        auto& line = inputDiffusers[k];
        float* const buffer = line.buffer.data();
        const int size = line.size, mask = line.mask, guard = line.guard;
        int w = line.writeIndex;
        for (int i = 0; i < count; i += 8)
        {
            const WideLanes z = loadWide (buffer + ((w - delay) & mask));
            const WideLanes v = loadWide (input + i) + gain * z;
            const int written = std::min (8, count - i);
            if (written == 8 && w >= guard && w + 8 <= size)
            {
                storeWide (buffer + w, v);
                w = (w + 8) & mask;
            }
            else
                for (int j = 0; j < written; ++j)
                {
                    buffer[w] = v[j];
                    if (w < guard)
                        buffer[w + size] = v[j];
                    w = (w + 1) & mask;
                }
            storeWide (input + i, z - gain * v);
        }
        line.writeIndex = w;
    }
}

TSR_WIDE_VECTORS void ReverbModule::outputSideWide (int count, float width, float tankLevel,
                                                    const float* tankOut, const float* erL, const float* erR,
                                                    const float* mixed, const float* duckGain, float* dryL,
                                                    float* dryR) const noexcept
{
    outputSideAs (count, width, tankLevel, tankOut, erL, erR, mixed, duckGain, dryL, dryR);
}

TSR_FUSED_VECTORS void ReverbModule::outputSideFused (int count, float width, float tankLevel,
                                                      const float* tankOut, const float* erL,
                                                      const float* erR, const float* mixed,
                                                      const float* duckGain, float* dryL,
                                                      float* dryR) const noexcept
{
    outputSideAs (count, width, tankLevel, tankOut, erL, erR, mixed, duckGain, dryL, dryR);
}

[[gnu::always_inline]] TSR_WIDE_VECTORS inline void
ReverbModule::outputSideAs (int count, float width, float tankLevel, const float* tankOut, const float* erL,
                            const float* erR, const float* mixed, const float* duckGain, float* dryL,
                            float* dryR) const noexcept
{
    const WideLanes t = splatWide (tankLevel);
    for (int i = 0; i < count; i += 8)
    {
        // Frames i..i + 3 in the lower halves, i + 4..i + 7 in the upper ones, turned into
        // columns as the network's reads are.
        const float* f = tankOut + 4 * i;
        const __m256 r0 =
            _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (f)), _mm_loadu_ps (f + 16), 1);
        const __m256 r1 =
            _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (f + 4)), _mm_loadu_ps (f + 20), 1);
        const __m256 r2 =
            _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (f + 8)), _mm_loadu_ps (f + 24), 1);
        const __m256 r3 =
            _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (f + 12)), _mm_loadu_ps (f + 28), 1);
        const __m256 a0 = _mm256_unpacklo_ps (r0, r1), b0 = _mm256_unpacklo_ps (r2, r3);
        const auto tankL = (WideLanes)_mm256_shuffle_ps (a0, b0, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 a1 = _mm256_unpackhi_ps (r0, r1), b1 = _mm256_unpackhi_ps (r2, r3);
        const auto tankR = (WideLanes)_mm256_shuffle_ps (a1, b1, _MM_SHUFFLE (1, 0, 1, 0));
        WideLanes outL = loadWide (dryL + i), outR = loadWide (dryR + i);
        mixOutputLanes (tankL, tankR, loadWide (erL + i), loadWide (erR + i), loadWide (mixed + i),
                        loadWide (duckGain + i), t, width, outL, outR);
        storeWide (dryL + i, outL);
        storeWide (dryR + i, outR);
    }
}

// The chunk rounded up to a last group of eight frames (four in the plain form), whose spare
// lanes are never used.
struct ReverbModule::ChunkBuffers
{
    static constexpr int length = maxChunk + 4;
    static_assert (maxChunk % 8 == 0);
    alignas (16) float dryL[length], dryR[length], mono[length], input[length], duckGain[length],
        mixed[length], erL[length], erR[length], tankOut[4 * length];
};

[[gnu::always_inline]] inline void ReverbModule::enterChunk (ChunkBuffers& c, const float* left,
                                                             const float* right, int count) noexcept
{
    const int padded = (count + 7) & ~7;
    for (float* a : {c.dryL, c.dryR, c.mono, c.input, c.duckGain, c.mixed})
        std::fill (a + count, a + padded, 0.0f);
    std::fill (c.tankOut + 4 * count, c.tankOut + 4 * padded, 0.0f);

    // The mono input enters the pre-delay line; the ducker follows it later, beside the early
    // reflections' smoother, so the two recursions share one loop and wait on each other less.
    for (int i = 0; i < count; ++i)
    {
        c.dryL[i] = left[i];
        c.dryR[i] = right[i];
        c.mono[i] = 0.5f * (c.dryL[i] + c.dryR[i]);
    }
    for (int i = 0; i < count; i += 4)
        preLine.writeLanes (loadLanes (c.mono + i), std::min (4, count - i));

    // The pre-delay, read back four frames at a time.
    if (preDelayed)
    {
        const FloatLanes fraction = splatLanes (preTap.fraction);
        for (int i = 0; i < count; i += 4)
            storeLanes (c.input + i, readFour (preLine, count - 1 - i, preTap.whole, fraction));
    }
    else
        std::copy_n (c.mono, padded, c.input);
}

template <bool Fused>
[[gnu::always_inline]] inline void ReverbModule::reflect (ChunkBuffers& c, int count) noexcept
{
    for (int i = 0; i < count; i += 4)
        erLine.writeLanes (loadLanes (c.input + i), std::min (4, count - i));

    // Early reflections: each tap on four (or eight) frames at a time, added in the taps' order.
    if (Fused)
        earlyReflectionsFused (count, c.erL, c.erR);
    else if (useWideVectors())
        earlyReflectionsWide (count, c.erL, c.erR);
    else
        for (int i = 0; i < count; i += 4)
        {
            FloatLanes sumL{}, sumR{};
            for (int k = 0; k < numEarlyTaps; ++k)
            {
                const auto& tap = earlyTaps[(size_t)k];
                const FloatLanes v = readFour (erLine, count - 1 - i, tap.whole, splatLanes (tap.fraction));
                sumL += v * tap.gainLeft;
                sumR += v * tap.gainRight;
            }
            storeLanes (c.erL + i, sumL);
            storeLanes (c.erR + i, sumR);
        }
}

/** Frame by frame: the ducker, and the early reflections' smoother. Their states are held here,
    in locals of the loop, so the logarithm's call does not send every value through memory.
    Silent taps through a silent smoother give 0 (and leave it at +0), so it is skipped then. */
struct ReverbModule::FrameState
{
    float fast, slow, ducked, smoothL = 0.0f, smoothR = 0.0f;
    ParamSmoother wetShare;
    const float attackFast, releaseFast, attackSlow, releaseSlow, release;
    const float duckDepth, mixTarget, erCoef;
    bool smoothEarly;

    FrameState (const ReverbModule& m, const ChunkSettings& s) noexcept
        : fast (m.fastLevel), slow (m.slowLevel), ducked (m.duck), wetShare (m.mix),
          attackFast (m.fastAttack), releaseFast (m.fastRelease), attackSlow (m.slowAttack),
          releaseSlow (m.slowRelease), release (m.duckRelease), duckDepth (s.duckDepth),
          mixTarget (s.mixTarget), erCoef (s.erCoef),
          smoothEarly (m.numEarlyTaps > 0 || m.erSmoothL != 0.0f || m.erSmoothR != 0.0f)
    {
        if (smoothEarly)
        {
            smoothL = m.erSmoothL;
            smoothR = m.erSmoothR;
        }
    }

    template <bool smoothing>
    [[gnu::always_inline]] void step (ChunkBuffers& c, int i) noexcept
    {
        // Attacks push the tail back so they stay clear.
        const float level = std::abs (c.mono[i]);
        follow (fast, level, attackFast, releaseFast);
        follow (slow, level, attackSlow, releaseSlow);
        // Outside attacks, most of the time, no logarithm is needed.
        const float d = onsetFromRatio ((fast + 1.0e-6f) / (slow + 1.0e-6f));
        if (d > ducked)
            ducked = d;
        else
            ducked += (d - ducked) * release;
        c.duckGain[i] = 1.0f - duckDepth * ducked;
        c.mixed[i] = wetShare.next (mixTarget);
        if constexpr (smoothing)
        {
            const float vL = (c.erL[i] - smoothL) * erCoef;
            c.erL[i] = vL + smoothL;
            smoothL = c.erL[i] + vL;
            const float vR = (c.erR[i] - smoothR) * erCoef;
            c.erR[i] = vR + smoothR;
            smoothR = c.erR[i] + vR;
        }
    }

    void store (ReverbModule& m) const noexcept
    {
        m.fastLevel = fast;
        m.slowLevel = slow;
        m.duck = ducked;
        m.mix = wetShare;
        m.erSmoothL = smoothL;
        m.erSmoothR = smoothR;
    }
};

namespace
{
/** Calls body with std::true_type where `smoothing`, else with std::false_type. */
template <typename Body>
[[gnu::always_inline]] inline void withSmoothing (bool smoothing, Body&& body) noexcept
{
    if (smoothing)
        body (std::true_type{});
    else
        body (std::false_type{});
}
} // namespace

template <bool Fused>
[[gnu::always_inline]] inline void ReverbModule::leaveChunk (ChunkBuffers& c, float* left, float* right,
                                                             int count, const ChunkSettings& settings) noexcept
{
    float* const input = c.input;
    if (Fused)
        diffuseFused (input, count);
    else if (useWideVectors())
        diffuseWide (input, count);
    else
        for (size_t k = 0; k < inputDiffusers.size(); ++k)
            diffuseFour (k, input, count);

    tank.process (input, c.tankOut, count, tankSettings);

    const float width = settings.width, tankLevel = settings.tankLevel;
    if (Fused)
        outputSideFused (count, width, tankLevel, c.tankOut, c.erL, c.erR, c.mixed, c.duckGain, c.dryL, c.dryR);
    else if (useWideVectors())
        outputSideWide (count, width, tankLevel, c.tankOut, c.erL, c.erR, c.mixed, c.duckGain, c.dryL, c.dryR);
    else
    {
        // The output side, four frames at a time.
        const FloatLanes t = splatLanes (tankLevel);
        for (int i = 0; i < count; i += 4)
        {
            FloatLanes sum = loadLanes (c.tankOut + 4 * i), tankL = loadLanes (c.tankOut + 4 * i + 4),
                       tankR = loadLanes (c.tankOut + 4 * i + 8), spare = loadLanes (c.tankOut + 4 * i + 12);
            transposeLanes (sum, tankL, tankR, spare);
            FloatLanes outL = loadLanes (c.dryL + i), outR = loadLanes (c.dryR + i);
            mixOutputLanes (tankL, tankR, loadLanes (c.erL + i), loadLanes (c.erR + i), loadLanes (c.mixed + i),
                            loadLanes (c.duckGain + i), t, width, outL, outR);
            storeLanes (c.dryL + i, outL);
            storeLanes (c.dryR + i, outR);
        }
    }
    std::copy_n (c.dryL, count, left);
    std::copy_n (c.dryR, count, right);
}

template <bool Fused, size_t M>
[[gnu::always_inline]] inline void ReverbModule::processChunksAs (const std::array<ChunkSide, M>& sides,
                                                                  int count) noexcept
{
    static_assert (M == 1 || M == 2);
    std::array<ChunkBuffers, M> buffers;
    for (size_t m = 0; m < M; ++m)
        sides[m].module->enterChunk (buffers[m], sides[m].left, sides[m].right, count);

    // The low cut and the band limit, a step of each module's filters at a time. (With one
    // module, b is a: its run is set up but never stepped, and its states go back only once.)
    {
        ReverbModule& a = *sides[0].module;
        ReverbModule& b = *sides[M - 1].module;
        SeriesFilterRun runA (buffers[0].input, a.lowCut, a.bandA, a.bandB);
        SeriesFilterRun runB (buffers[M - 1].input, b.lowCut, b.bandA, b.bandB);
        for (int step = 0; step < count + 2; ++step)
        {
            runA.step (step, count);
            if constexpr (M == 2)
                runB.step (step, count);
        }
        runA.lanes.store (a.lowCut, a.bandA, a.bandB);
        if constexpr (M == 2)
            runB.lanes.store (b.lowCut, b.bandA, b.bandB);
    }

    for (size_t m = 0; m < M; ++m)
        sides[m].module->template reflect<Fused> (buffers[m], count);

    FrameState stateA (*sides[0].module, *sides[0].settings);
    FrameState stateB (*sides[M - 1].module, *sides[M - 1].settings);
    withSmoothing (stateA.smoothEarly,
                   [&] (auto smoothA) __attribute__ ((always_inline))
                   {
                       if constexpr (M == 1)
                           for (int i = 0; i < count; ++i)
                               stateA.template step<decltype (smoothA)::value> (buffers[0], i);
                       else
                           withSmoothing (stateB.smoothEarly,
                                          [&] (auto smoothB) __attribute__ ((always_inline))
                                          {
                                              for (int i = 0; i < count; ++i)
                                              {
                                                  stateA.template step<decltype (smoothA)::value> (buffers[0], i);
                                                  stateB.template step<decltype (smoothB)::value> (buffers[1], i);
                                              }
                                          });
                   });
    stateA.store (*sides[0].module);
    if constexpr (M == 2)
        stateB.store (*sides[1].module);

    for (size_t m = 0; m < M; ++m)
        sides[m].module->template leaveChunk<Fused> (buffers[m], sides[m].left, sides[m].right, count,
                                                     *sides[m].settings);
}

// Defined after the body: an instance taken before its always_inline was seen would be called, not
// inlined, and the fused form would run unfused code.
void ReverbModule::processChunk (const ChunkSide& side, int count) noexcept
{
    processChunksAs<false, 1> (std::array<ChunkSide, 1>{side}, count);
}

TSR_FUSED_VECTORS void ReverbModule::processChunkFused (const ChunkSide& side, int count) noexcept
{
    processChunksAs<true, 1> (std::array<ChunkSide, 1>{side}, count);
}

void ReverbModule::processChunkPair (const std::array<ChunkSide, 2>& sides, int count) noexcept
{
    processChunksAs<false, 2> (sides, count);
}

TSR_FUSED_VECTORS void ReverbModule::processChunkPairFused (const std::array<ChunkSide, 2>& sides,
                                                            int count) noexcept
{
    processChunksAs<true, 2> (sides, count);
}

} // namespace tsr::dsp
