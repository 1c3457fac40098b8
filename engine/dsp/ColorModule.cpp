#include "ColorModule.h"

#include "DspMath.h"
#include "FxParamRead.h"
#include "LinePairCursor.h"
#include "ParabolicSine.h"
#include "PairLanes.h"
#include "StereoLanes.h"
#include "WideLanes.h"
#include "WideLogCosh.h"
#include "engine/model/Xorshift.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace tsr::dsp
{
namespace
{
constexpr int warmthRow = padParamRow ("col_warm");
constexpr int crunchRow = padParamRow ("col_crunch");
constexpr int airRow = padParamRow ("col_air");
constexpr int characterRow = padParamRow ("col_char");
constexpr int transformerDriveRow = padParamRow ("col_trdrv");
constexpr int transformerCornerRow = padParamRow ("col_trf");
constexpr int evenRow = padParamRow ("col_even");
constexpr int bitsRow = padParamRow ("col_bits");
constexpr int dacRow = padParamRow ("col_dac");
constexpr int hfRow = padParamRow ("col_hf");
constexpr int airFrequencyRow = padParamRow ("col_airf");
constexpr int wowRow = padParamRow ("col_wow");
constexpr int flutterRow = padParamRow ("col_flut");
constexpr int noiseRow = padParamRow ("col_noise");
constexpr int toleranceRow = padParamRow ("col_tol");
constexpr int outputRow = padParamRow ("col_out");

float clamp01 (float x) noexcept
{
    return std::clamp (x, 0.0f, 1.0f);
}

float fromDecibels (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}

/** Two channels' anti-aliasing memories on the lanes of one, and back. */
AntiAliasedLanes curveLanes (const AntiAliasedCurve& left, const AntiAliasedCurve& right) noexcept
{
    AntiAliasedLanes lanes;
    lanes.previousInput = DoubleLanes{left.previousInput, right.previousInput};
    lanes.previousIntegral = DoubleLanes{left.previousIntegral, right.previousIntegral};
    return lanes;
}

void storeCurveLanes (const AntiAliasedLanes& lanes, AntiAliasedCurve& left, AntiAliasedCurve& right) noexcept
{
    left.previousInput = lanes.previousInput[0];
    right.previousInput = lanes.previousInput[1];
    left.previousIntegral = lanes.previousIntegral[0];
    right.previousIntegral = lanes.previousIntegral[1];
}
} // namespace

/** What every sample of one block shares. */
struct ColorModule::Block
{
    Settings s;
    float transformerGain = 1.0f; // g
    float converterGain = 1.0f;   // cg
    float outputGain = 1.0f;      // og
    bool converterOn = false;
    bool dacErrors = false;
    float levels = 0.0f; // Q
    int bitCount = 24;   // n
    float modulationTarget = 0.0f;
    float noiseScale = 0.0f;
    float evenScale = 0.0f;
    float flutterBase = 0.0f;
};

ColorModule::ColorModule (int chainId)
{
    std::uint32_t state = (std::uint32_t)chainId * 0x9e3779b1u ^ 0xc0105eedu;
    if (state == 0)
        state = 0x1234567u;
    for (auto& c : channels)
    {
        for (auto& e : c.spread.bitErrors)
            e = xorshiftBipolar (xorshiftNext (state));
        for (auto& t : c.spread.tolerances)
            t = xorshiftBipolar (xorshiftNext (state));
    }
    seedForDrift = xorshiftNext (state);
    // Each channel of each chain hisses with its own sequence; a shared seed would make the
    // noise floor identical in both channels (mono hiss) and in every pad. Consecutive
    // xorshift values would only shift one sequence by a step, so each draw is scrambled by
    // an odd multiplier, which lands it far away on the generator's single cycle.
    // (An odd multiplier maps a non-zero seed to a non-zero one.)
    for (auto& c : channels)
        c.noise.seed = xorshiftNext (state) * 0x2c1b3c6du;
}

ColorModule::Settings& ColorModule::resolveMacros (Settings& out, const float* p) noexcept
{
    const float w = readParam (p, warmthRow, 0.0f, 1.0f);
    const float c = readParam (p, crunchRow, 0.0f, 1.0f);
    const float a = readParam (p, airRow, 0.0f, 1.0f);
    const float ch = readParam (p, characterRow, 0.0f, 1.0f);

    out.transformerDrive = 15.0f * std::pow (w, 1.3f) + readParamInRange (p, transformerDriveRow) + 4.0f * ch;
    out.transformerCorner = (1.0f + 0.6f * w) * readParamInRange (p, transformerCornerRow);
    out.even = clamp01 (readParamInRange (p, evenRow) + 0.35f * w);
    out.hfRolloff = std::clamp (std::exp2 (0.9f * a - 1.4f * w - 0.5f * ch) * readParamInRange (p, hfRow),
                                2500.0f, 30000.0f);
    out.bits = std::clamp (readParamInRange (p, bitsRow) - 12.0f * std::pow (c, 0.9f), 6.0f, 24.0f);
    out.dacError = clamp01 (readParamInRange (p, dacRow) + 0.85f * c * c);
    out.converterDrive = 10.0f * c;
    out.airFrequency = readParamInRange (p, airFrequencyRow);
    out.airShelf = 7.0f * a;
    out.airHarmonics = 0.25f * a;
    out.wow = clamp01 (readParamInRange (p, wowRow) + 0.55f * ch);
    out.flutter = clamp01 (readParamInRange (p, flutterRow) + 0.45f * ch);
    out.noise = clamp01 (readParamInRange (p, noiseRow) + 0.35f * ch);
    out.tolerance = clamp01 (readParamInRange (p, toleranceRow) + 0.5f * ch);
    out.character = 0.9f * ch + 0.15f + 0.3f * w;
    out.output = readParamInRange (p, outputRow);
    return out;
}

void ColorModule::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    const int transportLength = 16 + (int)(0.012 * sampleRate);
    for (auto& c : channels)
    {
        LinePairCursor::setSize (c.transport, transportLength);
        c.dcBlocker.R = (float)std::exp (-2.0 * 3.14159265358979323846 * 6.0 / sampleRate);
    }
    wow.setup (sampleRate, 0.9f, seedForDrift);
    flutter.setup (sampleRate, 0.15f, seedForDrift ^ 0x55aa55aau);
    modulationCoefficient = onePoleCoefficient (0.01f, sampleRate);
    noiseCoefficient = onePoleCoefficient (0.05f, sampleRate);
    matchCoefficient = onePoleCoefficient (0.3f, sampleRate);
    reset();
}

void ColorModule::reset()
{
    for (auto& c : channels)
    {
        c.transformer.reset();
        c.hfRolloff.reset();
        c.airShelf.reset();
        c.airHighpass.reset();
        c.previousTransformer = 0.0f;
        c.converterCurve.reset();
        c.summingCurve.reset();
        c.inputMeanSquare = c.outputMeanSquare = 1.0e-6f;
        c.matchGain = 1.0f;
        c.noiseEnvelope = 0.0f;
        c.dcBlocker.reset();
        c.transport.clear();
    }
    flutterPhase = 0.0f;
    modulation = 0.0f;
    primed = false;
}

void ColorModule::setupChannel (Channel& c, const Settings& s, int bitCount) noexcept
{
    const double fs = sampleRate;
    const float shift = 0.03f * s.tolerance * c.spread.tolerances[0];

    c.transformer.setCutoff (std::clamp ((1.0f + shift) * s.transformerCorner, 1.0f, (float)(0.49 * fs)), fs);

    const float hf = std::min ((1.0f - shift) * s.hfRolloff, (float)(0.46 * fs));
    c.hfRolloff.setCoefficients (Svf::prewarp (hf, fs), 1.2195122f);
    c.hfRolloff.setMix (0.0f, 0.0f, 1.0f);

    c.airShelf.setHighShelf (Svf::prewarp (s.airFrequency, fs), 1.6129032f,
                             std::pow (10.0f, s.airShelf / 40.0f));

    constexpr float airHighpassDamping = 1.4285715f;
    c.airHighpass.setCoefficients (Svf::prewarp (1.2f * s.airFrequency, fs), airHighpassDamping);
    c.airHighpass.setMix (1.0f, -airHighpassDamping, -1.0f);

    // Up to ±0.35 dB of channel gain.
    c.gain = std::exp (0.0402952f * s.tolerance * c.spread.tolerances[1]);

    // The ladder's mismatch grows toward the high bits.
    const float n = (float)bitCount;
    for (int i = 0; i < numBits; ++i)
    {
        const float position = (float)(i + 1) / n;
        c.bitWeights[(size_t)i] =
            (1.0f + 0.006f * s.dacError * c.spread.bitErrors[(size_t)i] * position * position) *
            std::ldexp (1.0f, i);
    }
}

/** The converter's state on both channels' lanes for one block: the soft clip's memory, the
    level match, and the ladder's bit weights of both channels side by side, bit by bit. */
struct ColorModule::ConverterLanes
{
    AntiAliasedLanes curve;
    Lanes inputMeanSquare, outputMeanSquare, matchGain;
    std::array<Lanes, numBits> weights{};

    ConverterLanes (const Channel& l, const Channel& r, int bitCount) noexcept
        : curve (curveLanes (l.converterCurve, r.converterCurve))
    {
        inputMeanSquare = pairLanes (l.inputMeanSquare, r.inputMeanSquare);
        outputMeanSquare = pairLanes (l.outputMeanSquare, r.outputMeanSquare);
        matchGain = pairLanes (l.matchGain, r.matchGain);
        for (int i = 0; i < bitCount; ++i)
            weights[(size_t)i] = pairLanes (l.bitWeights[(size_t)i], r.bitWeights[(size_t)i]);
    }

    void store (Channel& l, Channel& r) const noexcept
    {
        storeCurveLanes (curve, l.converterCurve, r.converterCurve);
        l.inputMeanSquare = inputMeanSquare[0];
        r.inputMeanSquare = inputMeanSquare[1];
        l.outputMeanSquare = outputMeanSquare[0];
        r.outputMeanSquare = outputMeanSquare[1];
        l.matchGain = matchGain[0];
        r.matchGain = matchGain[1];
    }

    /** Quantises x of both channels through the converter and wins the lost level back. */
    Lanes convert (Lanes x, const Block& b, float matchCoefficient) noexcept
    {
        const DoubleLanes driven = (2.0 / 3.0) * widen (b.converterGain * x);
        const Lanes v = (Lanes)_mm_cvtpd_ps ((__m128d)curve.cubicSoftClip (driven));
        Lanes scaled = 1.5f * v;
        scaled = scaled < -1.0f ? splatLanes (-1.0f) : (1.0f < scaled ? splatLanes (1.0f) : scaled);
        const Lanes code = roundLanes (scaled * b.levels);

        Lanes level = code / b.levels;
        if (b.dacErrors)
        {
            // Offset binary through the imperfect ladder, then the ideal mid-scale removed. The
            // set bits' weights are added lowest bit first; a clear bit adds 0, which leaves the
            // sum as it is, so both channels take the same steps.
            const IntLanes top = IntLanes{} + ((1 << b.bitCount) - 1);
            IntLanes word = __builtin_convertvector (code, IntLanes) + (1 << (b.bitCount - 1));
            word = word < 0 ? IntLanes{} : word;
            word = top < word ? top : word;
            Lanes sum{};
            for (int i = 0; i < b.bitCount; ++i)
                sum += (Lanes)(((word & (1 << i)) != 0) & (IntLanes)weights[(size_t)i]);
            level = (sum - weights[(size_t)(b.bitCount - 1)]) / b.levels;
        }
        level /= b.converterGain;

        // A coarse converter loses level; win it back (only upwards, at most 6 dB), slowly.
        inputMeanSquare = x * x + (inputMeanSquare - x * x) * matchCoefficient;
        outputMeanSquare = level * level + (outputMeanSquare - level * level) * matchCoefficient;
        const Lanes r = (inputMeanSquare + 1.0e-9f) / (outputMeanSquare + 1.0e-9f);
        const Lanes q = r >= 1.0f ? minLanes (sqrtLanes (r), splatLanes (2.0f)) : splatLanes (1.0f);
        matchGain += (q - matchGain) * 0.0005f;
        return matchGain * level;
    }
};

ColorModule::Block ColorModule::makeBlock (const float* padParams) const noexcept
{
    Block b;
    const Settings& s = resolveMacros (b.s, padParams);
    b.transformerGain = fromDecibels (s.transformerDrive - 6.0f);
    b.converterGain = fromDecibels (s.converterDrive);
    b.outputGain = fromDecibels (s.output);
    b.converterOn = s.bits < 23.9f || s.dacError > 0.0005f || s.converterDrive > 0.05f;
    b.dacErrors = s.dacError > 0.0005f;
    b.levels = std::exp2 (s.bits - 1.0f) - 1.0f;
    b.bitCount = std::clamp ((int)std::ceil (s.bits), 6, 24);
    b.modulationTarget = s.wow + s.flutter > 1.0e-4f ? 1.0f : 0.0f;
    b.noiseScale = s.noise * s.noise * 0.0035f;
    b.evenScale = s.even * (1.0f + b.transformerGain) / 75.0f;
    b.flutterBase = 6.5f / (float)sampleRate;
    return b;
}

void ColorModule::beginBlock (const Block& b) noexcept
{
    if (!primed)
    {
        modulation = b.modulationTarget;
        primed = true;
    }
    for (auto& c : channels)
        setupChannel (c, b.s, b.bitCount);
}

void ColorModule::process (float* left, float* right, int n, const float* padParams, const FxTransport*)
{
    const Block b = makeBlock (padParams);
    beginBlock (b);
    if (useFusedVectors())
        runFused (left, right, n, b);
    else
        run (left, right, n, b);
}

bool ColorModule::pairable (const Block& b) const noexcept
{
    // The transport is read only while the modulation is above 1e-4; with a target of 0 it only
    // falls, so a block that starts at or below that never reads.
    const float enable = primed ? modulation : b.modulationTarget;
    return !b.converterOn && b.modulationTarget == 0.0f && enable <= 1.0e-4f && !(b.noiseScale > 0.0f);
}

bool ColorModule::processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n)
{
    auto& other = static_cast<ColorModule&> (partner);
    const Block blockA = makeBlock (a.padParams);
    const Block blockB = other.makeBlock (b.padParams);
    if (&other == this || !pairable (blockA) || !other.pairable (blockB) ||
        (blockA.s.airHarmonics > 0.0f) != (blockB.s.airHarmonics > 0.0f))
        return false;
    beginBlock (blockA);
    other.beginBlock (blockB);
    if (useFusedVectors())
        runPairFused (*this, other, a, b, n, blockA, blockB);
    else
        runPair (*this, other, a, b, n, blockA, blockB);
    return true;
}

namespace
{
/** Lanes 0 and 1 (a frame's two channels) to memory, and back with lanes 2 and 3 at 0. */
void storePair (float* p, Lanes v) noexcept
{
    std::memcpy (p, &v, 2 * sizeof (float));
}

Lanes loadPair (const float* p) noexcept
{
    // One 8-byte load that clears the upper lanes: filling a zeroed vector through memory
    // would stall on the store it reads back.
    double pair;
    std::memcpy (&pair, p, sizeof (pair));
    return (Lanes)_mm_castpd_ps (_mm_set_sd (pair));
}

/** The transformer's saturation of the lows and the even harmonics over a stretch, frames side
    by side (left, right, left, ...), as many frames a step as the vector holds: neither keeps
    a state beyond the previous frame's result, so frames need not wait for each other. The
    same float operations as fastTanhLanes and the frame-by-frame form, lane by lane.
    `saturated` holds the previous frame's result in its first two places and gets each frame's
    after them; the stretch's arrays are padded to whole vectors. */
template <typename Vector>
[[gnu::always_inline]] inline void shapeAs (const float* inputs, const float* lows, float* saturated, float* shaped,
                                            int floats, float g, float evenScale) noexcept
{
    constexpr int width = (int)(sizeof (Vector) / sizeof (float));
    for (int k = 0; k < floats; k += width)
    {
        Vector x, l;
        std::memcpy (&x, inputs + k, sizeof (Vector));
        std::memcpy (&l, lows + k, sizeof (Vector));
        const Vector driven = g * l;
        const Vector a = driven * driven;
        Vector t = (((a + 378.0f) * a + 17325.0f) * a + 135135.0f) * driven /
                   (((28.0f * a + 3150.0f) * a + 62370.0f) * a + 135135.0f);
        t = driven >= -4.97f ? t : Vector{} - 1.0f;
        t = driven > 4.97f ? Vector{} + 1.0f : t;
        const Vector f = t / g + (x - l);
        std::memcpy (saturated + 2 + k, &f, sizeof (Vector));
    }
    for (int k = 0; k < floats; k += width)
    {
        Vector f, fp;
        std::memcpy (&f, saturated + 2 + k, sizeof (Vector));
        std::memcpy (&fp, saturated + k, sizeof (Vector));
        const Vector u = f + evenScale * (f * f + f * fp + fp * fp);
        std::memcpy (shaped + k, &u, sizeof (Vector));
    }
}

TSR_WIDE_VECTORS void shapeWide (const float* inputs, const float* lows, float* saturated, float* shaped, int floats,
                                 float g, float evenScale) noexcept
{
    shapeAs<WideLanes> (inputs, lows, saturated, shaped, floats, g, evenScale);
}

TSR_FUSED_VECTORS void shapeFused (const float* inputs, const float* lows, float* saturated, float* shaped, int floats,
                                   float g, float evenScale) noexcept
{
    shapeAs<WideLanes> (inputs, lows, saturated, shaped, floats, g, evenScale);
}

/** The path runs this many frames at a time. */
constexpr int stretch = 64;

/** A stretch's frames side by side for the transformer's stages, padded to whole 256-bit
    vectors. */
struct ShapeBuffers
{
    std::array<float, 2 * stretch> inputs, lows, shaped;
    std::array<float, 2 * stretch + 2> saturated;
};
} // namespace

/** The stages before the transport, on both channels' lanes: the input transformer, the even
    harmonics, the output stage's roll-off and the converter. */
struct ColorModule::Front
{
    Lanes gain, transformerGain, transformerState, previous;
    SvfPair hfRolloff;
    ConverterLanes converter;

    Front (const Channel& l, const Channel& r, const Block& b) noexcept
        : gain (pairLanes (l.gain, r.gain)), transformerGain (pairLanes (l.transformer.gain, r.transformer.gain)),
          transformerState (pairLanes (l.transformer.state, r.transformer.state)),
          previous (pairLanes (l.previousTransformer, r.previousTransformer)), hfRolloff (l.hfRolloff, r.hfRolloff),
          converter (l, r, b.converterOn ? b.bitCount : 0)
    {
    }

    void store (Channel& l, Channel& r, const Block& b) const noexcept
    {
        l.transformer.state = transformerState[0];
        r.transformer.state = transformerState[1];
        l.previousTransformer = previous[0];
        r.previousTransformer = previous[1];
        hfRolloff.store (l.hfRolloff, r.hfRolloff);
        if (b.converterOn)
            converter.store (l, r);
    }

    /** The transformer's one-pole over a stretch, frame by frame (a recursion): each frame's
        scaled input and its lows, frames side by side. */
    [[gnu::always_inline]] void splitLows (const float* left, const float* right, float* inputs, float* lows,
                                           int count) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            const Lanes x = pairLanes (left[k], right[k]) * gain;
            const Lanes v = transformerGain * (x - transformerState);
            const Lanes l = v + transformerState;
            transformerState += 2.0f * v;
            storePair (inputs + 2 * k, x);
            storePair (lows + 2 * k, l);
        }
    }

    /** The roll-off and the converter of a frame that shapeAs left at `shaped`. */
    [[gnu::always_inline]] Lanes rollOff (const float* shaped, const Block& b, float matchCoefficient) noexcept
    {
        const Lanes y = hfRolloff.tick (loadPair (shaped));
        return b.converterOn ? converter.convert (y, b, matchCoefficient) : y;
    }

    /** The transformer's stages over a stretch of frames, up to the roll-off's input, left in
        `buffers.shaped`: the one-pole frame by frame, the saturation and even harmonics several
        frames a step, in the fused form (`fused`), the wide one where allowed, or the plain one. */
    [[gnu::always_inline]] void shapeStretch (const float* left, const float* right, int count, const Block& b,
                                              ShapeBuffers& buffers, bool fused) noexcept
    {
        splitLows (left, right, buffers.inputs.data(), buffers.lows.data(), count);
        shapeLows (count, b, buffers, fused);
    }

    /** shapeStretch after the one-pole: from the inputs and lows that splitLows left. */
    [[gnu::always_inline]] void shapeLows (int count, const Block& b, ShapeBuffers& buffers, bool fused) noexcept
    {
        auto& [inputs, lows, shaped, saturated] = buffers;
        const int floats = (2 * count + 7) & ~7;
        std::fill (inputs.begin() + 2 * count, inputs.begin() + floats, 0.0f);
        std::fill (lows.begin() + 2 * count, lows.begin() + floats, 0.0f);
        storePair (saturated.data(), previous);
        if (fused)
            shapeFused (inputs.data(), lows.data(), saturated.data(), shaped.data(), floats, b.transformerGain,
                        b.evenScale);
        else if (useWideVectors())
            shapeWide (inputs.data(), lows.data(), saturated.data(), shaped.data(), floats, b.transformerGain,
                       b.evenScale);
        else
            shapeAs<Lanes> (inputs.data(), lows.data(), saturated.data(), shaped.data(), floats, b.transformerGain,
                            b.evenScale);
        previous = loadPair (saturated.data() + 2 * count);
    }

    /** The whole front of a stretch into `out`, compiled without FMA wherever it is called
        from: a quantiser's input rounded differently may land on the other side of a half
        step, and the output would move by a whole step of the converter. */
    [[gnu::noinline]] void runUnfused (const float* left, const float* right, Lanes* out, int count, const Block& b,
                                       ShapeBuffers& buffers, float matchCoefficient) noexcept
    {
        shapeStretch (left, right, count, b, buffers, false);
        for (int k = 0; k < count; ++k)
            out[k] = rollOff (buffers.shaped.data() + 2 * k, b, matchCoefficient);
    }
};

namespace
{
/** The summing amp's antiderivative (log cosh) of a stretch of inputs, two frames a step. */
TSR_WIDE_VECTORS [[gnu::always_inline]] inline void logCoshStretchAs (const DoubleLanes* u, DoubleLanes* out,
                                                                     int count) noexcept
{
    int i = 0;
    for (; i + 1 < count; i += 2)
    {
        const WideDoubles integral = logCoshWide (joinLanes (u[i], u[i + 1]));
        out[i] = lowerLanes (integral);
        out[i + 1] = upperLanes (integral);
    }
    for (; i < count; ++i)
        out[i] = logCoshLanes (u[i]);
}

TSR_WIDE_VECTORS void logCoshStretchWide (const DoubleLanes* u, DoubleLanes* out, int count) noexcept
{
    logCoshStretchAs (u, out, count);
}

TSR_FUSED_VECTORS void logCoshStretchFused (const DoubleLanes* u, DoubleLanes* out, int count) noexcept
{
    logCoshStretchAs (u, out, count);
}
} // namespace

template <bool Fused>
[[gnu::always_inline]] inline void ColorModule::runAs (float* left, float* right, int n, const Block& b) noexcept
{
    const Settings& s = b.s;
    const float fs = (float)sampleRate;

    // Both channels run the same path with their own component values, on the two lanes of
    // one vector, the converter and the summing amp's curve (in double) included.
    auto& [cl, cr] = channels;
    Front front (cl, cr, b);
    Lanes noiseEnvelope = pairLanes (cl.noiseEnvelope, cr.noiseEnvelope);
    Lanes dcIn = pairLanes (cl.dcBlocker.x1, cr.dcBlocker.x1);
    Lanes dcOut = pairLanes (cl.dcBlocker.y1, cr.dcBlocker.y1);
    const Lanes dcPole = pairLanes (cl.dcBlocker.R, cr.dcBlocker.R);
    SvfPair airShelf (cl.airShelf, cr.airShelf), airHighpass (cl.airHighpass, cr.airHighpass);
    AntiAliasedLanes summing = curveLanes (cl.summingCurve, cr.summingCurve);

    // The running state in locals for the block: as members, every step would go through
    // memory, since the compiler cannot tell them apart from the samples written. The front's
    // one-pole and roll-off too: the front itself goes to runUnfused by address.
    RandomDrift flutterDrift = flutter, wowDrift = wow;
    float phase = flutterPhase, enable = modulation;
    const float enableCoefficient = modulationCoefficient, envelopeCoefficient = noiseCoefficient;
    const float levelMatchCoefficient = matchCoefficient;
    Lanes transformerState = front.transformerState;
    SvfPair hfRolloff = front.hfRolloff;
    const Lanes gain = front.gain, transformerGain = front.transformerGain;
    // Both transports have one length and are written together: one write position serves both.
    LinePairCursor transport (cl.transport, cr.transport);

    // The path runs a stretch at a time in three recursive stages: the transformer's one-pole;
    // the roll-off, converter, transport and noise; the summing amp, air shelf and DC blocker.
    // Between them, work that fills whole vectors with frames: the saturation and even
    // harmonics, and the summing amp's antiderivatives. Each stage runs one stretch behind the
    // one before it, all three in one loop: each recursion still takes its own frames in order
    // (so the same bits), but the three chains of dependent steps overlap instead of waiting
    // on each other in turn.
    const bool frontApart = Fused && b.converterOn;
    const int stretches = (n + stretch - 1) / stretch;
    std::array<ShapeBuffers, 2> buffers;
    std::array<std::array<Lanes, stretch>, 2> fronts;
    std::array<std::array<DoubleLanes, stretch>, 2> driven, integrals;
    const auto countOf = [n, stretches] (int index)
    { return index >= 0 && index < stretches ? std::min (stretch, n - index * stretch) : 0; };

    for (int step = 0; step < stretches + 2; ++step)
    {
        const int first = step, second = step - 1, third = step - 2;
        const int firstCount = countOf (first), secondCount = countOf (second), thirdCount = countOf (third);
        const int firstStart = first * stretch, thirdStart = third * stretch;
        ShapeBuffers& firstBuffers = buffers[(size_t)(first & 1)];
        const ShapeBuffers& secondBuffers = buffers[(size_t)(second & 1)];
        auto& frontsOut = fronts[(size_t)(first & 1)];
        const auto& frontsIn = fronts[(size_t)(second & 1)];
        auto& drivenOut = driven[(size_t)(second & 1)];
        const auto& drivenIn = driven[(size_t)(third & 1)];
        const auto& integralsIn = integrals[(size_t)(third & 1)];

        if (frontApart && firstCount > 0)
            front.runUnfused (left + firstStart, right + firstStart, frontsOut.data(), firstCount, b,
                              firstBuffers, levelMatchCoefficient);
        const bool oneLoop = !frontApart && firstCount > 0;

        const auto onePole = [&] (int k) __attribute__ ((always_inline))
        {
            const Lanes x = pairLanes (left[firstStart + k], right[firstStart + k]) * gain;
            const Lanes v = transformerGain * (x - transformerState);
            const Lanes l = v + transformerState;
            transformerState += 2.0f * v;
            storePair (firstBuffers.inputs.data() + 2 * k, x);
            storePair (firstBuffers.lows.data() + 2 * k, l);
        };

        const auto middle = [&] (int k) __attribute__ ((always_inline))
        {
            // Flutter: 6.5 Hz, its rate drifting by ±0.975 Hz; wow: a slow random wander.
            phase += flutterDrift.next() * 0.975f / fs + b.flutterBase;
            if (phase >= 1.0f)
                phase -= 1.0f;
            const float wander = wowDrift.next();
            enable = b.modulationTarget + (enable - b.modulationTarget) * enableCoefficient;

            Lanes y;
            if (frontApart)
                y = frontsIn[(size_t)k];
            else
            {
                y = hfRolloff.tick (loadPair (secondBuffers.shaped.data() + 2 * k));
                if (b.converterOn)
                    y = front.converter.convert (y, b, levelMatchCoefficient);
            }

            transport.write (y[0], y[1]);
            if (enable > 1.0e-4f)
            {
                const float lfo = parabolicSine (phase);
                const float delay =
                    0.004f * fs + s.flutter * 0.00009f * fs * lfo + s.wow * 0.0011f * fs * wander;
                y += (transport.read (delay) - y) * enable;
            }

            if (b.noiseScale > 0.0f)
            {
                // No hiss in silence: the floor rides on the signal's own envelope.
                const Lanes magnitude = absLanes (y);
                noiseEnvelope = magnitude + (noiseEnvelope - magnitude) * envelopeCoefficient;
                const float hissL = cl.noise.next();
                const float hissR = cr.noise.next();
                y += sqrtLanes (minLanes (4.0f * noiseEnvelope, Lanes{} + 1.0f)) * pairLanes (hissL, hissR) *
                     b.noiseScale;
            }
            drivenOut[(size_t)k] = widen (s.character * y);
        };

        const auto back = [&] (int k) __attribute__ ((always_inline))
        {
            const DoubleLanes summed =
                summing.fromIntegral (drivenIn[(size_t)k], integralsIn[(size_t)k], AntiAliasedCurve::tanhCurve);
            Lanes y = (Lanes)_mm_cvtpd_ps ((__m128d)summed) / s.character;

            y = airShelf.tick (y);
            if (s.airHarmonics > 0.0f)
            {
                const Lanes p = airHighpass.tick (y);
                y += (sqrtLanes (16.0f * p * p + 1.0f) - 1.0f) * s.airHarmonics * 0.25f;
            }

            // The DC blocker after the asymmetric stages.
            const Lanes blocked = y - dcIn + dcPole * dcOut;
            dcIn = y;
            dcOut = blocked;

            const Lanes out = blocked * b.outputGain;
            left[thirdStart + k] = out[0];
            right[thirdStart + k] = out[1];
        };

        // Only the last stretch may be short: the stages run together up to the shortest of
        // those that run at all, then each finishes its own.
        int together = stretch;
        if (oneLoop)
            together = std::min (together, firstCount);
        if (secondCount > 0)
            together = std::min (together, secondCount);
        if (thirdCount > 0)
            together = std::min (together, thirdCount);
        const bool secondOn = secondCount > 0, thirdOn = thirdCount > 0;
        for (int k = 0; k < together; ++k)
        {
            if (oneLoop)
                onePole (k);
            if (secondOn)
                middle (k);
            if (thirdOn)
                back (k);
        }
        if (oneLoop)
            for (int k = together; k < firstCount; ++k)
                onePole (k);
        for (int k = together; k < secondCount; ++k)
            middle (k);
        for (int k = together; k < thirdCount; ++k)
            back (k);

        if (oneLoop)
        {
            front.transformerState = transformerState;
            front.shapeLows (firstCount, b, firstBuffers, Fused);
        }
        if (secondOn)
        {
            auto& integralsOut = integrals[(size_t)(second & 1)];
            if constexpr (Fused)
                logCoshStretchFused (drivenOut.data(), integralsOut.data(), secondCount);
            else if (useWideVectors())
                logCoshStretchWide (drivenOut.data(), integralsOut.data(), secondCount);
            else
                for (int k = 0; k < secondCount; ++k)
                    integralsOut[(size_t)k] = logCoshLanes (drivenOut[(size_t)k]);
        }
    }

    if (!frontApart)
        front.hfRolloff = hfRolloff;
    front.store (cl, cr, b);
    cl.noiseEnvelope = noiseEnvelope[0];
    cr.noiseEnvelope = noiseEnvelope[1];
    cl.dcBlocker.x1 = dcIn[0];
    cr.dcBlocker.x1 = dcIn[1];
    cl.dcBlocker.y1 = dcOut[0];
    cr.dcBlocker.y1 = dcOut[1];
    airShelf.store (cl.airShelf, cr.airShelf);
    airHighpass.store (cl.airHighpass, cr.airHighpass);
    flutter = flutterDrift;
    wow = wowDrift;
    flutterPhase = phase;
    modulation = enable;
    transport.store (cl.transport, cr.transport);
    storeCurveLanes (summing, cl.summingCurve, cr.summingCurve);
}

namespace
{
/** Lanes 2 and 3 to memory. */
void storeUpperPair (float* p, Lanes v) noexcept
{
    storePair (p, __builtin_shufflevector (v, v, 2, 3, 2, 3));
}

/** Lanes 2 and 3 as doubles. */
DoubleLanes widenUpper (Lanes x) noexcept
{
    return widen (__builtin_shufflevector (x, x, 2, 3, 2, 3));
}

/** One chain's transport time base, stepped as runAs steps it while the transport is not read:
    flutter and wow drift on, the modulation glides toward its target of 0. */
struct IdleTransport
{
    RandomDrift flutter, wow;
    float phase, enable, enableCoefficient, fs, flutterBase, target;

    [[gnu::always_inline]] void step() noexcept
    {
        phase += flutter.next() * 0.975f / fs + flutterBase;
        if (phase >= 1.0f)
            phase -= 1.0f;
        wow.next();
        enable = target + (enable - target) * enableCoefficient;
    }
};
} // namespace

// The pair runs runAs's steps for the path it pairs, in the same order and the same form, with
// the second chain on the lanes the first leaves idle: lane by lane the same operations, so
// each chain's bits are those it gets alone. The transformer's saturation and the summing amp's
// antiderivatives already fill their vectors with frames; they run per chain as they do alone.
template <bool Fused>
[[gnu::always_inline]] inline void ColorModule::runPairAs (ColorModule& ma, ColorModule& mb, const FxPairSide& sa,
                                                           const FxPairSide& sb, int n, const Block& ba,
                                                           const Block& bb) noexcept
{
    auto& [al, ar] = ma.channels;
    auto& [bl, br] = mb.channels;
    Front frontA (al, ar, ba), frontB (bl, br, bb);
    const Lanes gain = joinPairs (frontA.gain, frontB.gain);
    const Lanes transformerGain = joinPairs (frontA.transformerGain, frontB.transformerGain);
    Lanes transformerState = joinPairs (frontA.transformerState, frontB.transformerState);
    SvfQuad hfRolloff (frontA.hfRolloff, frontB.hfRolloff);
    SvfQuad airShelf (al.airShelf, ar.airShelf, bl.airShelf, br.airShelf);
    SvfQuad airHighpass (al.airHighpass, ar.airHighpass, bl.airHighpass, br.airHighpass);
    Lanes dcIn{al.dcBlocker.x1, ar.dcBlocker.x1, bl.dcBlocker.x1, br.dcBlocker.x1};
    Lanes dcOut{al.dcBlocker.y1, ar.dcBlocker.y1, bl.dcBlocker.y1, br.dcBlocker.y1};
    const Lanes dcPole{al.dcBlocker.R, ar.dcBlocker.R, bl.dcBlocker.R, br.dcBlocker.R};
    AntiAliasedLanes summingA = curveLanes (al.summingCurve, ar.summingCurve);
    AntiAliasedLanes summingB = curveLanes (bl.summingCurve, br.summingCurve);
    const Lanes character{ba.s.character, ba.s.character, bb.s.character, bb.s.character};
    const Lanes outputGain{ba.outputGain, ba.outputGain, bb.outputGain, bb.outputGain};
    const Lanes airHarmonics{ba.s.airHarmonics, ba.s.airHarmonics, bb.s.airHarmonics, bb.s.airHarmonics};
    const bool air = ba.s.airHarmonics > 0.0f;
    const auto idle = [] (const ColorModule& m, const Block& b)
    {
        return IdleTransport{m.flutter,         m.wow, m.flutterPhase, m.modulation, m.modulationCoefficient,
                             (float)m.sampleRate, b.flutterBase, b.modulationTarget};
    };
    IdleTransport timeA = idle (ma, ba), timeB = idle (mb, bb);
    LinePairCursor transportA (al.transport, ar.transport), transportB (bl.transport, br.transport);

    float* const la = sa.left;
    float* const ra = sa.right;
    float* const lb = sb.left;
    float* const rb = sb.right;
    std::array<DoubleLanes, stretch> drivenA, drivenB, integralsA, integralsB;
    ShapeBuffers buffersA, buffersB;
    for (int start = 0; start < n; start += stretch)
    {
        const int count = std::min (stretch, n - start);
        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            const Lanes x = Lanes{la[i], ra[i], lb[i], rb[i]} * gain;
            const Lanes v = transformerGain * (x - transformerState);
            const Lanes l = v + transformerState;
            transformerState += 2.0f * v;
            storePair (buffersA.inputs.data() + 2 * k, x);
            storePair (buffersA.lows.data() + 2 * k, l);
            storeUpperPair (buffersB.inputs.data() + 2 * k, x);
            storeUpperPair (buffersB.lows.data() + 2 * k, l);
        }
        frontA.shapeLows (count, ba, buffersA, Fused);
        frontB.shapeLows (count, bb, buffersB, Fused);

        for (int k = 0; k < count; ++k)
        {
            timeA.step();
            timeB.step();
            const float* shapedA = buffersA.shaped.data() + 2 * k;
            const float* shapedB = buffersB.shaped.data() + 2 * k;
            const Lanes y = hfRolloff.tick (Lanes{shapedA[0], shapedA[1], shapedB[0], shapedB[1]});
            transportA.write (y[0], y[1]);
            transportB.write (y[2], y[3]);
            const Lanes driven = character * y;
            drivenA[(size_t)k] = widen (driven);
            drivenB[(size_t)k] = widenUpper (driven);
        }

        for (auto [driven, integrals] : {std::pair{&drivenA, &integralsA}, std::pair{&drivenB, &integralsB}})
            if constexpr (Fused)
                logCoshStretchFused (driven->data(), integrals->data(), count);
            else if (useWideVectors())
                logCoshStretchWide (driven->data(), integrals->data(), count);
            else
                for (int k = 0; k < count; ++k)
                    (*integrals)[(size_t)k] = logCoshLanes ((*driven)[(size_t)k]);

        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            const auto j = (size_t)k;
            const DoubleLanes summedA = summingA.fromIntegral (drivenA[j], integralsA[j], AntiAliasedCurve::tanhCurve);
            const DoubleLanes summedB = summingB.fromIntegral (drivenB[j], integralsB[j], AntiAliasedCurve::tanhCurve);
            Lanes y = joinPairs ((Lanes)_mm_cvtpd_ps ((__m128d)summedA), (Lanes)_mm_cvtpd_ps ((__m128d)summedB)) /
                      character;

            y = airShelf.tick (y);
            if (air)
            {
                const Lanes p = airHighpass.tick (y);
                y += (sqrtLanes (16.0f * p * p + 1.0f) - 1.0f) * airHarmonics * 0.25f;
            }

            const Lanes blocked = y - dcIn + dcPole * dcOut;
            dcIn = y;
            dcOut = blocked;

            const Lanes out = blocked * outputGain;
            la[i] = out[0];
            ra[i] = out[1];
            lb[i] = out[2];
            rb[i] = out[3];
        }
    }

    frontA.transformerState = pairLanes (transformerState[0], transformerState[1]);
    frontB.transformerState = pairLanes (transformerState[2], transformerState[3]);
    hfRolloff.storeInto (frontA.hfRolloff, 0);
    hfRolloff.storeInto (frontB.hfRolloff, 2);
    frontA.store (al, ar, ba);
    frontB.store (bl, br, bb);
    airShelf.store (al.airShelf, ar.airShelf, bl.airShelf, br.airShelf);
    airHighpass.store (al.airHighpass, ar.airHighpass, bl.airHighpass, br.airHighpass);
    Channel* channels[]{&al, &ar, &bl, &br};
    for (int lane = 0; lane < 4; ++lane)
    {
        channels[lane]->dcBlocker.x1 = dcIn[lane];
        channels[lane]->dcBlocker.y1 = dcOut[lane];
    }
    for (auto [m, time, transport, summing] : {std::tuple{&ma, &timeA, &transportA, &summingA},
                                               std::tuple{&mb, &timeB, &transportB, &summingB}})
    {
        auto& [cl, cr] = m->channels;
        m->flutter = time->flutter;
        m->wow = time->wow;
        m->flutterPhase = time->phase;
        m->modulation = time->enable;
        transport->store (cl.transport, cr.transport);
        storeCurveLanes (*summing, cl.summingCurve, cr.summingCurve);
    }
}

void ColorModule::runPair (ColorModule& a, ColorModule& b, const FxPairSide& sideA, const FxPairSide& sideB, int n,
                           const Block& blockA, const Block& blockB) noexcept
{
    runPairAs<false> (a, b, sideA, sideB, n, blockA, blockB);
}

void ColorModule::runPairFused (ColorModule& a, ColorModule& b, const FxPairSide& sideA, const FxPairSide& sideB,
                                int n, const Block& blockA, const Block& blockB) noexcept
{
    runPairAs<true> (a, b, sideA, sideB, n, blockA, blockB);
}

void ColorModule::run (float* left, float* right, int n, const Block& b) noexcept
{
    runAs<false> (left, right, n, b);
}

void ColorModule::runFused (float* left, float* right, int n, const Block& b) noexcept
{
    runAs<true> (left, right, n, b);
}

} // namespace tsr::dsp
